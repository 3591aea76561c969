// Pictures in forms and files as the skin library streams them: the PNG and
// RDG picture formats, "Data" with its class names, "Text" for RDG images.

#include "skin/imaging/PictureStreaming.h"

#include "platform/rtl/Component.h"
#include "platform/rtl/ComponentStreaming.h"
#include "platform/rtl/MemoryStream.h"
#include "platform/rtl/Published.h"
#include "platform/rtl/Reader.h"
#include "platform/rtl/Writer.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Picture.h"
#include "skin/imaging/ImagingUnit.h"
#include "skin/imaging/RdgImage.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"
#include "support/png/PngImageTestSupport.h"

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

using namespace skin;
using namespace skin::pngtest;

namespace {

// A component with two picture properties, as the skinned controls have.
class TPictureHolder : public rtl::TComponent {
    // Registers the class under its name, which reading a form needs: the form names
    // "TPictureHolder", and that name must resolve to this class.
    RTL_CLASS(TPictureHolder, rtl::TComponent)
public:
    // The owner is passed on to TComponent; the tests create holders on the stack with no owner.
    explicit TPictureHolder(rtl::TComponent* owner = nullptr) : TComponent(owner) {}
    vcl::TPicture* Picture() { return &FPicture; }
    vcl::TPicture* Glyph() { return &FGlyph; }
    // Assign copies the given picture's graphic into the member, so the caller keeps ownership of
    // what it passes.
    void SetPicture(vcl::TPicture* value) { FPicture.Assign(value); }
    void SetGlyph(vcl::TPicture* value) { FGlyph.Assign(value); }

private:
    // Both pictures are plain members, so their graphics live and die with the holder.
    vcl::TPicture FPicture;
    vcl::TPicture FGlyph;
};
RTL_IMPLEMENT_CLASS(TPictureHolder)

RTL_PUBLISHED(TPictureHolder) {
    // The published names are what the form holds, giving property paths such as "Picture.Data"
    // and "Picture.Text".
    Property(u"Picture", &TPictureHolder::Picture, &TPictureHolder::SetPicture);
    Property(u"Glyph", &TPictureHolder::Glyph, &TPictureHolder::SetGlyph);
}

// Streams the whole component into memory and copies the bytes out, so tests can search the
// written form.
TBytes Written(TPictureHolder& holder) {
    rtl::TMemoryStream stream;
    rtl::WriteComponent(&stream, &holder);
    const auto* p = static_cast<const std::uint8_t*>(stream.Memory());
    // Size() counts the bytes written, so the copy covers the whole form.
    return TBytes(p, p + stream.Size());
}

// The form is written first and the stream is then rewound; without SetPosition(0), ReadComponent
// would start at the end of the data.
void ReadInto(const TBytes& form, TPictureHolder& holder) {
    rtl::TMemoryStream stream;
    stream.WriteBuffer(form.data(), static_cast<std::int64_t>(form.size()));
    stream.SetPosition(0);
    rtl::ReadComponent(&stream, &holder);
}

// A plain byte substring search; an empty part always matches.
bool Contains(const TBytes& bytes, const std::string& part) {
    const TBytes wanted(part.begin(), part.end());
    return std::search(bytes.begin(), bytes.end(), wanted.begin(), wanted.end()) != bytes.end();
}

// A picture property's "Data" as a form holds it: the property name, the
// binary value and its length, then the class name and the graphic's data.
TBytes DataProperty(const std::string& className, const TBytes& data, std::uint32_t declared = 0) {
    // The signature is followed by the class name's length byte: 14 is the length of
    // "TPictureHolder".
    TBytes form = {'T', 'P', 'F', '0', 14};
    // Length-prefixed names: "TPictureHolder", then the component name "Holder" (6), then the
    // property path "Picture.Data" (12).
    const std::string names = "TPictureHolder\x06Holder\x0CPicture.Data";
    form.insert(form.end(), names.begin(), names.end());
    form.push_back(rtl::vaBinary);
    // The length covers the name's length byte, the name and the data, e.g. "TPngImage" (9
    // letters) with no data gives 1 + 9 + 0 = 10; a nonzero declared value replaces it, so a test
    // can claim more than follows.
    const auto length = declared ? declared : static_cast<std::uint32_t>(1 + className.size() + data.size());
    // Four bytes, least significant first.
    for (int i = 0; i < 4; ++i)
        form.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
    form.push_back(static_cast<std::uint8_t>(className.size()));
    form.insert(form.end(), className.begin(), className.end());
    form.insert(form.end(), data.begin(), data.end());
    // Two zero bytes close the lists that follow the property.
    form.insert(form.end(), {0, 0});
    return form;
}

TBytes TwoPixelPng() {
    // A 2 by 1 image; its width of 2 is what later tests check after reading.
    return SavePng(Bgra(2, 1, {0xFF102030, 0x80405060}).get());
}

} // namespace

