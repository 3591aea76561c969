/*
 * Wraps a headless display and forwards every backend call to it, while keeping its own record of
 * each surface's window class, visibility and opacity, indexed by surface id. Each opacity change
 * is added to a full list, and also to a shown list when the surface is visible. Showing a hidden
 * surface adds the opacity it already has to the shown list. One mutex guards these records and
 * the flush count, so records made on any thread can be read by the test thread. Events the inner
 * display raises are passed on through Deliver.
 */
#pragma once

// A headless desktop that also records every opacity the window manager
// gives a surface (with the thread that asked) and every flush: what a
// fading window looked like over time, which the in-memory desktop alone
// keeps only as its last state.

#include "platform/display/HeadlessDisplay.h"
#include "platform/rtl/ThreadId.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace controlstest {

class TRecordingDisplay final : public display::TDisplayBackend {
public:
    // One opacity record: the surface's window class, the value from 0 to 255, and the id of the
    // thread that set the value or showed the surface.
    struct TOpacity {
        std::u16string ClassName;
        std::uint8_t Opacity;
        std::uint32_t ThreadId;
    };

    TRecordingDisplay() : FInner(std::make_unique<display::THeadlessDisplay>()) {
        // The inner display is owned by this object and destroyed with it, so the captured this
        // never outlives it.
        FInner->SetEventSink([this](const display::TDisplayEvent& e) { Deliver(e); });
    }

    // Calls made directly on the inner display bypass this recorder and are not recorded.
    [[nodiscard]] display::THeadlessDisplay& Inner() { return *FInner; }

