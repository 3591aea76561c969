// Controls in form files: the reader places a control in its parent before
// any property, names it before its owner takes it, and the controls'
// defined properties (explicit bounds, design size, a form's text height)
// go through text and binary forms.

#include "platform/rtl/ComponentStreaming.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/MemoryStream.h"
#include "platform/rtl/ObjectText.h"
#include "platform/rtl/Published.h"
#include "platform/rtl/StringStream.h"
#include "platform/rtl/StringUtils.h"
#include "platform/vcl/Brush.h"
#include "platform/vcl/Charsets.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/Cursors.h"
#include "platform/vcl/CustomPanel.h"
#include "platform/vcl/Font.h"
#include "platform/vcl/GraphicControl.h"
#include "platform/vcl/HostWindow.h"
#include "platform/vcl/Pen.h"
#include "platform/vcl/ScrollingWinControl.h"
#include "platform/vcl/Shape.h"
#include "platform/win/user/UserTesting.h"
#include "platform/win/user/WinUser.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vcl {
namespace {

// Remembers the parent it had when its first property was read.
class TProbe : public TGraphicControl {
    RTL_CLASS(TProbe, TGraphicControl)
public:
    using TGraphicControl::TGraphicControl;
    int Probe = 0;
    bool ProbeRead = false;
    // Stays null until SetProbe first runs. The first test expects the sheet for Probe1 and Panel1
    // for Probe2, which shows each probe was already parented when its first property was read.
    TWinControl* ParentAtFirstProperty = nullptr;

private:
    // Only the first call records Parent(), so a later assignment of Probe cannot overwrite the
    // parent seen at the first read.
    void SetProbe(int value) {
        if (!ProbeRead)
            ParentAtFirstProperty = Parent();
        ProbeRead = true;
        Probe = value;
    }
    // Lets the published table below name the private setter SetProbe.
    friend struct RtlPublished_TProbe;
};
RTL_IMPLEMENT_CLASS(TProbe)
RTL_PUBLISHED(TProbe) {
    // Binds the published Probe property to the field for reading and to SetProbe for writing, so
    // every streamed value passes through SetProbe. Default(0) declares 0 as its default.
    Property(u"Probe", &TProbe::Probe, &TProbe::SetProbe).Default(0);
}

// A form stand-in: its published fields name the classes of its children,
// and it records the names its Notification saw.
class TSheet : public TScrollingWinControl {
    RTL_CLASS(TSheet, TScrollingWinControl)
public:
    using TScrollingWinControl::TScrollingWinControl;
    TPanel* Panel1 = nullptr;
    TProbe* Probe1 = nullptr;
    TProbe* Probe2 = nullptr;
    TShape* Shape1 = nullptr;
    // The name of every component it received, as its Notification saw it.
    std::vector<std::string> Inserted;

protected:
    // Makes the sheet answer as a top-level form. In the TextHeight test the sheet accepts the
    // property while a TPanel child is refused it.
    [[nodiscard]] bool IsTopLevelForm() const override { return true; }
    // The base class runs first; then each insertion is recorded by the name the component already
    // has. An empty string here would mean a control was inserted before being named.
    void Notification(rtl::TComponent* component, rtl::TOperation operation) override {
        inherited::Notification(component, operation);
        if (operation == rtl::opInsert)
            Inserted.push_back(rtl::StringToUtf8(component->Name()));
    }
};
RTL_IMPLEMENT_CLASS(TSheet)
RTL_PUBLISHED(TSheet) {
    // Each Field ties a child's name to a pointer member. After ReadComponent the tests read
    // sheet->Panel1, Probe1 and so on, so a child streamed as Panel1 must land in Panel1.
    Field(u"Panel1", &TSheet::Panel1);
    Field(u"Probe1", &TSheet::Probe1);
    Field(u"Probe2", &TSheet::Probe2);
    Field(u"Shape1", &TSheet::Shape1);
}

// WriteComponent leaves the stream at its end, so ToText rewinds to 0 before converting. It asks
// for "\n" line breaks, which is why the tests can search for lines joined with "\n".
std::string ToText(rtl::TMemoryStream& binary) {
    binary.SetPosition(0);
    rtl::TStringStream text;
    rtl::ObjectBinaryToText(&binary, &text, u"\n");
    return rtl::StringToUtf8(text.DataString());
}

// The position is reset after the conversion so the binary stream is ready for ReadComponent or a
// byte comparison without a further SetPosition.
void ToBinary(const std::string& text, rtl::TMemoryStream& binary) {
    rtl::TStringStream input(rtl::Utf8ToString(text));
    rtl::ObjectTextToBinary(&input, &binary);
    binary.SetPosition(0);
}

// Each sheet lives in a window of the headless desktop, as a form would.
class ControlStreamingTest : public testing::Test {
protected:
    // Resetting the window manager gives every test a fresh headless desktop; the 800 x 600 host
    // window stands in for a form's window.
    void SetUp() override {
        win::ResetWindowManager();
        FHost = testing_host::CreateHostWindow(800, 600);
    }
    // Sheets are freed while the host window they were placed in still exists; only then is the
    // host destroyed.
    void TearDown() override {
        for (TSheet* sheet : FSheets)
            sheet->Free();
        win::DestroyWindow(FHost);
    }

