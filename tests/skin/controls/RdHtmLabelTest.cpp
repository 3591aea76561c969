// The HTML label over the real fonts (Lato for "Segoe UI"): its text and
// plain text, stored defaults, auto size from the measured markup, links
// under the mouse as painted (alignment, layout, text border), cursors,
// clicks, hints per link, band repaints, the link items' fonts, and pixels
// through the GDI alpha hooks.

#include "skin/controls/RdHtmLabel.h"

#include "HtmlTestSupport.h"
#include "platform/rtl/ComponentStreaming.h"
#include "platform/rtl/MemoryStream.h"
#include "platform/rtl/ObjectText.h"
#include "platform/rtl/StringStream.h"
#include "platform/vcl/HintInfo.h"
#include "platform/vcl/HostWindow.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/Screen.h"
#include "platform/vcl/SizeConstraints.h"
#include "platform/vcl/WinControl.h"
#include "platform/win/user/WinUser.h"
#include "skin/controls/RdHtmLabelLink.h"
#include "skin/controls/RdHtmLabelLinks.h"
#include "skin/framework/RdFont.h"
#include "skin/framework/RdSizeConstraints.h"
#include "skin/framework/SkinClass.h"
#include "skin/imaging/DesignRect.h"
#include "support/NamedRows.h"
#include "support/skin/PremulSurface.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace skin;
using htmltest::TMeasure;

namespace {

// Negative, so GDI reads it as a character height; TMeasure uses the same value so measured widths
// match the label's.
constexpr int FontHeight = -16;
constexpr std::uint32_t White = 0xFFFFFFFFu;

// Packs coordinates like a mouse message's lParam, x in the low 16 bits and y in the high 16 bits;
// Pos(3, 5) gives 0x00050003.
win::LPARAM Pos(int x, int y) {
    return static_cast<win::LPARAM>((static_cast<std::uint32_t>(y) << 16) | static_cast<std::uint32_t>(x));
}

// Converts to UTF-8 so streamed text can be searched with std::string::find and printed in failure
// messages.
std::string Utf8(const rtl::String& s) {
    return rtl::StringToUtf8(s);
}

// A label of the main window's font in a window of the headless desktop,
// so that repaints reach a real parent.
class RdHtmLabelTest : public ::testing::Test {
protected:
    // Parent fills a real host window, and the label's font is set before it is parented.
    void SetUp() override {
        FHost = vcl::testing_host::CreateHostWindow(600, 400);
        Parent.SetBounds(0, 0, 600, 400);
        Parent.SetParentWindow(FHost);
        Label.Font()->SetName(u"Segoe UI");
        Label.Font()->SetHeight(FontHeight);
        Label.SetParent(&Parent);
    }
    // Undoes SetUp in reverse order: the label leaves the parent, and the parent leaves the host,
    // before the host window is destroyed.
    void TearDown() override {
        Label.SetParent(nullptr);
        Parent.SetParentWindow(nullptr);
        win::DestroyWindow(FHost);
    }

    // Fixed size, markup set, the mouse inside.
    void Fixed(int width, int height, const rtl::String& markup) {
        Label.SetBounds(0, 0, width, height);
        Label.SetCaption(markup);
        // Sends the mouse-enter message before any move, as the real mouse would.
        Label.Perform(vcl::CM_MOUSEENTER, 0, 0);
    }
    void Move(int x, int y) { Label.Perform(win::WM_MOUSEMOVE, 0, Pos(x, y)); }
    void Click(int downX, int upX, int y) {
        // Only the press carries MK_LBUTTON; the release reports no buttons down.
        Label.Perform(win::WM_LBUTTONDOWN, win::MK_LBUTTON, Pos(downX, y));
        Label.Perform(win::WM_LBUTTONUP, 0, Pos(upX, y));
    }
    // Fills the record with the label's hint and client rectangle, as the hint machinery would;
    // CM_HINTSHOW may overwrite either.
    vcl::THintInfo AskHint() {
        vcl::THintInfo info;
        info.HintStr = Label.Hint();
        info.CursorRect = Label.ClientRect();
        Label.Perform(vcl::CM_HINTSHOW, 0, reinterpret_cast<win::LPARAM>(&info));
        return info;
    }
    TRdHtmLabelLink* AddLink() { return Label.LinkItems()->Add(); }

