// The GIF picture: composing frames by their disposal, transparency,
// timing and loops on the virtual clock, sharing through Assign, refusing
// bad and oversized streams.

#include "platform/vcl/GifImage.h"

#include "GifTestStreams.h"
#include "platform/rtl/BytesStream.h"
#include "platform/rtl/Clock.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/GifFrames_p.h"
#include "platform/vcl/Picture.h"
#include "platform/win/user/UserTesting.h"
#include "platform/win/user/WinUser.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include <gtest/gtest.h>

namespace vcl {
namespace {

using test::EncodeGif;
using test::SolidFrame;
using test::TTestGif;
using test::TTestGifFrame;

constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kGreen = 0xFF00FF00;
constexpr std::uint32_t kBlue = 0xFF0000FF;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kClear = 0;

const std::vector<std::array<std::uint8_t, 3>> kPalette = {
    {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};

std::unique_ptr<TGIFImage> Load(const std::vector<std::uint8_t>& bytes) {
    auto gif = std::make_unique<TGIFImage>();
    rtl::TBytesStream stream(bytes);
    gif->LoadFromStream(&stream);
    return gif;
}

// The frame as drawn over transparent black: premultiplied BGRA, top-down.
std::vector<std::uint32_t> DrawnFrame(TGIFImage& gif, int index, std::uint8_t opacity = 255) {
    gif.SetFrameIndex(index);
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf32bit);
    bitmap.SetSize(gif.Width(), gif.Height());
    gif.DrawTransparent(bitmap.Canvas(), TRect{0, 0, gif.Width(), gif.Height()}, opacity);
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < gif.Height(); ++y) {
        const auto* row = static_cast<const std::uint32_t*>(bitmap.ScanLine(y));
        pixels.insert(pixels.end(), row, row + gif.Width());
    }
    return pixels;
}

// Four frames on a 4 x 4 screen: red everywhere (kept); a green 2 x 2
// square with one transparent pixel (cleared afterwards); a blue pixel at
// the top left (taken back afterwards); a white pixel at the bottom right.
TTestGif DisposalGif() {
    TTestGif gif{4, 4, kPalette, {}, 2};
    gif.Frames.push_back(SolidFrame(0, 0, 4, 4, 0, 5, 1));
    TTestGifFrame green = SolidFrame(1, 1, 2, 2, 1, 7, 2);
    green.Indices[3] = 3;
    green.TransparentIndex = 3;
    gif.Frames.push_back(green);
    gif.Frames.push_back(SolidFrame(0, 0, 1, 1, 2, 0, 3));
    gif.Frames.push_back(SolidFrame(3, 3, 1, 1, 3, 9, 0));
    return gif;
}

TEST(GifImage, ComposesFramesAsTheirDisposalSays) {
    auto gif = Load(EncodeGif(DisposalGif()));
    ASSERT_EQ(gif->FrameCount(), 4);
    EXPECT_EQ(gif->Width(), 4);
    EXPECT_EQ(gif->Height(), 4);
    EXPECT_EQ(gif->LoopCount(), 2);
    const int delays[] = {5, 7, 0, 9};
    const TGIFDisposal disposals[] = {gdLeave, gdBackground, gdPrevious, gdUnspecified};
    const int transparent[] = {-1, 3, -1, -1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(gif->Frame(i).DelayCs, delays[i]) << i;
        EXPECT_EQ(gif->Frame(i).Disposal, disposals[i]) << i;
        EXPECT_EQ(gif->Frame(i).TransparentIndex, transparent[i]) << i;
    }
    const TRect bounds = gif->Frame(1).Bounds;
    EXPECT_EQ((std::array<int, 4>{bounds.left, bounds.top, bounds.right, bounds.bottom}),
              (std::array<int, 4>{1, 1, 3, 3}));

    const std::uint32_t R = kRed, G = kGreen, B = kBlue, W = kWhite, _ = kClear;
    EXPECT_EQ(DrawnFrame(*gif, 0),
              (std::vector<std::uint32_t>{R, R, R, R, R, R, R, R, R, R, R, R, R, R, R, R}));
    // The transparent index leaves the red below it.
    EXPECT_EQ(DrawnFrame(*gif, 1),
              (std::vector<std::uint32_t>{R, R, R, R, R, G, G, R, R, G, R, R, R, R, R, R}));
    // The green square's rectangle was cleared to transparent.
    EXPECT_EQ(DrawnFrame(*gif, 2),
              (std::vector<std::uint32_t>{B, R, R, R, R, _, _, R, R, _, _, R, R, R, R, R}));
    // The blue pixel was taken back; the hole stays.
    EXPECT_EQ(DrawnFrame(*gif, 3),
              (std::vector<std::uint32_t>{R, R, R, R, R, _, _, R, R, _, _, R, R, R, R, W}));
    EXPECT_TRUE(gif->Transparent());
    EXPECT_THROW((void)gif->Frame(4), EInvalidGraphicOperation);
}

TEST(GifImage, DrawsWithItsAlphaOverWhatIsThere) {
    auto gif = Load(EncodeGif(DisposalGif()));
    gif->SetFrameIndex(2);
    TBitmap buffer;
    buffer.SetPixelFormat(pf32bit);
    buffer.SetSize(4, 4);
    // A premultiplied draw buffer: half-transparent grey everywhere.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            static_cast<std::uint32_t*>(buffer.ScanLine(y))[x] = 0x80404040;
    gif->DrawTransparent(buffer.Canvas(), TRect{0, 0, 4, 4}, 128);
    const auto* row1 = static_cast<const std::uint32_t*>(buffer.ScanLine(1));
    // Under the transparent hole the buffer keeps its own pixel and alpha.
    EXPECT_EQ(row1[1], 0x80404040u);
    // Red at half opacity over it: alpha 128 + 128 x 127 / 255.
    const std::uint32_t blended = row1[0];
    EXPECT_NEAR(static_cast<int>(blended >> 24), 128 + 128 * 127 / 255, 1);
    EXPECT_NEAR(static_cast<int>((blended >> 16) & 0xFF), 128 + 0x40 * 127 / 255, 1);
    EXPECT_NEAR(static_cast<int>(blended & 0xFF), 0x40 * 127 / 255, 1);
}

TEST(GifImage, InterlacedRowsAndLocalTablesLandInPlace) {
    TTestGif source{1, 8, kPalette, {}, -1};
    TTestGifFrame frame = SolidFrame(0, 0, 1, 8, 0);
    frame.Indices = {0, 1, 2, 3, 0, 1, 2, 3};
    frame.Interlaced = true;
    frame.LocalPalette = {{0, 0, 255}, {255, 0, 0}, {0, 255, 0}, {255, 255, 255}};
    source.Frames.push_back(frame);
    auto gif = Load(EncodeGif(source));
    EXPECT_EQ(DrawnFrame(*gif, 0),
              (std::vector<std::uint32_t>{kBlue, kRed, kGreen, kWhite, kBlue, kRed, kGreen, kWhite}));
    EXPECT_EQ(gif->LoopCount(), -1);
    EXPECT_FALSE(gif->Transparent());
}

TEST(GifImage, SavesTheBytesItLoadedAndIsThePicturesGifFormat) {
    const std::vector<std::uint8_t> bytes = EncodeGif(DisposalGif());
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "lumora_gif_test.gif";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    TPicture picture;
    picture.LoadFromFile(rtl::Utf8ToString(path.string()));
    std::filesystem::remove(path);
    auto* gif = rtl::ObjectCast<TGIFImage>(picture.Graphic());
    ASSERT_NE(gif, nullptr);
    EXPECT_EQ(gif->FrameCount(), 4);
    rtl::TBytesStream saved;
    gif->SaveToStream(&saved);
    ASSERT_EQ(saved.Size(), static_cast<std::int64_t>(bytes.size()));
    EXPECT_EQ(std::memcmp(saved.Bytes().data(), bytes.data(), bytes.size()), 0);
}

TEST(GifImage, RefusesBadStreams) {
    const std::vector<std::uint8_t> good = EncodeGif(DisposalGif());
    auto cut = [&](std::size_t n) { return std::vector<std::uint8_t>(good.begin(), good.begin() + n); };
    // The global table taken out: its flag (bit 7 of byte 10) and its 12 bytes.
    std::vector<std::uint8_t> noTable = EncodeGif({2, 2, kPalette, {SolidFrame(0, 0, 2, 2, 0)}, -1});
    noTable[10] &= 0x7F;
    noTable.erase(noTable.begin() + 13, noTable.begin() + 25);
    // Header 13, colour table 12, control 8, then the descriptor: its width
    // at bytes 5 and 6.
    std::vector<std::uint8_t> emptyFrame = EncodeGif({2, 2, kPalette, {SolidFrame(0, 0, 2, 2, 0)}, -1});
    ASSERT_EQ(emptyFrame[33], ',');
    emptyFrame[38] = emptyFrame[39] = 0;
    std::vector<std::uint8_t> wrongMagic = good;
    wrongMagic[0] = 'X';
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } rows[] = {
        {"empty", {}},
        {"not a GIF", wrongMagic},
        {"header cut", cut(10)},
        // Header 13, colour table 12, loop extension 19, control 8,
        // descriptor 10: byte 64 is inside the first frame's data.
        {"first frame's data cut", cut(64)},
        {"no colour table", noTable},
        {"empty frame", emptyFrame},
        {"no frame", EncodeGif({2, 2, kPalette, {}, -1})},
        {"screen over 16384", EncodeGif({16385, 1, kPalette, {SolidFrame(0, 0, 1, 1, 0)}, -1})},
    };
    for (const auto& row : rows) {
        TGIFImage gif;
        rtl::TBytesStream stream(row.bytes);
        EXPECT_THROW(gif.LoadFromStream(&stream), EInvalidGraphic) << row.name;
        EXPECT_TRUE(gif.Empty()) << row.name;
    }
}