    // The opacities surfaces of a window class were seen with: the one in
    // force when shown and each change while shown, runs of the same value
    // counted once.
    [[nodiscard]] std::vector<int> Opacities(const std::u16string& className) const {
        std::lock_guard lock(FLock);
        std::vector<int> values;
        // Runs are collapsed only within the chosen class, so records of other classes in between
        // do not split a run: values 60, 60, 120, 60 give {60, 120, 60}.
        for (const TOpacity& o : FSeen)
            if (o.ClassName == className && (values.empty() || values.back() != o.Opacity))
                values.push_back(o.Opacity);
        return values;
    }
    // The opacity of the shown surface of a window class; -1 when none shows.
    [[nodiscard]] int ShownOpacity(const std::u16string& className) const {
        std::lock_guard lock(FLock);
        int opacity = -1;
        // If several visible surfaces share the class, the one with the highest id wins.
        for (const TSurface& surface : FSurfaces)
            if (surface.ClassName == className && surface.Visible)
                opacity = surface.Opacity;
        return opacity;
    }
    // Every opacity given, shown or not, with the thread that gave it.
    [[nodiscard]] std::vector<TOpacity> AllOpacities() const {
        std::lock_guard lock(FLock);
        // Returns a copy taken under the lock, so the caller can read it while other threads keep
        // recording.
        return FOpacities;
    }
    // Only the two lists are cleared; the surface state and the flush count stay, so the next show
    // still records the opacity the surface already has.
    void ClearOpacities() {
        std::lock_guard lock(FLock);
        FOpacities.clear();
        FSeen.clear();
    }
    [[nodiscard]] int Flushes() const {
        std::lock_guard lock(FLock);
        return FFlushes;
    }

private:
    [[nodiscard]] std::vector<display::TMonitor> DoMonitors() const override { return FInner->Monitors(); }
    [[nodiscard]] bool DoIsComposited() const override { return FInner->IsComposited(); }
    [[nodiscard]] display::TSurfaceId DoCreateSurface(const display::TSurfaceParams& params) override {
        const display::TSurfaceId id = FInner->CreateSurface(params);
        std::lock_guard lock(FLock);
        // Surface ids index FSurfaces directly: id 5 with two slots grows the vector to six, and
        // the unused slots keep their defaults.
        if (FSurfaces.size() <= id)
            FSurfaces.resize(id + 1);
        // A new surface starts hidden and fully opaque; a reused id overwrites the old entry.
        FSurfaces[id] = {params.ClassName, false, 255};
        return id;
    }
    void DoDestroySurface(display::TSurfaceId s) override { FInner->DestroySurface(s); }
    void DoSetSurfaceBounds(display::TSurfaceId s, const display::TRect& b) override {
        FInner->SetSurfaceBounds(s, b);
    }
    void DoShowSurface(display::TSurfaceId s, display::TShowMode m) override {
        {
            std::lock_guard lock(FLock);
            if (TSurface* surface = Find(s)) {
                const bool show = m != display::smHide;
                // Only a hidden-to-shown change is recorded, so repeated shows add nothing, and
                // the record carries any opacity set while the surface was hidden.
                if (show && !surface->Visible)
                    FSeen.push_back({surface->ClassName, surface->Opacity, rtl::GetCurrentThreadId()});
                surface->Visible = show;
            }
        }
        // The lock is released before forwarding, so the inner display's work and any events it
        // delivers run without FLock held.
        FInner->ShowSurface(s, m);
    }
    void DoSetSurfaceState(display::TSurfaceId s, display::TSurfaceState st) override {
        FInner->SetSurfaceState(s, st);
    }
    void DoSetSurfaceTopmost(display::TSurfaceId s, bool t) override { FInner->SetSurfaceTopmost(s, t); }
    void DoSetSurfaceInputTransparent(display::TSurfaceId s, bool t) override {
        FInner->SetSurfaceInputTransparent(s, t);
    }
    void DoRestackSurfaces(std::span<const display::TSurfaceId> order) override {
        FInner->RestackSurfaces(order);
    }
    void DoSetSurfaceTitle(display::TSurfaceId s, std::u16string_view t) override {
        FInner->SetSurfaceTitle(s, t);
    }
    void DoSetSurfaceIcons(display::TSurfaceId s, std::span<const display::TIconImage> i) override {
        FInner->SetSurfaceIcons(s, i);
    }
    void DoSetSurfaceHints(display::TSurfaceId s, const display::TSurfaceHints& h) override {
        FInner->SetSurfaceHints(s, h);
    }
    void DoSetSurfaceShape(display::TSurfaceId s, bool has, std::span<const display::TRect> shape) override {
        FInner->SetSurfaceShape(s, has, shape);
    }
    // Ids that were not created through this backend are forwarded but not recorded.
    void DoSetSurfaceOpacity(display::TSurfaceId s, std::uint8_t opacity) override {
        {
            std::lock_guard lock(FLock);
            if (TSurface* surface = Find(s)) {
                const TOpacity record{surface->ClassName, opacity, rtl::GetCurrentThreadId()};
                FOpacities.push_back(record);
                if (surface->Visible)
                    FSeen.push_back(record);
                surface->Opacity = opacity;
            }
        }
        FInner->SetSurfaceOpacity(s, opacity);
    }
    void DoPresentSurface(display::TSurfaceId s, const display::TPixelView& p, display::TAlphaMode a,
                          std::span<const display::TRect> dirty) override {
        FInner->PresentSurface(s, p, a, dirty);
    }
    void DoActivateSurface(display::TSurfaceId s) override { FInner->ActivateSurface(s); }
    [[nodiscard]] bool DoBeginMoveDrag(display::TSurfaceId s, display::TPoint p) override {
        return FInner->BeginMoveDrag(s, p);
    }
    void DoSetCursor(display::TCursorShape shape) override { FInner->SetCursor(shape); }
    [[nodiscard]] display::TMessageBoxAnswer DoShowMessageBox(const display::TMessageBoxRequest& r) override {
        return FInner->ShowMessageBox(r);
    }
    [[nodiscard]] bool DoNeedsPumping() const override { return FInner->NeedsPumping(); }
    void DoPumpEvents(int timeoutMs) override { FInner->PumpEvents(timeoutMs); }
    void DoWake() override { FInner->Wake(); }
    // Flushes are only counted here and are not forwarded to the inner display.
    void DoFlush() override {
        std::lock_guard lock(FLock);
        ++FFlushes;
    }

    struct TSurface {
        std::u16string ClassName;
        bool Visible = false;
        std::uint8_t Opacity = 255;
    };
    // Returns null for ids beyond the recorded surfaces.
    TSurface* Find(display::TSurfaceId s) { return s < FSurfaces.size() ? &FSurfaces[s] : nullptr; }

    std::unique_ptr<display::THeadlessDisplay> FInner;
    // Mutable so that the const queries can lock it.
    mutable std::mutex FLock;
    std::vector<TSurface> FSurfaces;
    std::vector<TOpacity> FOpacities; // every opacity given
    std::vector<TOpacity> FSeen;      // what showed
    int FFlushes = 0;
};

} // namespace controlstest
