// The picture container and the registry of picture formats.

#include "platform/vcl/Picture.h"

#include "platform/rtl/MemoryStream.h"
#include "platform/rtl/Reader.h"
#include "platform/rtl/StringUtils.h"
#include "platform/rtl/Writer.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Icon.h"

#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

namespace vcl {
namespace {

// A picture class of its own, so the tests leave the real formats alone.
class TTestGraphic : public TBitmap {
    RTL_CLASS(TTestGraphic, TBitmap)
};
// Two classes of their own, so lookups show which registration answered.
RTL_IMPLEMENT_CLASS(TTestGraphic)

class TOtherTestGraphic : public TBitmap {
    RTL_CLASS(TOtherTestGraphic, TBitmap)
};
RTL_IMPLEMENT_CLASS(TOtherTestGraphic)

TEST(GraphicFormats, LaterRegistrationsWinAndCanBeRemoved) {
    // The list is shared by every picture; the test removes what it adds.
    TFileFormatsList& formats = TPicture::FileFormats();
    EXPECT_EQ(formats.FindExt(u"BMP"), TBitmap::StaticClass());
    TPicture::RegisterFileFormat(u"Tst", u"first", TTestGraphic::StaticClass());
    // Same extension, other case: FindExt ignores case, and the later registration answers.
    TPicture::RegisterFileFormat(u"tst", u"second", TOtherTestGraphic::StaticClass());
    EXPECT_EQ(formats.FindExt(u"TST"), TOtherTestGraphic::StaticClass());
    EXPECT_EQ(formats.FindClassName(u"TTestGraphic"), TTestGraphic::StaticClass());
    // Class names, unlike extensions, compare with case.
    EXPECT_EQ(formats.FindClassName(u"ttestgraphic"), nullptr);
    // Dropping the later class brings the earlier registration back.
    TPicture::UnregisterGraphicClass(TOtherTestGraphic::StaticClass());
    EXPECT_EQ(formats.FindExt(u"tst"), TTestGraphic::StaticClass());
    // Removes the remaining "tst" entry, which takes its class name out too.
    formats.RemoveIf([](const TFileFormat& f) { return rtl::SameText(f.Extension, u"tst"); });
    EXPECT_EQ(formats.FindExt(u"tst"), nullptr);
    EXPECT_EQ(formats.FindClassName(u"TTestGraphic"), nullptr);
}

TEST(Picture, LoadsFilesByExtension) {
    // The .bmp extension is what picks TBitmap on load.
    const std::string path = (std::filesystem::temp_directory_path() / "lumora_picture_test.bmp").string();
    TBitmap bitmap(3, 2);
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SaveToFile(rtl::Utf8ToString(path));
    TPicture picture;
    int changes = 0;
    struct Counter : rtl::TObject {
        int* n;
        void Changed(rtl::TObject*) { ++*n; }
    } counter;
    counter.n = &changes;
    picture.OnChange = rtl::TNotifyEvent(&counter, &Counter::Changed);
    picture.LoadFromFile(rtl::Utf8ToString(path));
    ASSERT_NE(rtl::ObjectCast<TBitmap>(picture.Graphic()), nullptr);
    EXPECT_EQ(picture.Width(), 3);
    // One load, one OnChange.
    EXPECT_EQ(changes, 1);
    // A change to the graphic reaches the picture's OnChange.
    picture.Bitmap()->SetSize(4, 4); // the graphic's changes reach the picture
    EXPECT_EQ(changes, 2);
    std::filesystem::remove(path);

    try {
        // An unknown extension throws and names it in the message.
        picture.LoadFromFile(u"/nowhere/picture.xyz");
        FAIL() << "no exception";
    } catch (const EInvalidGraphic& e) {
        EXPECT_EQ(e.Message(), u"Unknown picture file extension (.xyz)");
    }
    EXPECT_EQ(picture.Width(), 4) << "a failed load keeps the old graphic";
}

TEST(Picture, KeepsCopiesAndForcesTypes) {
    TBitmap bitmap(2, 2);
    TPicture picture;
    picture.SetGraphic(&bitmap);
    // SetGraphic stores its own copy, not the given bitmap.
    ASSERT_NE(picture.Graphic(), &bitmap);
    EXPECT_EQ(picture.Width(), 2);
    TPicture other;
    other.Assign(&picture);
    EXPECT_EQ(other.Height(), 2);
    // Asking for Icon() replaces the bitmap with an empty icon.
    EXPECT_NE(other.Icon(), nullptr);
    EXPECT_TRUE(other.Graphic()->Empty());
    // Assigning null clears the graphic.
    other.Assign(nullptr);
    EXPECT_EQ(other.Graphic(), nullptr);
}

// In a form a picture is "Data": the class name's length and name, then the graphic's data.
TEST(Picture, StreamsAsDataWithTheGraphicsClassName) {
    TBitmap bitmap(3, 2);
    TPicture picture;
    picture.SetGraphic(&bitmap);
    rtl::TMemoryStream form;
    {
        rtl::TWriter writer(&form);
        picture.DefineProperties(&writer);
    }
    rtl::TMemoryStream saved;
    bitmap.SaveToStream(&saved);
    const auto* bytes = static_cast<const std::uint8_t*>(form.Memory());
    // Property name (length byte + "Data" = 5), vaBinary tag (1), a 4-byte length, the class name
    // (length byte + "TBitmap" = 8), then the bitmap's own stream; so the class name starts at 10
    // and the data at 18.
    ASSERT_EQ(form.Size(), 5 + 1 + 4 + 8 + saved.Size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), 5), "\x04"
                                                                    "Data");
    EXPECT_EQ(bytes[5], rtl::vaBinary);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes + 10), 8), "\x07TBitmap");
    EXPECT_EQ(std::memcmp(bytes + 18, saved.Memory(), static_cast<std::size_t>(saved.Size())), 0);

    form.SetPosition(0);
    TPicture copy;
    rtl::TReader reader(&form);
    // ReadStr reads "Data" back as the property name; DefineProperties consumes it and clears the
    // name.
    reader.SetPropName(reader.ReadStr());
    copy.DefineProperties(&reader);
    EXPECT_EQ(reader.PropName(), u"");
    ASSERT_NE(copy.Graphic(), nullptr);
    EXPECT_EQ(copy.Graphic()->ClassType(), TBitmap::StaticClass());
    // The class name recreates a TBitmap, with pixels equal to the original's.
    EXPECT_TRUE(copy.Graphic()->Equals(picture.Graphic()));

    // An empty picture writes nothing; against an equal ancestor neither.
    rtl::TMemoryStream none;
    {
        rtl::TWriter writer(&none);
        TPicture empty;
        empty.DefineProperties(&writer);
        // An ancestor equal to the picture, so it too is skipped.
        writer.SetAncestor(&copy);
        picture.DefineProperties(&writer);
    }
    EXPECT_EQ(none.Size(), 0);
}

} // namespace
} // namespace vcl
