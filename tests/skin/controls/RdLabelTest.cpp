// The skinned label, measured against the real fonts (Lato stands in for
// "Segoe UI"): sizes come from the text layer, never from other systems'
// numbers; painting runs through the GDI alpha hooks.

#include "skin/controls/RdLabel.h"

#include "ControlsTestSupport.h"
#include "platform/vcl/HintInfo.h"
#include "platform/vcl/HostWindow.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/SizeConstraints.h"
#include "platform/vcl/WinControl.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/WinUser.h"
#include "skin/framework/RdFont.h"
#include "skin/framework/SkinClass.h"
#include "skin/imaging/DesignRect.h"
#include "support/skin/PremulSurface.h"

#include <string>

#include <gtest/gtest.h>

using namespace skin;
using controlstest::ErrorMessage;
using controlstest::LineHeightOf;
using controlstest::MeasureText;
using controlstest::TextWidth;
using testsupport::Hex;

namespace {

// Opaque white fills the paint surface, so any pixel of a text colour found later came from the
// label's own drawing.
constexpr std::uint32_t White = 0xFFFFFFFFu;

// A negative GDI height asks for that character height in pixels; at -16 the text layer gives a
// 19-pixel line, as the first test checks.
void UseUiFont(TRdLabel& label, int height = -16) {
    label.Font()->SetName(u"Segoe UI");
    label.Font()->SetHeight(height);
}

// A fixed-size label with the main window's font.
void MakeFixed(TRdLabel& label, int width, int height) {
    // AutoSize goes off before SetBounds, so later caption changes keep the width and height given
    // here instead of resizing to the text.
    label.SetAutoSize(false);
    UseUiFont(label);
    label.SetBounds(0, 0, width, height);
}

// HintStr is seeded with the label's own Hint, as the hint path would seed it, and the CM_HINTSHOW
// handler may then rewrite it; the info is passed by address in LPARAM and read back once Perform
// returns.
vcl::THintInfo ShowHint(TRdLabel& label) {
    vcl::THintInfo info;
    info.HintStr = label.Hint();
    label.Perform(vcl::CM_HINTSHOW, 0, reinterpret_cast<win::LPARAM>(&info));
    return info;
}

// One paint into a throwaway surface the label's size; the pixels are dropped, and only the layout
// results it leaves on the label (FoundText flags, LastTextRect) are checked.
void Paint(TRdLabel& label) {
    testsupport::TPremulSurface surface(label.Width(), label.Height(), White);
    label.DrawTo(surface.DC(), 0, 0);
}

} // namespace

// The label's line height must come from the font's own measure, not from a fixed table.
TEST(RdLabel, ALineOfTheUiFontAt16IsNineteenPixels) {
    TRdLabel label(nullptr);
    UseUiFont(label);
    EXPECT_EQ(label.LineHeight(nullptr), LineHeightOf(label.Font()));
    EXPECT_EQ(LineHeightOf(label.Font()), 19);
}

// Each row builds a fresh autosized label; its size must equal the measured text plus the text
// border on both sides.
TEST(RdLabel, AutoSizeMeasuresTheCaption) {
    const struct {
        const char* name;
        const char16_t* caption;
        int border;
    } rows[] = {
        {"an empty caption measures one line", u"", 0},
        {"a short caption", u"Loading...", 0},
        {"with a text border", u"Loading...", 3},
    };
    for (const auto& row : rows) {
        TRdLabel label(nullptr);
        UseUiFont(label);
        // All four sides get the same value, so their order in SetValue does not matter here.
        label.TextBorder()->SetValue(row.border, row.border, row.border, row.border);
        label.SetCaption(row.caption);
        // An empty caption is measured as one space, which is why the empty row still ends up one
        // line tall.
        const std::u16string measured = *row.caption ? row.caption : u" ";
        const win::RECT r = MeasureText(label.Font(), measured, win::DT_EXPANDTABS | win::DT_EDITCONTROL);
        // The border counts twice: with border 3 the width is the text width plus 6.
        EXPECT_EQ(label.Width(), r.right + 2 * row.border) << row.name;
        EXPECT_EQ(label.Height(), r.bottom + 2 * row.border) << row.name;
        EXPECT_EQ(label.Height(), LineHeightOf(label.Font()) + 2 * row.border) << row.name;
    }
}

