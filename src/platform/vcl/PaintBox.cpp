/*
 * A non-windowed control that leaves its drawing to OnPaint. Paint sets the canvas's font and
 * brush color from the box, draws a frame in the designer, then calls the handler.
 */
#include "platform/vcl/PaintBox.h"

#include "platform/rtl/Published.h"
#include "platform/vcl/Brush.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Pen.h"

namespace vcl {

RTL_IMPLEMENT_CLASS(TPaintBox)

RTL_PUBLISHED(TPaintBox) {
    Property(u"OnPaint", &TPaintBox::OnPaint, &TPaintBox::OnPaint);
}

// Adds csReplicatable to the inherited style and starts at 105 by 105 pixels at the origin.
TPaintBox::TPaintBox(rtl::TComponent* owner) : TGraphicControl(owner) {
    TControlStyle style = ControlStyle();
    style.Include(csReplicatable);
    SetControlStyle(style);
    SetBounds(0, 0, 105, 105);
}

void TPaintBox::Paint() {
    TCanvas& canvas = *Canvas();
    canvas.SetFont(Font());
    canvas.Brush()->SetColor(Color());
    if (ComponentState().Contains(rtl::csDesigning)) {
        // A dashed frame shows the box in the designer.
        canvas.Pen()->SetStyle(psDash);
        canvas.Brush()->SetStyle(bsClear);
        canvas.Rectangle(0, 0, Width(), Height());
    }
    if (OnPaint)
        OnPaint(this);
}

} // namespace vcl