    // Sheets are made with no owner, so nothing else frees them; FSheets keeps each one for
    // TearDown.
    TSheet* NewSheet() {
        auto* sheet = new TSheet(nullptr);
        sheet->SetParentWindow(FHost);
        FSheets.push_back(sheet);
        return sheet;
    }
    // ReadComponent fills the sheet already created here, rather than a new root, from the object
    // text converted to binary.
    TSheet* ReadSheet(const std::string& text) {
        rtl::TMemoryStream binary;
        ToBinary(text, binary);
        TSheet* sheet = NewSheet();
        rtl::ReadComponent(&binary, sheet);
        return sheet;
    }

    win::HWND FHost = nullptr;
    std::vector<TSheet*> FSheets;
};

TEST_F(ControlStreamingTest, AControlIsNamedOwnedAndParentedBeforeItsPropertiesAreRead) {
    // The sheet turns ParentColor off and takes Color 255. Probe1 sits directly on the sheet,
    // while Probe2 is nested in Panel1.
    TSheet* sheet = ReadSheet("object Sheet: TSheet\n"
                              "  Width = 300\n  Height = 200\n  ParentColor = False\n  Color = 255\n"
                              "  object Panel1: TPanel\n    Width = 100\n    Height = 50\n"
                              "    object Probe2: TProbe\n      Probe = 2\n    end\n"
                              "  end\n"
                              "  object Probe1: TProbe\n    Probe = 1\n  end\n"
                              "end\n");
    // Insertions follow the text depth first: Panel1, then its nested Probe2, then Probe1. Each
    // one already carries its name when the owner is notified.
    EXPECT_EQ(sheet->Inserted, (std::vector<std::string>{"Panel1", "Probe2", "Probe1"}));
    ASSERT_TRUE(sheet->Probe1 && sheet->Probe2 && sheet->Panel1);
    EXPECT_EQ(sheet->Probe1->ParentAtFirstProperty, sheet);
    EXPECT_EQ(sheet->Probe2->ParentAtFirstProperty, sheet->Panel1);
    // Although Probe2 is nested in Panel1, its owner is the sheet, the root being read.
    EXPECT_EQ(sheet->Probe2->Owner(), sheet);
    // ControlCount counts direct children only: Panel1 and Probe1, not Probe2.
    EXPECT_EQ(sheet->ControlCount(), 2);
    // The parent's colour, held back while reading, reaches the children.
    EXPECT_EQ(sheet->Probe1->Color(), 255);
    // Probe2 follows the panel it sits on, so the sheet's 255 does not reach it.
    EXPECT_EQ(sheet->Probe2->Color(), clBtnFace) << "the panel's own colour";
}

TEST_F(ControlStreamingTest, ExplicitBoundsAndDesignSizeGoThroughTextAndBinary) {
    TSheet* sheet = NewSheet();
    sheet->SetName(u"Sheet");
    // The sheet's 300 x 200 becomes the DesignSize expected in the written text.
    sheet->SetBounds(0, 0, 300, 200);
    sheet->Panel1 = new TPanel(sheet);
    sheet->Panel1->SetName(u"Panel1");
    sheet->Panel1->SetParent(sheet);
    sheet->Panel1->SetBounds(10, 20, 50, 40);
    sheet->Panel1->SetAlign(alTop); // moves it to (0, 0, 300, 40)
    sheet->Probe1 = new TProbe(sheet);
    sheet->Probe1->SetName(u"Probe1");
    sheet->Probe1->SetParent(sheet);
    // The probe is right-anchored and never moved or resized after this, so none of its explicit
    // bounds differ from its real ones.
    sheet->Probe1->SetBounds(250, 20, 40, 30);
    sheet->Probe1->SetAnchors({akTop, akRight});
    ASSERT_EQ(sheet->Panel1->Width(), 300);
    // SetBounds set the explicit values to (10, 20, 50, 40); the alTop alignment changes only the
    // real bounds.
    ASSERT_EQ(sheet->Panel1->ExplicitLeft(), 10) << "alignment leaves the explicit bounds";

    rtl::TMemoryStream binary;
    rtl::WriteComponent(&binary, sheet);
    const std::string text = ToText(binary);
    const auto has = [&text](const std::string& line) { return text.find(line) != std::string::npos; };
    EXPECT_TRUE(has("  DesignSize = (\n    300\n    200)\n")) << text;
    // The panel's explicit left, top and width (10, 20, 50) differ from its aligned 0, 0, 300, so
    // they are written. Its explicit height of 40 equals its aligned height, so it is not.
    EXPECT_TRUE(has("    ExplicitLeft = 10\n    ExplicitTop = 20\n    ExplicitWidth = 50\n")) << text;
    EXPECT_FALSE(has("ExplicitHeight")) << "the height is the one it has";
    const std::size_t probeAt = text.find("object Probe1");
    ASSERT_NE(probeAt, std::string::npos);
    // The search is limited to the Probe1 block, from "object Probe1" to its closing "\n  end", so
    // the panel's Explicit lines do not count.
    EXPECT_EQ(text.substr(probeAt, text.find("\n  end", probeAt) - probeAt).find("Explicit"),
              std::string::npos)
        << "nothing moved it";
    EXPECT_FALSE(has("TextHeight")) << "read, never written";

    // Turning the text back into binary must reproduce the written bytes exactly, so the text form
    // loses nothing.
    rtl::TMemoryStream again;
    ToBinary(text, again);
    ASSERT_EQ(again.Size(), binary.Size());
    EXPECT_EQ(std::memcmp(again.Memory(), binary.Memory(), static_cast<std::size_t>(binary.Size())), 0);

    // Reading into a fresh sheet realigns the panel to 0, 0, 300, 40. Its explicit bounds still
    // come back as written, with the height 40 taken from its real height.
    TSheet* copy = NewSheet();
    rtl::ReadComponent(&again, copy);
    ASSERT_TRUE(copy->Panel1);
    const TControl* panel = copy->Panel1;
    EXPECT_EQ((std::vector<int>{panel->Left(), panel->Top(), panel->Width(), panel->Height()}),
              (std::vector<int>{0, 0, 300, 40}));
    EXPECT_EQ((std::vector<int>{panel->ExplicitLeft(), panel->ExplicitTop(), panel->ExplicitWidth(),
                                panel->ExplicitHeight()}),
              (std::vector<int>{10, 20, 50, 40}));
    // For the probe, the explicit bounds equal its streamed bounds because nothing moved it.
    const TControl* probe = copy->Probe1;
    EXPECT_EQ((std::vector<int>{probe->ExplicitLeft(), probe->ExplicitTop(), probe->ExplicitWidth(),
                                probe->ExplicitHeight()}),
              (std::vector<int>{250, 20, 40, 30}));
}

// A sheet read at another size than it was designed at: the anchored
// child keeps its distance to the right edge of the design size.
TEST_F(ControlStreamingTest, AnchoredChildrenAreLaidOutAgainstTheDesignSize) {
    struct TRow {
        const char* Name;
        const char* DesignSize;
        int Left;
    };
    // With a DesignSize of 300 and a read width of 400, the right-anchored probe keeps its
    // 10-pixel gap to the right edge (250 + 40 = 290 of 300), so it moves by 100 to 350. With no
    // DesignSize, the loaded width of 400 counts as designed and the probe stays at 250.
    const TRow rows[] = {
        {"with a design size", "  DesignSize = (\n    300\n    200)\n", 350},
        {"without one the read size is taken as designed", "", 250},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        TSheet* sheet =
            ReadSheet(std::string("object Sheet: TSheet\n  Width = 400\n  Height = 300\n") + row.DesignSize +
                      "  object Probe1: TProbe\n    Left = 250\n    Top = 20\n    Width = 40\n"
                      "    Height = 30\n    Anchors = [akTop, akRight]\n  end\nend\n");
        ASSERT_TRUE(sheet->Probe1);
        EXPECT_EQ(sheet->Probe1->Left(), row.Left);
        // Widening the sheet from 400 to 500 moves the right-anchored probe a further 100.
        sheet->SetWidth(500);
        EXPECT_EQ(sheet->Probe1->Left(), row.Left + 100) << "the anchors hold after loading";
    }
}

TEST_F(ControlStreamingTest, AFormsTextHeightIsReadAndIgnoredOtherControlsHaveNone) {
    // TextHeight comes before Width, so reading Width as 120 shows the reader skips the value and
    // goes on.
    TSheet* sheet = ReadSheet("object Sheet: TSheet\n  TextHeight = 15\n  Width = 120\nend\n");
    EXPECT_EQ(sheet->Width(), 120) << "what follows is read";

    rtl::TMemoryStream binary;
    ToBinary("object Sheet: TSheet\n  object Panel1: TPanel\n    TextHeight = 15\n  end\nend\n", binary);
    TSheet* other = NewSheet();
    // ADD_FAILURE fires only if the read returns normally. The EReadError message names the
    // component and the property as Panel1.TextHeight. The half-read sheet is still freed in
    // TearDown because NewSheet recorded it.
    try {
        rtl::ReadComponent(&binary, other);
        ADD_FAILURE();
    } catch (const rtl::EReadError& e) {
        EXPECT_EQ(e.Message(), u"Error reading Panel1.TextHeight: Property TextHeight does not exist");
    }
}

namespace names {
// These hold the functions the slots held before the swap, so the replacements can forward to them
// and the test can put them back.
bool (*SavedIdentToColor)(rtl::StringView, std::int32_t&) = nullptr;
bool (*SavedColorToIdent)(std::int32_t, rtl::String&) = nullptr;
constexpr TColor Accent = 0x336699;
// A skin's colour name, added the way the skin library adds its names.
bool IdentToColorWithAccent(rtl::StringView ident, std::int32_t& color) {
    if (rtl::SameText(ident, u"clAccent")) {
        color = Accent;
        return true;
    }
    return SavedIdentToColor(ident, color);
}
// This is the writing direction: Accent becomes clAccent, and every other value is passed on to
// the saved function.
bool ColorToIdentWithAccent(std::int32_t color, rtl::String& ident) {
    if (color == Accent) {
        ident = u"clAccent";
        return true;
    }
    return SavedColorToIdent(color, ident);
}
} // namespace names

TEST_F(ControlStreamingTest, ColoursCursorsAndCharsetsAreWrittenAndReadByName) {
    TSheet* sheet = NewSheet();
    sheet->SetName(u"Sheet");
    auto* panel = new TPanel(sheet);
    panel->SetName(u"Panel1");
    panel->SetParent(sheet);
    panel->SetColor(clWhite);
    panel->Font()->SetColor(clRed);
    panel->Font()->SetCharset(204); // RUSSIAN_CHARSET
    panel->SetCursor(crHandPoint);
    auto* shape = new TShape(sheet);
    shape->SetName(u"Shape1");
    shape->SetParent(sheet);
    shape->Brush()->SetColor(clSkyBlue);
    shape->Pen()->SetColor(clNone);
    auto* probe = new TProbe(sheet);
    probe->SetName(u"Probe1");
    probe->SetParent(sheet);
    // 0x123456 has no colour name, so it is written as its decimal value 1193046, as the last
    // expected line shows.
    probe->SetColor(0x123456);

    rtl::TMemoryStream binary;
    rtl::WriteComponent(&binary, sheet);
    std::string text = ToText(binary);
    const auto has = [&text](const std::string& line) { return text.find(line) != std::string::npos; };
    // Four-space indents are the properties of the sheet's children. Nested objects such as Font,
    // Brush and Pen appear as dotted names.
    for (const char* line :
         {"    Color = clWhite\n", "    Font.Charset = RUSSIAN_CHARSET\n", "    Font.Color = clRed\n",
          "    Cursor = crHandPoint\n", "    Brush.Color = clSkyBlue\n", "    Pen.Color = clNone\n",
          "    Color = 1193046\n"})
        EXPECT_TRUE(has(line)) << line << text;

    // Names are read without case.
    for (const char* name : {"clWhite", "clRed", "clSkyBlue", "crHandPoint"})
        text.replace(text.find(name), std::strlen(name),
                     rtl::StringToUtf8(rtl::UpperCase(rtl::Utf8ToString(name))));
    // The text now carries the names in upper case, and reading must still give the same values.
    TSheet* copy = ReadSheet(text);
    ASSERT_TRUE(copy->Panel1 && copy->Shape1 && copy->Probe1);
    EXPECT_EQ(copy->Panel1->Color(), clWhite);
    EXPECT_EQ(copy->Panel1->Font()->Color(), clRed);
    EXPECT_EQ(copy->Panel1->Font()->Charset(), 204);
    EXPECT_EQ(copy->Panel1->Cursor(), crHandPoint);
    EXPECT_EQ(copy->Shape1->Brush()->Color(), clSkyBlue);
    EXPECT_EQ(copy->Shape1->Pen()->Color(), clNone);
    EXPECT_EQ(copy->Probe1->Color(), 0x123456);

    // A name the colour routines' replacement knows goes both ways too.
    names::SavedIdentToColor = IdentToColorSlot.Exchange(&names::IdentToColorWithAccent);
    names::SavedColorToIdent = ColorToIdentSlot.Exchange(&names::ColorToIdentWithAccent);
    TSheet* skinned =
        ReadSheet("object Sheet: TSheet\n  object Probe1: TProbe\n    Color = clAccent\n  end\nend\n");
    // Here a value is taken instead of asserting, so the slots below are always restored before
    // any check can end the test early.
    const TColor read = skinned->Probe1 ? skinned->Probe1->Color() : clNone;
    rtl::TMemoryStream again;
    rtl::WriteComponent(&again, skinned);
    // The original functions go back before the expectations, so a failure cannot leave later
    // tests with the replacement names.
    IdentToColorSlot.Exchange(names::SavedIdentToColor);
    ColorToIdentSlot.Exchange(names::SavedColorToIdent);
    EXPECT_EQ(read, names::Accent);
    EXPECT_NE(ToText(again).find("    Color = clAccent\n"), std::string::npos);
}

} // namespace
} // namespace vcl
