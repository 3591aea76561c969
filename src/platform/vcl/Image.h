#pragma once

// TImage: a non-windowed control that shows a picture, as it is, centred,
// stretched, or scaled down keeping its proportions. Painting goes through
// the "TImage.Paint" patch point.

#include "platform/vcl/GraphicControl.h"

namespace vcl {

class TPicture;

// Where a picture of the given size goes in a client area: as it is, or
// (stretched, or proportional and larger than the client) scaled to the
// client, keeping the aspect ratio when proportional (the other side
// truncated), centred when asked.
[[nodiscard]] TRect FitPictureRect(int pictureWidth, int pictureHeight, int clientWidth, int clientHeight,
                                   bool stretch, bool proportional, bool center);

class TImage : public TGraphicControl {
    RTL_CLASS(TImage, TGraphicControl)
public:
    explicit TImage(rtl::TComponent* owner);
    ~TImage() override;

    [[nodiscard]] TPicture* Picture() const noexcept { return FPicture; }
    void SetPicture(TPicture* value);
    [[nodiscard]] bool Stretch() const noexcept { return FStretch; }
    void SetStretch(bool value);
    [[nodiscard]] bool Center() const noexcept { return FCenter; }
    void SetCenter(bool value);
    [[nodiscard]] bool Proportional() const noexcept { return FProportional; }
    void SetProportional(bool value);
    // Where the picture goes in the client area.
    [[nodiscard]] TRect DestRect() const;
    // True while the image paints (the skin library reads it).
    [[nodiscard]] bool Drawing() const noexcept { return FDrawing; }

    static void OriginalPaint(TImage* self);
    static rtl::TRoutineSlot<void(TImage*)> PaintSlot;

protected:
    void Paint() override;

private:
    friend struct TControlInternals;
    void PictureChanged(rtl::TObject* sender);
    void SetFlag(bool& flag, bool value);

    TPicture* FPicture;
    bool FStretch = false;
    bool FCenter = false;
    bool FProportional = false;
    bool FDrawing = false;
};

} // namespace vcl
