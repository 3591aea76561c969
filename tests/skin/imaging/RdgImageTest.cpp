// RDG images: their lines, the chain of names, drawing and the animation.

#include "skin/imaging/RdgImage.h"

#include "platform/rtl/MemoryStream.h"
#include "platform/rtl/StringList.h"
#include "platform/win/kernel/Time.h"
#include "platform/win/user/UserTesting.h"
#include "platform/win/user/WinUser.h"
#include "skin/imaging/PngImageCanvas.h"
#include "skin/imaging/RdgNameResolver.h"
#include "skin/resources/RdTimer.h"
#include "support/png/PngImageTestSupport.h"

#include <array>
#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

using namespace skin;
using namespace skin::pngtest;

namespace {

// Images are released through Free, not delete, so TRdgPtr carries this deleter.
struct TRdgFree {
    void operator()(TRdgImage* image) const { image->Free(); }
};
using TRdgPtr = std::unique_ptr<TRdgImage, TRdgFree>;

// The resolver is a plain function pointer, so it reaches the fixture's map through this global;
// it is null outside a test.
std::map<rtl::String, TRdGraphic*>* Named = nullptr;

TRdGraphic* ResolveForTest(const rtl::String& name) {
    // An unknown name answers null, which is what an unresolvable image name meets.
    const auto it = Named->find(name);
    return it == Named->end() ? nullptr : it->second;
}

std::string Text(rtl::TMemoryStream& stream) {
    // Copies Size bytes from the start of the buffer, whatever the stream's position is.
    return std::string(static_cast<const char*>(stream.Memory()), static_cast<std::size_t>(stream.Size()));
}

TRdgPtr FromText(const std::string& text) {
    TRdgPtr image(new TRdgImage);
    rtl::TMemoryStream stream;
    stream.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
    // Writing leaves the position at the end; rewinding lets the load read the text from its first
    // byte.
    stream.SetPosition(0);
    image->LoadFromStream(&stream);
    return image;
}

std::string Saved(TRdgImage* image) {
    rtl::TMemoryStream stream;
    image->SaveToStream(&stream);
    return Text(stream);
}

// A rectangle as its four sides, for comparisons.
std::array<int, 4> Sides(const vcl::TRect& r) {
    return {r.left, r.top, r.right, r.bottom};
}

// Opaque colours with alpha in the top byte, as the atlas and frame pixels use them.
constexpr std::uint32_t Red = 0xFFFF0000, Green = 0xFF00FF00, Blue = 0xFF0000FF;

class RdgImageTest : public testing::Test {
protected:
    void SetUp() override {
        Named = &FNamed;
        // The previous resolver is kept so that TearDown can put it back.
        FPrevious = SetRdgNameResolver(&ResolveForTest);
    }
    void TearDown() override {
        // The resolver goes first, then the RDG images before the PNGs they may name, and the
        // global last.
        SetRdgNameResolver(FPrevious);
        FRdgs.clear();
        FPngs.clear();
        Named = nullptr;
    }

    TPngImage* AddPng(const rtl::String& name, TPngPtr png) {
        // The map holds a raw pointer, while the fixture's vector keeps ownership until TearDown.
        FNamed[name] = png.get();
        FPngs.push_back(std::move(png));
        return FPngs.back().get();
    }
    // A 100 x 50 atlas: columns 0..9 red, 10..39 green, 40..99 blue.
    TPngImage* AddAtlas(const rtl::String& name) {
        TPixels pixels;
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 100; ++x)
                pixels.push_back(x < 10 ? Red : x < 40 ? Green : Blue);
        return AddPng(name, Bgra(100, 50, pixels));
    }
    TRdgImage* AddRdg(const rtl::String& name, const std::string& text) {
        FRdgs.push_back(FromText(text));
        FNamed[name] = FRdgs.back().get();
        return FRdgs.back().get();
    }

    std::map<rtl::String, TRdGraphic*> FNamed;
    std::vector<TPngPtr> FPngs;
    std::vector<TRdgPtr> FRdgs;
    TRdgNameResolver FPrevious = nullptr;
};

