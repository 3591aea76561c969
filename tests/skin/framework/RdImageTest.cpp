// The skinned image and paint box: where the picture goes, when the image
// counts as opaque, what it paints (pixel for pixel, with the GDI alpha
// hooks installed), and what a picture change invalidates.

#include "skin/framework/RdImage.h"

#include "FrameworkTestSupport.h"
#include "platform/pixel/PixelMath.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Brush.h"
#include "platform/vcl/ControlInternals.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/Picture.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/Paint.h"
#include "platform/win/user/WinUser.h"
#include "skin/framework/RdFont.h"
#include "skin/framework/RdPaintBox.h"
#include "skin/framework/SkinClass.h"
#include "skin/imaging/DesignRect.h"
#include "skin/imaging/PngImage.h"
#include "skin/imaging/PngImageCanvas.h"
#include "support/skin/PremulSurface.h"

#include <cstdint>

#include <gtest/gtest.h>

using namespace skin;

namespace {

// Colours are written as 0xAARRGGBB, the form in which surface pixels are compared through Hex.
constexpr std::uint32_t White = 0xFFFFFFFFu;
constexpr std::uint32_t Red = 0xFFFF0000u;
constexpr std::uint32_t Blue = 0xFF0000FFu;
constexpr std::uint32_t Lime = 0xFF00FF00u;

using TSurface = testsupport::TPremulSurface;
using testsupport::Hex;

// A straight-alpha 32-bit picture whose pixels come from colourAt(x, y)
// as 0xAARRGGBB; with opaque set, a 24-bit picture without alpha.
template <typename F>
TPngImage* MakePicture(int width, int height, bool opaque, F colourAt) {
    // The alpha channel exists only for non-opaque pictures, which are filled by writing scanlines
    // directly.
    TPngImage* png =
        TPngImage::CreateBlank(opaque ? COLOR_RGB : COLOR_RGBALPHA, 8, width, height, false, false, !opaque);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t argb = colourAt(x, y);
            if (opaque) {
                // TColor is $00BBGGRR.
                const std::uint32_t bgr = ((argb & 0xFF) << 16) | (argb & 0xFF00) | ((argb >> 16) & 0xFF);
                png->SetPixels(x, y, static_cast<vcl::TColor>(bgr));
            } else {
                // The ARGB value is stored unchanged, so the picture holds straight, not
                // premultiplied, alpha.
                static_cast<std::uint32_t*>(png->Scanline(y))[x] = argb;
            }
        }
    return png;
}

TPngImage* SolidPicture(int width, int height, std::uint32_t argb, bool opaque = true) {
    return MakePicture(
        width, height, opaque, [argb](int, int) { return argb; });
}

// The tests never free the picture after handing it over here.
void SetPicture(TRdImage& image, TPngImage* png) {
    image.Picture()->InstallGraphic(png);
}

} // namespace

// The client is 100 x 100. A 200 x 100 picture shown proportionally scales by 100/200 to 100 x 50,
// and centring shifts it down by (100 - 50) / 2 = 25. Proportional alone only shrinks, while
// adding stretch lets it enlarge. In the last row, 300 x 100 scaled to width 100 gives a height of
// 33.33, kept as 33.
TEST(RdImage, DestRectFitsStretchesAndCentres) {
    const struct {
        const char* name;
        int pw, ph;
        bool stretch, proportional, center;
        vcl::TRect expected;
    } rows[] = {
        {"as it is", 50, 30, false, false, false, {0, 0, 50, 30}},
        {"larger than the client, unscaled", 200, 100, false, false, false, {0, 0, 200, 100}},
        {"proportional: a wide picture at the top", 200, 100, false, true, false, {0, 0, 100, 50}},
        {"proportional and centred", 200, 100, false, true, true, {0, 25, 100, 75}},
        {"proportional: a tall picture at the left", 100, 400, false, true, false, {0, 0, 25, 100}},
        {"proportional alone never enlarges", 50, 50, false, true, false, {0, 0, 50, 50}},
        {"stretch and proportional enlarge", 50, 50, true, true, false, {0, 0, 100, 100}},
        {"stretch fills the client", 200, 100, true, false, false, {0, 0, 100, 100}},
        {"a small picture centred", 50, 20, false, false, true, {25, 40, 75, 60}},
        {"truncated: 3:1 in 100 high", 300, 100, true, true, false, {0, 0, 100, 33}},
    };
    // Each row builds its own image, so no setting carries over.
    for (const auto& row : rows) {
        TRdImage image(nullptr);
        image.SetBounds(0, 0, 100, 100);
        SetPicture(image, SolidPicture(row.pw, row.ph, Red));
        image.SetStretch(row.stretch);
        image.SetProportional(row.proportional);
        image.SetCenter(row.center);
        const vcl::TRect r = image.DestRect();
        EXPECT_EQ(r.left, row.expected.left) << row.name;
        EXPECT_EQ(r.top, row.expected.top) << row.name;
        EXPECT_EQ(r.right, row.expected.right) << row.name;
        EXPECT_EQ(r.bottom, row.expected.bottom) << row.name;
    }
}