TEST(GifImage, AStreamWithoutItsTrailerKeepsItsWholeFrames) {
    std::vector<std::uint8_t> bytes = EncodeGif(DisposalGif());
    ASSERT_EQ(bytes.back(), ';');
    bytes.pop_back();
    auto gif = Load(bytes);
    EXPECT_EQ(gif->FrameCount(), 4);
}

TEST(GifImage, LimitsAreCheckedBeforeAllocating) {
    // The limits made small, so each is reached with a small stream.
    gif_p::TGifLimits limits;
    limits.MaxSide = 64;
    limits.MaxPixels = 1000;
    limits.MaxFrames = 3;
    const struct {
        const char* name;
        TTestGif gif;
        bool accepted;
    } rows[] = {
        {"at every limit",
         {64,
          5,
          kPalette,
          {SolidFrame(0, 0, 64, 5, 0), SolidFrame(0, 0, 1, 1, 0), SolidFrame(0, 0, 1, 1, 0)},
          -1},
         true},
        {"composed pixels",
         {20, 20, kPalette, std::vector<TTestGifFrame>(3, SolidFrame(0, 0, 1, 1, 0)), -1},
         false},
        {"screen side", {65, 1, kPalette, {SolidFrame(0, 0, 1, 1, 0)}, -1}, false},
        {"frame side", {1, 1, kPalette, {SolidFrame(0, 0, 65, 1, 0)}, -1}, false},
        {"one frame's pixels", {1, 1, kPalette, {SolidFrame(0, 0, 40, 40, 0)}, -1}, false},
        {"frames", {1, 1, kPalette, std::vector<TTestGifFrame>(4, SolidFrame(0, 0, 1, 1, 0)), -1}, false},
        {"three frames",
         {1, 1, kPalette, std::vector<TTestGifFrame>(3, SolidFrame(0, 0, 1, 1, 0)), -1},
         true},
    };
    for (const auto& row : rows)
        if (row.accepted)
            EXPECT_NO_THROW((void)gif_p::DecodeGif(EncodeGif(row.gif), limits)) << row.name;
        else
            EXPECT_THROW((void)gif_p::DecodeGif(EncodeGif(row.gif), limits), EInvalidGraphic) << row.name;
}

