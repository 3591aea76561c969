/*
 * Shows a picture in a skinned graphic control. Changes to the picture, its draw options or a
 * layout flag all go to PictureChanged, which auto-sizes the control, recomputes whether it fully
 * covers its area (the csOpaque style), and invalidates it unless a paint is running. Paint fills
 * the background or draws a design-time outline, then draws the picture into DestRect through
 * DrawDesignGraphic, or through a buffered paint made opaque when it paints on glass. FDrawing is
 * set for the length of the picture drawing so that a change raised during it does not invalidate
 * the control again.
 */
#include "skin/framework/RdImage.h"

#include "platform/rtl/Published.h"
#include "platform/vcl/Brush.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/ControlInternals.h"
#include "platform/vcl/Image.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/Pen.h"
#include "platform/vcl/Picture.h"
#include "platform/win/user/BufferedPaint.h"
#include "skin/framework/RdControlCanvas.h"
#include "skin/framework/RdFont.h"
#include "skin/framework/SkinClass.h"
#include "skin/imaging/AlphaCanvas.h"
#include "skin/imaging/DesignGraphic.h"
#include "skin/imaging/DesignRect.h"
#include "skin/imaging/RdGraphic.h"

namespace skin {

RTL_IMPLEMENT_CLASS(TRdImage)

// clang-format off
RTL_PUBLISHED(TRdImage) {
    Property(u"OnPaint", &TRdImage::OnPaint, &TRdImage::OnPaint);
    Property(u"OnPaintEnd", &TRdImage::OnPaintEnd, &TRdImage::OnPaintEnd);
    Property(u"AutoSize", &TRdImage::FAutoSize, &TRdImage::SetAutoSize).Default(false);
    Property(u"Center", &TRdImage::FCenter, &TRdImage::SetCenter).Default(false);
    Property(u"IncrementalDisplay", &TRdImage::FIncrementalDisplay, &TRdImage::SetIncrementalDisplay).Default(false);
    Property(u"Picture", &TRdImage::Picture, &TRdImage::SetPicture);
    Property(u"PictureOption", &TRdImage::PictureOption, &TRdImage::SetPictureOption);
    Property(u"Proportional", &TRdImage::FProportional, &TRdImage::SetProportional).Default(false);
    Property(u"Stretch", &TRdImage::FStretch, &TRdImage::SetStretch).Default(false);
    Property(u"Transparent", &TRdImage::FTransparent, &TRdImage::SetTransparent).Default(true);
    Property(u"OnProgress", &TRdImage::OnProgress, &TRdImage::OnProgress);
}
// clang-format on

namespace {

bool Contains(const vcl::TRect& outer, const vcl::TRect& inner) {
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

} // namespace

// The picture and its draw options are owned by the image and deleted in the destructor; their
// change events are wired back here.
TRdImage::TRdImage(rtl::TComponent* owner)
    : TRdGraphicControl(owner), FPicture(new vcl::TPicture), FPictureOption(new TDesignRect) {
    vcl::TControlStyle& style = vcl::TControlInternals::ControlStyle(this);
    style.Include(vcl::csReplicatable);
    style.Include(vcl::csPannable);
    FPicture->OnChange = rtl::TNotifyEvent(this, &TRdImage::PictureChanged);
    FPicture->OnProgress = vcl::TProgressEvent(this, &TRdImage::Progress);
    FPictureOption->OnChange = rtl::TNotifyEvent(this, &TRdImage::PictureOptionChanged);
    // The control starts 105 by 105 at its current position.
    SetBounds(Left(), Top(), 105, 105);
}

TRdImage::~TRdImage() {
    // The handlers are detached first, so deleting the picture cannot call back into this image
    // while it is being destroyed.
    FPicture->OnChange.Clear();
    FPicture->OnProgress.Clear();
    delete FPicture;
    delete FPictureOption;
}

void TRdImage::SetPicture(vcl::TPicture* value) {
    // The image keeps its own picture; Assign copies the content in and leaves value with the
    // caller.
    FPicture->Assign(value);
}

void TRdImage::SetPictureOption(TDesignRect* value) {
    FPictureOption->Assign(value);
}

// PictureChanged runs only on an actual change, so setting a flag to its current value repaints
// nothing.
void TRdImage::SetFlag(bool& flag, bool value) {
    if (flag == value)
        return;
    flag = value;
    PictureChanged(this);
}

void TRdImage::SetStretch(bool value) {
    SetFlag(FStretch, value);
}

void TRdImage::SetCenter(bool value) {
    SetFlag(FCenter, value);
}

void TRdImage::SetProportional(bool value) {
    SetFlag(FProportional, value);
}

void TRdImage::SetTransparent(bool value) {
    SetFlag(FTransparent, value);
}

void TRdImage::SetAutoSize(bool value) {
    if (FAutoSize == value)
        return;
    FAutoSize = value;
    // Turning auto-size off keeps the current size.
    if (!value)
        return;
    int width = Width();
    int height = Height();
    if (CanAutoSize(width, height))
        SetBounds(Left(), Top(), width, height);
}

bool TRdImage::CanAutoSize(int& newWidth, int& newHeight) {
    const bool empty = FPicture->Width() <= 0 || FPicture->Height() <= 0;
    // At design time an empty picture leaves the size unchanged.
    if (ComponentState().Contains(rtl::csDesigning) && empty)
        return true;
    const vcl::TAlign align = Align();
    // Alignment fixes one side: alLeft and alRight take only the width, alTop and alBottom only
    // the height, and other alignments neither. Example: alTop with a 64 by 32 picture sets the
    // height to 32.
    if (align == vcl::alNone || align == vcl::alLeft || align == vcl::alRight)
        newWidth = FPicture->Width();
    if (align == vcl::alNone || align == vcl::alTop || align == vcl::alBottom)
        newHeight = FPicture->Height();
    return true;
}

vcl::TRect TRdImage::DestRect() const {
    return vcl::FitPictureRect(FPicture->Width(), FPicture->Height(), ClientWidth(), ClientHeight(), FStretch,
                               FProportional, FCenter);
}

void TRdImage::Paint() {
    vcl::TCanvas& canvas = *Canvas();
    canvas.SetFont(Font());
    canvas.Brush()->SetColor(Color());
    // OnPaint runs before the background fill, so an opaque image paints over whatever it drew.
    if (OnPaint)
        OnPaint(this);
    if (!FTransparent) {
        canvas.Brush()->SetColor(Color());
        canvas.Brush()->SetStyle(vcl::bsSolid);
        canvas.FillRect(ClientRect());
    } else if (ComponentState().Contains(rtl::csDesigning) && !FPicture->Graphic()) {
        canvas.Pen()->SetStyle(vcl::psDash);
        canvas.Pen()->SetMode(vcl::pmNot);
        canvas.Brush()->SetStyle(vcl::bsClear);
        canvas.Rectangle(0, 0, Width(), Height());
    }
    const bool saved = FDrawing;
    // FDrawing is saved and restored rather than cleared, so a nested paint leaves the outer flag
    // intact, even when drawing throws.
    FDrawing = true;
    try {
        if (vcl::TGraphic* graphic = FPicture->Graphic())
            DrawPicture(graphic);
    } catch (...) {
        FDrawing = saved;
        throw;
    }
    FDrawing = saved;
    if (OnPaintEnd)
        OnPaintEnd(this);
}

void TRdImage::DrawPicture(vcl::TGraphic* graphic) {
    const vcl::TRect dest = DestRect();
    const bool glass = ControlState().Contains(vcl::csGlassPaint);
    // On glass, a graphic without per-pixel alpha of its own would let the glass show through;
    // TRdGraphic is excluded from this path.
    if (glass && !rtl::ObjectCast<TRdGraphic>(graphic) && !graphic->SupportsPartialTransparency()) {
        // A picture without alpha of its own would show through glass where
        // its pixels say alpha 0: drawn in a buffer made opaque afterwards.
        win::HDC paintDC = nullptr;
        win::HPAINTBUFFER buffer =
            win::BeginBufferedPaint(Canvas()->Handle(), &dest, win::BPBF_TOPDOWNDIB, nullptr, &paintDC);
        // When the buffered paint cannot start, the picture is not drawn.
        if (!buffer)
            return;
        vcl::TCanvas bufferCanvas;
        bufferCanvas.SetHandle(paintDC);
        bufferCanvas.StretchDraw(dest, graphic);
        // The handle is detached before EndBufferedPaint, which owns paintDC.
        bufferCanvas.SetHandle(nullptr);
        win::BufferedPaintSetAlpha(buffer, &dest, 255);
        win::EndBufferedPaint(buffer, true);
        return;
    }
    // A graphic of zero width or height is not drawn.
    if (graphic->Width() > 0 && graphic->Height() > 0)
        DrawDesignGraphic(Canvas(), graphic, dest, FPictureOption, nullptr);
}

// Opaque means every pixel of the control is painted by it: nothing under
// it needs painting then.
void TRdImage::UpdateOpaque() {
    // Only a non-transparent background with full alpha can cover the control; with no graphic
    // that alone decides.
    const bool solidBack = !FTransparent && ColorAlpha(Color()) == 255;
    bool opaque = solidBack;
    if (vcl::TGraphic* graphic = FPicture->Graphic())
        opaque = solidBack && !graphic->Transparent() && Contains(DestRect(), ClientRect());
    vcl::TControlStyle& style = vcl::TControlInternals::ControlStyle(this);
    // A zoom below 100 or alpha below 255 leaves the background visible, so csOpaque is cleared
    // then.
    if (opaque && AllSkin()->DrawScale() >= 100 && AllSkin()->DrawAlpha() >= 255)
        style.Include(vcl::csOpaque);
    else
        style.Exclude(vcl::csOpaque);
}

// Displays here are 32-bit: a graphic's palette needs no realising, so a
// modified one is only acknowledged.
bool TRdImage::DoPaletteChange() {
    vcl::TGraphic* graphic = FPicture->Graphic();
    // Returns true only when a graphic with a palette was marked modified; the flag is reset so it
    // is handled once.
    if (!graphic || !graphic->PaletteModified() || !graphic->Palette())
        return false;
    graphic->SetPaletteModified(false);
    return true;
}

void TRdImage::PictureChanged(rtl::TObject* /*sender*/) {
    if (FAutoSize && FPicture->Width() > 0 && FPicture->Height() > 0)
        SetBounds(Left(), Top(), FPicture->Width(), FPicture->Height());
    UpdateOpaque();
    // While the image is drawing, an acknowledged palette change asks for an immediate update
    // rather than an invalidate.
    if (FPicture->Graphic() && DoPaletteChange() && FDrawing)
        Update();
    // Outside a paint the control is invalidated, which also marks the draw buffer stale.
    if (!FDrawing)
        Invalidate();
}

void TRdImage::PictureOptionChanged(rtl::TObject* /*sender*/) {
    // Empty options get default margins of a third of the picture. Example: a 90 by 60 picture
    // gives 30 and 20, with the other two sides the same as the first.
    if (FPictureOption->ChangeEmpty())
        FPictureOption->SetValue(FPicture->Width() / 3, FPicture->Height() / 3, TDesignRect::SameAsFirst,
                                 TDesignRect::SameAsFirst);
    const rtl::TComponentState state = ComponentState();
    // No invalidate while the component is loading or reading.
    if (!state.Contains(rtl::csLoading) && !state.Contains(rtl::csReading))
        Invalidate();
}

// A repaint goes through the composed pipeline: painting onto the canvas
// outside it would skip the draw buffer.
void TRdImage::Progress(rtl::TObject* sender, vcl::TProgressStage stage, std::uint8_t percentDone,
                        bool redrawNow, const vcl::TRect& r, const rtl::String& msg) {
    // Only incremental display with a redraw request repaints; the event is forwarded in every
    // case.
    if (FIncrementalDisplay && redrawNow) {
        if (DoPaletteChange())
            Update();
        else
            Repaint();
    }
    if (OnProgress)
        OnProgress(sender, stage, percentDone, redrawNow, r, msg);
}

void TRdImage::Dispatch(rtl::TMessage& message) {
    inherited::Dispatch(message);
    // A colour change can change the opaque style, so after the base handling it is treated like a
    // picture change.
    if (message.Msg == vcl::CM_COLORCHANGED)
        PictureChanged(this);
}

} // namespace skin
