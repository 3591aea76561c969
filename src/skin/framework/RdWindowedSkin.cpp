/*
 * Implements the zoom helpers and the paint entry point shared by windowed skinned controls.
 * ZoomedClientRect and ZoomedOriginalParentSize give the sizes that alignment and anchoring see.
 * TUnzoomedSize writes the 100 % size into the control's bounds fields for its lifetime and
 * restores the zoomed size when it goes out of scope. PaintSkinnedWindow sets up the state the
 * windowed paint pipeline expects, then hands WM_PAINT to it. ZoomedClientRect and TUnzoomedSize
 * do nothing without a skin class or at DrawScale 100.
 */
#include "platform/vcl/ControlInternals.h"
#include "platform/vcl/Margins.h"
#include "platform/vcl/WinControl.h"
#include "skin/framework/RdWindowedSkin_p.h"
#include "skin/framework/SkinClass.h"
#include "skin/framework/WindowedPaint.h"
#include "skin/framework/WindowedPaint_p.h"

namespace skin {

vcl::TRect ZoomedClientRect(const vcl::TWinControl* control, const TRdSkinClass* skin,
                            const vcl::TRect& unzoomed) {
    // Without a skin, or at 100 %, the window's own rectangle is already the designed one.
    if (!skin || skin->DrawScale() == 100)
        return unzoomed;
    // The origin is 0,0, as in any client rectangle; only the extent comes from UnzoomedSize.
    const vcl::TPoint size = UnzoomedSize(control, skin);
    return vcl::Rect(0, 0, size.x, size.y);
}

TUnzoomedSize::TUnzoomedSize(vcl::TWinControl* control, const TRdSkinClass* skin, TZoomedState state) {
    // Leaving FControl null turns the destructor into a no-op.
    if (!skin || skin->DrawScale() == 100)
        return;
    FControl = control;
    // The zoomed size is kept so the destructor can write it back.
    FZoomed = {control->Width(), control->Height()};
    FUnzoomed = UnzoomedSize(control, skin);
    // The fields are written directly, so no window message or resize is issued while the guard
    // lives.
    vcl::TControlInternals::SetBoundsFields(control, control->Left(), control->Top(), FUnzoomed.x,
                                            FUnzoomed.y);
    if (state == zsHidden) {
        // The flag is changed in place through a reference and its prior value saved, so the
        // destructor restores exactly what was there.
        bool& showing = vcl::TControlInternals::Showing(control);
        FShowing = showing;
        FHidden = true;
        showing = false;
    }
}

TUnzoomedSize::~TUnzoomedSize() {
    if (!FControl)
        return;
    if (FHidden)
        vcl::TControlInternals::Showing(FControl) = FShowing;
    // Bounds set meanwhile (a child asked its parent to grow) are new
    // bounds, not the 100 % stand-in.
    if (FControl->Width() == FUnzoomed.x && FControl->Height() == FUnzoomed.y)
        vcl::TControlInternals::SetBoundsFields(FControl, FControl->Left(), FControl->Top(), FZoomed.x,
                                                FZoomed.y);
}

vcl::TPoint ZoomedOriginalParentSize(const vcl::TWinControl* control, const vcl::TControl* child,
                                     const vcl::TPoint& current) {
    vcl::TPoint size = current;
    // While the parent is being read, a child not in design state takes the parent's stored design
    // size; a designing child keeps current.
    if (control->ComponentState().Contains(rtl::csReading)) {
        if (!child->ComponentState().Contains(rtl::csDesigning))
            size = vcl::TControlInternals::DesignSize(control);
    } else {
        const vcl::TRect client = control->ClientRect();
        size = {client.right, client.bottom};
    }
    // Padding is subtracted in every branch; e.g. a 300x200 client with padding 10 on each side
    // yields 280x180.
    const vcl::TPadding* padding = control->Padding();
    size.x -= padding->Left() + padding->Right();
    size.y -= padding->Top() + padding->Bottom();
    return size;
}

void PaintSkinnedWindow(vcl::TWinControl* control, rtl::TMessage& message, TRdSkinClass* skin,
                        int colourAlpha, TPaintCoverage coverage) {
    control->SetDoubleBuffered(true);
    TStateFlag customPaint(control, vcl::csCustomPaint);
    // The parent background must be drawn whenever the control does not cover its area opaquely:
    // zoomed below 100 %, faded below alpha 255, or painted with a translucent colour.
    skin->SetDrawParentBg(skin->DrawScale() < 100 || skin->DrawAlpha() < 255 || colourAlpha < 255);
    // A translucent colour cannot cover anything fully, so the caller's coverage is only passed on
    // at colourAlpha 255.
    RdWindowedPaint(control, message, skin, colourAlpha == 255 ? coverage : pcPartial);
}

} // namespace skin