// File formats are looked up by extension regardless of case ("Rdg"), and exactly one entry may
// claim png, with the skin library's description.
TEST(PictureFormats, PngAndRdgAreTheSkinLibrarysClasses) {
    ASSERT_TRUE(ImagingUnitStarted());
    vcl::TFileFormatsList& formats = vcl::TPicture::FileFormats();
    EXPECT_EQ(formats.FindExt(u"png"), TPngImage::StaticClass());
    EXPECT_EQ(formats.FindExt(u"Rdg"), TRdgImage::StaticClass());
    bool pngSeen = false;
    for (int i = 0; i < formats.Count(); ++i) {
        const vcl::TFileFormat f = formats.Items(i);
        EXPECT_FALSE(f.Extension.empty());
        if (rtl::SameText(f.Extension, u"png")) {
            EXPECT_FALSE(pngSeen) << "one PNG entry";
            pngSeen = true;
            EXPECT_EQ(f.Description, u"Png Image");
        }
    }
    // Both picture routines stay redirected while the unit is started.
    EXPECT_TRUE(vcl::TPicture::DefinePropertiesSlot.IsRedirected());
    EXPECT_TRUE(vcl::TPicture::LoadFromFileSlot.IsRedirected());
}

// Each row pairs a class name with stream contents and the class that is expected.
TEST(PictureFormats, DataClassNamesResolveByTheTable) {
    const TBytes png = TwoPixelPng();
    const TBytes other = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const TBytes signatureOnly(png.begin(), png.begin() + 8);
    struct TRow {
        const char16_t* Name;
        const TBytes* Data;
        rtl::TClass Expected;
    };
    // PNG aliases match regardless of case, while registered formats must match exactly. PNG data
    // turns a TRdgImage name into TPngImage but leaves TBitmap as it is. An unknown name becomes
    // PNG only when the data is longer than the 8-byte signature.
    const TRow rows[] = {
        {u"TPngImage", &other, TPngImage::StaticClass()},
        {u"tpnggraphic", &other, TPngImage::StaticClass()},
        {u"TRDLITEPNG", &other, TPngImage::StaticClass()},
        {u"TRdgImage", &other, TRdgImage::StaticClass()},
        {u"trdgimage", &other, nullptr}, // formats compare exactly
        {u"TBitmap", &png, vcl::TBitmap::StaticClass()},
        {u"TRdgImage", &png, TPngImage::StaticClass()},
        {u"TForeignPng", &png, TPngImage::StaticClass()},
        {u"TForeignPng", &other, nullptr},
        {u"TForeignPng", &signatureOnly, nullptr}, // more than 8 bytes are needed
    };
    for (const TRow& row : rows) {
        rtl::TMemoryStream stream;
        stream.WriteBuffer(row.Data->data(), static_cast<std::int64_t>(row.Data->size()));
        stream.SetPosition(0);
        EXPECT_EQ(PictureDataClass(row.Name, &stream), row.Expected) << rtl::StringToUtf8(row.Name);
        // The class is found by peeking, so the stream must still be at 0 for the graphic to read
        // its own data afterwards.
        EXPECT_EQ(stream.Position(), 0) << "peeked, not consumed";
    }
}