// Right-justified text grows to the left and bottom-laid-out text grows upwards, so the aligned
// edge stays where it was put.
TEST(RdLabel, AutoSizeKeepsTheEdgeTheTextIsAlignedTo) {
    TRdLabel right(nullptr);
    UseUiFont(right);
    right.SetAlignment(vcl::taRightJustify);
    right.SetCaption(u"Home");
    // The left edge is placed so that the right edge sits at 300 for the short caption; the longer
    // caption must then keep that 300.
    right.SetLeft(300 - right.Width());
    right.SetCaption(u"Home of the product");
    EXPECT_EQ(right.Left() + right.Width(), 300);
    EXPECT_EQ(right.Width(), TextWidth(right.Font(), u"Home of the product"));

    TRdLabel bottom(nullptr);
    UseUiFont(bottom);
    bottom.SetLayout(vcl::tlBottom);
    bottom.SetCaption(u"one");
    // The same idea for the bottom edge: the label ends at 200, and a second line must push the
    // top up, not the bottom down.
    bottom.SetTop(200 - bottom.Height());
    bottom.SetCaption(u"one\ntwo");
    EXPECT_EQ(bottom.Top() + bottom.Height(), 200);
    EXPECT_EQ(bottom.Height(), 2 * LineHeightOf(bottom.Font()));
}

// The results of one paint for short, cut and wrapped captions.
TEST(RdLabel, CaptionLayoutResults) {
    struct TRow {
        const char* name;
        int width, height;
        bool wordWrap;
        vcl::TEllipsisPosition ellipsis;
        vcl::TAlignment alignment;
        std::u16string caption;
        bool expectEllipsis;
        bool expectWordBreak;
    };
    // At a width of 200 this caption wraps onto exactly two lines, which the wrapping rows rely
    // on.
    const std::u16string twoLines = u"Cannot connect to server. Please check";
    // Heights of 41 leave room for two 19-pixel lines (38) and 25 for only one; the widths of 80
    // and 150 are too narrow for the error message on one line.
    const TRow rows[] = {
        {"a short caption", 200, 19, false, vcl::epEndEllipsis, vcl::taLeftJustify, u"Loading...", false,
         false},
        {"the error message in its label", 600, 41, true, vcl::epEndEllipsis, vcl::taCenter, ErrorMessage,
         false, false},
        {"cut on one line", 80, 19, false, vcl::epEndEllipsis, vcl::taLeftJustify, ErrorMessage, true, false},
        {"wrapped into two lines that fit", 200, 41, true, vcl::epEndEllipsis, vcl::taLeftJustify, twoLines,
         false, true},
        {"wrapped and cut to the one line that fits", 200, 25, true, vcl::epEndEllipsis, vcl::taCenter,
         twoLines, true, false},
        {"wrapped without an ellipsis", 150, 200, true, vcl::epNone, vcl::taLeftJustify, ErrorMessage, false,
         true},
    };
    for (const TRow& row : rows) {
        TRdLabel label(nullptr);
        MakeFixed(label, row.width, row.height);
        label.SetWordWrap(row.wordWrap);
        label.SetEllipsisPosition(row.ellipsis);
        label.SetAlignment(row.alignment);
        label.SetCaption(row.caption);
        Paint(label);
        const int line = LineHeightOf(label.Font());
        // What the text layer lays out: whole wrapped lines, as many as fit.
        const win::UINT wrap = row.wordWrap ? win::DT_WORDBREAK | win::DT_EDITCONTROL : 0;
        const win::RECT full = MeasureText(label.Font(), row.caption, wrap | win::DT_NOPREFIX, row.width);
        // The line count is the measured height over the line height; the two-line caption at 200
        // wide gives 38 / 19 = 2.
        int lines = (full.bottom - full.top) / line;
        // With an ellipsis only the whole lines that fit are kept, and at least one: height 25
        // gives 25 / 19 = 1, so min(2, 1) = 1 line.
        if (row.ellipsis != vcl::epNone)
            lines = std::max(1, std::min(lines, row.height / line));
        EXPECT_EQ(label.FoundTextDrawLine(), lines) << row.name;
        EXPECT_EQ(label.FoundTextEllipsis(), row.expectEllipsis) << row.name;
        EXPECT_EQ(label.FoundTextWordBreak(), row.expectWordBreak) << row.name;
        const vcl::TRect& last = label.LastTextRect();
        // The drawn block is exactly that many whole lines tall, never a partial line.
        EXPECT_EQ(last.bottom - last.top, lines * line) << row.name;
        EXPECT_LE(last.right - last.left, row.width) << row.name;
        // An uncut single line is exactly the caption's width; a centred
        // block has as much room on either side.
        const int width = last.right - last.left;
        const bool whole = !row.expectEllipsis && !row.wordWrap;
        // Only an uncut, unwrapped single line is compared with the caption's width; for every
        // other row the value is compared with itself, and only the bound on the row width above
        // applies.
        EXPECT_EQ(width, whole ? TextWidth(label.Font(), row.caption) : width) << row.name;
        const bool centred = row.alignment == vcl::taCenter;
        // For a centred row the left gap must match the right gap within one pixel, to allow for
        // an odd leftover; for other rows the left edge is compared with itself.
        EXPECT_NEAR(last.left, centred ? row.width - last.right : last.left, 1) << row.name << ": centred";
    }
}