    htmltest::TPinnedFonts Fonts;
    TMeasure Text{FontHeight};
    win::HWND FHost = nullptr;
    // Declared before Label, so Label is destroyed first and never outlives its parent.
    vcl::TWinControl Parent{nullptr};
    TRdHtmLabel Label{nullptr};
};

// Each row checks three views of one caption: the stored lines, Caption with lines joined by <BR>,
// and PlainText with tags removed and line breaks as CR LF.
TEST_F(RdHtmLabelTest, LinesCaptionAndPlainText) {
    const struct {
        const char* name;
        const char16_t* caption;
        std::vector<rtl::String> lines;
        const char16_t* joined;
        const char16_t* plain;
    } rows[] = {
        {"CR LF makes two lines", u"a\r\nb", {u"a", u"b"}, u"a<BR>b", u"a\r\nb"},
        {"tags go, entities stay",
         u"<B>x</B> &amp; <A HREF=h>y</A>",
         {u"<B>x</B> &amp; <A HREF=h>y</A>"},
         u"<B>x</B> &amp; <A HREF=h>y</A>",
         u"x &amp; y"},
        {"a break in markup keeps its line break",
         u"one<br>two",
         {u"one<br>two"},
         u"one<br>two",
         u"one\r\ntwo"},
    };
    for (const auto& row : rows) {
        // Row 1: "a\r\nb" becomes two lines, reads back as "a<BR>b" and plainly as "a\r\nb"; row 3
        // keeps "<br>" inside one line but its plain text still breaks there.
        Label.SetCaption(row.caption);
        std::vector<rtl::String> lines;
        lines.reserve(std::size_t(Label.Lines()->Count()));
        for (int i = 0; i < Label.Lines()->Count(); ++i)
            lines.push_back(Label.Lines()->Strings(i));
        EXPECT_EQ(lines, row.lines) << row.name;
        EXPECT_EQ(Label.Caption(), row.joined) << row.name;
        EXPECT_EQ(Label.PlainText(), row.plain) << row.name;
    }
    // Setting null lines empties the caption.
    Label.SetLines(nullptr);
    EXPECT_EQ(Label.Caption(), u"");
}

// The label declares other defaults than the plain label; a form stores
// only what differs from them, and link items only when there are some.
TEST_F(RdHtmLabelTest, StoresWhatDiffersFromItsDefaultsAndReadsItBack) {
    // Streams the component to binary, then converts that to the readable object text so property
    // names can be searched.
    const auto textOf = [](rtl::TComponent* component) {
        rtl::TMemoryStream binary;
        rtl::WriteComponent(&binary, component);
        binary.SetPosition(0);
        rtl::TStringStream text;
        rtl::ObjectBinaryToText(&binary, &text, u"\n");
        return Utf8(text.DataString());
    };
    TRdHtmLabel fresh(nullptr);
    fresh.SetName(u"lbl_Fresh");
    const std::string plain = textOf(&fresh);
    // A freshly made label writes none of these, so every one is at its declared default.
    for (const char* name : {"AutoSize", "WordWrap", "WrapChar", "LinkItems", "LineSpacing"})
        EXPECT_EQ(plain.find(name), std::string::npos) << name << " in\n" << plain;
    // The plain label stores AutoSize False, so its default differs from the HTML label's, where
    // only AutoSize True is stored.
    TRdLabel label(nullptr);
    label.SetAutoSize(false);
    label.SetWordWrap(true);
    const std::string base = textOf(&label);
    EXPECT_NE(base.find("AutoSize = False"), std::string::npos) << base;
    EXPECT_NE(base.find("WordWrap = True"), std::string::npos) << base;

    fresh.SetAutoSize(true);
    fresh.SetCaption(u"one\r\n<A HREF=x>two</A>");
    TRdHtmLabelLink* link = fresh.LinkItems()->Add();
    link->SetHint(u"Open it");
    link->SetMaxLine(1);
    link->Font()->SetColor(vcl::clRed);
    const std::string text = textOf(&fresh);
    EXPECT_NE(text.find("AutoSize = True"), std::string::npos) << text;
    EXPECT_NE(text.find("LinkItems = <"), std::string::npos) << text;
    EXPECT_NE(text.find("MaxLine = 1"), std::string::npos) << text;
    // The item's underline is its default style, so no style entry is written.
    EXPECT_EQ(text.find("Font.Style"), std::string::npos) << "the underline is the item's default\n" << text;

    TRdHtmLabel copy(nullptr);
    rtl::TMemoryStream binary;
    rtl::WriteComponent(&binary, &fresh);
    binary.SetPosition(0);
    rtl::ReadComponent(&binary, &copy);
    EXPECT_TRUE(copy.AutoSize());
    // The CR LF in the caption comes back as <BR>, since lines are joined with it.
    EXPECT_EQ(copy.Caption(), u"one<BR><A HREF=x>two</A>");
    ASSERT_EQ(copy.LinkItems()->Count(), 1);
    const TRdHtmLabelLink* read = copy.LinkItems()->Items(0);
    EXPECT_EQ(read->Hint(), u"Open it");
    EXPECT_EQ(read->MaxLine(), 1);
    EXPECT_EQ(read->Font()->Color(), vcl::clRed);
    EXPECT_TRUE(read->Font()->Style().Contains(vcl::fsUnderline));
    // The read item's font height matches the label font's rather than a stored value.
    EXPECT_EQ(read->Font()->Height(), copy.Font()->Height());
}

// Auto size is the widest line and the lines' height plus the text border.
TEST_F(RdHtmLabelTest, AutoSizeIsTheMeasuredMarkupPlusTheBorder) {
    // Expected sizes add measured runs in their own weights: row 2 is "Hello " plain plus "world"
    // bold, plus 3 on each side.
    const TMeasure bold(FontHeight, u"Segoe UI", win::FW_BOLD);
    const int line = Text.TextHeight();
    const struct {
        const char* name;
        const char16_t* markup;
        int border;
        int width, height;
    } rows[] = {
        {"one line", u"Hello world", 0, Text.Width(u"Hello world"), line},
        {"bold run", u"Hello <B>world</B>", 3, Text.Width(u"Hello ") + bold.Width(u"world"), line},
        {"two lines, the wider counts", u"short<BR>a longer line", 5, Text.Width(u"a longer line"), 2 * line},
        {"empty markup keeps one line", u"", 2, 0, line},
    };
    for (const auto& row : rows) {
        TRdHtmLabel label(nullptr);
        label.Font()->SetName(u"Segoe UI");
        label.Font()->SetHeight(FontHeight);
        label.TextBorder()->SetValue(row.border, row.border, row.border, row.border);
        label.SetBounds(0, 0, 10, 10);
        // With word wrap the current width would be the wrap width.
        label.SetWordWrap(false);
        label.SetAutoSize(true);
        label.SetCaption(row.markup);
        // A zero width marks the empty row: nothing is measured, so the 10-pixel bounds stay.
        if (row.width == 0) {
            EXPECT_EQ(label.Width(), 10) << row.name << ": nothing measured, nothing changed";
            continue;
        }
        EXPECT_EQ(label.Width(), row.width + 2 * row.border) << row.name;
        EXPECT_EQ(label.Height(), row.height + 2 * row.border) << row.name;
        int w = 0;
        int h = 0;
        // Asks for the markup size with a 1000-pixel limit; the result is compared without the
        // text border.
        label.CalcHtmlSize(w, h, 1000);
        EXPECT_EQ(w, row.width) << row.name << ": CalcHtmlSize leaves the border out";
        EXPECT_EQ(h, row.height) << row.name;
    }
}

// The widest line of words wrapped greedily into width, by the text layer's
// widths.
int WidestWrappedLine(const TMeasure& text, const std::vector<rtl::String>& words, int width, int& lines) {
    int widest = 0;
    rtl::String current;
    lines = 0;
    for (const rtl::String& word : words) {
        rtl::String longer = current;
        if (!longer.empty())
            longer += u" ";
        longer += word;
        if (!current.empty() && text.Width(longer) > width) {
            widest = std::max(widest, text.Width(current));
            ++lines;
            current = word;
        } else {
            current = longer;
        }
    }
    ++lines;
    return std::max(widest, text.Width(current));
}

TEST_F(RdHtmLabelTest, AutoSizeWrapsWithinTheMaximumWidth) {
    const std::vector<rtl::String> words{u"one",    u"two",    u"three",   u"four", u"five",
                                         u"six",    u"seven",  u"eight",   u"nine", u"ten",
                                         u"eleven", u"twelve", u"thirteen"};
    rtl::String markup;
    for (const rtl::String& word : words)
        markup += (markup.empty() ? u"" : u" ") + word;
    for (const bool right : {false, true}) {
        TRdHtmLabel label(nullptr);
        label.Font()->SetName(u"Segoe UI");
        label.Font()->SetHeight(FontHeight);
        label.TextBorder()->SetValue(4, 4, 4, 4);
        // Starts at left 300 and width 50, so the right edge is at 350 before auto size grows the
        // label.
        label.SetBounds(300, 10, 50, 20);
        label.SetAlignment(right ? vcl::taRightJustify : vcl::taLeftJustify);
        label.Constraints()->SetMaxWidth(200);
        label.SetAutoSize(true);
        label.SetCaption(markup);
        int lines = 0;
        // The wrap width is the 200 maximum less the 4-pixel border on each side, 192.
        const int widest = WidestWrappedLine(Text, words, 200 - 8, lines);
        EXPECT_GT(lines, 2);
        EXPECT_EQ(label.Width(), widest + 8) << "right: " << right;
        EXPECT_EQ(label.Height(), lines * Text.TextHeight() + 8) << "right: " << right;
        // Right alignment keeps the right edge at 350 as the label widens; left alignment keeps
        // the left edge at 300.
        EXPECT_EQ(label.Left() + label.Width(), right ? 350 : 300 + label.Width()) << "right: " << right;
        EXPECT_FALSE(label.FoundTextOutOfRect());
    }
}

// Links are found where painting puts them: by alignment, by layout, inside
// the text border.
TEST_F(RdHtmLabelTest, TheLinkUnderTheMouseIsWhereItIsPainted) {
    // gap is where "second" starts, since it includes the space; both is where it ends.
    const int line = Text.TextHeight();
    const int first = Text.Width(u"first");
    const int gap = Text.Width(u"first ");
    const int both = Text.Width(u"first second");
    const struct {
        const char* name;
        vcl::TAlignment alignment;
        vcl::TTextLayout layout;
        int border;
        int left, top; // of the line
    } rows[] = {
        {"left, top", vcl::taLeftJustify, vcl::tlTop, 0, 0, 0},
        {"right, centre", vcl::taRightJustify, vcl::tlCenter, 0, 300 - both, (60 - line) / 2},
        {"centre, bottom, border 5", vcl::taCenter, vcl::tlBottom, 5, 5 + (290 - both) / 2, 60 - 5 - line},
    };
    for (const auto& row : rows) {
        // Leaving first makes each row start from no hover, since Fixed sends mouse-enter again.
        Label.Perform(vcl::CM_MOUSELEAVE, 0, 0);
        Label.SetAlignment(row.alignment);
        Label.SetLayout(row.layout);
        Label.TextBorder()->SetValue(row.border, row.border, row.border, row.border);
        Fixed(300, 60, u"<A HREF=one>first</A> <A HREF=two>second</A>");
        // One pixel inside "second": link 1, whose rectangle runs from gap to both over one line.
        Move(row.left + gap + 1, row.top + 2);
        EXPECT_EQ(Label.MouseHoverLinkId(), 1) << row.name;
        const vcl::TRect r = Label.MouseHoverLinkRect();
        EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}),
                  (std::vector<int>{row.left + gap, row.top, row.left + both, row.top + line}))
            << row.name;
        // The last pixel inside "first", at its right and bottom edges, still counts as link 0.
        Move(row.left + first - 1, row.top + line - 1);
        EXPECT_EQ(Label.MouseHoverLinkId(), 0) << row.name;
        // Just past "first" lies the space, which belongs to no link.
        Move(row.left + first + 1, row.top + 2); // the space between
        EXPECT_EQ(Label.MouseHoverLinkId(), -1) << row.name;
        // y = top + line is the first row under the line, so the rectangle's bottom is exclusive.
        Move(row.left + 1, row.top + line);
        EXPECT_EQ(Label.MouseHoverLinkId(), -1) << row.name << ": below the line";
    }
}