// The animation runs on thread timers: the virtual clock and the message
// loop drive it.
class GifAnimation : public ::testing::Test {
protected:
    void SetUp() override { win::ResetWindowManager(); }

    // Moves the clock on and runs the timers that fell due.
    void Run(int milliseconds) {
        for (int i = 0; i < milliseconds; ++i) {
            rtl::TClock::Advance(1);
            win::MSG msg;
            while (win::PeekMessageW(&msg, nullptr, 0, 0, win::PM_REMOVE))
                win::DispatchMessageW(&msg);
        }
    }

    // A three-frame animation of `delayCs` per frame.
    static TTestGif ThreeFrames(int delayCs, int loopCount) {
        TTestGif gif{1, 1, kPalette, {}, loopCount};
        for (std::uint8_t i = 0; i < 3; ++i)
            gif.Frames.push_back(SolidFrame(0, 0, 1, 1, i, delayCs));
        return gif;
    }

    rtl::TVirtualClockScope FClock{1000};
};

struct TChangeCounter : rtl::TObject {
    int Count = 0;
    void Changed(rtl::TObject*) { ++Count; }
};

TEST_F(GifAnimation, DoubleSpeedShowsThirtyMillisecondFramesForFifteen) {
    auto gif = Load(EncodeGif(ThreeFrames(3, 0)));
    TChangeCounter changes;
    gif->OnChange = rtl::TNotifyEvent(&changes, &TChangeCounter::Changed);
    gif->SetAnimationSpeed(200);
    EXPECT_EQ(gif->FrameDuration(0), 15);
    gif->SetAnimate(true);
    Run(14);
    EXPECT_EQ(gif->FrameIndex(), 0);
    EXPECT_EQ(changes.Count, 0);
    Run(1);
    EXPECT_EQ(gif->FrameIndex(), 1);
    EXPECT_EQ(changes.Count, 1) << "each frame advance is a change";
    Run(15);
    EXPECT_EQ(gif->FrameIndex(), 2);
    Run(15);
    EXPECT_EQ(gif->FrameIndex(), 0) << "loop count 0 repeats without end";
    EXPECT_EQ(changes.Count, 3);
    gif->SetAnimate(false);
    Run(100);
    EXPECT_EQ(changes.Count, 3);
}

