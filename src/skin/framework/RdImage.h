#pragma once

// TRdImage: a windowless skinned control that shows a picture of any
// graphic class (PNG, RDG, GIF, bitmaps) as it is, stretched, scaled down in
// proportion or centred, drawn by its nine-slice margins, over a solid
// background or transparent. It tells the framework when it covers its
// rectangle with opaque pixels, so nothing under it is painted, and a
// change of its picture (an animation frame) invalidates its own rectangle.

#include "platform/vcl/Graphic.h"
#include "skin/framework/RdGraphicControl.h"

namespace vcl {
class TPicture;
} // namespace vcl

namespace skin {

class TDesignRect;

class TRdImage : public TRdGraphicControl {
    RTL_CLASS(TRdImage, TRdGraphicControl)
public:
    explicit TRdImage(rtl::TComponent* owner);
    ~TRdImage() override;

    // Where the picture goes in the client area.
    [[nodiscard]] virtual vcl::TRect DestRect() const;

    [[nodiscard]] vcl::TPicture* Picture() const noexcept { return FPicture; }
    void SetPicture(vcl::TPicture* value);
    [[nodiscard]] TDesignRect* PictureOption() const noexcept { return FPictureOption; }
    void SetPictureOption(TDesignRect* value);
    [[nodiscard]] bool Stretch() const noexcept { return FStretch; }
    void SetStretch(bool value);
    [[nodiscard]] bool Center() const noexcept { return FCenter; }
    void SetCenter(bool value);
    [[nodiscard]] bool Proportional() const noexcept { return FProportional; }
    void SetProportional(bool value);
    [[nodiscard]] bool Transparent() const noexcept { return FTransparent; }
    void SetTransparent(bool value);
    [[nodiscard]] bool IncrementalDisplay() const noexcept { return FIncrementalDisplay; }
    void SetIncrementalDisplay(bool value) noexcept { FIncrementalDisplay = value; }
    [[nodiscard]] bool AutoSize() const noexcept { return FAutoSize; }
    void SetAutoSize(bool value);
    // True while the image paints: a picture change then does not invalidate.
    [[nodiscard]] bool Drawing() const noexcept { return FDrawing; }

    void Dispatch(rtl::TMessage& message) override;

    vcl::TProgressEvent OnProgress;
    rtl::TNotifyEvent OnPaint;
    rtl::TNotifyEvent OnPaintEnd;

protected:
    void Paint() override;
    // The size AutoSize gives: the picture's, on the sides Align leaves free.
    [[nodiscard]] virtual bool CanAutoSize(int& newWidth, int& newHeight);
    virtual void Progress(rtl::TObject* sender, vcl::TProgressStage stage, std::uint8_t percentDone,
                          bool redrawNow, const vcl::TRect& r, const rtl::String& msg);

private:
    void PictureChanged(rtl::TObject* sender);
    void PictureOptionChanged(rtl::TObject* sender);
    void UpdateOpaque();
    [[nodiscard]] bool DoPaletteChange();
    void DrawPicture(vcl::TGraphic* graphic);
    void SetFlag(bool& flag, bool value);

    vcl::TPicture* FPicture;
    bool FStretch = false;
    bool FCenter = false;
    bool FIncrementalDisplay = false;
    bool FTransparent = true;
    bool FDrawing = false;
    bool FProportional = false;
    bool FAutoSize = false;
    TDesignRect* FPictureOption;
};

} // namespace skin