// A blank 8-bit RGBA target of w x h; the circular-name test relies on it starting with every
// pixel 0.
TPngPtr Canvas(int w, int h) {
    return TPngPtr(TPngImage::CreateBlank(COLOR_RGBALPHA, 8, w, h, true, false, true));
}

} // namespace

// --- lines

TEST_F(RdgImageTest, SavesSortedUtf8WithBomAndCrLfKeepingOtherLines) {
    const std::string bom = "\xEF\xBB\xBF";
    // The input is already sorted and uses a byte-order mark and CRLF, so the saved bytes equal it
    // byte for byte; SkinRcc is not an image setting, yet it is kept.
    const std::string text =
        bom + "imgname=atlas.png\r\nimgopt!=3,4,5,6,2\r\nimgrect!=10,0,40,50\r\nSkinRcc=1\r\n";
    EXPECT_EQ(Saved(FromText(text).get()), text);
    // Unsorted input without a byte-order mark is UTF-8 and comes back sorted.
    EXPECT_EQ(Saved(FromText("SkinRcc=1\nimgrect!=10,0,40,50\nimgname=k\xC3\xA4se.png\n").get()),
              bom + "imgname=k\xC3\xA4se.png\r\nimgrect!=10,0,40,50\r\nSkinRcc=1\r\n");

    // Only the clip set on the image: two lines.
    TRdgImage image;
    image.SetImgName(u"atlas.png");
    image.SetSrcClip(vcl::Rect(10, 0, 40, 50));
    EXPECT_EQ(Saved(&image), bom + "imgname=atlas.png\r\nimgrect!=10,0,40,50\r\n");
}

TEST_F(RdgImageTest, ReadsBangFormsFirstAndCommaListsPieceByPiece) {
    // The "!" line wins over the plain one (imgalpha 20, not 10). imgrect=1,x,3 keeps 1 and 3 and
    // leaves the unreadable top and the missing bottom at 0. The fifth imgopt piece, 2, is the
    // fill stretch mode.
    TRdgPtr image = FromText("imgname=a.png\nimgalpha=10\nimgalpha!=20\nimgrect=1,x,3\n"
                             "imgopt=5,6,7,8,2\nimgsmooth=2\nduration!=450\n");
    EXPECT_EQ(image->AlphaBlendValue(), 20);
    EXPECT_EQ(Sides(image->SrcClip()), Sides(vcl::Rect(1, 0, 3, 0)));
    EXPECT_EQ(image->ImgOpt()->Left(), 5);
    EXPECT_EQ(image->ImgOpt()->Bottom(), 8);
    EXPECT_EQ(image->ImgOpt()->StretchMode(), sdmFill);
    EXPECT_EQ(image->SmoothFilter(), psfSmooth);
    EXPECT_EQ(image->Duration(), 450);
    EXPECT_TRUE(image->CustomValues());

    // A broken opacity keeps what the image had (-1: the picture's own).
    EXPECT_EQ(FromText("imgname=a.png\nimgalpha=half\n")->AlphaBlendValue(), -1);
    // A "!" opacity that saving would drop gives way to the plain one; saved
    // and read again, it stays.
    for (const char* bang : {"138d", "-128", "-1"}) {
        TRdgPtr broken = FromText(std::string("imgname=a.png\nimgalpha!=") + bang + "\nimgalpha=2\n");
        EXPECT_EQ(broken->AlphaBlendValue(), 2) << bang;
        EXPECT_EQ(Saved(FromText(Saved(broken.get())).get()), Saved(broken.get())) << bang;
    }
    // Too large a value is clamped: 300 becomes 255.
    EXPECT_EQ(FromText("imgname=a.png\nimgalpha!=300\n")->AlphaBlendValue(), 255);
    // A name alone sets no custom values.
    EXPECT_FALSE(FromText("imgname=a.png\n")->CustomValues());
}

// --- the chain

