#pragma once

// The option objects of a skinned hint: the background picture's nine-slice
// margins with the window's tip offsets, shadow frame and corners; the
// button geometry (stored, not drawn); and the arrow's behaviour.

#include "platform/rtl/Persistent.h"
#include "skin/imaging/DesignRect.h"

namespace skin {

class TRdSkinHintBkgOption : public TDesignRect {
    RTL_CLASS(TRdSkinHintBkgOption, TDesignRect)
public:
    TRdSkinHintBkgOption() = default;
    void Assign(rtl::TPersistent* source) override;

    // Extra offset of the window when it lies above, below, left or right of the control.
    int TipUpOffY = 0;
    int TipDownOffY = 0;
    int TipLeftOffX = 0;
    int TipRightOffX = 0;
    // Width of the translucent frame on each side; -1 takes the nine-slice margin.
    int ShadowFrameLeft = -1;
    int ShadowFrameTop = -1;
    int ShadowFrameRight = -1;
    int ShadowFrameBottom = -1;
    bool EllipseMode = true;
    int EllipseWidth = 0;
    int EllipseHeight = 0;
};

class TRdSkinHintButtonOption : public TDesignRect {
    RTL_CLASS(TRdSkinHintButtonOption, TDesignRect)
public:
    TRdSkinHintButtonOption();
    void Assign(rtl::TPersistent* source) override;

    int ButtonWidth = 55;
    int ButtonHeight = 22;
    int ButtonOffX = 8;
    int ButtonOffY = 8;
};

class TRdSkinHintArrowOption : public rtl::TPersistent {
    RTL_CLASS(TRdSkinHintArrowOption, rtl::TPersistent)
public:
    TRdSkinHintArrowOption() = default;
    void Assign(rtl::TPersistent* source) override;

    [[nodiscard]] bool ArrowAutoDown() const noexcept { return FArrowAutoDown; }
    // Preferring one side clears the other preference.
    void SetArrowAutoDown(bool value) noexcept;
    [[nodiscard]] bool ArrowAutoUp() const noexcept { return FArrowAutoUp; }
    void SetArrowAutoUp(bool value) noexcept;

    // The size of the arrow picture in use, filled in by placement.
    int ArrowWidth = 0;
    int ArrowHeight = 0;
    bool ShowArrow = true;
    int ArrowOffsetDownY = 0;
    int ArrowOffsetUpY = 0;
    bool InnerShow = false;
    bool ArrowHorzMode = false;
    int ArrowOffsetLeftX = 0;
    int ArrowOffsetRightX = 0;

private:
    bool FArrowAutoDown = false;
    bool FArrowAutoUp = false;
};

} // namespace skin