// csOpaque is kept only when a solid colour lies under an opaque picture that covers the whole
// control at alpha 255 and scale 100. Translucent drawing, zoom, a smaller or alpha picture,
// transparency or a translucent colour each clear it. With no picture, the background alone
// decides.
TEST(RdImage, OpaqueOnlyWhenEveryPixelIsItsOwn) {
    const struct {
        const char* name;
        bool transparent;
        vcl::TColor color;
        int pictureSize; // 0: no picture
        bool pictureOpaque;
        int drawAlpha;
        int drawScale;
        bool expected;
    } rows[] = {
        {"solid background, opaque picture over all", false, vcl::clWhite, 100, true, 255, 100, true},
        {"the same at opacity 200", false, vcl::clWhite, 100, true, 200, 100, false},
        {"the same at zoom 50", false, vcl::clWhite, 100, true, 255, 50, false},
        {"the picture leaves part of the control", false, vcl::clWhite, 60, true, 255, 100, false},
        {"the picture has alpha", false, vcl::clWhite, 100, false, 255, 100, false},
        {"transparent background", true, vcl::clWhite, 100, true, 255, 100, false},
        {"a translucent colour", false, static_cast<vcl::TColor>(0x80FFFFFF), 100, true, 255, 100, false},
        {"no picture, solid background", false, vcl::clWhite, 0, true, 255, 100, true},
        {"no picture, transparent", true, vcl::clWhite, 0, true, 255, 100, false},
    };
    for (const auto& row : rows) {
        TRdImage image(nullptr);
        image.SetBounds(0, 0, 100, 100);
        image.AllSkin()->SetDrawAlpha(row.drawAlpha);
        image.AllSkin()->SetDrawScale(row.drawScale);
        image.SetColor(row.color);
        if (row.pictureSize > 0)
            SetPicture(image, SolidPicture(row.pictureSize, row.pictureSize, Red, row.pictureOpaque));
        image.SetTransparent(row.transparent);
        EXPECT_EQ(image.ControlStyle().Contains(vcl::csOpaque), row.expected) << row.name;
    }
}

// With the control at (5, 5), the 10 x 10 picture covers x and y 5..14, the blue background fills
// x 15..24, and x 25 is outside the control.
TEST(RdImage, PaintsItsBackgroundAndPictureExactly) {
    TSurface target(40, 20, White);
    TRdImage image(nullptr);
    image.SetBounds(0, 0, 20, 10);
    image.SetTransparent(false);
    image.SetColor(vcl::clBlue);
    SetPicture(image, SolidPicture(10, 10, Red));
    image.DrawTo(target.DC(), 5, 5);
    EXPECT_EQ(Hex(target.At(5, 5)), Hex(Red)) << "the picture at the top left";
    EXPECT_EQ(Hex(target.At(14, 14)), Hex(Red));
    EXPECT_EQ(Hex(target.At(15, 5)), Hex(Blue)) << "the background beside it";
    EXPECT_EQ(Hex(target.At(24, 14)), Hex(Blue));
    EXPECT_EQ(Hex(target.At(25, 5)), Hex(White)) << "nothing outside the control";
}

TEST(RdImage, ATranslucentPictureComposesOverWhatLiesBelow) {
    TSurface target(20, 20, White);
    TRdImage image(nullptr);
    image.SetBounds(0, 0, 10, 10);
    const std::uint32_t halfRed = 0x80FF0000u;
    SetPicture(image, SolidPicture(10, 10, halfRed, false));
    image.AllSkin()->SetDrawAlpha(200);
    image.DrawTo(target.DC(), 0, 0);
    // Drawn into the cleared draw buffer, then composed at the skin's opacity.
    const std::uint32_t buffered = pixel::DrawPixelBgra32(0, halfRed, 255, pixel::TSourceAlpha::saStraight);
    // The expectation is built with the same pixel routine in the same two passes, so it must
    // match bit for bit. (12, 4) lies outside the 10 x 10 control and stays white.
    const std::uint32_t expected =
        pixel::DrawPixelBgra32(White, buffered, 200, pixel::TSourceAlpha::saPremultiplied);
    EXPECT_EQ(Hex(target.At(4, 4)), Hex(expected));
    EXPECT_EQ(Hex(target.At(12, 4)), Hex(White));
}