TEST(PictureStreaming, AFormWithPngPicturesReadsBackEqual) {
    TPictureHolder holder;
    holder.SetName(u"Holder");
    TPngPtr png = LoadPng(TwoPixelPng());
    holder.Picture()->SetGraphic(png.get());
    holder.Glyph()->SetGraphic(Bgra(1, 1, {0xFF00FF00}).get());
    const TBytes form = Written(holder);
    // The class name with its length byte 9 is followed directly by the PNG signature, so PNG
    // pictures go out as "Data" with real PNG bytes.
    EXPECT_TRUE(Contains(form, "\x09TPngImage\x89PNG\r\n\x1A\n"));

    TPictureHolder copy;
    ReadInto(form, copy);
    // Each pair compares a written picture with the one read back; the glyph came from Bgra and
    // must also come back as TPngImage.
    for (auto [ours, theirs] :
         {std::pair{holder.Picture(), copy.Picture()}, {holder.Glyph(), copy.Glyph()}}) {
        ASSERT_NE(rtl::ObjectCast<TPngImage>(theirs->Graphic()), nullptr);
        EXPECT_TRUE(theirs->Graphic()->Equals(ours->Graphic()));
        EXPECT_EQ(PixelsOf(static_cast<TPngImage*>(theirs->Graphic())),
                  PixelsOf(static_cast<TPngImage*>(ours->Graphic())));
    }
}

// Known aliases and foreign names over PNG data both give a TPngImage. An unknown class with
// non-PNG data clears the picture without raising.
TEST(PictureStreaming, HandmadeDataWithForeignOrMissingClasses) {
    const TBytes png = TwoPixelPng();
    TPictureHolder holder;
    ReadInto(DataProperty("TPNGGraphic", png), holder);
    ASSERT_NE(rtl::ObjectCast<TPngImage>(holder.Picture()->Graphic()), nullptr);
    EXPECT_EQ(holder.Picture()->Width(), 2);

    TPictureHolder foreign;
    ReadInto(DataProperty("TSomeoneElsesPng", png), foreign);
    ASSERT_NE(rtl::ObjectCast<TPngImage>(foreign.Picture()->Graphic()), nullptr);
    EXPECT_EQ(foreign.Picture()->Width(), 2);

    TPictureHolder unknown;
    unknown.Picture()->SetGraphic(Bgra(1, 1, {0xFF000000}).get());
    // The data is 10 bytes that do not start with the PNG signature.
    ReadInto(DataProperty("TSomeoneElsesPicture", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}), unknown);
    EXPECT_EQ(unknown.Picture()->Graphic(), nullptr) << "an unknown class empties the picture, no error";
}

// Both declared lengths run past the form: 100 bytes too many, and one near the top of the signed
// 32-bit range. Either raises, and no graphic is installed.
TEST(PictureStreaming, DataThatRunsPastTheStreamIsRefused) {
    const TBytes png = TwoPixelPng();
    for (const std::uint32_t declared : {std::uint32_t(png.size() + 100), 0x7FFFFFF0u}) {
        TPictureHolder holder;
        EXPECT_THROW(ReadInto(DataProperty("TPngImage", png, declared), holder), rtl::Exception) << declared;
        EXPECT_EQ(holder.Picture()->Graphic(), nullptr);
    }
    // A class name longer than the data.
    TBytes shortName = DataProperty("TPngImage", {});
    // The offset skips the 5-byte header, the 14-byte class name, "\x06Holder" (7),
    // "\x0CPicture.Data" (13) and vaBinary with the 4 length bytes, landing on the class name's
    // length byte. 40 then exceeds the declared binary length of 10.
    shortName[5 + 14 + 7 + 13 + 5] = 40;
    TPictureHolder holder;
    EXPECT_THROW(ReadInto(shortName, holder), rtl::Exception);
}

