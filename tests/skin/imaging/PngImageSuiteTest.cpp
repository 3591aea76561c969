// PngSuite through the image class: every valid image decodes to its
// reference, survives decode -> encode -> decode, and keeps its IDAT bytes
// when saved untouched; every corrupt one gives its exception or its quiet
// result.

#include "skin/imaging/DesignGraphic.h"
#include "skin/imaging/DesignRect.h"
#include "skin/imaging/PngChunkIHDR.h"
#include "skin/imaging/PngImageRgba.h"
#include "skin/imaging/PngStrictMode.h"
#include "support/png/PngImageTestSupport.h"

#include <map>
#include <typeinfo>

#include <gtest/gtest.h>

namespace skin {
namespace {

using namespace pngtest;

// Parameterised over the valid suite image names given by SuiteImages(false).
class PngImageSuiteValid : public testing::TestWithParam<std::string> {};

TEST_P(PngImageSuiteValid, DecodesToTheReference) {
    const TBytes bytes = ReadFileBytes(PngPath(GetParam()));
    const std::vector<std::uint32_t> reference =
        ReadJsonNumbers(PngSuiteDir() + "/json/" + GetParam() + ".json");
    TPngQuickFile file; // gives the gamma table and key colour the reference is seen through
    ASSERT_EQ(file.Load(bytes.data(), bytes.size()), pdrOk);
    TPngPtr image = LoadPng(bytes);
    const TBytes actual = ConvertRgba8FromPngImage(image.get());
    // The expected RGBA is built from the JSON reference through the quick file's gamma table and
    // key colour.
    const TBytes expected = ExpectedRgba(file, reference);
    ASSERT_EQ(actual.size(), expected.size());
    // The first differing pixel is reported, located with the header width.
    EXPECT_TRUE(actual == expected) << FirstDifference(actual, expected, file.Header.Width);
}

TEST_P(PngImageSuiteValid, DecodeEncodeDecodeIsLossless) {
    TPngPtr first = LoadPng(ReadFileBytes(PngPath(GetParam())));
    const TBytes pixels = ConvertRgba8FromPngImage(first.get()); // decodes: saving encodes anew
    // Allowing all five filter types lets the new encoding use any of them, and the reload must
    // still give the same pixels.
    first->SetFilters({pfNone, pfSub, pfUp, pfAverage, pfPaeth});
    TPngPtr second = LoadPng(SavePng(first.get()));
    EXPECT_TRUE(ConvertRgba8FromPngImage(second.get()) == pixels);
    // Only images that carry low bytes have an extra scanline; those are compared as one block of
    // BytesPerRow × Height bytes from row 0.
    if (first->ExtraScanline(0)) {
        const std::size_t bytes = std::size_t(first->BytesPerRow()) * first->Height();
        ASSERT_NE(second->ExtraScanline(0), nullptr);
        EXPECT_EQ(std::memcmp(first->ExtraScanline(0), second->ExtraScanline(0), bytes), 0) << "low bytes";
    }
}

TEST_P(PngImageSuiteValid, SavedUntouchedKeepsItsImageData) {
    const TBytes bytes = ReadFileBytes(PngPath(GetParam()));
    TPngPtr image = LoadPng(bytes);
    const TBytes saved = SavePng(image.get());
    // 2-bit images are written with 4-bit samples, so their data is encoded anew.
    EXPECT_TRUE(image->Header()->BitDepth() == 2 || IdatRun(saved) == IdatRun(bytes));
    TPngPtr reference = LoadPng(bytes);
    // Whether or not the IDAT bytes match, the saved file must decode to the same pixels as the
    // original.
    EXPECT_TRUE(ConvertRgba8FromPngImage(LoadPng(saved).get()) == ConvertRgba8FromPngImage(reference.get()));
}

// Premultiplied pixels never have a colour above their alpha.
void ExpectPremultiplied(TPngImage* image) {
    for (std::uint32_t p : PixelsOf(image)) {
        // p holds alpha in its top byte and the three colours in the bytes below it.
        const std::uint32_t a = p >> 24;
        ASSERT_TRUE((p >> 16 & 0xFF) <= a && (p >> 8 & 0xFF) <= a && (p & 0xFF) <= a) << std::hex << p;
    }
}

TEST_P(PngImageSuiteValid, TransformsKeepTheirInvariantsOnEveryStorage) {
    // Each on a fresh image: palette, grey, 16-bit and interlaced storages
    // all pass through the conversions (under ASan, nothing read outside).
    const TBytes bytes = ReadFileBytes(PngPath(GetParam()));
    TPngPtr turned = LoadPng(bytes);
    const int w = turned->Width();
    const int h = turned->Height();
    // The 32-bit conversion comes before the turn, and turning by 90° swaps width and height.
    ASSERT_TRUE(turned->ConvertTo32Bit());
    EXPECT_EQ(turned->Header()->BitCount(), 32);
    turned->TurnDirection(pta90);
    EXPECT_EQ(turned->Width(), h);
    EXPECT_EQ(turned->Height(), w);

    TPngPtr grey = LoadPng(bytes);
    grey->GrayscaleRGB();
    ASSERT_TRUE(grey->ConvertTo32Bit());
    // After GrayscaleRGB every pixel must have equal red, green and blue.
    for (std::uint32_t p : PixelsOf(grey.get()))
        ASSERT_TRUE((p >> 16 & 0xFF) == (p & 0xFF) && (p >> 8 & 0xFF) == (p & 0xFF)) << std::hex << p;

    TPngPtr opaque = LoadPng(bytes);
    opaque->RemoveTransparency();
    EXPECT_EQ(opaque->TransparencyMode(), ptmNone);
    // The opaque state must survive saving and reloading, with the size kept.
    TPngPtr reloaded = LoadPng(SavePng(opaque.get()));
    EXPECT_EQ(reloaded->TransparencyMode(), ptmNone);
    EXPECT_EQ(reloaded->Width(), w);

    TPngPtr blurred = LoadPng(bytes);
    blurred->GaussBlur(2, 0, 0, 0, 0);
    EXPECT_EQ(blurred->Width(), w);

    TPngPtr source = LoadPng(bytes);
    // A 7×5 premultiplied destination receives the whole w × h source, stretched into it.
    TPngPtr scaled = Bgra(7, 5, TPixels(35, 0), pamPremultiplied);
    scaled->CopyStretchBlt(source.get(), 0, 0, 7, 5, 0, 0, w, h);
    ExpectPremultiplied(scaled.get());
    TPngPtr buffer = Bgra(13, 11, TPixels(143, 0), pamPremultiplied, true);
    TDesignRect design;
    design.SetValue(3, 2, 4, 5);
    design.SetStretchMode(sdmFill);
    // The target rect runs past the 13×11 buffer on every side, so drawing is clipped on all four
    // edges while the pixels must stay premultiplied.
    DrawDesignGraphic(nullptr, source.get(), vcl::Rect(-2, -1, 15, 12), &design,
                      buffer->HeaderOrNull()->ImageDC);
    ExpectPremultiplied(buffer.get());
}

// Each test is named after its image file.
INSTANTIATE_TEST_SUITE_P(PngSuite, PngImageSuiteValid, testing::ValuesIn(SuiteImages(false)),
                         [](const auto& info) { return info.param; });

// The exception a corrupt image raises, or none for a quiet result.
const std::map<std::string, const std::type_info*> CorruptExceptions = {
    {"xc1n0g08", &typeid(EPngInvalidIHDR)},
    {"xc9n2c08", &typeid(EPngInvalidIHDR)},
    {"xcrn0g04", &typeid(EPNGInvalidFileHeader)},
    {"xcsn0g01", nullptr},
    {"xd0n2c08", &typeid(EPngInvalidIHDR)},
    {"xd3n2c08", &typeid(EPngInvalidIHDR)},
    {"xd9n2c08", &typeid(EPngInvalidIHDR)},
    {"xdtn0g01", nullptr},
    {"xhdn0g08", nullptr},
    {"xlfn0g04", &typeid(EPNGInvalidFileHeader)},
    {"xs1n0g01", &typeid(EPNGInvalidFileHeader)},
    {"xs2n0g01", &typeid(EPNGInvalidFileHeader)},
    {"xs4n0g01", &typeid(EPNGInvalidFileHeader)},
    {"xs7n0g01", &typeid(EPNGInvalidFileHeader)},
};

class PngImageSuiteCorrupt : public testing::TestWithParam<std::string> {};

TEST_P(PngImageSuiteCorrupt, RaisesOrStaysQuiet) {
    const auto expected = CorruptExceptions.find(GetParam());
    // A corrupt image with no entry in the map fails instead of passing silently.
    ASSERT_NE(expected, CorruptExceptions.end()) << "no expectation for this image";
    TPngPtr image = NewPng();
    const std::type_info* raised = nullptr;
    try {
        LoadInto(image.get(), ReadFileBytes(PngPath(GetParam())));
    } catch (const rtl::Exception& e) {
        raised = &typeid(e);
        // Every exception's message is checked for the same leading prefix.
        EXPECT_EQ(e.Message().substr(0, 6), u"2.671 ");
    }
    // Whether an exception was raised must match first, and only then is its type compared.
    ASSERT_EQ(raised == nullptr, expected->second == nullptr) << (raised ? raised->name() : "nothing raised");
    if (raised) {
        EXPECT_EQ(*raised, *expected->second);
        return;
    }
    // Quiet: whatever pixels there are, are zero.
    for (int y = 0; y < image->Height(); ++y) {
        const auto* row = static_cast<const std::uint8_t*>(image->Scanline(y));
        if (row) {
            EXPECT_TRUE(std::all_of(
                row, row + image->BytesPerRow(), [](std::uint8_t b) { return b == 0; }))
                << "row " << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(PngSuite, PngImageSuiteCorrupt, testing::ValuesIn(SuiteImages(true)),
                         [](const auto& info) { return info.param; });

TEST(PngImageSuiteStrict, DamagedChecksumsRaiseInTheStrictMode) {
    struct Row {
        const char* name;
        bool atLoad; // the damage is found while loading, not while decoding
    };
    // Both files load quietly without strict checks, and with them each must raise EPngInvalidCRC.
    const Row rows[] = {{"xhdn0g08", true}, {"xcsn0g01", false}};
    // Strict checks are a global switch, turned off again at the end so that later tests run
    // without them.
    SetPngStrictChecks(true);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TPngPtr image = NewPng();
        const TBytes bytes = ReadFileBytes(PngPath(row.name));
        if (row.atLoad) {
            EXPECT_THROW(LoadInto(image.get(), bytes), EPngInvalidCRC);
        } else {
            LoadInto(image.get(), bytes);
            // Loading defers the decode, and the first scanline access runs it, which is where the
            // damaged checksum is found.
            EXPECT_THROW((void)image->Scanline(0), EPngInvalidCRC);
        }
    }
    SetPngStrictChecks(false);
}

} // namespace
} // namespace skin
