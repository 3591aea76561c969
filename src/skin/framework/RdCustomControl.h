#pragma once

// TRdCustomControl: the skin plumbing of TRdPanel (skin class, skin font,
// auto-align, zoom, the windowed skinned painting pipeline) on a bare
// custom control, for descendants that paint themselves.

#include "platform/vcl/CustomControl.h"

namespace skin {

class TRdAutoAlign;
class TRdFont;
class TRdSkinClass;

class TRdCustomControl : public vcl::TCustomControl {
    RTL_CLASS(TRdCustomControl, vcl::TCustomControl)
public:
    explicit TRdCustomControl(rtl::TComponent* owner);
    ~TRdCustomControl() override;

    [[nodiscard]] vcl::TRect ClientRect() const override;
    [[nodiscard]] TRdSkinClass* AllSkin() const noexcept { return FAllSkin; }
    void SetAllSkin(TRdSkinClass* value);
    [[nodiscard]] TRdFont* Font() const noexcept { return FFont; }
    void SetFont(vcl::TFont* value);
    [[nodiscard]] TRdAutoAlign* AutoAlign() const noexcept { return FAutoAlign; }

    void WndProc(rtl::TMessage& message) override;
    void Dispatch(rtl::TMessage& message) override;

protected:
    void Loaded() override;
    // Zoomed, children align and anchor against the 100 % size, which is
    // also what a stream gets.
    void AlignControls(vcl::TControl* control, vcl::TRect& rect) override;
    void UpdateControlOriginalParentSize(vcl::TControl* control, vcl::TPoint& size) const override;
    void WriteState(rtl::TWriter* writer) override;

private:
    TRdFont* FFont = nullptr;
    TRdSkinClass* FAllSkin = nullptr;
    TRdAutoAlign* FAutoAlign = nullptr;
};

} // namespace skin
