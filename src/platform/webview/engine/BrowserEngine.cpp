/*
 * Handles the engine-independent part of a browser view. Creation, settings, placement and
 * navigation go through the private Do* hooks. The navigation tracker turns load signals into
 * events, posts them to the event queue, and the queue hands them to Deliver and so to the
 * program's handlers. Create finishes at once or later through ReportCreated, and settings,
 * placement and navigations reach the engine only after that. Permission requests queue up and are
 * answered one at a time by AskNextPermission, and renderer deaths go through the crash policy.
 */
#include "platform/webview/engine/BrowserEngine.h"

#include "platform/webview/engine/PermissionStore.h"
#include "platform/webview/engine/ViewPlacement.h"
#include "platform/win/kernel/Time.h"
#include "platform/win/user/WinUser.h"

namespace webview {

// The queue's callback calls the handlers, and the tracker's sink only posts to the queue. So an
// event the tracker emits never reaches a handler from inside the call that produced it.
TBrowserEngine::TBrowserEngine()
    : FQueue([this](const TEngineEvent& e) { Deliver(e); }),
      FTracker([this](const TEngineEvent& e) { FQueue.Post(e); }) {}

// Cleared so that an AskNextPermission still inside a message box's nested loop sees, on return,
// that the engine is gone and stops.
TBrowserEngine::~TBrowserEngine() {
    *FAlive = false;
}

bool TBrowserEngine::Create(win::HWND host, const TEngineOptions& options) {
    // Rejected while a creation is pending or done, for a host that is not a window, or when the
    // queue is not valid; nothing is stored then.
    if (FCreating || FCreated || !win::IsWindow(host) || !FQueue.IsValid())
        return false;
    FHost = host;
    FOptions = options;
    FAppHost = HostOfUrl(rtl::StringToUtf8(options.AppUrl));
    FCreating = true;
    // S_FALSE means the engine calls ReportCreated later; any other result, success or failure, is
    // reported here at once.
    const win::HRESULT hr = DoCreate(host, options);
    if (hr != win::S_FALSE)
        ReportCreated(hr);
    return true;
}

void TBrowserEngine::ReportCreated(win::HRESULT result) {
    // A report with no creation pending is dropped, so only the first of several counts.
    if (!FCreating)
        return;
    FCreating = false;
    FCreated = win::SUCCEEDED(result);
    // A failure also leaves FCreating and FCreated false, so Create may be tried again.
    if (!FCreated)
        FHost = nullptr;
    TEngineEvent e;
    e.Kind = TEngineEvent::eeCreated;
    e.Result = result;
    // Posted before the default navigation below, so the created event is queued ahead of that
    // navigation's starting event.
    FQueue.Post(e);
    if (!FCreated)
        return;
    // Settings given before creation take effect here.
    DoApplySettings(FSettings);
    UpdatePlacement();
    if (!FOptions.DefaultURL.empty())
        (void)Navigate(FOptions.DefaultURL);
}

void TBrowserEngine::SetSettings(const TEngineSettings& settings) {
    FSettings = settings;
    if (FCreated)
        DoApplySettings(FSettings);
}

void TBrowserEngine::SetAppUrl(const rtl::String& url) {
    FOptions.AppUrl = url;
    FAppHost = HostOfUrl(rtl::StringToUtf8(url));
}

bool TBrowserEngine::Navigate(const rtl::String& uri) {
    if (!FCreated || uri.empty())
        return false;
    // The user asked for a page again: a renderer that dies now is
    // restarted once more before the error page.
    FCrashPolicy.Reset();
    // Held-back events go out before the tracker supersedes the current navigation with this one.
    DoFlushEvents();
    FTracker.Request(uri);
    return DoNavigate(uri);
}

void TBrowserEngine::SetBounds(const win::RECT& bounds) {
    FBounds = bounds;
    FBoundsSet = true;
    UpdatePlacement();
}

void TBrowserEngine::SetVisible(bool visible) {
    FVisible = visible;
    UpdatePlacement();
}

void TBrowserEngine::UpdatePlacement() {
    if (!FCreated)
        return;
    // With no bounds set, a null pointer asks for the whole client area.
    const TViewPlacement p = PlacementOverHost(FHost, FBoundsSet ? &FBounds : nullptr, FVisible);
    // An unchanged placement does not reach DoPlace again.
    if (p == FPlacement)
        return;
    FPlacement = p;
    DoPlace(p);
}

void TBrowserEngine::Deliver(const TEngineEvent& e) {
    switch (e.Kind) {
    case TEngineEvent::eeCreated:
        if (FHandlers.OnCreated)
            FHandlers.OnCreated(e.Result);
        break;
    case TEngineEvent::eeNavigationStarting:
        if (FHandlers.OnNavigationStarting)
            FHandlers.OnNavigationStarting(e.Navigation, e.Uri);
        break;
    case TEngineEvent::eeContentLoading:
        if (FHandlers.OnContentLoading)
            FHandlers.OnContentLoading(e.Navigation, e.IsErrorPage);
        break;
    case TEngineEvent::eeNavigationCompleted:
        if (FHandlers.OnNavigationCompleted)
            FHandlers.OnNavigationCompleted(e.Navigation, e.IsSuccess, e.Status, e.HttpStatusCode);
        break;
    case TEngineEvent::eeProcessFailed:
        if (FHandlers.OnProcessFailed)
            FHandlers.OnProcessFailed();
        break;
    }
}

win::HWND TBrowserEngine::OwnerWindow() const {
    // The host's top-level window; null when there is no host, as after a failed creation.
    return FHost ? win::GetAncestor(FHost, win::GA_ROOT) : nullptr;
}

// --- permissions

TPermissionStore& TBrowserEngine::Permissions() {
    if (!FPermissions)
        FPermissions = std::make_unique<TPermissionStore>(FOptions.UserDataFolder);
    return *FPermissions;
}

std::optional<bool> TBrowserEngine::KnownPermission(const std::string& requestUrl, unsigned kinds) {
    // Disallowed kinds or origins are denied without looking in the store.
    if (!MayAskPermission(kinds, requestUrl, FAppHost))
        return false;
    // An empty optional means the user has not answered for this origin yet.
    return Permissions().Answer(OriginOfUrl(requestUrl), kinds);
}

void TBrowserEngine::AskPermission(const std::string& requestUrl, unsigned kinds,
                                   std::function<void(bool)> answer) {
    if (!MayAskPermission(kinds, requestUrl, FAppHost)) {
        answer(false);
        return;
    }
    FPermissionAsks.push_back({OriginOfUrl(requestUrl), kinds, std::move(answer)});
    // Only a request that finds the queue empty schedules the loop; later ones wait for it to
    // drain the queue. Going through RunLater means answer never runs inside this call.
    if (FPermissionAsks.size() == 1)
        RunLater(0, [this] { AskNextPermission(); });
}

namespace {

rtl::String PermissionQuestion(const std::string& origin, unsigned kinds) {
    std::string what;
    // Example: pkCamera | pkNotifications gives "use your camera and show desktop notifications".
    if (kinds & (pkCamera | pkMicrophone)) {
        what = (kinds & pkCamera) && (kinds & pkMicrophone) ? "use your camera and your microphone"
               : (kinds & pkCamera)                         ? "use your camera"
                                                            : "use your microphone";
    }
    if (kinds & pkNotifications)
        what += std::string(what.empty() ? "" : " and ") + "show desktop notifications";
    return rtl::Utf8ToString(HostOfUrl(origin) + " asks to " + what +
                             ".\n\nAllow it? Your answer is remembered for this site.");
}

} // namespace

// One question at a time: requests that arrive while the box shows wait,
// and those of an origin answered meanwhile get that answer without asking.
void TBrowserEngine::AskNextPermission() {
    // This frame's copy of the flag outlives the engine if a handler or the message box's loop
    // destroys it.
    const std::shared_ptr<bool> alive = FAlive;
    while (!FPermissionAsks.empty()) {
        // The store is checked again for each entry, so a request answered for its origin while
        // the box showed gets that answer without a second box.
        std::optional<bool> allow =
            Permissions().Answer(FPermissionAsks.front().Origin, FPermissionAsks.front().Kinds);
        if (!allow) {
            const win::HWND owner = OwnerWindow();
            char16_t caption[256] = {};
            if (owner)
                win::GetWindowTextW(owner, caption, 256);
            const rtl::String question =
                PermissionQuestion(FPermissionAsks.front().Origin, FPermissionAsks.front().Kinds);
            const int choice = win::MessageBoxW(owner, question.c_str(), caption,
                                                win::MB_YESNO | win::MB_ICONQUESTION | win::MB_DEFBUTTON2);
            if (!*alive)
                return;
            allow = choice == win::IDYES;
            (void)Permissions().Remember(FPermissionAsks.front().Origin, FPermissionAsks.front().Kinds,
                                         *allow);
        }
        // Moved out and popped before it runs, so the callback may queue new requests or destroy
        // the engine without touching a dead entry.
        const std::function<void(bool)> answer = std::move(FPermissionAsks.front().Answer);
        FPermissionAsks.pop_front();
        answer(*allow);
        if (!*alive)
            return;
    }
}

// --- renderer deaths

// Giving up reads as a navigation of the page's own that failed with an
// error page, as a page that cannot be reached does, and then as the
// process failure the program may act on.
void TBrowserEngine::RendererTerminated() {
    // The policy decides, from the time of this death, whether to reload or give up.
    const TCrashAction action = FCrashPolicy.OnCrash(win::GetTickCount64());
    if (action == caShowErrorPage) {
        // Held-back events go out before the synthetic failed navigation that follows.
        DoFlushEvents();
        FTracker.Started(FTracker.Source());
        FTracker.Failed(wesUnexpectedError, true);
        FTracker.Finished();
    }
    DoRecoverRenderer(action);
    // Only giving up is reported to the program.
    if (action != caShowErrorPage)
        return;
    TEngineEvent e;
    e.Kind = TEngineEvent::eeProcessFailed;
    FQueue.Post(e);
}

} // namespace webview