TEST_F(RdgImageTest, ChainTakesTheFirstClipTheFirstOpacityAndThePngAtItsEnd) {
    TPngImage* atlas = AddAtlas(u"atlas.png");
    atlas->SetAlphaBlendValue(200);
    // [faded] and [plain] both name [piece], which names atlas.png, so the clip 10..40 by 0..50
    // comes from [piece].
    AddRdg(u"[piece]", "imgname=atlas.png\nimgrect!=10,0,40,50\n");
    TRdgImage* faded = AddRdg(u"[faded]", "imgname=[piece]\nimgalpha!=128\n");
    TRdgImage* plain = AddRdg(u"[plain]", "imgname=[piece]\n");

    vcl::TRect clip{};
    int alpha = 0;
    EXPECT_EQ(faded->RootPngLnk(clip, alpha), atlas);
    EXPECT_EQ(Sides(clip), Sides(vcl::Rect(10, 0, 40, 50)));
    // 128 is the first opacity met on the walk from [faded]; the atlas's own 200 is used only when
    // nothing on the way sets one.
    EXPECT_EQ(alpha, 128);
    EXPECT_EQ(plain->RootPngLnk(clip, alpha), atlas);
    EXPECT_EQ(alpha, 200) << "no opacity along the chain: the PNG's";
    // Width and height come from the inherited clip: 40 - 10 = 30, by 50.
    EXPECT_EQ(faded->Width(), 30);
    EXPECT_EQ(faded->Height(), 50);

    // The linked image's lines are its own: saving leaves them out.
    EXPECT_EQ(Saved(plain), "\xEF\xBB\xBFimgname=[piece]\r\n");

    // A change along the chain reaches the cache.
    AddAtlas(u"other.png");
    // FRdgs.front() is [piece], the first image added.
    FRdgs.front()->SetImgName(u"other.png");
    EXPECT_NE(faded->RootPngLnk(clip, alpha), atlas);
    // After the rename the root is other.png, and the reported clip is its whole 100 x 50, not the
    // former 10..40.
    EXPECT_EQ(Sides(clip), Sides(vcl::Rect(0, 0, 100, 50))) << "the linked image's clip is taken over again";
}

TEST_F(RdgImageTest, UnresolvableAndCircularNamesDrawNothing) {
    TPngPtr dst = Canvas(8, 8);
    // The resolver does not know this name: the width is zero, and drawing must return without
    // touching dst.
    TRdgPtr lost = FromText("imgname=nowhere.png\n");
    EXPECT_EQ(lost->Width(), 0);
    lost->Draw(dst->Canvas(), vcl::Rect(0, 0, 8, 8));

    TRdgImage* a = AddRdg(u"[a]", "imgname=[b]\n");
    // [a] and [b] name each other, so the walk along the chain must stop instead of looping.
    TRdgImage* b = AddRdg(u"[b]", "imgname=[a]\n");
    vcl::TRect clip{};
    int alpha = 0;
    EXPECT_EQ(a->RootPngLnk(clip, alpha), nullptr);
    EXPECT_EQ(a->Width(), 0);
    a->Draw(dst->Canvas(), vcl::Rect(0, 0, 8, 8));
    b->SetAlphaBlendValue(50); // the change goes round the circle once
    // All 64 pixels of the 8 x 8 target are still 0 after both draws.
    EXPECT_EQ(PixelsOf(dst.get()), TPixels(64, 0));
}

// --- drawing

TEST_F(RdgImageTest, DrawsTheClipAsDrawRectOfTheSameClipDoes) {
    TPngImage* atlas = AddAtlas(u"atlas.png");
    TRdgPtr piece = FromText("imgname=atlas.png\nimgrect!=10,0,40,50\nimgalpha!=160\n");
    // One target the clip's own size and one scaled; each is checked against DrawRect with the
    // same source 10,0 30 x 50 and opacity 160.
    for (const vcl::TRect& to : {vcl::Rect(0, 0, 30, 50), vcl::Rect(3, 2, 50, 33)}) {
        TPngPtr viaRdg = Canvas(60, 60);
        TPngPtr direct = Canvas(60, 60);
        piece->Draw(viaRdg->Canvas(), to);
        atlas->DrawRect(static_cast<win::HDC>(nullptr), to.left, to.top, to.right - to.left,
                        to.bottom - to.top, 10, 0, 30, 50, 160, false, psfDefault, direct.get());
        EXPECT_EQ(PixelsOf(viaRdg.get()), PixelsOf(direct.get()));
        // Green from column 10 at opacity 160 (0xA0): both alpha and green read 0xA0 in the
        // top-left target pixel.
        EXPECT_EQ(PixelsOf(viaRdg.get())[std::size_t(to.top) * 60 + std::size_t(to.left)], 0xA000A000u);
    }
}

