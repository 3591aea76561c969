// rdimg's commands for skin authors (draw, scale, resize, nine, blur, gray,
// turn, premultiply, unpremultiply, set, rdg, text, html): each option's effect on
// tiny images, read back byte for byte from the PAM output, and the command
// lines they refuse.

#include "RdimgRun.h"
#include "support/png/PngImageTestSupport.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>

#include <gtest/gtest.h>

namespace rdimg_test {
namespace {

using namespace skin::pngtest;
using TSamples = std::vector<int>;

// Tiny RGB or RGBA PNGs are built in the scratch folder with WritePng. Each command is then run
// through Produce, which requires success and an empty standard error and parses the PAM the tool
// wrote into its header and samples. The samples are compared byte for byte with values worked out
// by hand, and the header with PamHeaderOf, which also records whether the output is
// premultiplied. Refusal tables check the exit code and a fragment of the message, and text and
// html output is summarised by Inspect instead of matched exactly. Most tests share the output
// path out.pam, and Produce removes it before each run so that a stale file is never read.
constexpr int ExitUsage = 2;
constexpr int ExitFile = 3;
constexpr int ExitBadInput = 4;

// A PNG of colour type 2 (RGB) or 6 (RGBA) from its samples, in the scratch folder.
std::string WritePng(const std::string& name, int w, int h, std::uint8_t colourType,
                     const TSamples& samples) {
    // Any colour type other than 6 is laid out as 3 samples a pixel; samples must hold w × h ×
    // depth values in row order.
    const int depth = colourType == 6 ? 4 : 3;
    TBytes raw;
    for (int y = 0; y < h; ++y) {
        // Each scanline starts with filter byte 0 (none), so the raw bytes are the samples as
        // given.
        raw.push_back(0);
        for (int i = 0; i < w * depth; ++i)
            raw.push_back(static_cast<std::uint8_t>(samples[std::size_t(y * w * depth + i)]));
    }
    const std::string path = ScratchPath(name);
    WriteBytes(
        path, TPngBuilder().Ihdr(std::uint32_t(w), std::uint32_t(h), 8, colourType).Idat(raw).Iend().Bytes());
    return path;
}

struct TPam {
    std::string Header;
    TSamples Samples;
};

// The header (up to ENDHDR) and the samples of a PAM file rdimg wrote.
TPam ReadPamOutput(const std::string& path) {
    const std::vector<std::uint8_t> bytes = ReadBytes(path);
    const std::string text(bytes.begin(), bytes.end());
    // The first ENDHDR ends the header. Sample bytes after it cannot move that point, even if they
    // happen to spell ENDHDR.
    const std::size_t end = text.find("ENDHDR\n");
    if (end == std::string::npos)
        return {text, {}};
    // 7 is the length of "ENDHDR\n", so the header keeps its terminator and the samples start just
    // after it.
    return {text.substr(0, end + 7), TSamples(bytes.begin() + std::ptrdiff_t(end + 7), bytes.end())};
}

std::string PamHeaderOf(int w, int h, bool premultiplied) {
    return "P7\nWIDTH " + std::to_string(w) + "\nHEIGHT " + std::to_string(h) +
           "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA" + (premultiplied ? "_PREMULTIPLIED" : "") +
           "\nENDHDR\n";
}

// Runs the command line, which must succeed, and reads its PAM output:
// the first argument ending in .pam.
TPam Produce(const std::vector<std::string>& args) {
    // Callers write to ScratchPath("out.pam"), so a run that writes nothing cannot pass on an
    // earlier file.
    std::filesystem::remove(ScratchPath("out.pam"));
    const TRdimgRun run = RunRdimg(args);
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
    const auto out =
        std::find_if(args.begin(), args.end(), [](const std::string& a) { return a.ends_with(".pam"); });
    // Command lines without a .pam argument give an empty TPam, so comparing its samples then
    // fails the test.
    return out == args.end() ? TPam{} : ReadPamOutput(*out);
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(RdimgDraw, EachOptionAsTheProgramDraws) {
    // DST: white, white. SRC: red 128 at alpha 128 (straight in the file).
    const std::string dst = WritePng("draw-dst.png", 2, 1, 2, {255, 255, 255, 255, 255, 255});
    const std::string src = WritePng("draw-src.png", 1, 1, 6, {128, 0, 0, 128});
    const std::string out = ScratchPath("out.pam");
    struct TRow {
        std::vector<std::string> Options;
        TSamples Second; // DST's second pixel afterwards
    };
    // Straight: M[128][128] + M[127][255] = 64 + 127; premultiplied:
    // M[255][128] + 127; grey of (128, 0, 0) is 38: M[128][38] + 127.
    const TRow rows[] = {
        {{}, {191, 127, 127, 255}},
        {{"--via-dc"}, {191, 127, 127, 255}},
        {{"--src-premultiplied"}, {255, 127, 127, 255}},
        {{"--gray"}, {146, 146, 146, 255}},
        {{"--opacity", "0"}, {255, 255, 255, 255}},
        {{"--opacity=255", "--src", "0,0,1,1", "--dst", "1,0,1,1"}, {191, 127, 127, 255}},
    };
    for (const TRow& row : rows) {
        // Every row draws onto DST's second pixel only, so the first must stay white. Row options
        // go after this --dst, and the last row repeats the same rectangle.
        std::vector<std::string> args = {"draw", dst, src, out, "--dst", "1,0,1,1"};
        args.insert(args.end(), row.Options.begin(), row.Options.end());
        // For the empty row the trace shows "1,0,1,1".
        SCOPED_TRACE(args.back());
        const TPam pam = Produce(args);
        // draw always writes a premultiplied PAM, whatever the inputs were.
        EXPECT_EQ(pam.Header, PamHeaderOf(2, 1, true));
        TSamples expected = {255, 255, 255, 255};
        expected.insert(expected.end(), row.Second.begin(), row.Second.end());
        EXPECT_EQ(pam.Samples, expected);
    }
}

TEST(RdimgDraw, SmoothingAndPremultipliedDestinations) {
    // Blue 0 and 200 onto four black pixels: nearest repeats them, bilinear
    // steps by a quarter.
    const std::string src = WritePng("ramp.png", 2, 1, 2, {0, 0, 0, 0, 0, 200});
    const std::string dst = WritePng("black4.png", 4, 1, 2, TSamples(12, 0));
    const std::string out = ScratchPath("out.pam");
    for (const auto& [mode, blues] :
         {std::pair{"default", TSamples{0, 0, 200, 200}}, std::pair{"fast", TSamples{0, 50, 100, 150}}}) {
        SCOPED_TRACE(mode);
        const TPam pam = Produce({"draw", dst, src, out, "--dst", "0,0,4,1", "--smooth", mode});
        TSamples got;
        // Starting at 2 with a stride of 4 picks the blue sample of each pixel.
        for (std::size_t i = 2; i < pam.Samples.size(); i += 4)
            got.push_back(pam.Samples[i]);
        EXPECT_EQ(got, blues);
    }
    // A translucent destination is premultiplied before the draw unless it
    // says it is already; opacity 0 then shows just that.
    const std::string half = WritePng("half.png", 1, 1, 6, {200, 100, 0, 128});
    // 200 × 128 / 255 ≈ 100 and 100 × 128 / 255 ≈ 50, so the first result is the destination
    // premultiplied; the second keeps it as given.
    EXPECT_EQ(Produce({"draw", half, src, out, "--opacity", "0"}).Samples, (TSamples{100, 50, 0, 128}));
    EXPECT_EQ(Produce({"draw", half, src, out, "--opacity", "0", "--dst-premultiplied"}).Samples,
              (TSamples{200, 100, 0, 128}));
}

TEST(RdimgTransforms, ScaleResizeBlurGrayTurnAndAlpha) {
    // Pixel 0 is red at alpha 128 and pixel 1 opaque green. It is read as straight by scale and
    // premultiply, and as already premultiplied by unpremultiply.
    const std::string pair = WritePng("pair.png", 2, 1, 6, {255, 0, 0, 128, 0, 255, 0, 255});
    const std::string ramp = WritePng("blur.png", 3, 1, 6, {0, 0, 0, 0, 80, 80, 80, 80, 160, 160, 160, 160});
    const std::string red = WritePng("red.png", 1, 1, 2, {255, 0, 0});
    const std::string zero = WritePng("zero.png", 1, 1, 6, {10, 20, 30, 0});
    const std::string out = ScratchPath("out.pam");
    struct TRow {
        std::vector<std::string> Args;
        int W, H;
        bool Premultiplied;
        TSamples Expected;
    };
    const TRow rows[] = {
        {{"scale", pair, out, "--size", "4x1"},
         4,
         1,
         true,
         {128, 0, 0, 128, 128, 0, 0, 128, 0, 255, 0, 255, 0, 255, 0, 255}},
        {{"resize", pair, out, "--size", "3x1", "--offset", "1,0", "--alpha", "9"},
         3,
         1,
         false,
         {0, 255, 0, 255, 0, 0, 0, 9, 0, 0, 0, 9}},
        {{"blur", ramp, out, "--radius", "1"},
         3,
         1,
         false,
         {20, 20, 20, 20, 85, 85, 85, 85, 141, 141, 141, 141}},
        {{"blur", ramp, out, "--radius", "1", "--area", "2,1"},
         3,
         1,
         false,
         {20, 20, 20, 20, 65, 65, 65, 65, 160, 160, 160, 160}},
        {{"blur", ramp, out, "--radius", "0"}, 3, 1, false, {0, 0, 0, 0, 80, 80, 80, 80, 160, 160, 160, 160}},
        {{"gray", red, out}, 1, 1, false, {76, 76, 76, 255}},
        {{"turn", "90", pair, out}, 1, 2, false, {255, 0, 0, 128, 0, 255, 0, 255}},
        {{"turn", "hflip", pair, out}, 2, 1, false, {0, 255, 0, 255, 255, 0, 0, 128}},
        {{"premultiply", pair, out}, 2, 1, true, {128, 0, 0, 128, 0, 255, 0, 255}},
        {{"unpremultiply", pair, out}, 2, 1, false, {255, 0, 0, 128, 0, 255, 0, 255}},
        {{"unpremultiply", zero, out}, 1, 1, false, {0, 0, 0, 0}},
        {{"unpremultiply", "--invert0", zero, out}, 1, 1, false, {10, 20, 30, 255}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Args[0] + " " + row.Args[1]);
        const TPam pam = Produce(row.Args);
        EXPECT_EQ(pam.Header, PamHeaderOf(row.W, row.H, row.Premultiplied));
        EXPECT_EQ(pam.Samples, row.Expected);
    }
}

TEST(RdimgNine, MarginsModeOpacityAndBackground) {
    // 3 x 3: blue values 1 to 9, opaque.
    TSamples coded;
    for (int i = 1; i <= 9; ++i)
        coded.insert(coded.end(), {0, 0, i, 255});
    const std::string in = WritePng("coded.png", 3, 3, 6, coded);
    const std::string out = ScratchPath("out.pam");
    // In corner mode at 5 × 3 with 1-pixel margins, only the four corner cells (blue 1, 3, 7, 9)
    // land in the output's corners; every other pixel is the --bg red.
    const TPam corner = Produce(
        {"nine", in, out, "--size", "5x3", "--margins", "1,1,1,1", "--mode", "corner", "--bg", "clRed"});
    EXPECT_EQ(corner.Header, PamHeaderOf(5, 3, true));
    TSamples expected;
    const int blues[15] = {1, 0, 0, 0, 3, 0, 0, 0, 0, 0, 7, 0, 0, 0, 9};
    for (int b : blues) {
        const TSamples pixel = b ? TSamples{0, 0, b, 255} : TSamples{255, 0, 0, 255};
        expected.insert(expected.end(), pixel.begin(), pixel.end());
    }
    EXPECT_EQ(corner.Samples, expected);

    // Stretched at opacity 0 over translucent blue: only the background.
    const TPam none = Produce(
        {"nine", in, out, "--size", "2x2", "--margins", "-1,5,0,0", "--opacity", "0", "--bg", "0x80FF0000"});
    EXPECT_EQ(none.Samples, (TSamples{0, 0, 128, 128, 0, 0, 128, 128, 0, 0, 128, 128, 0, 0, 128, 128}));

    // Written as PNG, the default background is transparent.
    const std::string png = ScratchPath("nine.png");
    ASSERT_EQ(
        RunRdimg({"nine", in, png, "--size", "5x3", "--margins", "1,1,1,1", "--mode", "frame"}).ExitCode, 0);
    const std::string decoded = ScratchPath("nine-decoded.pam");
    ASSERT_EQ(RunRdimg({"decode", png, decoded}).ExitCode, 0);
    const TSamples pixels = ReadPamOutput(decoded).Samples;
    // Bytes 24 to 27 are pixel 6, row 1 column 1 of the 5-wide output, inside the margins.
    EXPECT_EQ(TSamples(pixels.begin() + 24, pixels.begin() + 28), (TSamples{0, 0, 0, 0})) << "centre";
    EXPECT_EQ(TSamples(pixels.begin(), pixels.begin() + 4), (TSamples{0, 0, 1, 255})) << "corner";
}

TEST(RdimgSet, WritesTheRdPngProperties) {
    const std::string in = WritePng("plain-set.png", 1, 1, 2, {1, 2, 3});
    const std::string out = ScratchPath("set.png");
    // The info line echoes the three values exactly as they were passed.
    ASSERT_EQ(
        RunRdimg({"set", in, out, "--alpha-blend", "100", "--gray-mode", "1", "--smooth", "2"}).ExitCode, 0);
    EXPECT_TRUE(
        Contains(RunRdimg({"info", out}).Out, "RDPNG: AlphaBlendValue=100 GrayMode=1 SmoothFilter=2\n"));
}

TEST(RdimgRdg, DrawsTheClipOfTheChainAtItsOpacity) {
    // 4 x 1: red, green, blue, white, opaque; RDG files name it in a folder of their own.
    const std::string dir = ScratchPath("rdg");
    std::filesystem::create_directories(dir);
    const std::string atlas = WritePng("rdg/atlas.png", 4, 1, 6,
                                       {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255});
    // imgrect!= 1,0,3,1 comes out as the 2 × 1 strip of columns 1 and 2 (green, blue), so the four
    // numbers are read as corners.
    WriteText(dir + "/piece.rdg", "imgname=atlas.png\r\nimgrect!=1,0,3,1\r\n");
    // The byte order mark and the CRLF line ends must be accepted. This file names another RDG, so
    // the chain applies imgalpha 128 on top of piece's clip.
    WriteText(dir + "/faded.rdg", "\xEF\xBB\xBFimgname=piece.rdg\r\nimgalpha!=128\r\n");
    const std::string out = ScratchPath("out.pam");

    const TPam piece = Produce({"rdg", dir + "/piece.rdg", out});
    EXPECT_EQ(piece.Header, PamHeaderOf(2, 1, true));
    EXPECT_EQ(piece.Samples, (TSamples{0, 255, 0, 255, 0, 0, 255, 255}));
    const TPam faded = Produce({"rdg", dir + "/faded.rdg", out});
    // Alpha 128 scales the premultiplied samples: 255 becomes 128.
    EXPECT_EQ(faded.Samples, (TSamples{0, 128, 0, 128, 0, 0, 128, 128}));
    // Another folder: the names are looked up there.
    const TPam elsewhere = Produce({"rdg", dir + "/piece.rdg", out, "--dir", dir, "--size", "4x2"});
    EXPECT_EQ(elsewhere.Header, PamHeaderOf(4, 2, true));
    // Only the first pixel of the 4 × 2 output is checked.
    EXPECT_EQ(TSamples(elsewhere.Samples.begin(), elsewhere.Samples.begin() + 4), (TSamples{0, 255, 0, 255}));
    (void)atlas;
}

TEST(RdimgRdg, StepsAndFramesOfAnAnimation) {
    const std::string dir = ScratchPath("frames");
    std::filesystem::create_directories(dir);
    for (int frame = 1; frame <= 3; ++frame)
        (void)WritePng("frames/f" + std::to_string(frame) + ".png", 1, 1, 6, {frame, 0, 0, 255});
    const std::string rdg = dir + "/spin.rdg";
    // LF line ends here, against CRLF above.
    WriteText(rdg, "imgname=f%d.png<1-3r>\nduration=400\n");
    const std::string out = ScratchPath("out.pam");
    const TRdimgRun steps = RunRdimg({"rdg", rdg, out, "--steps"});
    EXPECT_EQ(steps.ExitCode, 0) << steps.Err;
    // With the r suffix the range runs 1, 2, 3 and back to 2 before the loop line.
    EXPECT_EQ(steps.Out, "frame 1\nframe 2\nframe 3\nframe 2\nloop\ninterval 100\n");
    // Without --frame the first step, frame 1, is drawn.
    EXPECT_EQ(Produce({"rdg", rdg, out}).Samples, (TSamples{1, 0, 0, 255}));
    EXPECT_EQ(Produce({"rdg", rdg, out, "--frame", "3"}).Samples, (TSamples{3, 0, 0, 255}));

    WriteText(dir + "/timed.rdg", "imgname=f%d.png<1,2,d=300,3,d=90>\n");
    EXPECT_EQ(RunRdimg({"rdg", dir + "/timed.rdg", out, "--steps"}).Out,
              "duration 300\nframe 1\nframe 2\nduration 90\nframe 3\ninterval 150\n");

    struct TRow {
        std::vector<std::string> Args;
        int Code;
        std::string Message;
    };
    WriteText(dir + "/lost.rdg", "imgname=nowhere.png\n");
    // Frame 9 is past the three frames and is a usage error. A picture that is not found is bad
    // input, and a missing --dir or RDG file is a file error.
    const TRow rows[] = {
        {{"rdg", rdg, out, "--frame", "9"}, ExitUsage, "has no frame 9"},
        {{"rdg", dir + "/lost.rdg", out}, ExitBadInput, "names no picture"},
        {{"rdg", rdg, out, "--dir", dir + "/none"}, ExitFile, "is not a folder"},
        {{"rdg", ScratchPath("missing.rdg"), out}, ExitFile, "missing.rdg"},
        {{"rdg", rdg, out, "--frame"}, ExitUsage, "--frame needs a value"},
    };
    for (const TRow& row : rows) {
        // Every row is refused, so no output may appear for it.
        std::filesystem::remove(out);
        SCOPED_TRACE(row.Message);
        const TRdimgRun run = RunRdimg(row.Args);
        EXPECT_EQ(run.ExitCode, row.Code) << run.Err;
        EXPECT_TRUE(Contains(run.Err, row.Message)) << run.Err;
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

TEST(RdimgImageCommandLine, HelpListsEveryCommandAndItsOptions) {
    struct TRow {
        std::vector<std::string> Args;
        std::vector<std::string> Mentions;
    };
    const TRow rows[] = {
        {{"--help"},
         {"rdimg draw DST SRC OUT", "rdimg scale IN OUT --size WxH", "rdimg resize IN OUT",
          "rdimg nine IN OUT", "rdimg blur IN OUT --radius N", "rdimg gray IN OUT",
          "rdimg turn 90|180|270|hflip|vflip IN OUT", "rdimg premultiply IN OUT",
          "rdimg unpremultiply [--invert0] IN OUT", "rdimg set IN OUT", "0x80FF0000",
          "RGB_ALPHA_PREMULTIPLIED"}},
        {{"draw", "--help"},
         {"--dst X,Y,W,H", "--src X,Y,W,H", "--opacity N", "--gray", "--smooth", "--src-premultiplied",
          "--dst-premultiplied", "--via-dc", "Exit codes"}},
        {{"nine", "-h"}, {"--margins L,T,R,B", "--mode", "fill", "--bg COLOUR"}},
        {{"set", "--help"}, {"--alpha-blend N", "--gray-mode 0|1", "--smooth 0|1|2"}},
        {{"rdg", "--help"}, {"rdimg rdg IN.rdg OUT", "--dir DIR", "--size WxH", "--frame N", "--steps"}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Args[0]);
        const TRdimgRun run = RunRdimg(row.Args);
        EXPECT_EQ(run.ExitCode, 0);
        for (const std::string& mention : row.Mentions)
            EXPECT_TRUE(Contains(run.Out, mention)) << mention;
    }
}

// Every row is refused before any output is written, so usage.pam must never exist and standard
// output stays empty.
TEST(RdimgImageCommandLine, BadArgumentsExitWithTheUsageCode) {
    const std::string in = WritePng("usage.png", 1, 1, 2, {1, 2, 3});
    const std::string out = ScratchPath("usage.pam");
    struct TRow {
        std::vector<std::string> Args;
        std::string Message;
    };
    const TRow rows[] = {
        {{"draw", in, out}, "'draw' takes three arguments"},
        {{"scale", in, out}, "'scale' needs --size"},
        {{"scale", in, out, "--size", "0x5"},
         "--size needs 2 whole numbers separated by 'x' from 1 to 65535"},
        {{"scale", in, out, "--size", "4x"}, "not '4x'"},
        {{"draw", in, in, out, "--opacity", "256"}, "--opacity needs 1 whole number from 0 to 255"},
        {{"draw", in, in, out, "--dst", "0,0,0,5"}, "--dst needs a positive width and height"},
        {{"draw", in, in, out, "--src", "1,2,3"}, "--src needs 4 whole numbers"},
        {{"draw", in, in, out, "--smooth", "cubic"}, "--smooth needs one of default, fast, smooth"},
        {{"set", in, out, "--smooth", "fast"}, "--smooth needs 1 whole number from 0 to 2"},
        {{"set", in, out, "--gray-mode", "2"}, "--gray-mode needs 1 whole number from 0 to 1"},
        {{"nine", in, out, "--size", "4x4"}, "'nine' needs --margins"},
        {{"nine", in, out, "--size", "4x4", "--margins", "1,2,3,x"}, "--margins needs 4 whole numbers"},
        {{"nine", in, out, "--size", "4x4", "--margins", "1,1,1,1", "--mode", "tile"}, "--mode needs one of"},
        {{"nine", in, out, "--size", "4x4", "--margins", "1,1,1,1", "--bg", "notacolour"},
         "--bg needs a colour"},
        {{"blur", in, out}, "'blur' needs --radius"},
        {{"blur", in, out, "--radius", "-1"}, "--radius needs 1 whole number"},
        {{"resize", in, out, "--size", "2x2", "--alpha", "300"},
         "--alpha needs 1 whole number from 0 to 255"},
        {{"turn", "45", in, out}, "the angle needs one of 90, 180, 270, hflip, vflip, not '45'"},
        {{"gray", in, ScratchPath("usage.bmp")}, "must end in .png or .pam"},
        {{"gray", in, out, "--radius", "1"}, "option --radius applies only to 'blur'"},
        {{"gray", in, out, "--smooth", "1"}, "option --smooth applies only to 'draw', 'set'"},
        {{"unpremultiply", "--invert0=1", in, out}, "option --invert0 takes no value"},
        {{"premultiply", in}, "'premultiply' takes two files"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Message);
        const TRdimgRun run = RunRdimg(row.Args);
        EXPECT_EQ(run.ExitCode, ExitUsage);
        EXPECT_EQ(run.Out, "");
        EXPECT_TRUE(Contains(run.Err, row.Message)) << run.Err;
    }
    EXPECT_FALSE(std::filesystem::exists(out));
}

// The pixels of a premultiplied PAM, four samples each.
struct TTextPicture {
    // A pixel counts as drawn when its alpha is above 0.
    int Drawn = 0; // pixels with any alpha
    int MaxAlpha = 0;
    // 9999 stays when nothing is drawn.
    int FirstColumn = 9999; // the leftmost column drawn
    bool ColourAboveAlpha = false;
};

TTextPicture Inspect(const TPam& pam, int width) {
    TTextPicture t;
    // i + 3 < size skips a trailing partial pixel.
    for (std::size_t i = 0; i + 3 < pam.Samples.size(); i += 4) {
        const int a = pam.Samples[i + 3];
        if (a == 0)
            continue;
        ++t.Drawn;
        t.MaxAlpha = std::max(t.MaxAlpha, a);
        // i / 4 is the pixel index, and its remainder by width is the column.
        t.FirstColumn = std::min(t.FirstColumn, static_cast<int>(i / 4) % width);
        // Only red and green are compared with alpha, so a valid premultiplied pixel never sets
        // this flag.
        t.ColourAboveAlpha = t.ColourAboveAlpha || pam.Samples[i] > a || pam.Samples[i + 1] > a;
    }
    return t;
}

TEST(RdimgText, DrawsCaptionsThroughTheAlphaHooks) {
    const std::string out = ScratchPath("out.pam");
    // Every call draws "Caption" into 80 × 24 and checks the premultiplied header before
    // inspecting.
    const std::vector<std::string> base = {"text", out, "--size", "80x24", "--text", "Caption"};
    const auto with = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = base;
        args.insert(args.end(), extra.begin(), extra.end());
        const TPam pam = Produce(args);
        EXPECT_EQ(pam.Header, PamHeaderOf(80, 24, true));
        return Inspect(pam, 80);
    };
    const TTextPicture plain = with({});
    EXPECT_GT(plain.Drawn, 30);
    EXPECT_GT(plain.MaxAlpha, 200);
    EXPECT_FALSE(plain.ColourAboveAlpha);
    // A translucent colour scales the coverage: alpha 128 x coverage.
    const TTextPicture half = with({"--color", "0x800000FF"});
    // The expected maximum is rounded to the nearest value; for a full 255 it is (128 × 255 + 127)
    // / 255 = 128.
    EXPECT_EQ(half.MaxAlpha, (128 * plain.MaxAlpha + 127) / 255);
    // Translucency changes alpha but not which pixels are covered.
    EXPECT_EQ(half.Drawn, plain.Drawn);
    // The glow adds a dark halo; left alignment moves the text left.
    EXPECT_GT(with({"--glow"}).Drawn, plain.Drawn + 20);
    EXPECT_LT(with({"--format", "singleline,vcenter,left"}).FirstColumn, plain.FirstColumn);
    // On an opaque background everything stays opaque.
    const TPam opaque = Produce({"text", out, "--size", "80x24", "--text", "Caption", "--bg", "clWhite",
                                 "--quality", "nonantialiased"});
    // An opaque background with non-antialiased text leaves every one of the 1920 pixels with
    // alpha.
    EXPECT_EQ(Inspect(opaque, 80).Drawn, 80 * 24);
}

// Both text previews, text and html, refuse what they cannot draw.
TEST(RdimgText, RefusesWhatItCannotDraw) {
    const std::string out = ScratchPath("never.pam");
    struct TRow {
        std::vector<std::string> Args;
        std::string Says;
    };
    // The rows check each command's own required options and its ranges, and that options of one
    // preview are refused by the other.
    const TRow rows[] = {
        {{"text", out, "--size", "8x8"}, "needs --text"},
        {{"text", out, "--text", "x"}, "needs --size"},
        {{"text", out, "--size", "8x8", "--text", "x", "--format", "center,sideways"},
         "unknown flag 'sideways'"},
        {{"text", out, "--size", "8x8", "--text", "x", "--quality", "cleartype"}, "--quality needs one of"},
        {{"text", out, "--size", "8x8", "--text", "x", "--height", "5000"}, "--height needs"},
        {{"text", out, "--size", "8x8", "--text", "x", "--color", "nocolour"}, "--color needs a colour"},
        {{"text", out, "--size", "8x8", "--text", "x", "--markup", "y"},
         "option --markup applies only to 'html'"},
        {{"html", out, "--size", "8x8"}, "needs --markup"},
        {{"html", out, "--markup", "x"}, "needs --size"},
        {{"html", out, "--size", "8x8", "--markup", "x", "--hit", "3"}, "--hit needs 2 whole numbers"},
        {{"html", out, "--size", "8x8", "--markup", "x", "--line-spacing", "5000"}, "--line-spacing needs"},
        {{"html", out, "--size", "8x8", "--markup", "x", "--glow"}, "option --glow applies only to 'text'"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Says);
        const TRdimgRun run = RunRdimg(row.Args);
        EXPECT_EQ(run.ExitCode, ExitUsage);
        EXPECT_TRUE(Contains(run.Err, row.Says)) << run.Err;
    }
    // No row may create the output.
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST(RdimgImageCommandLine, MissingAndBrokenInputs) {
    const std::string good = WritePng("good.png", 1, 1, 2, {1, 2, 3});
    const std::string broken = ScratchPath("broken.png");
    WriteText(broken, "not a PNG image at all");
    const std::string out = ScratchPath("never.pam");
    struct TRow {
        std::vector<std::string> Args;
        int Code;
    };
    // A missing input of either draw argument is a file error, and unreadable PNG content is bad
    // input, whichever argument holds it.
    const TRow rows[] = {
        {{"gray", ScratchPath("missing.png"), out}, ExitFile},
        {{"draw", good, ScratchPath("missing.png"), out}, ExitFile},
        {{"nine", broken, out, "--size", "2x2", "--margins", "0,0,0,0"}, ExitBadInput},
        {{"draw", broken, good, out}, ExitBadInput},
        {{"turn", "180", broken, out}, ExitBadInput},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Args[0] + " " + row.Args[1]);
        const TRdimgRun run = RunRdimg(row.Args);
        EXPECT_EQ(run.ExitCode, row.Code) << run.Err;
        // Exit codes vary here, but every message starts with the tool's prefix.
        EXPECT_TRUE(run.Err.starts_with("rdimg: ")) << run.Err;
    }
    EXPECT_FALSE(std::filesystem::exists(out));
}

// rdimg html prints what the HTML label's layout reports and paints the
// markup; the numbers are the renderer's own (its tests derive them from
// the text layer), so here they are checked for what the tool adds.
TEST(RdimgHtml, PrintsTheLayoutAndTheLinkUnderThePoint) {
    const std::string out = ScratchPath("out.pam");
    // The TITLE value holds inner quotes, which the link line must print escaped.
    const std::string markup = "<A HREF=\"Docs/Page.html\" TITLE=Say\"hi\">link</A> text<BR>second line";
    const TRdimgRun run = RunRdimg({"html", out, "--size", "200x60", "--markup", markup, "--hit", "2,5"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    int xSize = 0;
    int ySize = 0;
    // Standard output must start with "size W H"; the other lines are searched anywhere after it.
    ASSERT_EQ(std::sscanf(run.Out.c_str(), "size %d %d\n", &xSize, &ySize), 2) << run.Out;
    EXPECT_GT(xSize, 40);
    EXPECT_GT(ySize, 20);
    EXPECT_TRUE(Contains(run.Out, "\nlines 2\nout-of-rect 0\n")) << run.Out;
    // Names keep their case; quotes inside a value are escaped.
    EXPECT_TRUE(Contains(run.Out, "\nlink 0 \"Docs/Page.html\" \"Say\\\"hi\\\"\" 0,0,")) << run.Out;
    const TTextPicture picture = Inspect(ReadPamOutput(out), 200);
    EXPECT_GT(picture.Drawn, 50);
    EXPECT_EQ(picture.FirstColumn, 0);

    const TRdimgRun miss = RunRdimg({"html", out, "--size", "200x60", "--markup", markup, "--hit", "150,50"});
    // A point off every link gives index -1, empty strings and a rectangle of -1s.
    EXPECT_TRUE(Contains(miss.Out, "\nlink -1 \"\" \"\" -1,-1,-1,-1\n")) << miss.Out;
    const TRdimgRun cut = RunRdimg({"html", out, "--size", "200x10", "--markup", markup});
    // Only 10 pixels high, the layout reports out-of-rect 1 and prints no link line.
    EXPECT_TRUE(Contains(cut.Out, "\nout-of-rect 1\n")) << cut.Out;
    EXPECT_FALSE(Contains(cut.Out, "link")) << cut.Out;
}

TEST(RdimgHtml, OptionsChangeTheLayoutAndThePixels) {
    const std::string out = ScratchPath("out.pam");
    const auto layout = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = {"html",   out,        "--size",
                                         "60x200", "--markup", "some words that wrap &here"};
        args.insert(args.end(), extra.begin(), extra.end());
        const TRdimgRun run = RunRdimg(args);
        EXPECT_EQ(run.ExitCode, 0) << run.Err;
        int x = 0;
        int y = 0;
        int n = 0;
        // The three numbers are the layout's width, height and line count, in that order.
        EXPECT_EQ(std::sscanf(run.Out.c_str(), "size %d %d\nlines %d", &x, &y, &n), 3) << run.Out;
        return std::array<int, 3>{x, y, n};
    };
    const std::array<int, 3> wrapped = layout({});
    EXPECT_GT(wrapped[2], 1);
    EXPECT_EQ(layout({"--no-wrap"})[2], 1);
    // Every line gets the spacing; a smaller font takes less room; "&"
    // with --prefix marks the next letter instead of showing.
    const std::array<int, 3> spaced = layout({"--line-spacing", "3"});
    // For example, with 4 wrapped lines, --line-spacing 3 adds 12 to the height.
    EXPECT_EQ(spaced[1], wrapped[1] + 3 * wrapped[2]);
    EXPECT_LT(layout({"--height", "-9", "--font", "Tahoma"})[1], wrapped[1]);
    // Compares width, height and line count together, so a change in any of them is enough.
    EXPECT_NE(layout({"--prefix"}), wrapped);
    const TPam opaque = Produce({"html", out, "--size", "40x20", "--markup", "<B>x</B>", "--bg", "clWhite"});
    EXPECT_EQ(opaque.Header, PamHeaderOf(40, 20, true));
    // An opaque background makes all 800 pixels drawn.
    EXPECT_EQ(Inspect(opaque, 40).Drawn, 40 * 20);
    const TPam red =
        Produce({"html", out, "--size", "40x20", "--markup", "H", "--color", "clRed", "--height", "-16"});
    bool onlyRed = true;
    // Green and blue 0 with red equal to alpha is pure red, premultiplied at every coverage.
    for (std::size_t i = 0; i + 3 < red.Samples.size(); i += 4)
        onlyRed = onlyRed && red.Samples[i + 1] == 0 && red.Samples[i + 2] == 0 &&
                  red.Samples[i] == red.Samples[i + 3];
    EXPECT_TRUE(onlyRed);
    EXPECT_GT(Inspect(red, 40).MaxAlpha, 200);
}

} // namespace
} // namespace rdimg_test
