/*
 * Drives top-level surfaces through GTK and GDK and turns desktop happenings into display events.
 * Calls for a surface look up its TGtkSurface by id in FSurfaces and forward to it, and the
 * surface reports back through the TGtkSurfaceHost methods. Events from surfaces, screen signals
 * and the root-window filter are only gathered in FGathered; Deliver receives them from
 * DoPumpEvents alone. Activation is settled by an idle check that compares which surface reports
 * being active with the one last requested. Before-paint hooks, a frame-presented hook and a
 * one-shot after-first-frame queue tie other work to the paint cycle.
 */
#include "platform/display/gtk/GtkDisplay.h"

#include "platform/display/gtk/GtkMessageBox.h"
#include "platform/rtl/String.h"

#include <X11/Xlib.h>
#include <algorithm>
#include <gdk/gdkx.h>

namespace display {

namespace {

// Set by the constructor and cleared by the destructor, but only while it still points at that
// instance; Current returns it.
TGtkDisplay* gCurrent = nullptr;

// Cursor names of the CSS cursor set, which every GDK backend knows.
const char* CursorName(TCursorShape shape) {
    switch (shape) {
    case csNone:
        return "none";
    case csArrow:
        return "default";
    case csIBeam:
        return "text";
    case csWait:
        return "wait";
    case csCross:
        return "crosshair";
    case csUpArrow:
        return "n-resize";
    case csSizeNWSE:
        return "nwse-resize";
    case csSizeNESW:
        return "nesw-resize";
    case csSizeWE:
        return "ew-resize";
    case csSizeNS:
        return "ns-resize";
    case csSizeAll:
        return "move";
    case csNo:
        return "not-allowed";
    case csHand:
        return "pointer";
    case csAppStarting:
        return "progress";
    case csHelp:
        return "help";
    }
    // Reached only for a value outside the listed enumerators, such as a cast integer; the arrow's
    // name is used then.
    return "default";
}

TRect RectOf(const GdkRectangle& r) {
    // TRect holds edges, with right and bottom one past the last pixel: x 10 and width 100 give
    // left 10 and right 110.
    return {r.x, r.y, r.x + r.width, r.y + r.height};
}

// How many pending GTK events one pump handles at most before the window
// manager gets its turn.
constexpr int kMaxDispatchPerPump = 64;

// How long the desktop may take to answer an activation request.
constexpr gint64 kActivationSettleUs = 500'000;

} // namespace

TGtkDisplay::TGtkDisplay() {
    gCurrent = this;
    // Needs GDK's default screen, so GTK must already be initialised when a display is
    // constructed.
    WatchDesktopChanges();
}

TGtkDisplay::~TGtkDisplay() {
    UnwatchDesktopChanges();
    // Each pending GLib source carries this object as its data; removing them keeps them from
    // firing into a destroyed display.
    if (FActivationCheck)
        g_source_remove(FActivationCheck);
    if (FFirstFrameLimit)
        g_source_remove(FFirstFrameLimit);
    if (FFirstFrameRun)
        g_source_remove(FFirstFrameRun);
    // Destroys the surfaces here rather than after the body, so they go before the cursor is
    // unreferenced and while Current still returns this instance.
    FSurfaces.clear();
    if (FCursor)
        g_object_unref(FCursor);
    if (gCurrent == this)
        gCurrent = nullptr;
}

// Monitors come and go through RandR (GDK tells); a work area changes when a
// panel does, which only the root window's _NET_WORKAREA says; a compositor
// starts or stops by owning the screen's _NET_WM_CM selection (GDK tells).
void TGtkDisplay::WatchDesktopChanges() {
    GdkScreen* screen = gdk_screen_get_default();
    // Without a default screen nothing is connected and every handler id stays 0.
    if (!screen)
        return;
    FMonitorsChanged =
        g_signal_connect_swapped(screen, "monitors-changed", G_CALLBACK(OnMonitorsChanged), this);
    // A resized screen is reported the same way as a change of monitors.
    FScreenResized = g_signal_connect_swapped(screen, "size-changed", G_CALLBACK(OnMonitorsChanged), this);
    FCompositedChanged =
        g_signal_connect_swapped(screen, "composited-changed", G_CALLBACK(OnCompositedChanged), this);
    GdkWindow* root = gdk_screen_get_root_window(screen);
    // The work-area filter needs an X11 root window; other roots keep only the screen signals.
    if (!GDK_IS_X11_WINDOW(root))
        return;
    // Adds property-change events to the root's existing mask rather than replacing it, so
    // PropertyNotify reaches the filter.
    gdk_window_set_events(root,
                          static_cast<GdkEventMask>(gdk_window_get_events(root) | GDK_PROPERTY_CHANGE_MASK));
    gdk_window_add_filter(root, OnRootEvent, this);
    FWorkAreaAtom = gdk_x11_get_xatom_by_name_for_display(gdk_window_get_display(root), "_NET_WORKAREA");
}

void TGtkDisplay::UnwatchDesktopChanges() {
    GdkScreen* screen = gdk_screen_get_default();
    if (!screen)
        return;
    // A zero id means that signal was never connected, so it is not disconnected.
    if (FMonitorsChanged)
        g_signal_handler_disconnect(screen, FMonitorsChanged);
    if (FScreenResized)
        g_signal_handler_disconnect(screen, FScreenResized);
    if (FCompositedChanged)
        g_signal_handler_disconnect(screen, FCompositedChanged);
    GdkWindow* root = gdk_screen_get_root_window(screen);
    if (GDK_IS_X11_WINDOW(root))
        gdk_window_remove_filter(root, OnRootEvent, this);
}

// Connected with g_signal_connect_swapped, so the first argument is this display rather than the
// screen; the event waits for the next pump.
void TGtkDisplay::OnMonitorsChanged(gpointer self) {
    TDisplayEvent e;
    e.Kind = dekMonitorsChanged;
    static_cast<TGtkDisplay*>(self)->SurfaceEvent(e);
}

void TGtkDisplay::OnCompositedChanged(gpointer self) {
    TDisplayEvent e;
    e.Kind = dekCompositionChanged;
    static_cast<TGtkDisplay*>(self)->SurfaceEvent(e);
}

bool TGtkDisplay::DoIsComposited() const {
    GdkScreen* screen = gdk_screen_get_default();
    // Asks GDK on every call instead of caching; false without a screen.
    return screen && gdk_screen_is_composited(screen);
}

GdkFilterReturn TGtkDisplay::OnRootEvent(GdkXEvent* xevent, GdkEvent* /*event*/, gpointer data) {
    auto* self = static_cast<TGtkDisplay*>(data);
    const auto* x = static_cast<const XEvent*>(xevent);
    // Only changes of the _NET_WORKAREA property count. Every event is passed on to GDK either
    // way.
    if (x->type == PropertyNotify && x->xproperty.atom == self->FWorkAreaAtom) {
        TDisplayEvent e;
        e.Kind = dekWorkAreaChanged;
        self->SurfaceEvent(e);
    }
    return GDK_FILTER_CONTINUE;
}

TGtkDisplay* TGtkDisplay::Current() noexcept {
    return gCurrent;
}

TGtkSurface* TGtkDisplay::Find(TSurfaceId surface) const {
    const auto it = FSurfaces.find(surface);
    return it == FSurfaces.end() ? nullptr : it->second.get();
}

GtkWindow* TGtkDisplay::SurfaceWindow(TSurfaceId surface) const {
    const TGtkSurface* s = Find(surface);
    return s ? s->Window() : nullptr;
}

GtkLayout* TGtkDisplay::SurfaceLayout(TSurfaceId surface) const {
    const TGtkSurface* s = Find(surface);
    return s ? s->Layout() : nullptr;
}

int TGtkDisplay::AddBeforePaintHook(TSurfaceId surface, TFrameHook hook) {
    // Ids start at 1 and grow with each hook, so a removed hook's id is not handed out again.
    const int id = FNextHookId++;
    FBeforePaintHooks.push_back({id, surface, std::move(hook)});
    return id;
}

void TGtkDisplay::RemoveBeforePaintHook(int id) {
    // Removing an unknown or already removed id does nothing.
    std::erase_if(
        FBeforePaintHooks, [id](const THookEntry& h) { return h.Id == id; });
}

// --- monitors

std::vector<TMonitor> TGtkDisplay::DoMonitors() const {
    std::vector<TMonitor> monitors;
    GdkDisplay* display = gdk_display_get_default();
    if (!display)
        return monitors;
    GdkMonitor* primary = gdk_display_get_primary_monitor(display);
    const int count = gdk_display_get_n_monitors(display);
    for (int i = 0; i < count; ++i) {
        GdkMonitor* m = gdk_display_get_monitor(display, i);
        GdkRectangle geometry{};
        GdkRectangle work{};
        gdk_monitor_get_geometry(m, &geometry);
        gdk_monitor_get_workarea(m, &work);
        TMonitor monitor;
        monitor.Bounds = RectOf(geometry);
        monitor.WorkArea = RectOf(work);
        // Without a primary monitor set, the first one counts as primary.
        monitor.Primary = primary ? m == primary : i == 0;
        // Names count from 1 in GDK's monitor order, so the third monitor GDK lists is DISPLAY3.
        monitor.DeviceName = u"DISPLAY" + rtl::AsciiToString(std::to_string(i + 1));
        monitors.push_back(std::move(monitor));
    }
    return monitors;
}

// --- surfaces

TSurfaceId TGtkDisplay::DoCreateSurface(const TSurfaceParams& params) {
    // Ids start at 1 and are not reused, which keeps 0 free to mean no surface, as FActive uses
    // it.
    const TSurfaceId id = FNextId++;
    // An unknown or zero owner gives a window without a transient parent.
    const TGtkSurface* owner = Find(params.Owner);
    TGtkSurfaceHost& host = *this;
    // The surface is handed this display through its private host base, so it reports through the
    // Surface… methods below.
    auto surface = std::make_unique<TGtkSurface>(host, id, params, owner ? owner->Window() : nullptr);
    FSurfaces.emplace(id, std::move(surface));
    return id;
}

void TGtkDisplay::DoDestroySurface(TSurfaceId surface) {
    // The hooks, stacking entry and active mark are dropped before the surface itself, so nothing
    // keyed by this id outlives it.
    std::erase_if(FBeforePaintHooks, [surface](const THookEntry& h) { return h.Surface == surface; });
    std::erase(FStacking, surface);
    if (FActive == surface)
        FActive = 0;
    FSurfaces.erase(surface);
}

void TGtkDisplay::DoSetSurfaceBounds(TSurfaceId surface, const TRect& bounds) {
    if (TGtkSurface* s = Find(surface))
        s->SetBounds(bounds);
}

void TGtkDisplay::DoShowSurface(TSurfaceId surface, TShowMode mode) {
    if (TGtkSurface* s = Find(surface))
        s->Show(mode);
}

void TGtkDisplay::DoSetSurfaceState(TSurfaceId surface, TSurfaceState state) {
    if (TGtkSurface* s = Find(surface))
        s->SetState(state);
}

void TGtkDisplay::DoSetSurfaceTopmost(TSurfaceId surface, bool topmost) {
    if (TGtkSurface* s = Find(surface))
        s->SetTopmost(topmost);
}

void TGtkDisplay::DoSetSurfaceInputTransparent(TSurfaceId surface, bool transparent) {
    if (TGtkSurface* s = Find(surface))
        s->SetInputTransparent(transparent);
}

// Each surface goes directly above the one below it, so the order among our
// windows is the window manager's without raising them over other programs.
void TGtkDisplay::DoRestackSurfaces(std::span<const TSurfaceId> topToBottom) {
    std::vector<TSurfaceId> order;
    // Unknown and hidden surfaces are left out of the order.
    for (TSurfaceId id : topToBottom)
        if (const TGtkSurface* s = Find(id); s && s->IsVisible())
            order.push_back(id);
    // An unchanged order sends nothing to the X server.
    if (order == FStacking)
        return;
    FStacking = order;
    // Works from the bottom pair upwards: the order A, B, C puts B directly above C, then A
    // directly above B.
    for (std::size_t i = order.size(); i-- > 1;) {
        GdkWindow* below = gtk_widget_get_window(GTK_WIDGET(Find(order[i])->Window()));
        GdkWindow* above = gtk_widget_get_window(GTK_WIDGET(Find(order[i - 1])->Window()));
        // A window not yet realized has no GdkWindow, and that pair is skipped.
        if (below && above)
            gdk_window_restack(above, below, TRUE);
    }
}

void TGtkDisplay::DoSetSurfaceTitle(TSurfaceId surface, std::u16string_view title) {
    if (TGtkSurface* s = Find(surface))
        s->SetTitle(rtl::StringToUtf8(title));
}

void TGtkDisplay::DoSetSurfaceIcons(TSurfaceId surface, std::span<const TIconImage> icons) {
    if (TGtkSurface* s = Find(surface))
        s->SetIcons(icons);
}

void TGtkDisplay::DoSetSurfaceHints(TSurfaceId surface, const TSurfaceHints& hints) {
    if (TGtkSurface* s = Find(surface))
        s->SetHints(hints);
}

void TGtkDisplay::DoSetSurfaceShape(TSurfaceId surface, bool hasShape, std::span<const TRect> shape) {
    if (TGtkSurface* s = Find(surface))
        s->SetShape(hasShape, shape);
}

void TGtkDisplay::DoSetSurfaceOpacity(TSurfaceId surface, std::uint8_t opacity) {
    if (TGtkSurface* s = Find(surface))
        s->SetOpacity(opacity);
}

void TGtkDisplay::DoPresentSurface(TSurfaceId surface, const TPixelView& pixels, TAlphaMode alphaMode,
                                   std::span<const TRect> dirty) {
    if (TGtkSurface* s = Find(surface))
        s->Present(pixels, alphaMode, dirty);
}

void TGtkDisplay::DoActivateSurface(TSurfaceId surface) {
    TGtkSurface* s = Find(surface);
    // Unknown or hidden surfaces are not activated and leave the pending request unchanged.
    if (!s || !s->IsVisible())
        return;
    FRequestedActive = surface;
    // The request and its deadline, half a second ahead on the monotonic clock, let
    // CheckActivation ignore late focus answers.
    FActivationPendingUntil = g_get_monotonic_time() + kActivationSettleUs;
    s->Activate(GDK_CURRENT_TIME);
}

bool TGtkDisplay::DoBeginMoveDrag(TSurfaceId surface, TPoint screenPoint) {
    TGtkSurface* s = Find(surface);
    // Carries the button and server time of the last recorded user input; false for an unknown
    // surface or when the surface declines.
    return s && s->BeginMoveDrag(screenPoint, FLastButton, FLastInputTime);
}

void TGtkDisplay::DoSetCursor(TCursorShape shape) {
    // The same shape is skipped only once a cursor exists, so the first call creates one even for
    // the arrow.
    if (shape == FCursorShape && FCursor)
        return;
    GdkDisplay* display = gdk_display_get_default();
    if (!display)
        return;
    GdkCursor* cursor = gdk_cursor_new_from_name(display, CursorName(shape));
    // A theme lacking the CSS name falls back to the default cursor; if that fails too, FCursor
    // becomes null.
    if (!cursor)
        cursor = gdk_cursor_new_from_name(display, "default");
    if (FCursor)
        g_object_unref(FCursor);
    FCursor = cursor;
    FCursorShape = shape;
    // Every existing surface gets the new cursor; surfaces realized later get it in
    // SurfaceRealized.
    for (auto& [id, s] : FSurfaces)
        s->SetCursor(FCursor);
}

void TGtkDisplay::SurfaceRealized(TSurfaceId surface) {
    if (TGtkSurface* s = Find(surface); s && FCursor)
        s->SetCursor(FCursor);
}

TMessageBoxAnswer TGtkDisplay::DoShowMessageBox(const TMessageBoxRequest& request) {
    const TGtkSurface* owner = Find(request.Owner);
    return RunGtkMessageBox(request, owner ? owner->Window() : nullptr);
}

// --- the event loop

void TGtkDisplay::DoPumpEvents(int timeoutMs) {
    GMainContext* context = g_main_context_default();
    // With a non-zero timeout and nothing gathered, the pump blocks for one loop iteration. A
    // positive timeout bounds the wait with a timer; a negative one waits until any source fires
    // or Wake is called. Events already gathered are delivered at once instead of waiting.
    if (timeoutMs != 0 && !DeliverGathered()) {
        bool expired = false;
        guint timer = 0;
        if (timeoutMs > 0)
            timer = g_timeout_add_full(
                G_PRIORITY_HIGH, static_cast<guint>(timeoutMs),
                +[](gpointer flag) {
                    *static_cast<bool*>(flag) = true;
                    return G_SOURCE_REMOVE;
                },
                &expired, nullptr);
        g_main_context_iteration(context, TRUE);
        // A timer that has not fired is removed, so it cannot later write to expired after this
        // scope has ended.
        if (timer && !expired)
            g_source_remove(timer);
    }
    // Then handles at most kMaxDispatchPerPump pending events without blocking, so 200 queued
    // events need four pumps (64, 64, 64, 8); what they gather is delivered after.
    for (int i = 0; i < kMaxDispatchPerPump && g_main_context_pending(context); ++i)
        g_main_context_iteration(context, FALSE);
    DeliverGathered();
}

void TGtkDisplay::DoWake() {
    // Ends a blocking iteration from any thread; DoPumpEvents then handles what is pending and
    // returns.
    g_main_context_wakeup(g_main_context_default());
}

// GTK draws on its frame clock and sends opacity changes when its loop runs:
// run what is due (the input it gathers waits for the next pump), then send
// the requests to the X server.
void TGtkDisplay::DoFlush() {
    GMainContext* context = g_main_context_default();
    // The same bounded non-blocking loop as in DoPumpEvents, but nothing is delivered here.
    for (int i = 0; i < kMaxDispatchPerPump && g_main_context_pending(context); ++i)
        g_main_context_iteration(context, FALSE);
    if (GdkDisplay* display = gdk_display_get_default())
        gdk_display_flush(display);
}

bool TGtkDisplay::DeliverGathered() {
    if (FGathered.empty())
        return false;
    std::vector<TDisplayEvent> events;
    // Swapped out first, so events gathered during delivery wait for the next call instead of
    // growing the vector being walked.
    events.swap(FGathered);
    for (const TDisplayEvent& e : events)
        Deliver(e);
    return true;
}

// --- what the surfaces report

void TGtkDisplay::SurfaceEvent(const TDisplayEvent& event) {
    FGathered.push_back(event);
}

void TGtkDisplay::SurfaceUserInput(std::uint32_t time, unsigned button) {
    // Zero values keep the previous time or button, so a move drag after key input uses the last
    // mouse button, and button 1 before any.
    if (time != 0)
        FLastInputTime = time;
    if (button != 0)
        FLastButton = button;
}

// Focus leaving one window may be on its way to another of ours: look once
// the desktop has settled.
void TGtkDisplay::SurfaceFocusChanged() {
    // Only one idle check is pending at a time, so several focus changes before it runs are judged
    // together.
    if (!FActivationCheck)
        FActivationCheck = g_idle_add(CheckActivation, this);
}

gboolean TGtkDisplay::CheckActivation(gpointer data) {
    auto* self = static_cast<TGtkDisplay*>(data);
    self->FActivationCheck = 0;
    TSurfaceId active = 0;
    for (const auto& [id, s] : self->FSurfaces)
        if (s->IsActive())
            active = id;
    // The desktop answers activation requests late: a focus change that is
    // not the one asked for last, while that request is fresh, is an answer
    // to an older request and no news.
    const bool pending = g_get_monotonic_time() < self->FActivationPendingUntil;
    if (active == self->FRequestedActive)
        self->FActivationPendingUntil = 0;
    if (pending && active != self->FRequestedActive)
        return G_SOURCE_REMOVE;
    if (active == self->FRequestedActive && pending) {
        self->FActive = active;
        return G_SOURCE_REMOVE;
    }
    // Unrequested changes, including to 0 when focus leaves all our windows, are gathered as
    // dekActivated and become the new request, so an old request stops filtering.
    if (active != self->FActive) {
        self->FActive = active;
        self->FRequestedActive = active;
        TDisplayEvent e;
        e.Kind = dekActivated;
        e.Surface = active;
        self->FGathered.push_back(e);
    }
    return G_SOURCE_REMOVE;
}

void TGtkDisplay::SurfaceBeforePaint(TSurfaceId surface) {
    // A hook may remove hooks: run a copy.
    std::vector<TFrameHook> hooks;
    // Only this surface's hooks run, in the order they were added.
    for (const THookEntry& h : FBeforePaintHooks)
        if (h.Surface == surface)
            hooks.push_back(h.Hook);
    for (const TFrameHook& hook : hooks)
        hook();
}

void TGtkDisplay::SurfaceAfterPaint(TSurfaceId surface, bool drewPixels) {
    // Frames without presented pixels neither pass the first-frame gate nor reach the
    // frame-presented hook.
    if (!drewPixels)
        return;
    if (!FFirstFramePassed)
        PassFirstFrame();
    if (FFramePresented)
        FFramePresented(surface);
}

// --- start-up notification

// GTK completes the launcher's start-up notification (the DESKTOP_STARTUP_ID
// it took from the environment) when the first window maps; a program that
// ends before that must complete it itself. GDK forgets the id once sent.
void TGtkDisplay::DoCompleteStartup() {
    GdkDisplay* display = gdk_display_get_default();
    if (!display)
        return;
    gdk_notify_startup_complete();
    // Flushed at once, since the program may end before GTK's loop runs again.
    gdk_display_flush(display);
}

// --- work after the first frame

void TGtkDisplay::AfterFirstFrame(std::function<void()> action, unsigned limitMs) {
    FFirstFrameActions.push_back(std::move(action));
    // After the gate has passed, the action is still not run inline; PassFirstFrame schedules an
    // idle run for it.
    if (FFirstFramePassed) {
        PassFirstFrame();
        return;
    }
    // Only the first request made before the first frame starts the timer; the limitMs of later
    // requests is ignored.
    if (FFirstFrameLimit == 0)
        FFirstFrameLimit = g_timeout_add(
            limitMs,
            [](gpointer data) -> gboolean {
                auto* self = static_cast<TGtkDisplay*>(data);
                // Cleared before PassFirstFrame, so it does not remove the very source being
                // dispatched.
                self->FFirstFrameLimit = 0;
                self->PassFirstFrame();
                return G_SOURCE_REMOVE;
            },
            this);
}

// The actions run from an idle source of their own: the frame that let
// them go is still being painted.
void TGtkDisplay::PassFirstFrame() {
    // The flag never returns to false, and the limit timer is no longer needed.
    FFirstFramePassed = true;
    if (FFirstFrameLimit) {
        g_source_remove(FFirstFrameLimit);
        FFirstFrameLimit = 0;
    }
    // An idle run already scheduled takes any actions added in the meantime, so at most one is
    // pending.
    if (!FFirstFrameActions.empty() && FFirstFrameRun == 0)
        FFirstFrameRun = g_idle_add(&TGtkDisplay::RunFirstFrameActions, this);
}

gboolean TGtkDisplay::RunFirstFrameActions(gpointer data) {
    auto* self = static_cast<TGtkDisplay*>(data);
    // Cleared before the actions run, so an action queued now makes PassFirstFrame schedule a new
    // idle run.
    self->FFirstFrameRun = 0;
    // An action may ask for more: they wait for the next idle.
    std::vector<std::function<void()>> actions;
    actions.swap(self->FFirstFrameActions);
    for (const std::function<void()>& action : actions)
        action();
    return G_SOURCE_REMOVE;
}

} // namespace display