TEST_F(RdgImageTest, ASourceLargerThanTheClipNeverReadsTheNeighbours) {
    AddAtlas(u"atlas.png");
    // imgsmooth=2 selects the smooth filter, so the 75-wide case takes the bilinear path.
    TRdgPtr piece = FromText("imgname=atlas.png\nimgrect!=10,0,40,50\nimgsmooth=2\n");
    for (const int dstW : {50, 75}) { // unscaled and bilinear
        TPngPtr dst = Canvas(dstW, 50);
        // The source is measured within the clip: x -10, width 50, so it overhangs the clip's 30
        // columns by 10 on each side, and the atlas's red and blue must never appear.
        piece->DrawRect(static_cast<win::HDC>(nullptr), 0, 0, dstW, 50, -10, 0, 50, 50, 255, false,
                        psfDefault, dst.get());
        const TPixels pixels = PixelsOf(dst.get());
        for (int x = 0; x < dstW; ++x) {
            const std::uint32_t p = pixels[std::size_t(x)];
            EXPECT_TRUE(p == 0 || p == Green) << "column " << x << " of " << dstW << ": " << std::hex << p;
        }
        EXPECT_EQ(pixels[0], 0u) << "left of the clip stays";
        EXPECT_EQ(pixels[std::size_t(dstW) - 1], 0u) << "right of the clip stays";
    }
}

TEST_F(RdgImageTest, NineSliceOptionDrawsPiecesAndAnEmptiedOptionTakesThirds) {
    // A 9 x 6 grey frame with one red corner pixel; the margins 3,2,3,2 in mode 0 are drawn into
    // 30 x 20.
    TPixels pixels(9 * 6, 0xFF808080);
    pixels[0] = Red; // a corner stays a corner
    AddPng(u"frame.png", Bgra(9, 6, pixels));
    TRdgPtr image = FromText("imgname=frame.png\nimgopt!=3,2,3,2,0\n");
    TPngPtr dst = Canvas(30, 20);
    image->Draw(dst->Canvas(), vcl::Rect(0, 0, 30, 20));
    const TPixels drawn = PixelsOf(dst.get());
    EXPECT_EQ(drawn[0], Red);
    EXPECT_EQ(drawn[1], 0xFF808080u) << "the corner is not stretched";

    // Zero margins in a stretch mode other than tiling draw the plain clip.
    TRdgPtr framed = FromText("imgname=frame.png\nimgopt!=0,0,0,0,3\n");
    TPngPtr plain = Canvas(18, 12);
    // 18 x 12 is twice the 9 x 6 picture, and the red corner still lands on pixel 0.
    framed->Draw(plain->Canvas(), vcl::Rect(0, 0, 18, 12));
    EXPECT_EQ(PixelsOf(plain.get())[0], Red);

    AddAtlas(u"big.png");
    TRdgImage sized;
    sized.SetImgName(u"big.png");
    sized.SetSrcClip(vcl::Rect(0, 0, 90, 60));
    // Turning the emptied option on takes thirds of the 90 x 60 clip: 30 left and right, 20 top
    // and bottom.
    sized.ImgOpt()->SetEmpty(false);
    EXPECT_EQ(sized.ImgOpt()->Left(), 30);
    EXPECT_EQ(sized.ImgOpt()->Top(), 20);
    EXPECT_EQ(sized.ImgOpt()->Right(), 30);
    EXPECT_EQ(sized.ImgOpt()->Bottom(), 20);
}

