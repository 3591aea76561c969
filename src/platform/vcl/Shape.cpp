/*
 * Draws a shape control with a pen and brush it owns. The constructor creates both and points
 * their OnChange at StyleChanged. Any change to either, or a new type through SetShape,
 * invalidates the control so that Paint draws it again. SetPen and SetBrush call Assign on the
 * owned objects and do not keep the pointer they are given.
 */
#include "platform/vcl/Shape.h"

#include "platform/rtl/Published.h"
#include "platform/vcl/Brush.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Pen.h"

#include <algorithm>

namespace vcl {

RTL_IMPLEMENT_CLASS(TShape)

RTL_PUBLISHED(TShape) {
    Property(u"Brush", &TShape::Brush, &TShape::SetBrush);
    Property(u"Pen", &TShape::Pen, &TShape::SetPen);
    Property(u"Shape", &TShape::FShape, &TShape::SetShape).Default(stRectangle);
}

TShape::TShape(rtl::TComponent* owner) : TGraphicControl(owner), FPen(new TPen), FBrush(new TBrush) {
    TControlStyle style = ControlStyle();
    style.Include(csReplicatable);
    SetControlStyle(style);
    // Gives the control a default size of 65 by 65 at the origin.
    SetBounds(0, 0, 65, 65);
    FPen->OnChange = rtl::TNotifyEvent(this, &TShape::StyleChanged);
    FBrush->OnChange = rtl::TNotifyEvent(this, &TShape::StyleChanged);
}

TShape::~TShape() {
    delete FBrush;
    delete FPen;
}

void TShape::SetPen(TPen* value) {
    FPen->Assign(value);
}

void TShape::SetBrush(TBrush* value) {
    FBrush->Assign(value);
}

void TShape::SetShape(TShapeType value) {
    if (FShape == value)
        return;
    FShape = value;
    Invalidate();
}

void TShape::StyleChanged(rtl::TObject*) {
    Invalidate();
}

void TShape::Paint() {
    TCanvas& canvas = *Canvas();
    canvas.SetPen(FPen);
    canvas.SetBrush(FBrush);
    const int penWidth = FPen->Width();
    // The outline's top-left corner sits half the pen width inside the control. For a 65-pixel
    // control: pen width 1 gives x 0 and w 65; pen width 3 gives x 1 and w 63.
    int x = penWidth / 2;
    int y = x;
    int w = Width() - penWidth + 1;
    int h = Height() - penWidth + 1;
    // With a pen width of 0, the formula would give 66 on a 65-pixel control, so one pixel is
    // taken off each way.
    if (penWidth == 0) {
        --w;
        --h;
    }
    const int s = std::min(w, h);
    // The square kinds use the shorter side and are centred on the longer one. For example, w 100
    // and h 60 give s 60 and move x right by 20.
    if (FShape == stSquare || FShape == stRoundSquare || FShape == stCircle) {
        x += (w - s) / 2;
        y += (h - s) / 2;
        w = h = s;
    }
    switch (FShape) {
    case stRectangle:
    case stSquare:
        canvas.Rectangle(x, y, x + w, y + h);
        break;
    case stRoundRect:
    case stRoundSquare:
        // The corners are ellipses a quarter of the shorter side across. For example, s 60 gives
        // corners 15 by 15.
        canvas.RoundRect(x, y, x + w, y + h, s / 4, s / 4);
        break;
    case stEllipse:
    case stCircle:
        canvas.Ellipse(x, y, x + w, y + h);
        break;
    }
}

} // namespace vcl