// The message is narrower than 600, so a centred label that wraps must still lay it out as one
// whole line with no ellipsis.
TEST(RdLabel, TheErrorMessageFitsItsLabelOnOneLine) {
    TRdLabel label(nullptr);
    MakeFixed(label, 600, 41);
    label.SetWordWrap(true);
    label.SetEllipsisPosition(vcl::epEndEllipsis);
    label.SetAlignment(vcl::taCenter);
    label.SetCaption(ErrorMessage);
    Paint(label);
    const int width = TextWidth(label.Font(), ErrorMessage);
    EXPECT_GT(width, 520);
    EXPECT_LT(width, 600);
    // The start is the integer half of the leftover: a 561-pixel text would begin at (600 - 561) /
    // 2 = 19.
    EXPECT_EQ(label.LastTextRect().left, (600 - width) / 2);
    EXPECT_EQ(label.LastTextRect().right - label.LastTextRect().left, width);
    EXPECT_FALSE(label.FoundTextEllipsis());
}

// A 25-pixel label cuts the two-line caption and a 41-pixel one fits it. When the text is cut, the
// hint shows the caption unless the label has a hint of its own. When it fits, the hint comes back
// empty even if one was set.
TEST(RdLabel, TheHintShowsTheWholeCaptionOnlyWhenItWasCut) {
    const struct {
        const char* name;
        int height;
        const char16_t* hint;
        const char16_t* expected;
    } rows[] = {
        {"cut: the caption", 25, u"", u"Cannot connect to server. Please check"},
        {"cut with a hint of its own", 25, u"Own", u"Own"},
        {"fits: no hint", 41, u"", u""},
        {"fits: even its own hint goes", 41, u"Own", u""},
    };
    for (const auto& row : rows) {
        TRdLabel label(nullptr);
        MakeFixed(label, 200, row.height);
        label.SetWordWrap(true);
        label.SetEllipsisPosition(vcl::epEndEllipsis);
        label.SetAlignment(vcl::taCenter);
        label.SetAutoShowHint(true);
        label.SetHint(row.hint);
        label.SetCaption(u"Cannot connect to server. Please check");
        // Turning AutoShowHint on already turns ShowHint on, before any paint.
        EXPECT_TRUE(label.ShowHint()) << row.name;
        // The hint is asked for after a paint, so the cut or fit result it depends on is current.
        Paint(label);
        EXPECT_EQ(ShowHint(label).HintStr, std::u16string(row.expected)) << row.name;
    }
}