// Tracks the mouse moves the label passes on.
struct TMoveSpy : rtl::TObject {
    int Moves = 0;
    void Moved(rtl::TObject*, vcl::TShiftState, int, int) { ++Moves; }
};

// A hover change repaints the bands of the two links only; the same
// position does nothing at all; a hover font that follows the normal font
// repaints nothing.
TEST_F(RdHtmLabelTest, HoverRepaintsOnlyTheBandsOfTheLinksInvolved) {
    const int line = Text.TextHeight();
    Fixed(300, 3 * line, u"<A HREF=a>zero</A><BR>plain<BR><A HREF=b>two</A>");
    for (int i = 0; i < 2; ++i)
        AddLink()->FontHover()->SetColor(vcl::clRed);
    TMoveSpy spy;
    Label.OnMouseMove = vcl::TMouseMoveEvent(&spy, &TMoveSpy::Moved);
    TRdSkinClass& skin = *Label.AllSkin();
    const auto band = [&](int top) { return std::vector<int>{0, top, 300, top + line}; };
    const auto dirty = [&] {
        const vcl::TRect& r = skin.DrawBufferRect();
        return std::vector<int>{r.left, r.top, r.right, r.bottom};
    };
    // As after a paint: the draw buffer holds all of the label.
    const auto painted = [&] {
        skin.SetDrawBufferTk(5);
        skin.DrawBufferRect() = {};
    };
    painted();
    Move(2, 2);
    ASSERT_EQ(Label.MouseHoverLinkId(), 0);
    EXPECT_EQ(skin.DrawBufferTk(), 0u);
    EXPECT_EQ(dirty(), band(0)) << "entering link 0";

    painted();
    Move(2, 2);
    // The first Move(2, 2) counted 1; repeating the position does not reach OnMouseMove.
    EXPECT_EQ(spy.Moves, 1) << "the same position is not even passed on";
    Move(3, 3);
    EXPECT_EQ(spy.Moves, 2);
    EXPECT_EQ(skin.DrawBufferTk(), 5u) << "within the same link";

    Move(3, line + 2);
    EXPECT_EQ(Label.MouseHoverLinkId(), -1);
    EXPECT_EQ(skin.DrawBufferTk(), 0u);
    EXPECT_EQ(dirty(), band(0)) << "leaving link 0 for plain text";

    painted();
    Move(3, 2 * line + 2);
    EXPECT_EQ(dirty(), band(2 * line)) << "entering link 1";
    painted();
    Move(3, 2);
    // Leaving link 1 and entering link 0 dirties both bands; their union spans 0 to 3 * line.
    EXPECT_EQ(dirty(), (std::vector<int>{0, 0, 300, 3 * line})) << "from link 1 to link 0: both bands";

    // Hover fonts that look like the normal ones.
    for (int i = 0; i < 2; ++i)
        Label.LinkItems()->Items(i)->FontHover()->SetParentFontFlag(true);
    painted();
    Move(3, 2 * line + 2);
    EXPECT_EQ(Label.MouseHoverLinkId(), 1);
    EXPECT_EQ(skin.DrawBufferTk(), 5u);
    // Clears the handler before spy, a local, goes out of scope.
    Label.OnMouseMove = {};
}

