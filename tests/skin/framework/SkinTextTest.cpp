// The skin text format: skin values applied through LoadSkinValue (native
// and text-form values, property paths, pictures, the design-time report)
// and the dump of CurrentValues, which pasted back gives the same values.

#include "skin/framework/SkinText.h"

#include "FrameworkTestSupport.h"
#include "platform/rtl/Collection.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/MemoryStream.h"
#include "platform/rtl/Parser.h"
#include "platform/rtl/StringStream.h"
#include "platform/rtl/StringUtils.h"
#include "platform/vcl/Picture.h"
#include "platform/win/user/UserTesting.h"
#include "skin/framework/SkinClassDraw.h"
#include "skin/framework/SkinReader.h"
#include "skin/imaging/RdgImage.h"
#include "skin/resources/Resource.h"
#include "skin/resources/SafeIniFile.h"
#include "support/NamedRows.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using frameworktest::Seed;
using frameworktest::TSeededRegistry;
using rtl::String;
using skin::TRdSkinClass;

namespace skintexttest {

// Has three values. The value table presets shLight, so a row that leaves Shade alone can be told
// apart from the default shNone.
RTL_ENUM(TSampleShade, shNone, shLight, shDark)

const rtl::TTypeInfo* CurrencyType() {
    // A float type named Currency with the currency float kind. Given to Price below, it makes
    // that double read and dump in currency form, where 12345c stands for 12345 / 10000 = 1.2345.
    static const rtl::TTypeInfo info{.Kind = rtl::tkFloat, .Name = "Currency", .FloatType = rtl::ftCurr};
    return &info;
}

const rtl::TTypeInfo* DateTimeType() {
    // Marks When as a date-time double, which is read from values with a d suffix such as
    // 45000.5d.
    static const rtl::TTypeInfo info{.Kind = rtl::tkFloat, .Name = "TDateTime", .FloatType = rtl::ftDouble};
    return &info;
}

// The item class of the sample's collection. Its published Hint and Value are the properties that
// the paths Items[n].Hint and Items[n].Value reach.
class TSampleItem : public rtl::TCollectionItem {
    RTL_CLASS(TSampleItem, rtl::TCollectionItem)
public:
    using TCollectionItem::TCollectionItem;
    String Hint;
    int Value = 0;
};

// A skinned control with a property of every kind a skin value can set.
class TSkinSample : public vcl::TGraphicControl {
    RTL_CLASS(TSkinSample, vcl::TGraphicControl)
public:
    // Two items are added so that indexes 0 and 1 exist. The rows with index 9 and index -1 fall
    // outside them and must leave both items untouched.
    explicit TSkinSample(rtl::TComponent* owner)
        : TGraphicControl(owner), AllSkin(new TRdSkinClass(this, nullptr, nullptr)),
          RdFont(new skin::TRdFont(this, AllSkin)),
          Items(new rtl::TOwnedCollection(this, TSampleItem::StaticClass())), Picture(new vcl::TPicture) {
        Items->Add();
        Items->Add();
    }
    // Deletes what the constructor created, deleting the font before the skin class it was built
    // with.
    ~TSkinSample() override {
        delete Picture;
        delete Items;
        delete RdFont;
        delete AllSkin;
    }

    TRdSkinClass* AllSkin;
    skin::TRdFont* RdFont;
    // Keeps the owned font and hands the new value to Assign, so the RdFont pointer never changes.
    // Paths such as RdFont.Style go through this same object.
    void SetRdFont(skin::TRdFont* value) { RdFont->Assign(value); }
    String Caption;
    String Label;
    int Number = 0;
    std::int64_t Big = 0;
    bool Flag = false;
    TSampleShade Shade = shNone;
    double Ratio = 0;
    float Small = 0;
    double Price = 0;
    double When = 0;
    char16_t Letter = 0;
    rtl::TOwnedCollection* Items;
    vcl::TPicture* Picture;

