#pragma once

// Panels: a windowed container with a caption and raised or lowered bevels.
// With themes (always on here) a panel shows its parent's background
// (csParentBackground) and does not fill itself.

#include "platform/vcl/CustomControl.h"

namespace vcl {

class TCustomPanel : public TCustomControl {
    RTL_CLASS(TCustomPanel, TCustomControl)
public:
    explicit TCustomPanel(rtl::TComponent* owner);

    [[nodiscard]] TBevelCut BevelInner() const noexcept { return FBevelInner; }
    void SetBevelInner(TBevelCut value);
    [[nodiscard]] TBevelCut BevelOuter() const noexcept { return FBevelOuter; }
    void SetBevelOuter(TBevelCut value);
    [[nodiscard]] int BevelWidth() const noexcept { return FBevelWidth; }
    void SetBevelWidth(int value);
    [[nodiscard]] int BorderWidth() const noexcept { return FBorderWidth; }
    void SetBorderWidth(int value);
    [[nodiscard]] TAlignment Alignment() const noexcept { return FAlignment; }
    void SetAlignment(TAlignment value);
    // Off: the caption is kept but not drawn.
    [[nodiscard]] bool ShowCaption() const noexcept { return FShowCaption; }
    void SetShowCaption(bool value);
    [[nodiscard]] bool ParentBackground() const noexcept {
        return ControlStyle().Contains(csParentBackground);
    }
    void SetParentBackground(bool value);

protected:
    void Paint() override;
    void AdjustClientRect(TRect& rect) const override;

private:
    void Changed();

    TBevelCut FBevelInner = bvNone;
    TBevelCut FBevelOuter = bvRaised;
    int FBevelWidth = 1;
    int FBorderWidth = 0;
    TAlignment FAlignment = taCenter;
    bool FShowCaption = true;
};

class TPanel : public TCustomPanel {
    RTL_CLASS(TPanel, TCustomPanel)
public:
    using TCustomPanel::TCustomPanel;
};

} // namespace vcl