TEST_F(RdHtmLabelTest, TheCursorFollowsTheLinksAndIsRestored) {
    const int line = Text.TextHeight();
    // Three anchors but two items: link 0 has its own cursor, link 1 uses crDefault, link 2 has no
    // item.
    Fixed(300, 3 * line, u"<A>zero</A><BR><A>one</A><BR><A>two</A> plain");
    AddLink()->SetCursor(vcl::crHandPoint);
    AddLink(); // crDefault: the label's own cursor
    // The screen cursor is set to crIBeam so the test can see it restored once the mouse is off
    // the links.
    Label.SetCursor(vcl::crHelp);
    vcl::Screen->SetCursor(vcl::crIBeam);
    const struct {
        const char* name;
        int y;
        vcl::TCursor expected;
    } moves[] = {
        {"link 0", 2, vcl::crHandPoint},
        {"link 1 has no cursor of its own", line + 2, vcl::crHelp},
        {"link 2 has no item", 2 * line + 2, vcl::crHelp},
        {"off the links: restored", 3 * line - 2, vcl::crIBeam},
    };
    int x = 2;
    for (const auto& move : moves) {
        Move(move.y == 3 * line - 2 ? Text.Width(u"two pl") : x++, move.y);
        EXPECT_EQ(vcl::Screen->Cursor(), move.expected) << move.name;
    }
    Move(2, 2);
    ASSERT_EQ(vcl::Screen->Cursor(), vcl::crHandPoint);
    Label.Perform(vcl::CM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(vcl::Screen->Cursor(), vcl::crDefault) << "leaving the label";
    // -2 after leaving the label, unlike -1 for a point inside it on no link.
    EXPECT_EQ(Label.MouseHoverLinkId(), -2);
    vcl::Screen->SetCursor(vcl::crDefault);
}

// Counts clicks and sees the label's state when they come.
struct TClickSpy : rtl::TObject {
    std::vector<rtl::TObject*> Senders;
    TRdHtmLabel* Label = nullptr;
    bool LabelStillDown = false;
    // Records whether the label still reported the mouse as down during any click.
    void Clicked(rtl::TObject* sender) {
        Senders.push_back(sender);
        LabelStillDown = LabelStillDown || Label->IsMouseDown();
    }
};

TEST_F(RdHtmLabelTest, AClickNeedsPressAndReleaseOnTheSameLink) {
    const int one = Text.Width(u"one ");
    Fixed(300, 30, u"<A>one</A> <A>two</A> <A>three</A>");
    TClickSpy spy;
    spy.Label = &Label;
    TRdHtmLabelLink* first = AddLink();
    TRdHtmLabelLink* second = AddLink();
    first->OnClick = rtl::TNotifyEvent(&spy, &TClickSpy::Clicked);
    second->OnClick = rtl::TNotifyEvent(&spy, &TClickSpy::Clicked);
    // Pressed at x 2 in "one", released at one + 2 in "two": different links, no click.
    Click(2, one + 2, 5);
    EXPECT_TRUE(spy.Senders.empty()) << "pressed on link 0, released on link 1";
    Click(2, 4, 5);
    EXPECT_EQ(spy.Senders, (std::vector<rtl::TObject*>{first}));
    EXPECT_FALSE(spy.LabelStillDown) << "after the label's own mouse-up handling";
    EXPECT_EQ(Label.MouseDownLinkId(), -1);
    // Two pixels into "three", the third anchor, which has no item.
    const int three = Text.Width(u"one two ") + 2;
    Click(three, three, 5);
    EXPECT_EQ(spy.Senders.size(), 1u) << "an anchor without an item fires nothing";
    Move(three + 1, 5);
    EXPECT_EQ(Label.MouseHoverLinkId(), 2) << "but is found";
}

// The hint asked for on a link is the link's own, with the link's box as
// cursor rectangle; elsewhere the label's, cut or not.
TEST_F(RdHtmLabelTest, HintsPerLink) {
    const rtl::String longText = u"a link text far too long for one line of this label";
    struct TRow {
        const char* name;
        const char16_t* hint;
        const char16_t* expected;
        int maxLine; // -1: the link fits
        bool autoShow;
        bool linkRect;
    };
    // A 150-pixel width with MaxLine 1 cuts the long link to one line with an ellipsis; 600 lets
    // it fit.
    const TRow rows[] = {
        {"its hint", u"Open", u"Open", -1, false, true},
        {"auto hint, fits: the label's", u"Open", u"LabelHint", -1, true, false},
        {"auto hint, cut: its hint", u"Open", u"Open", 1, true, true},
        {"auto hint, cut, no hint: its text", u"", nullptr, 1, true, true},
        {"no hint at all", u"", u"LabelHint", 1, false, false},
    };
    for (const TRow& row : rows) {
        Label.LinkItems()->Clear();
        Label.Perform(vcl::CM_MOUSELEAVE, 0, 0);
        Label.SetHint(u"LabelHint");
        TRdHtmLabelLink* link = AddLink();
        link->SetHint(row.hint);
        link->SetAutoShowHint(row.autoShow);
        link->SetMaxLine(row.maxLine);
        Fixed(row.maxLine == 1 ? 150 : 600, 60, u"<A HREF=x>" + longText + u"</A>");
        Move(3, 3);
        ASSERT_EQ(Label.MouseHoverLinkId(), 0) << row.name;
        EXPECT_EQ(link->FoundTextEllipsis(), row.maxLine == 1) << row.name;
        EXPECT_EQ(link->LinkPlainText(), longText) << row.name;
        const vcl::THintInfo info = AskHint();
        // A null expected hint means the link's plain text is shown.
        EXPECT_EQ(info.HintStr, row.expected ? rtl::String(row.expected) : longText) << row.name;
        const vcl::TRect expected = row.linkRect ? Label.MouseHoverLinkRect() : Label.ClientRect();
        // Only the right and bottom edges are compared.
        EXPECT_EQ(info.CursorRect.right, expected.right) << row.name;
        EXPECT_EQ(info.CursorRect.bottom, expected.bottom) << row.name;
    }
}

TEST_F(RdHtmLabelTest, TheLabelsAutoHintShowsThePlainTextOnlyWhenCut) {
    Label.SetAutoShowHint(true);
    EXPECT_TRUE(Label.ShowHint());
    // Two lines of height for three lines of markup, so the third does not fit.
    Fixed(400, 2 * Text.TextHeight(), u"one<BR>two<BR><B>three</B>");
    // The out-of-rect check follows a paint into a scratch surface.
    Label.DrawTo(testsupport::TPremulSurface(400, 60, White).DC(), 0, 0);
    EXPECT_TRUE(Label.FoundTextOutOfRect());
    // The hint is the plain text, with tags removed and lines joined by CR LF.
    EXPECT_EQ(AskHint().HintStr, u"one\r\ntwo\r\nthree");
    Label.SetCaption(u"one<BR>two");
    Label.DrawTo(testsupport::TPremulSurface(400, 60, White).DC(), 0, 0);
    EXPECT_FALSE(Label.FoundTextOutOfRect()) << "the last line ends exactly at the bottom";
    EXPECT_EQ(AskHint().HintStr, u"");
}

TEST_F(RdHtmLabelTest, LinkFontsFollowTheLabelFont) {
    TRdHtmLabelLink* link = AddLink();
    TRdFont* font = link->Font();
    EXPECT_EQ(font->Height(), FontHeight);
    // A new item's font takes the label's height with underline added, and the style is not
    // stored.
    EXPECT_EQ(font->Style(), vcl::TFontStyles{vcl::fsUnderline});
    EXPECT_EQ(link->FontHover()->Style(), vcl::TFontStyles{vcl::fsUnderline});
    EXPECT_FALSE(font->IsStyleStored());

    Label.Font()->SetHeight(-20);
    Label.Font()->SetStyle(vcl::TFontStyles{vcl::fsItalic});
    EXPECT_EQ(font->Height(), -20);
    // The label's italic is merged with the item's underline, which is then stored because it
    // differs from plain underline.
    EXPECT_EQ(font->Style(), (vcl::TFontStyles{vcl::fsItalic, vcl::fsUnderline})) << "underline kept";
    EXPECT_EQ(link->FontHover()->Height(), -20) << "the hover font follows the link font";
    EXPECT_TRUE(font->IsStyleStored()) << "anything but the plain underline is stored";

    // Once the style is set explicitly it no longer follows the label, though the height still
    // does.
    font->SetStyle(vcl::TFontStyles{vcl::fsBold});
    Label.Font()->SetHeight(-12);
    EXPECT_EQ(font->Style(), vcl::TFontStyles{vcl::fsBold}) << "a style set explicitly stays";
    EXPECT_EQ(font->Height(), -12);
}

TEST_F(RdHtmLabelTest, LinkItemChangesLayTheLabelOut) {
    const TMeasure bold(FontHeight, u"Segoe UI", win::FW_BOLD);
    Label.SetWordWrap(false);
    Label.SetAutoSize(true);
    Label.SetCaption(u"<A HREF=x>a link</A>");
    EXPECT_EQ(Label.Width(), Text.Width(u"a link"));
    TRdHtmLabelLink* link = AddLink();
    // Adding an item underlines the link without changing its width.
    EXPECT_EQ(Label.Width(), Text.Width(u"a link")) << "underlined, as wide";
    link->Font()->SetStyle(vcl::TFontStyles{vcl::fsBold});
    EXPECT_EQ(Label.Width(), bold.Width(u"a link"));
    Label.SetAutoSize(false);
    Label.SetWordWrap(true);
    Label.SetBounds(0, 0, 80, 100);
    Label.SetCaption(u"<A HREF=x>a link text that wraps</A>");
    EXPECT_FALSE(link->FoundTextEllipsis());
    link->SetMaxLine(1);
    // At width 80 the link wraps; MaxLine 1 cuts it, -1 lifts the limit, and FixedWidth cuts it
    // again.
    EXPECT_TRUE(link->FoundTextEllipsis());
    link->SetMaxLine(-1);
    EXPECT_FALSE(link->FoundTextEllipsis());
    link->SetFixedWidth(true);
    EXPECT_TRUE(link->FoundTextEllipsis()) << "a fixed-width link keeps to one line";
    Label.LinkItems()->Delete(0);
    Label.SetAutoSize(true);
    // After the item is deleted and auto size is on, the label's height again shows more than one
    // wrapped line.
    EXPECT_GT(Label.Height(), Text.TextHeight()) << "without the item the text wraps again";
}

// Pixels through the GDI alpha hooks: the background rule, a link's
// background and its hover font's colour.
TEST_F(RdHtmLabelTest, PaintsBackgroundsAndTheHoveredLink) {
    // Paints into a surface the size of the label, filled first, so unpainted pixels keep the
    // fill.
    const auto paint = [&](std::uint32_t fill) {
        auto surface = std::make_unique<testsupport::TPremulSurface>(Label.Width(), Label.Height(), fill);
        Label.DrawTo(surface->DC(), 0, 0);
        return surface;
    };
    Fixed(200, 30, u"<A HREF=x>IIII</A> HHHH");
    Label.Font()->SetHeight(-24);
    Label.SetTransparent(false);
    Label.SetColor(vcl::clNone);
    // The bottom-right pixel of the 200 by 30 label lies outside the text.
    EXPECT_EQ(paint(0x80402010u)->At(199, 29), 0x80402010u) << "clNone paints no background";
    Label.SetColor(vcl::clWhite);
    EXPECT_EQ(paint(0x80402010u)->At(199, 29), White);

    TRdHtmLabelLink* link = AddLink();
    link->SetColorBg(vcl::clLime);
    link->FontHover()->SetColor(vcl::clRed);
    // Clears the hover style so the hovered link is drawn in its hover colour without underline.
    link->FontHover()->SetStyle({});
    // Thresholds rather than exact counts, since glyph pixel counts depend on rasterisation.
    EXPECT_GT(paint(White)->Count(0xFF00FF00u), 50) << "the link's background";
    EXPECT_EQ(paint(White)->Count(0xFFFF0000u), 0);
    Move(3, 5);
    ASSERT_EQ(Label.MouseHoverLinkId(), 0);
    const auto hovered = paint(White);
    EXPECT_GT(hovered->Count(0xFFFF0000u), 20) << "the stems of the hovered link in red";
    EXPECT_GT(hovered->Count(0xFF000000u), 20) << "the rest stays black";
}

// Sizes that follow each other for ever (here a resize handler that moves
// the text border, so every size gives another) end after a few rounds.
struct TSwingingBorder : rtl::TObject {
    TRdHtmLabel* Label = nullptr;
    int Rounds = 0;
    // Each resize flips the left border between 0 and 40, so each auto size asks for another width
    // and another resize follows.
    void Resized(rtl::TObject*) {
        ++Rounds;
        const int border = Label->TextBorder()->Left() == 0 ? 40 : 0;
        Label->TextBorder()->SetValue(border, 0, 0, 0);
    }
};

TEST_F(RdHtmLabelTest, AutoSizeEndsWhenSizesSwing) {
    TSwingingBorder swing;
    swing.Label = &Label;
    Label.SetWordWrap(false);
    Label.SetAutoSize(true);
    Label.OnResize = rtl::TNotifyEvent(&swing, &TSwingingBorder::Resized);
    Label.SetCaption(u"a few words");
    // More than two rounds shows the swing happened; fewer than 20 shows auto size stopped.
    EXPECT_GT(swing.Rounds, 2);
    EXPECT_LT(swing.Rounds, 20);
    // Clears the handler before swing, a local, is destroyed.
    Label.OnResize = {};
}

} // namespace
