/*
 * The picture control. It owns a TPicture whose changes repaint the control, publishes four
 * properties, and paints through PaintSlot, which starts out holding OriginalPaint. FitPictureRect
 * derives the destination rectangle from the picture and client sizes. OriginalPaint draws a
 * design-time frame and then stretches the graphic into that rectangle.
 */
#include "platform/vcl/Image.h"

#include "platform/rtl/Published.h"
#include "platform/vcl/Brush.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Pen.h"
#include "platform/vcl/Picture.h"

namespace vcl {

RTL_IMPLEMENT_CLASS(TImage)

RTL_PUBLISHED(TImage) {
    Property(u"Center", &TImage::FCenter, &TImage::SetCenter).Default(false);
    // The setter copies into the owned picture rather than adopting its argument.
    Property(u"Picture", &TImage::Picture, &TImage::SetPicture);
    Property(u"Proportional", &TImage::FProportional, &TImage::SetProportional).Default(false);
    Property(u"Stretch", &TImage::FStretch, &TImage::SetStretch).Default(false);
}

rtl::TRoutineSlot<void(TImage*)> TImage::PaintSlot{"TImage.Paint", &TImage::OriginalPaint};

TImage::TImage(rtl::TComponent* owner) : TGraphicControl(owner), FPicture(new TPicture) {
    TControlStyle style = ControlStyle();
    style.Include(csReplicatable);
    SetControlStyle(style);
    // The handler ignores the sender.
    FPicture->OnChange = rtl::TNotifyEvent(this, &TImage::PictureChanged);
    // The default size is 105 x 105.
    SetBounds(0, 0, 105, 105);
}

TImage::~TImage() {
    delete FPicture;
}

void TImage::SetPicture(TPicture* value) {
    FPicture->Assign(value);
}

void TImage::SetFlag(bool& flag, bool value) {
    if (flag == value)
        return;
    // Only a real change repaints.
    flag = value;
    Invalidate();
}

void TImage::SetStretch(bool value) {
    SetFlag(FStretch, value);
}

void TImage::SetCenter(bool value) {
    SetFlag(FCenter, value);
}

void TImage::SetProportional(bool value) {
    SetFlag(FProportional, value);
}

void TImage::PictureChanged(rtl::TObject*) {
    Invalidate();
}

TRect FitPictureRect(int pictureWidth, int pictureHeight, int clientWidth, int clientHeight, bool stretch,
                     bool proportional, bool center) {
    int w = pictureWidth;
    int h = pictureHeight;
    const int cw = clientWidth;
    const int ch = clientHeight;
    // A proportional picture smaller than the client keeps its size unless Stretch is set.
    if (stretch || (proportional && (w > cw || h > ch))) {
        // With a zero side there is no aspect ratio, so the picture fills the whole client.
        if (proportional && w > 0 && h > 0) {
            // Scale to the side that limits, truncating as the class library does.
            const double aspect = static_cast<double>(w) / h;
            // A 200 x 100 picture in a 150 x 150 client has aspect 2, giving w = 150 and h = 75,
            // which fits. A 100 x 200 picture has aspect 0.5, giving h = 150 and w = 75.
            if (w > h) {
                w = cw;
                h = static_cast<int>(cw / aspect);
                if (h > ch) {
                    h = ch;
                    w = static_cast<int>(ch * aspect);
                }
            } else {
                h = ch;
                w = static_cast<int>(ch * aspect);
                if (w > cw) {
                    w = cw;
                    h = static_cast<int>(cw / aspect);
                }
            }
        } else {
            w = cw;
            h = ch;
        }
    }
    TRect result = Rect(0, 0, w, h);
    if (center) {
        // A picture wider than the client and left unscaled gets negative offsets. For example,
        // 100 wide in 150 gives dx = 25.
        const int dx = (cw - w) / 2;
        const int dy = (ch - h) / 2;
        result = Rect(dx, dy, dx + w, dy + h);
    }
    return result;
}

TRect TImage::DestRect() const {
    return FitPictureRect(FPicture->Width(), FPicture->Height(), ClientWidth(), ClientHeight(), FStretch,
                          FProportional, FCenter);
}

void TImage::Paint() {
    PaintSlot(this);
}

void TImage::OriginalPaint(TImage* self) {
    TCanvas& canvas = *self->Canvas();
    // At design time a dashed frame marks the otherwise invisible control.
    if (self->ComponentState().Contains(rtl::csDesigning)) {
        canvas.Pen()->SetStyle(psDash);
        canvas.Brush()->SetStyle(bsClear);
        canvas.Rectangle(0, 0, self->Width(), self->Height());
    }
    // FDrawing is restored to its saved value rather than set to false, on a throw too, so a
    // nested paint keeps the outer value.
    const bool saved = self->FDrawing;
    self->FDrawing = true;
    try {
        // An empty picture draws nothing.
        if (self->FPicture->Graphic())
            canvas.StretchDraw(self->DestRect(), self->FPicture->Graphic());
    } catch (...) {
        self->FDrawing = saved;
        throw;
    }
    self->FDrawing = saved;
}

} // namespace vcl
