/*
 * Defines the three option classes of a skinned hint: the background, the button and the arrow.
 * Each class is published to the streaming system under its property names and defaults, and
 * copies itself from another instance of the same class through Assign. The arrow option keeps its
 * two "auto" flags exclusive, so setting one to true clears the other. The hint window reads all
 * three through TRdSkinHint when it places and paints a hint.
 */
#include "skin/controls/RdSkinHintOptions.h"

#include "platform/rtl/Published.h"

namespace skin {

RTL_IMPLEMENT_CLASS(TRdSkinHintBkgOption)
RTL_IMPLEMENT_CLASS(TRdSkinHintButtonOption)
RTL_IMPLEMENT_CLASS(TRdSkinHintArrowOption)

// clang-format off
RTL_PUBLISHED(TRdSkinHintBkgOption) {
    using C = TRdSkinHintBkgOption;
    // Each Default here repeats the initialiser in the header, so change both together.
    Property(u"TipUpOffY", &C::TipUpOffY, &C::TipUpOffY).Default(0);
    Property(u"TipDownOffY", &C::TipDownOffY, &C::TipDownOffY).Default(0);
    Property(u"TipLeftOffX", &C::TipLeftOffX, &C::TipLeftOffX).Default(0);
    Property(u"TipRightOffX", &C::TipRightOffX, &C::TipRightOffX).Default(0);
    // The -1 default means "use the nine-slice margin": the hint window overrides a side of its
    // shadow frame only when the value differs from -1.
    Property(u"ShadowFrameLeft", &C::ShadowFrameLeft, &C::ShadowFrameLeft).Default(-1);
    Property(u"ShadowFrameTop", &C::ShadowFrameTop, &C::ShadowFrameTop).Default(-1);
    Property(u"ShadowFrameRight", &C::ShadowFrameRight, &C::ShadowFrameRight).Default(-1);
    Property(u"ShadowFrameBottom", &C::ShadowFrameBottom, &C::ShadowFrameBottom).Default(-1);
    Property(u"EllipseMode", &C::EllipseMode, &C::EllipseMode).Default(true);
    Property(u"EllipseWidth", &C::EllipseWidth, &C::EllipseWidth).Default(0);
    Property(u"EllipseHeight", &C::EllipseHeight, &C::EllipseHeight).Default(0);
}

RTL_PUBLISHED(TRdSkinHintButtonOption) {
    using C = TRdSkinHintButtonOption;
    // These defaults match the header's 55, 22, 8 and 8.
    Property(u"ButtonWidth", &C::ButtonWidth, &C::ButtonWidth).Default(55);
    Property(u"ButtonHeight", &C::ButtonHeight, &C::ButtonHeight).Default(22);
    Property(u"ButtonOffX", &C::ButtonOffX, &C::ButtonOffX).Default(8);
    Property(u"ButtonOffY", &C::ButtonOffY, &C::ButtonOffY).Default(8);
}

RTL_PUBLISHED(TRdSkinHintArrowOption) {
    using C = TRdSkinHintArrowOption;
    Property(u"ShowArrow", &C::ShowArrow, &C::ShowArrow).Default(true);
    Property(u"ArrowOffsetDownY", &C::ArrowOffsetDownY, &C::ArrowOffsetDownY).Default(0);
    Property(u"ArrowOffsetUpY", &C::ArrowOffsetUpY, &C::ArrowOffsetUpY).Default(0);
    // The two auto flags are published through their setters rather than the fields, so loading
    // either one keeps them exclusive.
    Property(u"ArrowAutoDown", &C::ArrowAutoDown, &C::SetArrowAutoDown).Default(false);
    Property(u"ArrowAutoUp", &C::ArrowAutoUp, &C::SetArrowAutoUp).Default(false);
    Property(u"InnerShow", &C::InnerShow, &C::InnerShow).Default(false);
    Property(u"ArrowHorzMode", &C::ArrowHorzMode, &C::ArrowHorzMode).Default(false);
    Property(u"ArrowOffsetLeftX", &C::ArrowOffsetLeftX, &C::ArrowOffsetLeftX).Default(0);
    Property(u"ArrowOffsetRightX", &C::ArrowOffsetRightX, &C::ArrowOffsetRightX).Default(0);
}
// clang-format on

void TRdSkinHintBkgOption::Assign(rtl::TPersistent* source) {
    // Fields are copied only when source is a hint background option; the base Assign runs in
    // every case.
    if (auto* other = rtl::ObjectCast<TRdSkinHintBkgOption>(source)) {
        TipUpOffY = other->TipUpOffY;
        TipDownOffY = other->TipDownOffY;
        TipLeftOffX = other->TipLeftOffX;
        TipRightOffX = other->TipRightOffX;
        ShadowFrameLeft = other->ShadowFrameLeft;
        ShadowFrameTop = other->ShadowFrameTop;
        ShadowFrameRight = other->ShadowFrameRight;
        ShadowFrameBottom = other->ShadowFrameBottom;
        EllipseMode = other->EllipseMode;
        EllipseWidth = other->EllipseWidth;
        EllipseHeight = other->EllipseHeight;
    }
    inherited::Assign(source);
}

TRdSkinHintButtonOption::TRdSkinHintButtonOption() {
    // Passes 6 for all four values of the inherited design rectangle.
    SetValue(6, 6, 6, 6);
}

void TRdSkinHintButtonOption::Assign(rtl::TPersistent* source) {
    // Copies only from another button option; any source still reaches the base Assign.
    if (auto* other = rtl::ObjectCast<TRdSkinHintButtonOption>(source)) {
        ButtonWidth = other->ButtonWidth;
        ButtonHeight = other->ButtonHeight;
        ButtonOffX = other->ButtonOffX;
        ButtonOffY = other->ButtonOffY;
    }
    inherited::Assign(source);
}

void TRdSkinHintArrowOption::Assign(rtl::TPersistent* source) {
    // Any source that is not an arrow option goes to the base Assign only. An arrow option is
    // copied field by field here and never reaches the base.
    auto* other = rtl::ObjectCast<TRdSkinHintArrowOption>(source);
    if (!other) {
        inherited::Assign(source);
        return;
    }
    // ArrowWidth and ArrowHeight are not copied, because placement fills them in.
    ShowArrow = other->ShowArrow;
    ArrowOffsetDownY = other->ArrowOffsetDownY;
    ArrowOffsetUpY = other->ArrowOffsetUpY;
    // The private flags are copied directly, bypassing the setters, so both flags arrive exactly
    // as the source holds them.
    FArrowAutoDown = other->FArrowAutoDown;
    FArrowAutoUp = other->FArrowAutoUp;
    InnerShow = other->InnerShow;
    ArrowHorzMode = other->ArrowHorzMode;
    ArrowOffsetLeftX = other->ArrowOffsetLeftX;
    ArrowOffsetRightX = other->ArrowOffsetRightX;
}

// Setting true clears the up flag. Setting false leaves it alone: with up=false and down=true,
// SetArrowAutoDown(false) leaves both false.
void TRdSkinHintArrowOption::SetArrowAutoDown(bool value) noexcept {
    FArrowAutoDown = value;
    if (value)
        FArrowAutoUp = false;
}

// This mirrors SetArrowAutoDown: SetArrowAutoUp(true) with down=true leaves up=true and
// down=false.
void TRdSkinHintArrowOption::SetArrowAutoUp(bool value) noexcept {
    FArrowAutoUp = value;
    if (value)
        FArrowAutoDown = false;
}

} // namespace skin