TEST_F(GifAnimation, AZeroDelayLastsATenthOfASecond) {
    auto gif = Load(EncodeGif(ThreeFrames(0, 0)));
    EXPECT_EQ(gif->FrameDuration(0), 100);
    gif->SetAnimationSpeed(50);
    EXPECT_EQ(gif->FrameDuration(0), 200);
    gif->SetAnimationSpeed(0);
    EXPECT_EQ(gif->AnimationSpeed(), 1);
    gif->SetAnimationSpeed(100);
    gif->SetAnimate(true);
    Run(99);
    EXPECT_EQ(gif->FrameIndex(), 0);
    Run(1);
    EXPECT_EQ(gif->FrameIndex(), 1);
}

TEST_F(GifAnimation, LoopModesDecideWhenItStops) {
    // 10 ms frames; each row runs 200 ms (six passes of three frames and more).
    const struct {
        TGIFAnimationLoop mode;
        int loopCount;
        bool running;   // after 200 ms
        int frameAfter; // where it is then
    } rows[] = {
        {glDisabled, 0, false, 2},   // one pass, stays on its last frame
        {glEnabled, -1, false, 2},   // no loop count: one pass
        {glEnabled, 1, false, 2},    // loop count 1: two passes
        {glEnabled, 0, true, 2},     // 0: without end (200 ms = 20 frames: index 20 % 3)
        {glContinously, -1, true, 2} // without end whatever the stream says
    };
    for (const auto& row : rows) {
        auto gif = Load(EncodeGif(ThreeFrames(1, row.loopCount)));
        gif->SetAnimateLoop(row.mode);
        gif->SetAnimate(true);
        TChangeCounter changes;
        gif->OnChange = rtl::TNotifyEvent(&changes, &TChangeCounter::Changed);
        Run(200);
        EXPECT_EQ(gif->Animate(), row.running) << row.mode << " " << row.loopCount;
        EXPECT_EQ(gif->FrameIndex(), row.frameAfter) << row.mode << " " << row.loopCount;
        const int expectedChanges = row.running ? 20 : row.loopCount == 1 ? 5 : 2;
        EXPECT_EQ(changes.Count, expectedChanges) << row.mode << " " << row.loopCount;
    }
}

TEST_F(GifAnimation, AssignTakesOverARunningAnimation) {
    auto source = Load(EncodeGif(ThreeFrames(3, -1)));
    source->SetAnimationSpeed(200);
    source->SetAnimateLoop(glContinously);
    source->SetAnimate(true);
    Run(15);
    ASSERT_EQ(source->FrameIndex(), 1);

    // What the picture of an image control does with it: a copy of its own.
    TPicture picture;
    picture.SetGraphic(source.get());
    source.reset(); // the main window frees its GIF at once
    auto* copy = rtl::ObjectCast<TGIFImage>(picture.Graphic());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->FrameIndex(), 1);
    EXPECT_EQ(copy->AnimationSpeed(), 200);
    EXPECT_EQ(copy->AnimateLoop(), glContinously);
    EXPECT_TRUE(copy->Animate());
    TChangeCounter pictureChanges;
    picture.OnChange = rtl::TNotifyEvent(&pictureChanges, &TChangeCounter::Changed);
    Run(15);
    EXPECT_EQ(copy->FrameIndex(), 2);
    Run(15);
    EXPECT_EQ(copy->FrameIndex(), 0);
    EXPECT_EQ(pictureChanges.Count, 2) << "the frame advances reach the picture";
}

} // namespace
} // namespace vcl