TEST_F(RdgImageTest, AssignsAndCopiesItsClipIntoAPngImage) {
    AddAtlas(u"atlas.png");
    TRdgPtr piece = FromText("imgname=atlas.png\nimgrect!=5,0,15,2\nimgalpha!=90\nSkinRcc=7\n");
    TRdgImage copy;
    // Assign copies the lines, SkinRcc included, so both images save the same text.
    copy.Assign(piece.get());
    EXPECT_EQ(Saved(&copy), Saved(piece.get()));
    EXPECT_EQ(copy.Width(), 10);

    TPngPtr png = NewPng();
    // A PNG assigned from the RDG receives a copy of the clip's pixels: 10 x 2 from atlas columns
    // 5..14.
    png->Assign(piece.get());
    ASSERT_EQ(png->Width(), 10);
    ASSERT_EQ(png->Height(), 2);
    // Index 4 is atlas column 9, the last red one; index 5 is column 10, the first green one.
    EXPECT_EQ(PixelsOf(png.get())[4], Red);
    EXPECT_EQ(PixelsOf(png.get())[5], Green);
    EXPECT_EQ(png->AlphaBlendValue(), 90);

    // Assigning null empties the image, and saving it then writes only the byte-order mark.
    copy.Assign(nullptr);
    EXPECT_TRUE(copy.Empty());
    EXPECT_EQ(Saved(&copy), "\xEF\xBB\xBF");
}

// --- the animation, on the virtual clock

namespace {

// Delivers every queued message, such as timer ticks the advanced clock made due, before the next
// draw.
void Pump() {
    win::MSG msg{};
    while (win::PeekMessageW(&msg, nullptr, 0, 0, win::PM_REMOVE))
        win::DispatchMessageW(&msg);
}

class RdgAnimationTest : public RdgImageTest {
protected:
    void SetUp() override {
        RdgImageTest::SetUp();
        win::ResetWindowManager();
        // The virtual clock starts from a fixed value, so ticks depend only on
        // AdvanceVirtualClock.
        win::UseVirtualClock(1000000);
        // f1.png to f4.png are 1 x 1 with distinct pixels, and FFrames maps each PNG back to its
        // number.
        for (int frame = 1; frame <= 4; ++frame)
            FFrames[AddPng(u"f" + rtl::IntToStr(frame) + u".png",
                           Bgra(1, 1, {0xFF000000u + std::uint32_t(frame)}))] = frame;
    }
    void TearDown() override {
        RdgImageTest::TearDown();
        win::ResetWindowManager();
        win::UseRealClock();
    }
    // The frame the image shows now (drawing it, as a control would).
    int Shown(TRdgImage* image) {
        TPngPtr dst = Canvas(1, 1);
        // The draw matters here: drawing is what starts the timer and counts frames per second.
        image->Draw(dst->Canvas(), vcl::Rect(0, 0, 1, 1));
        vcl::TRect clip{};
        int alpha = 0;
        const auto it = FFrames.find(image->RootPngLnk(clip, alpha));
        // Answers 0 when no frame PNG is the root, as with patterns that name no frame.
        return it == FFrames.end() ? 0 : it->second;
    }
    // The frames shown at each of count ticks, ms apart, drawn after each.
    std::vector<int> Play(TRdgImage* image, int count, win::ULONGLONG ms) {
        // The first entry is taken before any tick, so count entries span count - 1 advances.
        std::vector<int> shown{Shown(image)};
        for (int i = 1; i < count; ++i) {
            win::AdvanceVirtualClock(ms);
            Pump();
            shown.push_back(Shown(image));
        }
        return shown;
    }
    std::map<TPngImage*, int> FFrames;
};

} // namespace

TEST_F(RdgAnimationTest, RangesPlayInOrderAndLoop) {
    TRdgPtr image = FromText("imgname=f%d.png<1-3>\nduration=300\n");
    EXPECT_EQ(Play(image.get(), 7, 100), (std::vector<int>{1, 2, 3, 1, 2, 3, 1}));
    ASSERT_NE(image->Timer(), nullptr);
    EXPECT_EQ(image->Timer()->Interval(), 100u) << "300 ms over three frames, the loop step not counted";

    // The mirrored 1-3r plays 1 2 3 2 before looping: four frames, so 400 ms again gives 100 ms
    // per frame.
    TRdgPtr mirrored = FromText("imgname=f%d.png<1-3r>\nduration=400\n");
    EXPECT_EQ(Play(mirrored.get(), 9, 100), (std::vector<int>{1, 2, 3, 2, 1, 2, 3, 2, 1}));
}

