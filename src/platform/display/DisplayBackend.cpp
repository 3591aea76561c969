/*
 * Keeps the rules every display backend shares in the non-virtual members of TDisplayBackend, then
 * hands each call to a private Do* hook. Calls that name one surface drop surface 0 before the
 * hook runs, except ActivateSurface, which passes 0 on. Rectangles are made non-negative and
 * clipped, icon images that do not fill their size are dropped, and message-box answers are pinned
 * to the box's own buttons. Monitors() runs whatever the backend reports through
 * NormalisedMonitors. Events flow back through Deliver into the sink the window manager installed.
 */
#include "platform/display/DisplayBackend.h"

#include <algorithm>

namespace display {

// Maps a button set to its answers, left to right; ShowMessageBox uses this list both to check the
// default index and to check what the backend returns.
std::vector<TMessageBoxAnswer> MessageBoxAnswers(TMessageBoxButtons buttons) {
    switch (buttons) {
    case mbbOk:
        return {mbaOk};
    case mbbOkCancel:
        return {mbaOk, mbaCancel};
    case mbbAbortRetryIgnore:
        return {mbaAbort, mbaRetry, mbaIgnore};
    case mbbYesNoCancel:
        return {mbaYes, mbaNo, mbaCancel};
    case mbbYesNo:
        return {mbaYes, mbaNo};
    case mbbRetryCancel:
        return {mbaRetry, mbaCancel};
    case mbbCancelTryContinue:
        return {mbaCancel, mbaTryAgain, mbaContinue};
    }
    // Reached only for a value outside the enumerators; such a request is treated as a single OK
    // button.
    return {mbaOk};
}

namespace {

// A monitor list the window manager can rely on: never empty, one primary,
// work areas inside their monitors.
std::vector<TMonitor> NormalisedMonitors(std::vector<TMonitor> monitors) {
    // Empty monitors are dropped first, so a list holding only empty ones falls to the single
    // 1920x1080 default below.
    std::erase_if(monitors, [](const TMonitor& m) { return m.Bounds.IsEmpty(); });
    if (monitors.empty())
        monitors.push_back({{0, 0, 1920, 1080}, {0, 0, 1920, 1080}, true, u"DISPLAY1"});
    bool seenPrimary = false;
    for (TMonitor& m : monitors) {
        // Only the first monitor marked primary keeps the mark; any later one is cleared.
        m.Primary = m.Primary && !seenPrimary;
        seenPrimary = seenPrimary || m.Primary;
        TRect& w = m.WorkArea;
        // Each work-area edge is clamped into the bounds, with right and bottom no less than left
        // and top: work area {-10,0,2000,1080} in bounds {0,0,1920,1080} becomes {0,0,1920,1080}.
        // A work area that collapses to empty falls back to the whole monitor.
        w.Left = std::clamp(w.Left, m.Bounds.Left, m.Bounds.Right);
        w.Right = std::clamp(w.Right, w.Left, m.Bounds.Right);
        w.Top = std::clamp(w.Top, m.Bounds.Top, m.Bounds.Bottom);
        w.Bottom = std::clamp(w.Bottom, w.Top, m.Bounds.Bottom);
        if (w.IsEmpty())
            w = m.Bounds;
    }
    // With no monitor marked primary, the first one becomes primary.
    if (!seenPrimary)
        monitors.front().Primary = true;
    return monitors;
}

// Clips to the pixel view: {-5,10,50,20} in a 30-pixel-wide view becomes {0,10,30,20}; a rectangle
// left inverted is dropped by the caller as empty.
TRect ClippedRect(const TRect& r, int width, int height) {
    return {std::max(r.Left, 0), std::max(r.Top, 0), std::min(r.Right, width), std::min(r.Bottom, height)};
}

} // namespace

std::vector<TMonitor> TDisplayBackend::Monitors() const {
    return NormalisedMonitors(DoMonitors());
}

TSurfaceId TDisplayBackend::CreateSurface(const TSurfaceParams& params) {
    TSurfaceParams p = params;
    // A reversed rectangle collapses to zero width or height at its left or top edge rather than
    // reaching the backend inverted.
    p.Bounds.Right = std::max(p.Bounds.Right, p.Bounds.Left);
    p.Bounds.Bottom = std::max(p.Bounds.Bottom, p.Bounds.Top);
    return DoCreateSurface(p);
}

void TDisplayBackend::DestroySurface(TSurfaceId surface) {
    // Destroying surface 0, which is what a refused CreateSurface returns, does nothing.
    if (surface != 0)
        DoDestroySurface(surface);
}

void TDisplayBackend::SetSurfaceBounds(TSurfaceId surface, const TRect& bounds) {
    if (surface == 0)
        return;
    TRect b = bounds;
    b.Right = std::max(b.Right, b.Left);
    b.Bottom = std::max(b.Bottom, b.Top);
    DoSetSurfaceBounds(surface, b);
}

void TDisplayBackend::ShowSurface(TSurfaceId surface, TShowMode mode) {
    if (surface != 0)
        DoShowSurface(surface, mode);
}

void TDisplayBackend::SetSurfaceState(TSurfaceId surface, TSurfaceState state) {
    if (surface != 0)
        DoSetSurfaceState(surface, state);
}

void TDisplayBackend::SetSurfaceTopmost(TSurfaceId surface, bool topmost) {
    if (surface != 0)
        DoSetSurfaceTopmost(surface, topmost);
}

void TDisplayBackend::SetSurfaceInputTransparent(TSurfaceId surface, bool transparent) {
    if (surface != 0)
        DoSetSurfaceInputTransparent(surface, transparent);
}

void TDisplayBackend::RestackSurfaces(std::span<const TSurfaceId> topToBottom) {
    DoRestackSurfaces(topToBottom);
}

void TDisplayBackend::SetSurfaceTitle(TSurfaceId surface, std::u16string_view title) {
    if (surface != 0)
        DoSetSurfaceTitle(surface, title);
}

void TDisplayBackend::SetSurfaceIcons(TSurfaceId surface, std::span<const TIconImage> icons) {
    if (surface == 0)
        return;
    // An image whose pixels do not fill it is left out.
    std::vector<TIconImage> whole;
    for (const TIconImage& icon : icons)
        if (icon.Width > 0 && icon.Height > 0 &&
            icon.Pixels.size() ==
                static_cast<std::size_t>(icon.Width) * static_cast<std::size_t>(icon.Height))
            whole.push_back(icon);
    DoSetSurfaceIcons(surface, whole);
}

void TDisplayBackend::SetSurfaceHints(TSurfaceId surface, const TSurfaceHints& hints) {
    if (surface != 0)
        DoSetSurfaceHints(surface, hints);
}

void TDisplayBackend::SetSurfaceShape(TSurfaceId surface, bool hasShape, std::span<const TRect> shape) {
    if (surface != 0)
        DoSetSurfaceShape(surface, hasShape, hasShape ? shape : std::span<const TRect>{});
}

void TDisplayBackend::SetSurfaceOpacity(TSurfaceId surface, std::uint8_t opacity) {
    if (surface != 0)
        DoSetSurfaceOpacity(surface, opacity);
}

void TDisplayBackend::PresentSurface(TSurfaceId surface, const TPixelView& pixels, TAlphaMode alphaMode,
                                     std::span<const TRect> dirty) {
    // Negative sizes, a stride shorter than a row, or missing bits for a non-empty view reach no
    // backend; a zero-sized view may have null bits.
    if (surface == 0 || pixels.Width < 0 || pixels.Height < 0 || pixels.Stride < pixels.Width)
        return;
    if (pixels.Bits == nullptr && pixels.Width > 0 && pixels.Height > 0)
        return;
    std::vector<TRect> clipped;
    clipped.reserve(dirty.size());
    for (const TRect& r : dirty) {
        const TRect c = ClippedRect(r, pixels.Width, pixels.Height);
        if (!c.IsEmpty())
            clipped.push_back(c);
    }
    // A list that clipped to nothing presents nothing, so the backend keeps its previous pixels;
    // only an empty list means the whole view.
    if (clipped.empty()) {
        if (!dirty.empty())
            return; // every dirty rectangle lay outside the surface
        clipped.push_back({0, 0, pixels.Width, pixels.Height});
    }
    DoPresentSurface(surface, pixels, alphaMode, clipped);
}

void TDisplayBackend::ActivateSurface(TSurfaceId surface) {
    DoActivateSurface(surface);
}

bool TDisplayBackend::BeginMoveDrag(TSurfaceId surface, TPoint screenPoint) {
    return surface != 0 && DoBeginMoveDrag(surface, screenPoint);
}

void TDisplayBackend::SetCursor(TCursorShape shape) {
    DoSetCursor(shape);
}

TMessageBoxAnswer TDisplayBackend::ShowMessageBox(const TMessageBoxRequest& request) {
    const std::vector<TMessageBoxAnswer> answers = MessageBoxAnswers(request.Buttons);
    TMessageBoxRequest r = request;
    // An out-of-range default index becomes 0, so a backend may index the answer list with it
    // directly.
    if (r.DefaultButton < 0 || r.DefaultButton >= static_cast<int>(answers.size()))
        r.DefaultButton = 0;
    const TMessageBoxAnswer answer = DoShowMessageBox(r);
    // A box can only answer with one of its own buttons; closing it counts as
    // Cancel where there is one, else as its only button.
    if (std::find(answers.begin(), answers.end(), answer) != answers.end())
        return answer;
    if (std::find(answers.begin(), answers.end(), mbaCancel) != answers.end())
        return mbaCancel;
    // Closing a Yes/No box thus answers mbaNone, and closing an OK box answers mbaOk.
    return answers.size() == 1 ? answers.front() : mbaNone;
}

void TDisplayBackend::PumpEvents(int timeoutMs) {
    // Every negative timeout becomes -1, the one value the hooks get for waiting until woken.
    DoPumpEvents(std::max(timeoutMs, -1));
}

void TDisplayBackend::Deliver(const TDisplayEvent& event) const {
    // Events delivered before the window manager installs its sink are dropped.
    if (FSink)
        FSink(event);
}

} // namespace display