    // Casts the collection's item to the sample item type. The index is not checked here, so
    // callers use only 0 or 1.
    [[nodiscard]] TSampleItem* Item(int index) const {
        return static_cast<TSampleItem*>(Items->Items(index));
    }

private:
    // Like SetRdFont, both of these setters keep the owned object and assign into it.
    void SetItems(rtl::TOwnedCollection* value) { Items->Assign(value); }
    void SetPicture(vcl::TPicture* value) { Picture->Assign(value); }
};

RTL_IMPLEMENT_CLASS(TSampleItem)
RTL_IMPLEMENT_CLASS(TSkinSample)

// clang-format off
RTL_PUBLISHED(TSampleItem) {
    Property(u"Hint", &TSampleItem::Hint, &TSampleItem::Hint);
    Property(u"Value", &TSampleItem::Value, &TSampleItem::Value).Default(0);
}

// Every kind of property that a skin value can set appears here. AllSkin has a getter only, and
// the dump test expects no lines starting with AllSkin.
RTL_PUBLISHED(TSkinSample) {
    Property(u"AllSkin", &TSkinSample::AllSkin);
    Property(u"RdFont", &TSkinSample::RdFont, &TSkinSample::SetRdFont);
    Property(u"Caption", &TSkinSample::Caption, &TSkinSample::Caption);
    Property(u"Label", &TSkinSample::Label, &TSkinSample::Label);
    Property(u"Number", &TSkinSample::Number, &TSkinSample::Number).Default(0);
    Property(u"Big", &TSkinSample::Big, &TSkinSample::Big);
    Property(u"Flag", &TSkinSample::Flag, &TSkinSample::Flag).Default(false);
    Property(u"Shade", &TSkinSample::Shade, &TSkinSample::Shade).Default(shNone);
    Property(u"Ratio", &TSkinSample::Ratio, &TSkinSample::Ratio);
    Property(u"Small", &TSkinSample::Small, &TSkinSample::Small);
    // The overriding type info gives Price and When their currency and date forms, even though
    // both fields are plain doubles.
    Property(u"Price", &TSkinSample::Price, &TSkinSample::Price).Type(CurrencyType());
    Property(u"When", &TSkinSample::When, &TSkinSample::When).Type(DateTimeType());
    Property(u"Letter", &TSkinSample::Letter, &TSkinSample::Letter).Default(0);
    Property(u"Items", &TSkinSample::Items, &TSkinSample::SetItems);
    Property(u"Picture", &TSkinSample::Picture, &TSkinSample::SetPicture);
}
// clang-format on

// Files the pairs under the sample's class as the look "Look" and applies them.
void ApplyLook(TSkinSample& sample, std::initializer_list<const char16_t*> pairs) {
    Seed(u"TSkinSample", u"Look", pairs);
    sample.AllSkin->SetSkinClass(u"Look");
    sample.AllSkin->LoadSkinValue(true);
}

// One table row: a name used for the test and its trace, a single name=value line, and a check run
// on the sample afterwards.
struct TValueRow {
    const char* Name;
    const char16_t* Pair;
    std::function<bool(const TSkinSample&)> Holds;
};

// Printing only the name keeps gtest from trying to print the std::function when a row fails.
void PrintTo(const TValueRow& row, std::ostream* os) {
    *os << row.Name;
}

// Rows that expect no change compare against the presets the test sets first (Shade shLight, Ratio
// 0.25). A skipped unknown enumeration name or unparsable float therefore shows as the preset, not
// as zero. The value 9007199254740993 is 2^53 + 1, which no double holds exactly.
const std::vector<TValueRow> kValueRows = {
    {"colour name", u"Color=clRed", [](const TSkinSample& s) { return s.Color() == vcl::clRed; }},
    {"colour number", u"Color=12345", [](const TSkinSample& s) { return s.Color() == 12345; }},
    // With the named-colour registry every name is a colour: a skin colour
    // by that name, resolved when a skin defines it.
    {"unknown colour name", u"Color=clNoSuchColour",
     [](const TSkinSample& s) { return (static_cast<std::uint32_t>(s.Color()) >> 24) == 0xFF; }},
    {"cursor name", u"Cursor=crHandPoint",
     [](const TSkinSample& s) { return s.Cursor() == vcl::crHandPoint; }},
    {"negative integer", u"Number=-12", [](const TSkinSample& s) { return s.Number == -12; }},
    {"enumeration", u"Shade=shDark", [](const TSkinSample& s) { return s.Shade == shDark; }},
    {"unknown enumeration name", u"Shade=shPurple", [](const TSkinSample& s) { return s.Shade == shLight; }},
    {"Boolean", u"Flag=True", [](const TSkinSample& s) { return s.Flag; }},
    {"extended", u"Ratio=1.5", [](const TSkinSample& s) { return s.Ratio == 1.5; }},
    {"unparsable float", u"Ratio=1.5x", [](const TSkinSample& s) { return s.Ratio == 0.25; }},
    {"single", u"Small=1.5s", [](const TSkinSample& s) { return s.Small == 1.5f; }},
    {"currency stored form", u"Price=12345c", [](const TSkinSample& s) { return s.Price == 1.2345; }},
    {"currency value", u"Price=1.2345", [](const TSkinSample& s) { return s.Price == 1.2345; }},
    {"date", u"When=45000.5d", [](const TSkinSample& s) { return s.When == 45000.5; }},
    {"quoted string", u"Label='Segoe UI'", [](const TSkinSample& s) { return s.Label == u"Segoe UI"; }},
    {"native string", u"Label=Segoe UI", [](const TSkinSample& s) { return s.Label == u"Segoe UI"; }},
    {"quote inside", u"Label='It'#39's'", [](const TSkinSample& s) { return s.Label == u"It's"; }},
    {"two lines", u"Caption='a'#13#10'b'", [](const TSkinSample& s) { return s.Caption == u"a\r\nb"; }},
    {"concatenation", u"Label='abc' + 'def'", [](const TSkinSample& s) { return s.Label == u"abcdef"; }},
    {"character code", u"Letter=#65", [](const TSkinSample& s) { return s.Letter == u'A'; }},
    {"native character", u"Letter=xyz", [](const TSkinSample& s) { return s.Letter == u'x'; }},
    {"set as text form", u"RdFont.Style=[fsBold, fsItalic]",
     [](const TSkinSample& s) {
         // The bracketed text form and, in the next row, the bare comma-separated list give the
         // same set.
         return s.RdFont->Style() == vcl::TFontStyles{vcl::fsBold, vcl::fsItalic};
     }},
    {"native set", u"RdFont.Style=fsBold,fsItalic",
     [](const TSkinSample& s) {
         return s.RdFont->Style() == vcl::TFontStyles{vcl::fsBold, vcl::fsItalic};
     }},
    {"empty set", u"RdFont.Style=[]", [](const TSkinSample& s) { return s.RdFont->Style().Empty(); }},
    {"64-bit integer", u"Big=9007199254740993",
     [](const TSkinSample& s) { return s.Big == 9007199254740993; }},
    {"second item", u"Items[1].Hint='two'",
     [](const TSkinSample& s) { return s.Item(0)->Hint.empty() && s.Item(1)->Hint == u"two"; }},
    {"item beyond the collection", u"Items[9].Hint=nine",
     [](const TSkinSample& s) { return s.Item(0)->Hint.empty() && s.Item(1)->Hint.empty(); }},
    {"negative item index", u"Items[-1].Hint=minus",
     [](const TSkinSample& s) { return s.Item(0)->Hint.empty() && s.Item(1)->Hint.empty(); }},
    {"collection as a value", u"Items=<item Hint='x' end>",
     [](const TSkinSample& s) { return s.Items->Count() == 2 && s.Item(0)->Hint.empty(); }},
    {"list into an object", u"Items=(1 2 3)", [](const TSkinSample& s) { return s.Items->Count() == 2; }},
    {"empty value into a collection", u"Items=", [](const TSkinSample& s) { return s.Items->Count() == 2; }},
    {"through a non-object", u"Number.Value=3", [](const TSkinSample& s) { return s.Number == 0; }},
    {"unknown name", u"Nothing=3", [](const TSkinSample& s) { return s.Number == 0; }},
    {"comment", u"#Number=3", [](const TSkinSample& s) { return s.Number == 0; }},
};

class TSkinValueTable : public testing::TestWithParam<TValueRow> {
protected:
    // Lives for the length of each row's test, as the local registries do in the tests below.
    TSeededRegistry Registry;
};

TEST_P(TSkinValueTable, AppliesThroughLoadSkinValue) {
    const TValueRow& row = GetParam();
    TSkinSample sample(nullptr);
    // Presets that rows expecting no change compare against. Color starts at clNone, so a row that
    // sets it can be seen.
    sample.Shade = shLight;
    sample.Ratio = 0.25;
    sample.SetColor(vcl::clNone);
    ApplyLook(sample, {row.Pair});
    // On failure the pair is printed next to the row name.
    EXPECT_TRUE(row.Holds(sample)) << rtl::StringToUtf8(row.Pair);
}

// RowName names each instance after its row.
INSTANTIATE_TEST_SUITE_P(Rows, TSkinValueTable, testing::ValuesIn(kValueRows),
                         testsupport::RowName<TValueRow>);

// The exact texts of what a skin value raises.
TEST(SkinText, ErrorsCarryTheirTexts) {
    // Each pair comes with the exact message its exception must carry. An ident that is not a
    // cursor gives its own text, and the other malformed values give the generic one.
    const struct {
        const char16_t* Pair;
        const char16_t* Message;
    } rows[] = {
        {u"Cursor=crNoSuch", u"Invalid Ident value: Cursor=crNoSuch"},
        {u"Cursor=#5", u"Invalid property value"},
        {u"Color=[clRed]", u"Invalid property value"},
        {u"Number=(1 2)", u"Invalid property value"},
        {u"Label={0A1}", u"Invalid property value"},
        {u"Label=<item Hint='x' end item [2] Hint = 'y' end>", u"Invalid property value"},
    };
    for (const auto& row : rows) {
        // A fresh registry and a fresh sample for each row, so one row's look cannot reach the
        // next.
        TSeededRegistry registry;
        TSkinSample sample(nullptr);
        // Stays empty when nothing is thrown, so a row that raises nothing fails the comparison.
        String message;
        try {
            ApplyLook(sample, {row.Pair});
        } catch (const rtl::Exception& e) {
            message = e.Message();
        }
        EXPECT_EQ(message, row.Message) << rtl::StringToUtf8(row.Pair);
        // The state LoadSkinValue set is put back on the way out.
        EXPECT_FALSE(sample.ComponentState().Contains(rtl::csUpdating));
    }
}

// Each text must raise EParserError with the generic message, and a conversion that succeeds
// counts as a failure. The binary text has three hex digits, an odd count.
TEST(SkinText, ConversionRefusesLongNamesAndOddBinaryAsNoValue) {
    // A name of 256 characters, used both as a property name inside an item and as a set element.
    const String longName(256, u'n');
    for (const String& text :
         {u"<item " + longName + u" = 1 end>", u"[" + longName + u"]", String(u"{ABC}"), String(u"")}) {
        rtl::TMemoryStream out;
        try {
            skin::SkinValueToBinary(text, &out);
            ADD_FAILURE() << "converted " << rtl::StringToUtf8(text.substr(0, 20));
        } catch (const rtl::EParserError& e) {
            EXPECT_EQ(e.Message(), u"Invalid property value");
        }
    }
}

// The dump of a control and what it gives pasted back into another.
TEST(SkinText, DumpPastedBackGivesTheSameValues) {
    // Every field gets a non-default value, so each one has a line in the dump and the round trip
    // can be checked field by field.
    TSeededRegistry registry;
    TSkinSample source(nullptr);
    source.SetName(u"Sample1");
    source.SetBounds(5, 6, 70, 80);
    // The test expects no Caption line in the dump and an empty Caption on the target.
    source.Caption = u"not dumped";
    // Exercises quoting, chunking and the #13#10 codes. The first chunk holds 64 characters, "It's
    // " followed by 59 x's, and the next chunk holds the remaining 11 x's.
    source.Label = u"It's " + String(70, u'x') + u"\r\nend";
    source.Number = -7;
    // This is -(2^53 + 1), which a double cannot hold exactly, so it checks that the dump keeps
    // 64-bit integers whole.
    source.Big = -9007199254740993;
    source.Flag = true;
    source.Shade = shDark;
    source.Ratio = 75.5906;
    source.Small = 0.1f;
    source.Price = 1.2345;
    source.When = 45000.25;
    source.Letter = u'#';
    source.SetColor(vcl::clRed);
    source.RdFont->SetStyle({vcl::fsBold});
    source.RdFont->SetColor(0x123456);
    source.Item(1)->Hint = u"second";
    source.Item(1)->Value = 3;
    // Sets a skin class option. The dump is checked to contain no lines starting with AllSkin.
    source.AllSkin->Draw()->SetDrawGray(true);

    const std::vector<String> lines = [&] {
        std::vector<String> result;
        // The dump is copied into a vector so the pasted target's own dump can later be compared
        // with it line by line.
        rtl::TStringList* dump = source.AllSkin->GetCurrentValues();
        for (int i = 0; i < dump->Count(); ++i)
            result.push_back(dump->Strings(i));
        return result;
    }();
    ASSERT_GE(lines.size(), 3u);
    // The header is the component's name, since no skin class is set, and the next line names the
    // class.
    EXPECT_EQ(lines[0], u"[Sample1]");
    EXPECT_EQ(lines[1], u"class=TSkinSample");
    const auto has = [&](const String& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    // This is 1.2345 in currency form: 1.2345 * 10000 = 12345.
    EXPECT_TRUE(has(u"Price=12345c"));
    EXPECT_TRUE(has(u"Items[1].Hint='second'"));
    EXPECT_TRUE(has(u"Items[1].Value=3"));
    EXPECT_TRUE(has(u"RdFont.Style=[fsBold]"));
    // A long string goes on in chunks on the same line.
    EXPECT_TRUE(
        has(u"Label=  'It'#39's " + String(59, u'x') + u"' +  '" + String(11, u'x') + u"'#13#10'end'"));
    // Bounds, the Caption and the skin class's own settings must not appear in any line of the
    // dump.
    for (const String& line : lines)
        for (const char16_t* left : {u"Caption=", u"Left=", u"Top=", u"Width=", u"Height=", u"AllSkin."})
            EXPECT_FALSE(line.starts_with(left)) << rtl::StringToUtf8(line);

    // Pasted into a skin file as another look, the dump restyles another
    // control (a skin file's values are read trimmed, as the reload reads them).
    String file = u"[Pasted]\r\n";
    // Starts at 1 to drop the [Sample1] header, which the [Pasted] line replaces. The line
    // class=TSkinSample goes along with the values.
    for (std::size_t i = 1; i < lines.size(); ++i)
        file += lines[i] + u"\r\n";
    skin::TSafeIniFile ini;
    rtl::TStringStream stream(file, rtl::TEncoding::UTF8());
    ini.LoadFromStream(&stream);
    rtl::TStringList pasted;
    // Reading the section back through the ini file gives each name=value pair trimmed.
    ini.ReadSectionValues(u"Pasted", &pasted);
    // The pasted pairs are filed as a second look of the same class.
    skin::TRdValueStrings* values = skin::TRdSkinValueRegistry::Instance().Add(u"TSkinSample", u"Pasted");
    for (int i = 0; i < pasted.Count(); ++i)
        values->Add(pasted.Strings(i));
    TSkinSample target(nullptr);
    target.SetName(u"Sample1");
    target.SetBounds(5, 6, 70, 80);
    // The test expects SetSkinClass alone to apply the pasted look here, with no call to
    // LoadSkinValue.
    target.AllSkin->SetSkinClass(u"Pasted");
    EXPECT_EQ(target.Label, source.Label);
    EXPECT_EQ(target.Number, source.Number);
    EXPECT_EQ(target.Big, source.Big);
    EXPECT_EQ(target.Flag, source.Flag);
    EXPECT_EQ(target.Shade, source.Shade);
    EXPECT_EQ(target.Ratio, source.Ratio);
    EXPECT_EQ(target.Small, source.Small);
    EXPECT_EQ(target.Price, source.Price);
    EXPECT_EQ(target.When, source.When);
    EXPECT_EQ(target.Letter, source.Letter);
    EXPECT_EQ(target.Color(), source.Color());
    EXPECT_EQ(target.RdFont->Style(), source.RdFont->Style());
    EXPECT_EQ(target.RdFont->Color(), source.RdFont->Color());
    EXPECT_EQ(target.Item(1)->Hint, u"second");
    EXPECT_EQ(target.Item(1)->Value, 3);
    EXPECT_TRUE(target.Caption.empty());
    // The pasted control dumps to the same section, its own name aside.
    target.AllSkin->SetSkinClass(u"");
    rtl::TStringList* again = target.AllSkin->GetCurrentValues();
    ASSERT_EQ(again->Count(), static_cast<int>(lines.size()));
    for (int i = 0; i < again->Count(); ++i)
        EXPECT_EQ(again->Strings(i), lines[static_cast<std::size_t>(i)]);
}

// A value the dump cannot write names the object and the property.
TEST(SkinText, DumpOfAnUnreadableValueSaysWhere) {
    // A hand-built stream that the converter must reject with an EReadError. What is checked is
    // the object and property path given in its message.
    const std::string bytes =
        std::string("TPF0") + "\x02TX" + "\x03obj" + "\x05Items" + "\x0E" + "\x01" + "\x04Hint" + "\x7F";
    rtl::TMemoryStream input;
    input.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    input.SetPosition(0);
    rtl::TMemoryStream output;
    try {
        skin::SkinBinaryToText(&input, &output);
        ADD_FAILURE() << "converted";
    } catch (const rtl::EReadError& e) {
        EXPECT_EQ(e.Message(), u"Error reading obj.Items[0].Hint: Invalid stream format");
    }
}

TEST(SkinText, SectionNamesTheLookThenTheComponent) {
    TSkinSample sample(nullptr);
    // With no name and no skin class, the header is the class name. A component name takes its
    // place, and a skin class then takes the place of the name.
    EXPECT_EQ(sample.AllSkin->GetCurrentValues()->Strings(0), u"[TSkinSample]");
    sample.SetName(u"lbl_Title");
    EXPECT_EQ(sample.AllSkin->GetCurrentValues()->Strings(0), u"[lbl_Title]");
    sample.AllSkin->SetSkinClass(u"Title");
    EXPECT_EQ(sample.AllSkin->GetCurrentValues()->Strings(0), u"[Title]");
    // A font's section is filed under "font" and named after the font class.
    rtl::TStringList* font = sample.RdFont->AllSkin()->GetCurrentValues();
    EXPECT_EQ(font->Strings(1), u"class=font");
}

// An RDG picture as a dump writes it: "Picture.Text=(  'imgname=...')".
String PicturePairOf(const String& imageName) {
    TSkinSample sample(nullptr);
    auto* rdg = new skin::TRdgImage;
    rdg->SetImgName(imageName);
    sample.Picture->SetGraphic(rdg);
    rdg->Free();
    rtl::TStringList* dump = sample.AllSkin->GetCurrentValues();
    for (int i = 0; i < dump->Count(); ++i)
        if (dump->Strings(i).starts_with(u"Picture."))
            return dump->Strings(i);
    // When no Picture line exists, the whole dump is returned, so the failing assertion shows what
    // was written.
    return dump->Text();
}

TEST(SkinText, PicturesFromASkinAreMarkedAndOnlyTheyAreReplaced) {
    TSeededRegistry registry;
    const String pair = PicturePairOf(u"skin_logo");
    ASSERT_EQ(pair, u"Picture.Text=(  'imgname=skin_logo')");
    {
        // An empty picture takes the skin's, marked as the skin's.
        TSkinSample sample(nullptr);
        // The sample starts with no graphic, so it takes the skin's picture.
        ApplyLook(sample, {pair.c_str()});
        auto* rdg = rtl::ObjectCast<skin::TRdgImage>(sample.Picture->Graphic());
        ASSERT_NE(rdg, nullptr);
        EXPECT_EQ(rdg->ImgName(), u"skin_logo");
        // The SkinRcc entry in the image's values is the mark that tells a skin picture apart from
        // a designed one.
        EXPECT_GE(rdg->Values()->IndexOfName(u"SkinRcc"), 0);
    }
    // Without forcing, the designed image name stays. With SetForceUseSkinPic(true), the skin's
    // picture replaces it.
    for (bool force : {false, true}) {
        // A designed RDG picture stays unless the skin class forces skin pictures.
        TSkinSample sample(nullptr);
        auto* own = new skin::TRdgImage;
        own->SetImgName(u"designed");
        sample.Picture->SetGraphic(own);
        own->Free();
        sample.AllSkin->SetForceUseSkinPic(force);
        ApplyLook(sample, {pair.c_str()});
        auto* rdg = rtl::ObjectCast<skin::TRdgImage>(sample.Picture->Graphic());
        ASSERT_NE(rdg, nullptr);
        EXPECT_EQ(rdg->ImgName(), force ? u"skin_logo" : u"designed");
    }
}

// At design time a name no property takes is reported once per set of
// registered resources when the designer chooses Ignore.
TEST(SkinText, DesignTimeReportsMissingPropertiesUntilIgnored) {
    TSeededRegistry registry;
    // Kept static so the prompt lambda can reach them without captures. The prompt records each
    // message and answers with the value of ignore.
    static std::vector<String> asked;
    static bool ignore = false;
    asked.clear();
    const auto previous = skin::TSkinReader::SetMissingPropertyPrompt([](const String& message) {
        asked.push_back(message);
        return ignore;
    });
    TSkinSample sample(nullptr);
    sample.SetName(u"img_Logo");
    // The #comment and /note lines are skipped as comments, so only the three paths that name no
    // property are reported.
    Seed(u"TSkinSample", u"Look",
         {u"Nothing=1", u"#comment=1", u"/note=1", u"RdFont.Nothing=2", u"No.Path=3"});
    sample.AllSkin->SetSkinClass(u"Look");
    EXPECT_TRUE(asked.empty()); // not designing
    // Only designing controls report. LoadSkinValue is called again because setting the class
    // earlier reported nothing.
    sample.SetDesigning(true);
    sample.AllSkin->LoadSkinValue(false);
    // Reports come in the order the pairs were seeded, each with the component name before the
    // path.
    EXPECT_EQ(asked, (std::vector<String>{u"Property img_Logo.Nothing does not exist",
                                          u"Property img_Logo.RdFont.Nothing does not exist",
                                          u"Property img_Logo.No.Path does not exist"}));
    asked.clear();
    ignore = true;
    // The first report is answered Ignore, so the rest of this load asks nothing, and the next
    // load asks nothing either.
    sample.AllSkin->LoadSkinValue(false);
    EXPECT_EQ(asked.size(), 1u);
    sample.AllSkin->LoadSkinValue(false);
    EXPECT_EQ(asked.size(), 1u);
    // Changing the registered resources drops the remembered Ignore, so the next load reports once
    // more.
    skin::TResource::Unregister(u"nothing.rcc");
    sample.AllSkin->LoadSkinValue(false);
    EXPECT_EQ(asked.size(), 2u);
    ignore = false;
    // Restores the previous prompt and answer, so later tests get the default message box.
    skin::TSkinReader::SetMissingPropertyPrompt(previous);
}

// Without a prompt of its own the report is a message box whose Cancel is Ignore.
TEST(SkinText, DesignTimeReportShowsAMessageBox) {
    TSeededRegistry registry;
    skin::TResource::Unregister(u"nothing.rcc");
    auto& display = win::HeadlessDisplay();
    const std::size_t before = display.MessageBoxes().size();
    // Answers the box with Ok, so the report is not taken as Ignore. The answer is reset
    // afterwards.
    display.SetMessageBoxAnswer(display::mbaOk);
    TSkinSample sample(nullptr);
    sample.SetName(u"img_Logo");
    Seed(u"TSkinSample", u"Look", {u"Nothing=1"});
    sample.AllSkin->SetSkinClass(u"Look");
    sample.SetDesigning(true);
    sample.AllSkin->LoadSkinValue(false);
    display.SetMessageBoxAnswer(display::mbaNone);
    ASSERT_EQ(display.MessageBoxes().size(), before + 1);
    EXPECT_EQ(display.MessageBoxes().back().Text, u"Property img_Logo.Nothing does not exist");
    EXPECT_EQ(display.MessageBoxes().back().Buttons, display::mbbOkCancel);
}

} // namespace skintexttest