TEST_F(RdgAnimationTest, GroupDurationsSetThePaceOfTheirFrames) {
    TRdgPtr image = FromText("imgname=f%d.png<1,2,d=200,3,4,d=800>\n");
    // Before playing, Duration reports the first group's 200 ms, which is 100 ms for each of
    // frames 1 and 2.
    EXPECT_EQ(image->Duration(), 200);
    EXPECT_EQ(Play(image.get(), 3, 100), (std::vector<int>{1, 2, 3}));
    // Once frame 3 shows, the 800 ms group over frames 3 and 4 sets 400 ms per frame.
    EXPECT_EQ(image->Timer()->Interval(), 400u);
    EXPECT_EQ(image->Duration(), 800);
    // 399 ms is one short of the interval; one more millisecond makes 400, and frame 4 shows.
    EXPECT_EQ(Play(image.get(), 2, 399), (std::vector<int>{3, 3}));
    EXPECT_EQ(Play(image.get(), 2, 1), (std::vector<int>{3, 4}));
}

TEST_F(RdgAnimationTest, TheTimerStopsWithoutDurationAndGoesWhenNotDrawn) {
    // 1000 ms over two frames gives a 500 ms interval.
    TRdgPtr image = FromText("imgname=f%d.png<1-2>\nduration=1000\n");
    EXPECT_EQ(Shown(image.get()), 1);
    ASSERT_NE(image->Timer(), nullptr);
    EXPECT_TRUE(image->Timer()->Enabled());
    // Not drawn: the timer keeps ticking until 3 s without a draw, then goes.
    win::AdvanceVirtualClock(500);
    Pump();
    EXPECT_NE(image->Timer(), nullptr);
    // Six more half seconds make 3500 ms since the last draw, past the 3 s limit.
    for (int i = 0; i < 6; ++i) {
        win::AdvanceVirtualClock(500);
        Pump();
    }
    EXPECT_EQ(image->Timer(), nullptr);
    EXPECT_EQ(Shown(image.get()), 1) << "a draw starts it again, where it stood";
    ASSERT_NE(image->Timer(), nullptr);

    // A zero duration leaves the timer in place but stops it.
    image->SetDuration(0);
    (void)Shown(image.get());
    EXPECT_FALSE(image->Timer()->Enabled());
    // A play index of -1 means not playing, so even with a duration the timer stays stopped.
    image->SetPlayIndex(-1);
    image->SetDuration(500);
    (void)Shown(image.get());
    EXPECT_FALSE(image->Timer()->Enabled()) << "not playing";
}

TEST_F(RdgAnimationTest, APatternThatCannotNameAFrameDrawsNothing) {
    // %s wants text, %d%d wants two numbers and %. has no conversion, so no frame name can be made
    // and every tick shows 0.
    for (const char* name : {"f%s.png<1-2>", "f%d%d.png<1-2>", "f%.png<1-2>"}) {
        TRdgPtr image = FromText(std::string("imgname=") + name + "\nduration=200\n");
        EXPECT_EQ(Play(image.get(), 3, 100), (std::vector<int>{0, 0, 0})) << name;
    }
}

TEST_F(RdgAnimationTest, CountsDrawsPerSecond) {
    // Five draws fall in the first second, and one draw after it closes the count.
    TRdgPtr image = FromText("imgname=f1.png\n");
    for (int i = 0; i < 5; ++i)
        (void)Shown(image.get());
    win::AdvanceVirtualClock(1000);
    (void)Shown(image.get());
    EXPECT_EQ(image->FramesPerSecond(), 5) << "the draws after the first second began";
    EXPECT_EQ(image->Timer(), nullptr) << "a still image needs no timer";
}
