/*
 * Each flag enumeration has an rtl::TSet alias, so anchors, styles, states, shift keys and scaling
 * marks are held and combined as sets, while alignment and mouse button stay single values.
 */
#pragma once

// The value types of the control classes: alignment, anchors, the control
// style and state sets, mouse buttons and shift states, and the events.

#include "platform/rtl/MethodEvent.h"
#include "platform/rtl/Set.h"
#include "platform/rtl/TypeInfo.h"
#include "platform/vcl/GraphicsTypes.h"

#include <cstdint>

namespace vcl {

class TControl;

RTL_ENUM(TAlign, alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom)
RTL_ENUM(TAnchorKind, akLeft, akTop, akRight, akBottom)
using TAnchors = rtl::TSet<TAnchorKind>;
// The default anchors of a control, and what AnchorAlign gives for alNone and alCustom.
inline constexpr TAnchors AnchorsTopLeft{akLeft, akTop};

// The anchors an alignment implies: the sides the control sticks to.
[[nodiscard]] constexpr TAnchors AnchorAlign(TAlign align) noexcept {
    // A side alignment sticks to its own edge and the two edges it stretches along: alTop gives
    // left, top and right, so a wider parent makes the control wider while its height stays;
    // alClient sticks to all four.
    switch (align) {
    case alTop:
        return {akLeft, akTop, akRight};
    case alBottom:
        return {akLeft, akRight, akBottom};
    case alLeft:
        return {akLeft, akTop, akBottom};
    case alRight:
        return {akRight, akTop, akBottom};
    case alClient:
        return {akLeft, akTop, akRight, akBottom};
    default:
        return AnchorsTopLeft;
    }
}

// A plain TControl starts with csCaptureMouse, csClickEvents, csSetCaption and csDoubleClicks;
// SetControlStyle replaces the whole set.
RTL_ENUM(TControlStyleFlag, csAcceptsControls, csCaptureMouse, csDesignInteractive, csClickEvents, csFramed,
         csSetCaption, csOpaque, csDoubleClicks, csFixedWidth, csFixedHeight, csNoDesignVisible,
         csReplicatable, csNoStdEvents, csDisplayDragImage, csReflector, csActionClient, csMenuEvents,
         csNeedsBorderPaint, csParentBackground, csPannable, csAlignWithMargins, csGestures,
         csPaintBlackOpaqueOnGlass, csOverrideStylePaint, csNeedsDesignDisabledState)
using TControlStyle = rtl::TSet<TControlStyleFlag>;

// ControlStateRef and TControlInternals hand out this set by reference, so flags are added and
// removed in place.
RTL_ENUM(TControlStateFlag, csLButtonDown, csClicked, csPalette, csReadingState, csAlignmentNeeded,
         csFocusing, csCreating, csPaintCopy, csCustomPaint, csDestroyingHandle, csDocking, csDesignerHide,
         csPanning, csRecreating, csAligning, csGlassPaint, csPrintClient)
using TControlState = rtl::TSet<TControlStateFlag>;

// Which button an event is for; the ssLeft, ssRight and ssMiddle shift flags instead tell which
// buttons are held, as KeysToShiftState reads them from key flags.
RTL_ENUM(TMouseButton, mbLeft, mbRight, mbMiddle)
RTL_ENUM(TShiftStateFlag, ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble, ssTouch, ssPen,
         ssCommand, ssHorizontal)
using TShiftState = rtl::TSet<TShiftStateFlag>;

// Reading a container's DesignSize property marks sfDesignSize in its control's set.
RTL_ENUM(TScalingFlag, sfLeft, sfTop, sfWidth, sfHeight, sfFont, sfDesignSize)
using TScalingFlags = rtl::TSet<TScalingFlag>;

// The event aliases below pass handled and the key by reference, so a handler can mark a wheel
// event done or change the key.
RTL_ENUM(TBevelCut, bvNone, bvLowered, bvRaised, bvSpace)
// Text placement and the check box states of the standard controls.
RTL_ENUM(TAlignment, taLeftJustify, taRightJustify, taCenter)
RTL_ENUM(TVerticalAlignment, taAlignTop, taAlignBottom, taVerticalCenter)
RTL_ENUM(TTextLayout, tlTop, tlCenter, tlBottom)
RTL_ENUM(TEllipsisPosition, epNone, epPathEllipsis, epEndEllipsis, epWordEllipsis)
RTL_ENUM(TCheckBoxState, cbUnchecked, cbChecked, cbGrayed)
RTL_ENUM(TBorderStyle, bsNone, bsSingle)

using TMouseEvent =
    rtl::TMethodEvent<void(rtl::TObject* sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TMouseMoveEvent = rtl::TMethodEvent<void(rtl::TObject* sender, TShiftState shift, int x, int y)>;
using TMouseWheelEvent = rtl::TMethodEvent<void(rtl::TObject* sender, TShiftState shift, int wheelDelta,
                                                TPoint mousePos, bool& handled)>;
using TMouseWheelUpDownEvent =
    rtl::TMethodEvent<void(rtl::TObject* sender, TShiftState shift, TPoint mousePos, bool& handled)>;
using TKeyEvent = rtl::TMethodEvent<void(rtl::TObject* sender, std::uint16_t& key, TShiftState shift)>;
using TKeyPressEvent = rtl::TMethodEvent<void(rtl::TObject* sender, char16_t& key)>;

} // namespace vcl