// RDG pictures are written as a "Text" property and never as "Data", and a picture with no graphic
// writes nothing at all.
TEST(PictureStreaming, RdgPicturesAreWrittenAsTextAndReadBack) {
    TPictureHolder holder;
    holder.SetName(u"Holder");
    auto* rdg = new TRdgImage;
    rdg->SetImgName(u"atlas.png");
    rdg->SetSrcClip(vcl::Rect(1, 2, 3, 4));
    holder.Picture()->InstallGraphic(rdg);
    const TBytes form = Written(holder);
    EXPECT_TRUE(Contains(form, "\x0CPicture.Text"));
    EXPECT_FALSE(Contains(form, "Picture.Data"));
    EXPECT_FALSE(Contains(form, "Glyph")) << "an empty picture is not written";

    TPictureHolder copy;
    // The copy starts with another graphic, to show that reading replaces it with the RDG image.
    copy.Picture()->SetGraphic(Bgra(1, 1, {0xFF000000}).get());
    ReadInto(form, copy);
    auto* read = rtl::ObjectCast<TRdgImage>(copy.Picture()->Graphic());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->ImgName(), u"atlas.png");
    EXPECT_EQ(read->SrcClip().right, 3);
    EXPECT_EQ(read->SrcClip().bottom, 4);

    // Broken lines: "rdg:" in front of the error, the old graphic kept.
    TBytes broken = form;
    // The search pattern is the property name plus the value-type byte that follows it, so the
    // next byte is where the first line starts.
    const std::string list = "\x0CPicture.Text\x01";
    auto at = std::search(broken.begin(), broken.end(), list.begin(), list.end());
    ASSERT_NE(at, broken.end());
    *(at + static_cast<std::ptrdiff_t>(list.size())) = rtl::vaInt8; // a number where a line belongs
    TPictureHolder kept;
    kept.Picture()->SetGraphic(Bgra(1, 1, {0xFF000000}).get());
    // The read must raise; the message is checked for the "rdg:" prefix.
    try {
        ReadInto(broken, kept);
        FAIL() << "no error";
    } catch (const rtl::Exception& e) {
        EXPECT_NE(rtl::StringToUtf8(e.Message()).find("rdg:"), std::string::npos)
            << rtl::StringToUtf8(e.Message());
    }
    // The failed read left the earlier PNG graphic installed.
    EXPECT_NE(rtl::ObjectCast<TPngImage>(kept.Picture()->Graphic()), nullptr);
}

// The file name is upper-cased ".PNG" to show that the extension is matched regardless of case.
TEST(PictureStreaming, LoadFromFileTakesPngAlwaysAndOtherExtensionsLowerCased) {
    testsupport::TTempDir dir;
    const std::string png = dir.Path() + "/Picture.PNG";
    const TBytes pngBytes = TwoPixelPng();
    testsupport::WriteTextFile(png, std::string(pngBytes.begin(), pngBytes.end()));
    // Another class registered for png later does not take the extension.
    vcl::TPicture::RegisterFileFormat(u"png", u"someone else's", vcl::TBitmap::StaticClass());
    vcl::TPicture picture;
    picture.LoadFromFile(rtl::Utf8ToString(png));
    // The foreign entry is removed before any assertion, so a failure cannot leave it registered
    // for other tests.
    vcl::TPicture::FileFormats().RemoveIf(
        [](const vcl::TFileFormat& f) { return f.Description == u"someone else's"; });
    ASSERT_NE(rtl::ObjectCast<TPngImage>(picture.Graphic()), nullptr);
    EXPECT_EQ(picture.Width(), 2);

    const std::string rdg = dir.Path() + "/button.RDG";
    // RDG text lines; the clip rectangle 0,0,5,5 is what yields the width of 5 checked below.
    testsupport::WriteTextFile(rdg, "imgname=atlas.png\r\nimgrect!=0,0,5,5\r\n");
    picture.LoadFromFile(rtl::Utf8ToString(rdg));
    ASSERT_NE(rtl::ObjectCast<TRdgImage>(picture.Graphic()), nullptr);
    EXPECT_EQ(picture.Width(), 5);

    try {
        picture.LoadFromFile(rtl::Utf8ToString(dir.Path() + "/strange.XYZ"));
        FAIL() << "no error";
    } catch (const vcl::EInvalidGraphic& e) {
        // The message keeps the extension as written (".XYZ").
        EXPECT_EQ(e.Message(), u"Unknown picture file extension (.XYZ)");
    }
    // A failed load keeps the picture's previous RDG graphic.
    EXPECT_NE(rtl::ObjectCast<TRdgImage>(picture.Graphic()), nullptr);
}
