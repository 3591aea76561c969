// Where TImage puts its picture, and its painting through the patch point.

#include "platform/vcl/Image.h"

#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Picture.h"
#include "platform/win/user/UserConstants.h"

#include <string>

#include <gtest/gtest.h>

namespace vcl {
namespace {

// Rectangles compared as text, so a failure prints all four edges.
std::string Str(const TRect& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

struct TDestRow {
    const char* Name;
    int PictureWidth, PictureHeight;
    bool Stretch, Center, Proportional;
    // Examples: centred 40 x 20 gives (100 - 40) / 2 = 30 and (50 - 20) / 2 = 15; a 30 x 100
    // picture scaled to height 50 is 15 wide, centred at 42; 120 x 100 halves to 60 x 50.
    TRect Expected; // in a 100 x 50 image
};

TEST(Image, DestRectPlacesThePicture) {
    const TDestRow rows[] = {
        {"as it is", 40, 20, false, false, false, Rect(0, 0, 40, 20)},
        {"centred", 40, 20, false, true, false, Rect(30, 15, 70, 35)},
        {"stretched", 40, 20, true, false, false, Rect(0, 0, 100, 50)},
        {"small stays small when proportional", 40, 20, false, false, true, Rect(0, 0, 40, 20)},
        {"wide scaled down to the width", 200, 50, false, false, true, Rect(0, 0, 100, 25)},
        {"tall scaled down to the height", 30, 100, false, true, true, Rect(42, 0, 57, 50)},
        {"wide but height-limited", 120, 100, true, false, true, Rect(0, 0, 60, 50)},
        {"larger than the image, not proportional", 300, 300, false, false, false, Rect(0, 0, 300, 300)},
    };
    // One image for every row; each row replaces its graphic and all three flags.
    TImage image(nullptr);
    image.SetBounds(0, 0, 100, 50);
    for (const TDestRow& row : rows) {
        TBitmap bitmap;
        bitmap.SetSize(row.PictureWidth, row.PictureHeight);
        image.Picture()->SetGraphic(&bitmap);
        image.SetStretch(row.Stretch);
        image.SetCenter(row.Center);
        image.SetProportional(row.Proportional);
        EXPECT_EQ(Str(image.DestRect()), Str(row.Expected)) << row.Name;
    }
}

int gReplacedPaints = 0;
void (*gSavedPaint)(TImage*) = nullptr;
// Counts each paint, then hands on to the slot's previous function.
void CountingPaint(TImage* self) {
    ++gReplacedPaints;
    gSavedPaint(self);
}

TEST(Image, PaintsThroughItsPatchPoint) {
    TImage image(nullptr);
    image.SetBounds(0, 0, 8, 8);
    TBitmap bitmap;
    bitmap.SetSize(8, 8);
    image.Picture()->SetGraphic(&bitmap);
    TBitmap target;
    target.SetSize(8, 8);

    // Exchange returns the function it replaces, kept to be put back.
    gSavedPaint = TImage::PaintSlot.Exchange(&CountingPaint);
    // WM_PAINT carries the target canvas's handle in wParam.
    image.Perform(win::WM_PAINT, reinterpret_cast<win::WPARAM>(target.Canvas()->Handle()), 0);
    EXPECT_EQ(gReplacedPaints, 1);
    TImage::PaintSlot.Exchange(gSavedPaint);
    image.Perform(win::WM_PAINT, reinterpret_cast<win::WPARAM>(target.Canvas()->Handle()), 0);
    EXPECT_EQ(gReplacedPaints, 1) << "restored";
    // Drawing is false once painting ends.
    EXPECT_FALSE(image.Drawing());
}

} // namespace
} // namespace vcl