// A 9 x 9 picture: a red frame 3 pixels wide around a blue centre, drawn
// into 30 x 30 by its margins keeps the frame 3 pixels wide.
TEST(RdImage, PictureOptionDrawsByNineSlice) {
    TSurface target(30, 30, White);
    TRdImage image(nullptr);
    image.SetBounds(0, 0, 30, 30);
    image.SetStretch(true);
    SetPicture(image, MakePicture(9, 9, true, [](int x, int y) {
                   return x >= 3 && x < 6 && y >= 3 && y < 6 ? Blue : Red;
               }));
    // With margins of 3 on every side, the corners and edges stay 3 wide, and only the middle 3 x
    // 3 stretches, to 24 x 24 spanning 3..26.
    image.PictureOption()->SetValue(3, 3, 3, 3);
    image.DrawTo(target.DC(), 0, 0);
    EXPECT_EQ(Hex(target.At(1, 1)), Hex(Red));
    EXPECT_EQ(Hex(target.At(2, 15)), Hex(Red)) << "the left edge keeps its width";
    EXPECT_EQ(Hex(target.At(15, 27)), Hex(Red)) << "the bottom edge";
    EXPECT_EQ(Hex(target.At(15, 15)), Hex(Blue)) << "the centre is stretched";
    EXPECT_EQ(Hex(target.At(4, 15)), Hex(Blue)) << "right after the margin";
}

// Each margin becomes a third of the picture, rounded down: 31 / 3 = 10 across and 20 / 3 = 6
// down.
TEST(RdImage, MakingThePictureOptionNonEmptyTakesAThirdOfThePicture) {
    TRdImage image(nullptr);
    SetPicture(image, SolidPicture(31, 20, Red));
    image.PictureOption()->SetEmpty(false);
    const TDesignRect& option = *image.PictureOption();
    EXPECT_EQ(option.Left(), 10);
    EXPECT_EQ(option.Top(), 6);
    EXPECT_EQ(option.Right(), 10);
    EXPECT_EQ(option.Bottom(), 6);
}

// AutoSize changes only the sides the alignment leaves free. alLeft takes width 30 and keeps
// height 50, alTop does the reverse, and alClient keeps both.
TEST(RdImage, AutoSizeTakesThePictureSizeOnTheFreeSides) {
    const struct {
        const char* name;
        vcl::TAlign align;
        int width, height;
    } rows[] = {
        {"no alignment", vcl::alNone, 30, 20},
        {"aligned left: width only", vcl::alLeft, 30, 50},
        {"aligned top: height only", vcl::alTop, 50, 20},
        {"aligned to the client: neither", vcl::alClient, 50, 50},
    };
    for (const auto& row : rows) {
        TRdImage image(nullptr);
        image.SetBounds(5, 5, 50, 50);
        image.SetAlign(row.align);
        SetPicture(image, SolidPicture(30, 20, Red));
        image.SetAutoSize(true);
        EXPECT_EQ(image.Width(), row.width) << row.name;
        EXPECT_EQ(image.Height(), row.height) << row.name;
    }
    // With AutoSize on, a new picture resizes the image at its position.
    TRdImage image(nullptr);
    image.SetBounds(7, 9, 50, 50);
    image.SetAutoSize(true);
    SetPicture(image, SolidPicture(12, 16, Red));
    EXPECT_EQ(image.Left(), 7);
    EXPECT_EQ(image.Top(), 9);
    EXPECT_EQ(image.Width(), 12);
    EXPECT_EQ(image.Height(), 16);
}

// An animation frame changes only the image: only its rectangle is to be
// painted again.
TEST(RdImage, APictureChangeInvalidatesOnlyItsOwnRectangle) {
    // The window is painted and validated first, so the update region afterwards holds only what
    // the modification invalidates. The nonzero draw-buffer token is set so the test can see it
    // reset to 0.
    frameworktest::THostedTree tree;
    TRdImage image(nullptr);
    image.SetParent(tree.Root());
    image.SetBounds(20, 10, 30, 30);
    SetPicture(image, SolidPicture(30, 30, Red));
    const win::HWND window = tree.Root()->Handle();
    frameworktest::PumpMessages();
    win::ValidateRect(window, nullptr);
    image.AllSkin()->SetDrawBufferTk(7);
    image.Picture()->Graphic()->SetModified(true);
    win::RECT box{};
    // The update rectangle must equal the image's bounds, (20, 10)-(50, 40), in the root window.
    ASSERT_TRUE(win::GetUpdateRect(window, &box, 0));
    EXPECT_EQ(box.left, 20);
    EXPECT_EQ(box.top, 10);
    EXPECT_EQ(box.right, 50);
    EXPECT_EQ(box.bottom, 40);
    EXPECT_EQ(image.AllSkin()->DrawBufferTk(), 0u) << "the cached picture is stale";
    image.SetParent(nullptr);
}