// A fixed-size label refreshes its results with a measuring paint when its
// caption changes, before anything is shown.
TEST(RdLabel, AMeasuringPaintRefreshesTheResultsWithoutPainting) {
    // An 80-pixel line is too narrow for the error message, so setting the caption alone must
    // already report an ellipsis.
    TRdLabel label(nullptr);
    MakeFixed(label, 80, 19);
    label.SetEllipsisPosition(vcl::epEndEllipsis);
    label.SetCaption(ErrorMessage);
    EXPECT_TRUE(label.FoundTextEllipsis());
    // A zero draw-buffer count is taken to mean nothing was painted into the cache.
    EXPECT_EQ(label.AllSkin()->DrawBufferTk(), 0u) << "nothing was painted into the cache";
    label.SetCaption(u"Hi");
    // A short caption clears the flag again, still without any explicit paint.
    EXPECT_FALSE(label.FoundTextEllipsis());
}

// Each state paints in its own colour, and the disabled colour wins even while the mouse is over
// the label.
TEST(RdLabel, TextColourByState) {
    const vcl::TColor fontColor = vcl::clBlack;
    const vcl::TColor hover = vcl::clRed;
    const vcl::TColor down = vcl::clBlue;
    const vcl::TColor disabled = vcl::clGreen;
    const struct {
        const char* name;
        bool enabled, over, pressed;
        vcl::TColor expected;
    } rows[] = {
        {"normal", true, false, false, fontColor},
        {"hovered", true, true, false, hover},
        {"pressed", true, true, true, down},
        {"disabled wins over hover", false, true, false, disabled},
    };
    for (const auto& row : rows) {
        TRdLabel label(nullptr);
        UseUiFont(label, -30);
        label.Font()->SetColor(fontColor);
        label.SetFontHoverColor(hover);
        label.SetFontDownColor(down);
        label.SetFontDisabledColor(disabled);
        label.SetCaption(u"IH");
        if (row.over)
            label.Perform(vcl::CM_MOUSEENTER, 0, 0);
        if (row.pressed)
            label.Perform(win::WM_LBUTTONDOWN, win::MK_LBUTTON, 0x00050005);
        // Enabled is set last, so the disabled row already carries a hover state that it has to
        // override.
        label.SetEnabled(row.enabled);
        testsupport::TPremulSurface surface(label.Width(), label.Height(), White);
        label.DrawTo(surface.DC(), 0, 0);
        // The stems of I and H are fully covered: exactly the text colour.
        const auto argb = [](vcl::TColor c) {
            const auto v = static_cast<std::uint32_t>(c);
            return 0xFF000000u | ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
        };
        EXPECT_GT(surface.Count(argb(row.expected)), 20) << row.name;
        // The expected colour is skipped by comparing 0 with 0; every other state colour must not
        // appear on any pixel.
        for (vcl::TColor other : {fontColor, hover, down, disabled})
            EXPECT_EQ(other == row.expected ? 0 : surface.Count(argb(other)), 0)
                << row.name << " " << Hex(argb(other));
    }
}

// Entering and leaving should repaint only if the hover colour differs from the font colour.
TEST(RdLabel, HoverRepaintsOnlyWhenTheColourChanges) {
    for (const bool sameColour : {true, false}) {
        TRdLabel label(nullptr);
        label.Font()->SetColor(vcl::clBlack);
        label.SetFontHoverColor(sameColour ? vcl::clBlack : vcl::clRed);
        label.SetCaption(u"Link");
        // A non-zero draw-buffer count is planted as a marker; a repaint resets it to 0, so a
        // surviving 5 means nothing was repainted.
        label.AllSkin()->SetDrawBufferTk(5);
        label.Perform(vcl::CM_MOUSEENTER, 0, 0);
        EXPECT_TRUE(label.IsMouseOver());
        EXPECT_EQ(label.AllSkin()->DrawBufferTk() != 0, sameColour) << "same colour: " << sameColour;
        label.AllSkin()->SetDrawBufferTk(5);
        label.Perform(vcl::CM_MOUSELEAVE, 0, 0);
        EXPECT_FALSE(label.IsMouseOver());
        EXPECT_EQ(label.AllSkin()->DrawBufferTk() != 0, sameColour) << "same colour: " << sameColour;
    }
}

// The edit gets a real parent window, so it has a handle and can take the focus.
TEST(RdLabel, TheAcceleratorFocusesTheFocusControl) {
    const win::HWND host = vcl::testing_host::CreateHostWindow(200, 100);
    vcl::TWinControl edit(nullptr);
    edit.SetBounds(0, 0, 50, 20);
    edit.SetParentWindow(host);
    TRdLabel label(nullptr);
    label.SetCaption(u"&Name");
    label.SetFocusControl(&edit);
    // A result of 0 means the key was not taken; 1 means it was taken and the focus moved.
    EXPECT_EQ(label.Perform(vcl::CM_DIALOGCHAR, u'n', 0), 0) << "ShowAccelChar is off";
    label.SetShowAccelChar(true);
    EXPECT_EQ(label.Perform(vcl::CM_DIALOGCHAR, u'x', 0), 0) << "another key";
    EXPECT_EQ(label.Perform(vcl::CM_DIALOGCHAR, u'n', 0), 1);
    EXPECT_EQ(win::GetFocus(), edit.Handle());
    // A doubled ampersand is a plain ampersand, so the caption no longer has an accelerator.
    label.SetCaption(u"&&Name");
    EXPECT_EQ(label.Perform(vcl::CM_DIALOGCHAR, u'n', 0), 0) << "&& is a plain ampersand";
    // The edit is taken off the host before the host window is destroyed.
    edit.SetParentWindow(nullptr);
    win::DestroyWindow(host);
}

// Freeing the focus control on its own must leave the label with no pointer to it.
TEST(RdLabel, FreeingTheFocusControlClearsTheLink) {
    TRdLabel label(nullptr);
    auto* edit = new vcl::TWinControl(nullptr);
    label.SetFocusControl(edit);
    edit->Free();
    EXPECT_EQ(label.FocusControl(), nullptr);
}

// SetText sets the caption and autosizes it like SetCaption. At design time a rename carries the
// caption along only while the caption still equals the old name.
TEST(RdLabel, CaptionAndText) {
    TRdLabel label(nullptr);
    UseUiFont(label);
    label.SetText(u"From the text");
    EXPECT_EQ(label.Caption(), u"From the text");
    EXPECT_EQ(label.Width(), TextWidth(label.Font(), u"From the text")) << "sized to the new caption";
    // At design time the caption follows the name while they agree.
    label.SetDesigning(true);
    label.SetName(u"lbl_First");
    label.SetCaption(u"lbl_First");
    label.SetName(u"lbl_Second");
    EXPECT_EQ(label.Caption(), u"lbl_Second");
    label.SetCaption(u"Own");
    label.SetName(u"lbl_Third");
    EXPECT_EQ(label.Caption(), u"Own");
}

// The label is opaque only when it is not transparent, its colour has no translucency and it is
// drawn at full opacity.
TEST(RdLabel, OpaqueOnlyWithASolidBackground) {
    TRdLabel label(nullptr);
    EXPECT_FALSE(label.ControlStyle().Contains(vcl::csOpaque));
    label.SetColor(vcl::clWhite);
    label.SetTransparent(false);
    EXPECT_TRUE(label.ControlStyle().Contains(vcl::csOpaque));
    // The row name counts a colour with 0x80 in its top byte as translucent, so it must drop the
    // opaque style.
    label.SetColor(static_cast<vcl::TColor>(0x80FFFFFF));
    EXPECT_FALSE(label.ControlStyle().Contains(vcl::csOpaque)) << "a translucent colour";
    label.SetColor(vcl::clWhite);
    label.AllSkin()->SetDrawAlpha(200);
    // Transparent is switched on and off again so that opacity is worked out anew with a draw
    // alpha of 200.
    label.SetTransparent(true);
    label.SetTransparent(false);
    EXPECT_FALSE(label.ControlStyle().Contains(vcl::csOpaque)) << "at opacity 200";
}