// The parent is 200 x 100 and the box sits at (10, 20), 50 x 30. Left_Invert is 200 - 10 - 50 =
// 140, Top_Invert is 100 - 20 - 30 = 50, and SetLeft_Invert(0) gives Left 150. CM_HITTEST answers
// 1 until hit testing is switched off, and then 0.
TEST(RdPaintBox, CarriesTheSkinPartsAndItsHitTestSwitch) {
    vcl::TWinControl parent(nullptr);
    parent.SetBounds(0, 0, 200, 100);
    TRdPaintBox box(nullptr);
    box.SetParent(&parent);
    box.SetBounds(10, 20, 50, 30);
    ASSERT_NE(box.AllSkin(), nullptr);
    ASSERT_NE(box.AutoAlign(), nullptr);
    EXPECT_EQ(static_cast<vcl::TFont*>(box.Font()), box.vcl::TControl::Font()) << "the skin font is its font";
    EXPECT_EQ(box.Left_Invert(), 140);
    EXPECT_EQ(box.Top_Invert(), 50);
    box.SetLeft_Invert(0);
    EXPECT_EQ(box.Left(), 150);
    EXPECT_EQ(box.Perform(vcl::CM_HITTEST, 0, 0), 1);
    box.SetHitTest(false);
    EXPECT_EQ(box.Perform(vcl::CM_HITTEST, 0, 0), 0);
    box.SetParent(nullptr);
}

TEST(RdPaintBox, PaintsWhatItsOwnerDrawsInOnPaint) {
    struct TPainter : rtl::TObject {
        void Paint(rtl::TObject* sender) {
            auto* box = static_cast<TRdPaintBox*>(sender);
            box->Canvas()->Brush()->SetColor(vcl::clLime);
            box->Canvas()->FillRect(vcl::Rect(0, 0, 4, 4));
        }
    } painter;
    TSurface target(10, 10, White);
    TRdPaintBox box(nullptr);
    box.SetBounds(0, 0, 10, 10);
    box.OnPaint = rtl::TNotifyEvent(&painter, &TPainter::Paint);
    // WM_PAINT carries the target DC in wParam, so the box paints straight into the surface.
    // SaveDC and RestoreDC undo whatever DC state the paint leaves behind. The lime square covers
    // 0..3, so (5, 5) stays white.
    const int saved = win::SaveDC(target.DC());
    box.Perform(win::WM_PAINT, reinterpret_cast<win::WPARAM>(target.DC()), 0);
    win::RestoreDC(target.DC(), saved);
    EXPECT_EQ(Hex(target.At(1, 1)), Hex(Lime)) << "opaque through the alpha hooks";
    EXPECT_EQ(Hex(target.At(5, 5)), Hex(White));
}

// On glass a picture without alpha of its own is drawn through a buffered
// paint made opaque over its rectangle (elsewhere its GDI pixels keep alpha
// 0, which glass would show through); the library's pictures keep their own
// alpha there too.
TEST(RdImage, OnGlassAPictureWithoutAlphaIsMadeOpaque) {
    // A 32-bit bitmap filled through GDI carries alpha 0, so off glass it lands as red with a zero
    // alpha byte, and on glass it is made opaque. The half-red library picture keeps its own alpha
    // on glass and composes straight over white.
    const std::uint32_t halfRed = 0x80FF0000u;
    const struct {
        const char* name;
        bool glass;
        bool bitmap;
        std::uint32_t expected;
    } rows[] = {
        {"bitmap on glass", true, true, Red},
        {"bitmap elsewhere", false, true, Red & 0x00FFFFFFu},
        {"library picture on glass", true, false,
         pixel::DrawPixelBgra32(White, halfRed, 255, pixel::TSourceAlpha::saStraight)},
    };
    for (const auto& row : rows) {
        TSurface target(30, 20, White);
        TRdImage image(nullptr);
        image.SetBounds(0, 0, 20, 10);
        if (row.bitmap) {
            auto* bitmap = new vcl::TBitmap;
            bitmap->SetPixelFormat(vcl::pf32bit);
            bitmap->SetSize(10, 10);
            bitmap->Canvas()->Brush()->SetColor(vcl::clRed);
            bitmap->Canvas()->FillRect(vcl::TRect{0, 0, 10, 10});
            image.Picture()->InstallGraphic(bitmap);
        } else {
            SetPicture(image, SolidPicture(10, 10, halfRed, false));
        }
        if (row.glass)
            vcl::TControlInternals::ControlState(&image).Include(vcl::csGlassPaint);
        image.DrawTo(target.DC(), 0, 0);
        EXPECT_EQ(Hex(target.At(4, 4)), Hex(row.expected)) << row.name;
        EXPECT_EQ(Hex(target.At(9, 9)), Hex(row.expected)) << row.name << ": the picture's last pixel";
        EXPECT_EQ(Hex(target.At(15, 4)), Hex(White)) << row.name << ": beside the picture";
        EXPECT_EQ(Hex(target.At(25, 4)), Hex(White)) << row.name << ": outside the control";
    }
}
