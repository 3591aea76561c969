// The image button: state pictures and colours, the caption layout against
// the real fonts, auto size, the click mask, the event order, the check
// box and the hover fade on the virtual clock, pixel for pixel with the GDI
// alpha hooks installed.

#include "skin/controls/RdImageButton.h"

#include "ControlsTestSupport.h"
#include "platform/pixel/PixelMath.h"
#include "platform/rtl/ComponentStreaming.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/MemoryStream.h"
#include "platform/rtl/ObjectText.h"
#include "platform/rtl/Published.h"
#include "platform/rtl/StringStream.h"
#include "platform/rtl/StringUtils.h"
#include "platform/vcl/ControlInternals.h"
#include "platform/vcl/HintInfo.h"
#include "platform/vcl/HostWindow.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/Picture.h"
#include "platform/vcl/WinControl.h"
#include "platform/win/kernel/Time.h"
#include "platform/win/user/UserTesting.h"
#include "platform/win/user/WinUser.h"
#include "skin/framework/RdFont.h"
#include "skin/framework/RdSizeConstraints.h"
#include "skin/imaging/DesignRect.h"
#include "skin/imaging/PngImage.h"
#include "skin/resources/RdTimer.h"
#include "support/skin/PremulSurface.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace skin;
using controlstest::LineHeightOf;
using controlstest::TextWidth;
using testsupport::Hex;
using testsupport::TPremulSurface;

namespace {

// The colours are straight ARGB with full alpha. The state tests expect an opaque picture of one
// of them, painted over white, to read back as that same value, so each painted pixel can be
// compared with the constant directly.
constexpr std::uint32_t White = 0xFFFFFFFFu;
constexpr std::uint32_t Red = 0xFFFF0000u;
constexpr std::uint32_t Lime = 0xFF00FF00u;
constexpr std::uint32_t Blue = 0xFF0000FFu;
constexpr std::uint32_t Grey = 0xFF808080u;
constexpr std::uint32_t Yellow = 0xFFFFFF00u;

// A picture of one colour; with a clear corner, its top-left quarter is
// transparent.
vcl::TPicture* SolidPicture(int width, int height, std::uint32_t argb, bool clearCorner = false) {
    // Each pixel is written as one 32-bit word holding the argb value as given, so the picture's
    // colour is the constant passed in.
    TPngImage* png = TPngImage::CreateBlank(COLOR_RGBALPHA, 8, width, height, false, false, true);
    // With clearCorner, pixels where x < width / 2 and y < height / 2 are zero, which is fully
    // transparent. For a 20x20 picture that is the block from (0,0) to (9,9), and the click-mask
    // test probes it at (2,2).
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            static_cast<std::uint32_t*>(png->Scanline(y))[x] =
                clearCorner && x < width / 2 && y < height / 2 ? 0u : argb;
    // The caller owns the returned picture. The tests hand it to Assign, which deletes it once the
    // button's picture has taken it.
    auto* picture = new vcl::TPicture;
    picture->InstallGraphic(png);
    return picture;
}

// Copies the temporary picture into a picture slot of the button and then deletes the temporary,
// so no SolidPicture result outlives the call.
void Assign(vcl::TPicture* target, vcl::TPicture* source) {
    target->Assign(source);
    delete source;
}

// Packs client coordinates into a mouse-message LPARAM, with x in the low 16 bits and y in the
// high 16. Example: At(5, 5) gives 0x00050005. Only x is masked, so a negative x cannot spill into
// the y word.
win::LPARAM At(int x, int y) {
    return static_cast<win::LPARAM>((y << 16) | (x & 0xFFFF));
}

// Paints the whole button at the origin of a white surface of its own size and reads the middle
// pixel. For a 20x20 button that is (10,10), which lies inside any solid state picture and outside
// the clear corner of the mask pictures.
std::uint32_t PaintedCentre(TRdImageButton& button) {
    TPremulSurface surface(button.Width(), button.Height(), White);
    button.DrawTo(surface.DC(), 0, 0);
    return surface.At(button.Width() / 2, button.Height() / 2);
}

// Logs the events of the class library in the order they come.
class TEventLog : public rtl::TObject {
public:
    // Binds the six button events to this log. The mouse-event handlers ignore the button, shift
    // state and position, so the log records only names in arrival order.
    void Attach(TRdImageButton& b) {
        b.OnMouseEnter = rtl::TNotifyEvent(this, &TEventLog::Enter);
        b.OnMouseLeave = rtl::TNotifyEvent(this, &TEventLog::Leave);
        b.OnClick = rtl::TNotifyEvent(this, &TEventLog::Click);
        b.OnDblClick = rtl::TNotifyEvent(this, &TEventLog::DblClick);
        b.OnMouseDown = vcl::TMouseEvent(this, &TEventLog::Down);
        b.OnMouseUp = vcl::TMouseEvent(this, &TEventLog::Up);
    }
    void Enter(rtl::TObject*) { Log.push_back("Enter"); }
    void Leave(rtl::TObject*) { Log.push_back("Leave"); }
    void Click(rtl::TObject*) { Log.push_back("Click"); }
    void DblClick(rtl::TObject*) { Log.push_back("DblClick"); }
    void Down(rtl::TObject*, vcl::TMouseButton, vcl::TShiftState, int, int) { Log.push_back("Down"); }
    void Up(rtl::TObject*, vcl::TMouseButton, vcl::TShiftState, int, int) { Log.push_back("Up"); }
    // Set as CheckBoxBeforeClick to raise EAbort; TheCheckBoxCycles expects the button to swallow
    // the exception and keep its check state.
    void Abort(rtl::TObject*) { throw rtl::EAbort(u"stop"); }
    // Attach does not bind this handler; the icon test assigns it to IconOnClick itself.
    void IconClick(rtl::TObject*) { Log.push_back("IconClick"); }
    // Event names in the order they fired. The icon test clears it after CM_MOUSEENTER so that
    // only the press and release events are compared.
    std::vector<std::string> Log;
};

class TImageButtonTest : public ::testing::Test {
protected:
    // Every test starts from a reset window manager, so state the window manager keeps does not
    // carry from one test into the next.
    void SetUp() override { win::ResetWindowManager(); }

    // Gives each state a different solid colour, so the centre pixel shows which picture was
    // drawn. Passing withDown false leaves ImageDown empty, to check the fall-back to the over
    // picture when pressed.
    void GiveStatePictures(TRdImageButton& b, bool withDown) {
        Assign(b.ImageNormal(), SolidPicture(20, 20, Red));
        Assign(b.ImageOver(), SolidPicture(20, 20, Lime));
        if (withDown)
            Assign(b.ImageDown(), SolidPicture(20, 20, Blue));
        Assign(b.ImageDisabled(), SolidPicture(20, 20, Grey));
        Assign(b.ImageSelected(), SolidPicture(20, 20, Yellow));
    }
};

} // namespace

TEST_F(TImageButtonTest, StatePictures) {
    const struct {
        const char* name;
        bool withDown, over, pressed, disabled, selected;
        // Both fields have default initialisers, but every row sets all of them.
        bool expanded = false;
        std::uint32_t expected = 0;
    } rows[] = {
        {"normal", true, false, false, false, false, false, Red},
        {"hovered", true, true, false, false, false, false, Lime},
        {"pressed over it", true, true, true, false, false, false, Blue},
        {"pressed without a down picture shows the over picture", false, true, true, false, false, false,
         Lime},
        {"disabled", true, true, false, true, false, false, Grey},
        {"selected, even under the mouse", true, true, false, false, true, false, Yellow},
        {"expanded", true, false, false, false, false, true, 0xFF102030u},
        {"expanded and hovered: the over picture first", true, true, false, false, false, true, Lime},
        {"expanded and selected: the selected picture first", true, false, false, false, true, true, Yellow},
    };
    // Each row builds a fresh button, so no hover, press or selection carries from one row to the
    // next.
    for (const auto& row : rows) {
        TRdImageButton button(nullptr);
        button.SetBounds(0, 0, 20, 20);
        GiveStatePictures(button, row.withDown);
        // Every row gets an expand picture in a colour used nowhere else. The rows expect it only
        // when the button is expanded and neither hovered nor selected; the over and selected
        // pictures win over it.
        Assign(button.ExpandImage(), SolidPicture(20, 20, 0xFF102030u));
        button.SetExpand(row.expanded);
        // The steps run in a fixed order: enter, press, select, then disable. Disabling comes
        // last, so the disabled row checks that the disabled picture wins even with the mouse over
        // the button.
        if (row.over)
            button.Perform(vcl::CM_MOUSEENTER, 0, 0);
        if (row.pressed)
            button.Perform(win::WM_LBUTTONDOWN, win::MK_LBUTTON, At(5, 5));
        if (row.selected)
            button.SetButtonState(ibsSelected);
        if (row.disabled)
            button.SetEnabled(false);
        // Hex makes a mismatch print as a hexadecimal colour, and the row name tells which case
        // failed.
        EXPECT_EQ(Hex(PaintedCentre(button)), Hex(row.expected)) << row.name;
    }
}

// Without an ImageDisabled picture, the disabled button falls back to the normal picture rather
// than to nothing.
TEST_F(TImageButtonTest, ADisabledButtonWithoutItsPictureShowsTheNormalOne) {
    TRdImageButton button(nullptr);
    button.SetBounds(0, 0, 20, 20);
    Assign(button.ImageNormal(), SolidPicture(20, 20, Red));
    button.SetEnabled(false);
    EXPECT_EQ(Hex(PaintedCentre(button)), Hex(Red));
}

// Disabled, the icon is the disabled one, or without it the normal one
// greyed: the grey of its premultiplied pixels, alpha kept.
TEST_F(TImageButtonTest, ADisabledIconIsItsOwnPictureOrTheNormalOneGreyed) {
    // Red at alpha 0x80, to check that greying keeps a translucent icon's alpha.
    const std::uint32_t halfRed = 0x80FF0000u;
    // Turns a straight colour into premultiplied form by drawing it at full opacity over a zero
    // pixel, then greys the result. This is the pixel the button is expected to produce for a
    // greyed normal icon.
    const auto grey = [](std::uint32_t straight) {
        return pixel::GreyArgb32(pixel::DrawPixelBgra32(0, straight, 255, pixel::TSourceAlpha::saStraight));
    };
    const struct {
        const char* name;
        std::uint32_t normal;
        bool disabledPicture, enabled;
        std::uint32_t expected;
    } rows[] = {
        {"enabled", Red, false, true, Red},
        {"disabled with a disabled icon", Red, true, false, Blue},
        {"disabled: the normal icon greyed", Red, false, false, grey(Red)},
        {"disabled, a translucent icon greyed", halfRed, false, false,
         pixel::DrawPixelBgra32(White, grey(halfRed), 255, pixel::TSourceAlpha::saPremultiplied)},
    };
    for (const auto& row : rows) {
        TRdImageButton button(nullptr);
        // The button is wider than the icon and the icon is left-aligned, which leaves white room
        // to its right for the second check.
        button.SetBounds(0, 0, 60, 20);
        button.IconAlign = vcl::taLeftJustify;
        // Index 5 holds the normal icon and index 8 the disabled icon, as the rows use them: a
        // disabled button with index 8 set shows Blue.
        Assign(button.IconPicture(5), SolidPicture(10, 10, row.normal));
        if (row.disabledPicture)
            Assign(button.IconPicture(8), SolidPicture(10, 10, Blue));
        button.SetEnabled(row.enabled);
        TPremulSurface surface(60, 20, White);
        button.DrawTo(surface.DC(), 0, 0);
        const vcl::TRect icon = button.IconRect();
        // IconRect comes from the button's own layout, so sampling at (5,5) inside it hits the
        // centre of the 10x10 icon wherever it was placed.
        EXPECT_EQ(Hex(surface.At(icon.left + 5, icon.top + 5)), Hex(row.expected)) << row.name;
        // The pixel at icon.right is expected to be the white background, so the icon's last drawn
        // column is right - 1.
        EXPECT_EQ(Hex(surface.At(icon.right, icon.top + 5)), Hex(White)) << row.name << ": beside the icon";
    }
}

TEST_F(TImageButtonTest, ReEnablingReturnsToTheRememberedState) {
    TRdImageButton button(nullptr);
    button.SetBounds(0, 0, 20, 20);
    // Selected, then disabled, then enabled again: the state before disabling is kept and comes
    // back.
    button.SetButtonState(ibsSelected);
    button.SetEnabled(false);
    EXPECT_EQ(button.ButtonState(), ibsDisabled);
    button.SetEnabled(true);
    EXPECT_EQ(button.ButtonState(), ibsSelected);
    // A pressed button comes back pressed only while the button is held.
    button.SetButtonState(ibsNormal);
    button.Perform(vcl::CM_MOUSEENTER, 0, 0);
    button.Perform(win::WM_LBUTTONDOWN, win::MK_LBUTTON, At(5, 5));
    ASSERT_EQ(button.ButtonState(), ibsDown);
    // Perform only delivers the press message. On re-enable the button finds the left button not
    // held, as the expectation's message says, so it returns to normal rather than down.
    button.SetEnabled(false);
    button.SetEnabled(true);
    EXPECT_EQ(button.ButtonState(), ibsNormal) << "the left button is not held";
}

TEST_F(TImageButtonTest, TextColourByState) {
    const struct {
        const char* name;
        TImageButtonState state;
        bool over, checked;
        vcl::TColor expected;
    } rows[] = {
        {"normal", ibsNormal, false, false, vcl::clBlack},
        {"normal, hovered", ibsNormal, true, false, vcl::clRed},
        {"normal, checked", ibsNormal, false, true, vcl::clPurple},
        {"down", ibsDown, true, false, vcl::clBlue},
        {"disabled", ibsDisabled, true, false, vcl::clGray},
        {"selected", ibsSelected, false, false, vcl::clGreen},
    };
    for (const auto& row : rows) {
        TRdImageButton button(nullptr);
        button.Font()->SetColor(vcl::clBlack);
        button.Font()->SetName(u"Segoe UI");
        // A negative height is a character height in pixels; 30 pixels gives glyph strokes large
        // enough to leave many solid pixels.
        button.Font()->SetHeight(-30);
        button.FontHoverColor = vcl::clRed;
        button.FontDownColor = vcl::clBlue;
        button.FontDisabledColor = vcl::clGray;
        button.FontSelectedColor = vcl::clGreen;
        button.FontCheckedColor = vcl::clPurple;
        button.SetBounds(0, 0, 120, 40);
        button.SetCaption(u"IH");
        button.SetChecked(row.checked);
        // Marks the mouse as over the button without a mouse message. The normal row then picks
        // the hover colour, while the down and disabled rows show that their own colours win over
        // hover.
        if (row.over)
            button.SetIsMouseOver(true);
        // The state is set last, after the checked and hover flags, so the rows test which colour
        // takes precedence for each combination.
        button.SetButtonState(row.state);
        TPremulSurface surface(120, 40, White);
        button.DrawTo(surface.DC(), 0, 0);
        const auto v = static_cast<std::uint32_t>(row.expected);
        // TColor keeps red in the low byte and blue in the third byte, so the bytes are swapped to
        // ARGB for counting. Example: clRed, 0x0000FF, becomes 0xFFFF0000.
        const std::uint32_t argb = 0xFF000000u | ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
        // More than 20 pixels of exactly that colour. Antialiased edges blend with white, but the
        // strokes of IH at this size leave enough solid pixels.
        EXPECT_GT(surface.Count(argb), 20) << row.name;
    }
}

TEST_F(TImageButtonTest, CaptionLayoutResults) {
    struct TRow {
        const char* name;
        int width, height;
        bool wordWrap;
        int maxLine;
        std::u16string caption;
        int lines;
        bool ellipsis, wordBreak;
    };
    // controlstest::ErrorMessage is a caption the rows expect to be cut at these widths, whether
    // by the width, the height or TextMaxLine.
    const TRow rows[] = {
        {"the Try again button", 116, 32, false, 0, u"Try again", 1, false, false},
        {"cut on one line", 60, 32, false, 0, controlstest::ErrorMessage, 1, true, false},
        {"wrapped, two lines fit", 150, 40, true, 0, u"Cannot connect to server now", 2, false, false},
        {"wrapped, cut to the one line that fits", 150, 25, true, 0, u"Cannot connect to server now", 1, true,
         true},
        {"wrapped, cut by TextMaxLine", 150, 200, true, 2, controlstest::ErrorMessage, 2, true, false},
    };
    for (const TRow& row : rows) {
        TRdImageButton button(nullptr);
        button.Font()->SetName(u"Segoe UI");
        button.Font()->SetHeight(-16);
        button.SetBounds(0, 0, row.width, row.height);
        // TextOffset 0 makes the text area the full client width, so the centring check below can
        // compare the gaps on the left and right.
        button.TextOffset = 0;
        button.WordWrap = row.wordWrap;
        // Zero in all rows but the last. The last row is 200 high, so only TextMaxLine 2 can be
        // what cuts it.
        button.TextMaxLine = row.maxLine;
        button.SetCaption(row.caption);
        TPremulSurface surface(row.width, row.height, White);
        button.DrawTo(surface.DC(), 0, 0);
        const int line = LineHeightOf(button.Font());
        // The FoundText results come from the measuring paint, so they are read only after DrawTo.
        EXPECT_EQ(button.FoundTextDrawLine(), row.lines) << row.name;
        EXPECT_EQ(button.FoundTextEllipsis(), row.ellipsis) << row.name;
        EXPECT_EQ(button.FoundTextWordBreak(), row.wordBreak) << row.name;
        const vcl::TRect& last = button.LastTextRect();
        // The text rect's height is the number of lines times the line height, capped at the
        // client height. Example: the single-line Try again row in a 32-high button gives one line
        // height.
        EXPECT_EQ(last.bottom - last.top, std::min(row.lines * line, row.height)) << row.name;
        EXPECT_LE(last.right - last.left, row.width) << row.name;
        // Centred within one pixel: the left gap and the right gap may differ by one pixel of odd
        // leftover.
        EXPECT_NEAR(last.left, row.width - last.right, 1) << row.name << ": centred";
    }
    // The Try again caption: its own width, centred on the picture.
    TRdImageButton button(nullptr);
    button.Font()->SetName(u"Segoe UI");
    button.Font()->SetHeight(-16);
    button.SetBounds(0, 0, 116, 32);
    button.SetCaption(u"Try again");
    TPremulSurface surface(116, 32, White);
    button.DrawTo(surface.DC(), 0, 0);
    const int width = TextWidth(button.Font(), u"Try again");
    // (116 - width) / 2 truncates, so an odd leftover puts the spare pixel on the right. The same
    // holds vertically for the line height in 32.
    EXPECT_EQ(button.LastTextRect().left, (116 - width) / 2);
    EXPECT_EQ(button.LastTextRect().top, (32 - LineHeightOf(button.Font())) / 2);
}

// Negative margins let a wrapped caption past the client edges; the block
// is placed, cut to the limits, measured again, pushed down to the top
// limit and cut to the lines that fit there.
TEST_F(TImageButtonTest, NegativeMarginsClampAWrappedCaptionInAPinnedOrder) {
    TRdImageButton button(nullptr);
    button.Font()->SetName(u"Segoe UI");
    button.Font()->SetHeight(-16);
    button.SetBounds(0, 0, 100, 30);
    button.TextOffset = 0;
    button.WordWrap = true;
    // Margins of -10 horizontally and -5 vertically widen the limits to -10..110 and -5..35 for a
    // 100x30 button.
    button.TextLeftMargin = -10;
    button.TextRightMargin = -10;
    button.TextTopMargin = -5;
    button.TextBottomMargin = -5;
    // Left and top alignment place the block against the limits, so the clamped edges can be
    // checked directly.
    button.ButtonCaptionAlignment = vcl::taLeftJustify;
    button.TextAlignY = vcl::taAlignTop;
    button.SetCaption(controlstest::ErrorMessage);
    TPremulSurface surface(100, 30, White);
    button.DrawTo(surface.DC(), 0, 0);
    const int line = LineHeightOf(button.Font());
    const vcl::TRect& last = button.LastTextRect();
    EXPECT_EQ(last.left, 0) << "the area starts at the client edge; the margin only widens the limit";
    EXPECT_EQ(last.top, -5) << "placed at the top limit above the client";
    // The vertical limits span 40 pixels, from -5 to 35. Integer division by the line height gives
    // the number of whole lines that fit, and the rest of the caption is cut with an ellipsis.
    EXPECT_EQ(button.FoundTextDrawLine(), 40 / line) << "the lines that fit between -5 and 35";
    EXPECT_TRUE(button.FoundTextEllipsis());
}

TEST_F(TImageButtonTest, AutoSizeTakesImageNormalAndKeepsTheAnchoredEdge) {
    TRdImageButton plain(nullptr);
    plain.SetBounds(10, 10, 50, 50);
    // AutoSize is turned on before a picture exists, so assigning ImageNormal is what triggers the
    // resize.
    plain.SetAutoSize(true);
    Assign(plain.ImageNormal(), SolidPicture(32, 32, Red));
    EXPECT_EQ(plain.Width(), 32);
    EXPECT_EQ(plain.Height(), 32);
    // With the default anchors the left edge stays at 10 while the size shrinks to the picture.
    EXPECT_EQ(plain.Left(), 10);

    TRdImageButton right(nullptr);
    right.SetBounds(100, 10, 50, 50);
    // Anchored right and bottom, the right edge at 100 + 50 = 150 and the bottom edge at 10 + 50 =
    // 60 are kept. A 32x24 picture therefore moves the left edge to 118 and the top edge to 36.
    right.SetAnchors({vcl::akRight, vcl::akBottom});
    right.SetAutoSize(true);
    Assign(right.ImageNormal(), SolidPicture(32, 24, Red));
    EXPECT_EQ(right.Left() + right.Width(), 150) << "the right edge stays";
    EXPECT_EQ(right.Top() + right.Height(), 60) << "the bottom edge stays";
    EXPECT_EQ(right.Width(), 32);
}

TEST_F(TImageButtonTest, MakingImageOptionNonEmptyTakesAThirdOfImageNormal) {
    TRdImageButton button(nullptr);
    Assign(button.ImageNormal(), SolidPicture(116, 32, Red));
    // Making ImageOption non-empty sets each margin to a third of ImageNormal's size, truncated.
    // Example: 116 / 3 = 38 for left and right, and 32 / 3 = 10 for top and bottom.
    button.ImageOption()->SetEmpty(false);
    EXPECT_EQ(button.ImageOption()->Left(), 38);
    EXPECT_EQ(button.ImageOption()->Top(), 10);
    EXPECT_EQ(button.ImageOption()->Right(), 38);
    EXPECT_EQ(button.ImageOption()->Bottom(), 10);
}

TEST_F(TImageButtonTest, TheClickMaskLetsClicksThroughItsClearParts) {
    for (const bool byMargins : {false, true}) {
        TRdImageButton button(nullptr);
        button.SetBounds(0, 0, 20, 20);
        // The mask's top-left 10x10 quarter is transparent and the rest is opaque red.
        Assign(button.ImageRange(), SolidPicture(20, 20, Red, true));
        if (byMargins)
            button.ImageOption()->SetValue(4, 4, 4, 4);
        // A non-zero CM_HITTEST result means the point belongs to the button; zero lets the click
        // through.
        const auto hit = [&](int x, int y) { return button.Perform(vcl::CM_HITTEST, 0, At(x, y)) != 0; };
        EXPECT_FALSE(hit(2, 2)) << "a clear corner; by margins: " << byMargins;
        EXPECT_TRUE(hit(15, 15)) << "by margins: " << byMargins;
        EXPECT_TRUE(hit(2, 15)) << "by margins: " << byMargins;
    }
    TRdImageButton black(nullptr);
    black.SetBounds(0, 0, 10, 10);
    // An opaque but pure black mask also misses, so black counts as clear just like a transparent
    // pixel.
    Assign(black.ImageRange(), SolidPicture(10, 10, 0xFF000000u));
    EXPECT_EQ(black.Perform(vcl::CM_HITTEST, 0, At(5, 5)), 0) << "pure black misses";
    TRdImageButton none(nullptr);
    none.SetBounds(0, 0, 10, 10);
    // Without an ImageRange mask, every point in the bounds hits.
    EXPECT_NE(none.Perform(vcl::CM_HITTEST, 0, At(5, 5)), 0) << "no mask: everywhere";
}

TEST_F(TImageButtonTest, EventOrderOfClicksAndDoubleClicks) {
    TRdImageButton button(nullptr);
    button.SetBounds(0, 0, 20, 20);
    TEventLog events;
    events.Attach(button);
    button.Perform(vcl::CM_MOUSEENTER, 0, 0);
    button.Perform(win::WM_LBUTTONDOWN, win::MK_LBUTTON, At(5, 5));
    EXPECT_EQ(button.ButtonState(), ibsDown);
    // wParam 0 on the release means no button is held any more. The release is inside the bounds,
    // so it clicks and the state returns to normal.
    button.Perform(win::WM_LBUTTONUP, 0, At(5, 5));
    EXPECT_EQ(button.ButtonState(), ibsNormal);
    // A double-click message logs DblClick and then Down, and the release after it clicks again,
    // as the expected log shows.
    button.Perform(win::WM_LBUTTONDBLCLK, win::MK_LBUTTON, At(5, 5));
    button.Perform(win::WM_LBUTTONUP, 0, At(5, 5));
    button.Perform(win::WM_LBUTTONDOWN, win::MK_LBUTTON, At(5, 5));
    // Released at (50,50), outside the 20x20 bounds, so this press logs Down and Up but no Click.
    button.Perform(win::WM_LBUTTONUP, 0, At(50, 50));
    button.Perform(vcl::CM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(events.Log, (std::vector<std::string>{"Enter", "Down", "Click", "Up", "DblClick", "Down",
                                                    "Click", "Up", "Down", "Up", "Leave"}));
}

// A press on a separate icon is the icon's: its state goes down, a release
// inside fires IconOnClick and leaves it hovered, and the button is neither
// pressed nor clicked. With IconFullClick the whole button is the icon; a
// selected button locked by IconLockBySelected ignores presses.
TEST_F(TImageButtonTest, TheIconHasItsOwnStatesAndClick) {
    const struct {
        const char* name;
        bool fullClick, selected;
        int x, upX;
        TIconState pressed, released;
        std::vector<std::string> log;
    } rows[] = {
        {"on the icon", false, false, 85, 85, isDown, isHover, {"Down", "IconClick", "Up"}},
        {"on the icon, released outside", false, false, 85, 30, isDown, isNormal, {"Down", "Up"}},
        {"on the body", false, false, 30, 30, isNormal, isNormal, {"Down", "Click", "Up"}},
        {"full click, on the body",
         true,
         false,
         30,
         30,
         isDown,
         isHover,
         {"Down", "Click", "IconClick", "Up"}},
        {"selected and locked", false, true, 85, 85, isSelected, isSelected, {"Down", "Up"}},
    };
    for (const auto& row : rows) {
        TRdImageButton button(nullptr);
        button.SetBounds(0, 0, 100, 20);
        Assign(button.IconPicture(5), SolidPicture(10, 10, Red));
        button.IconFullClick = row.fullClick;
        // The button is selected while IconFullClick is on, and then the row's value is put back.
        // The selected row then expects the icon to stay isSelected through both the press and the
        // release.
        if (row.selected) {
            button.IconFullClick = true;
            button.SetButtonState(ibsSelected);
            button.IconFullClick = row.fullClick;
        }
        // A 100-wide button with a 10-wide icon, right-aligned 10 from the edge, puts the icon at
        // x 80 to 89. Pressing at 85 lands on the icon and pressing at 30 lands on the body.
        ASSERT_EQ(button.IconRect().left, 80) << row.name << ": right-aligned, 10 from the edge";
        TEventLog events;
        events.Attach(button);
        // Attach does not bind IconOnClick, so it is set here on the same log to place IconClick
        // among the other events.
        button.IconOnClick = rtl::TNotifyEvent(&events, &TEventLog::IconClick);
        button.Perform(vcl::CM_MOUSEENTER, 0, 0);
        // Drops the Enter entry so each row's expected log starts at the press.
        events.Log.clear();
        button.Perform(win::WM_LBUTTONDOWN, win::MK_LBUTTON, At(row.x, 10));
        EXPECT_EQ(button.IconState(), row.pressed) << row.name;
        // The button itself goes down only when it is not selected and the press lands on the
        // body, or IconFullClick makes the whole button the icon. Example: x 85 without full click
        // presses the icon and leaves the button up.
        EXPECT_EQ(button.ButtonState() == ibsDown, !row.selected && (row.fullClick || row.x < 80))
            << row.name;
        // The release point decides the outcome: inside the icon it fires IconOnClick and leaves
        // the icon hovered, while outside it returns the icon to normal without a click.
        button.Perform(win::WM_LBUTTONUP, 0, At(row.upX, 10));
        EXPECT_EQ(button.IconState(), row.released) << row.name;
        EXPECT_EQ(events.Log, row.log) << row.name;
    }
}

// Over the icon and over the check box the hint is theirs, for as long as
// the pointer stays in that part.
TEST_F(TImageButtonTest, TheIconAndCheckBoxShowHintsOfTheirOwn) {
    TRdImageButton button(nullptr);
    button.SetBounds(0, 0, 100, 20);
    button.SetHint(u"The button");
    button.IconHint = u"The icon";
    button.CheckBoxHint = u"The box";
    Assign(button.IconPicture(5), SolidPicture(10, 10, Red));
    Assign(button.CheckBoxPicture(0), SolidPicture(10, 10, Blue));
    button.SetShowCheckBox(true);
    const vcl::TRect icon = button.IconRect();
    const vcl::TRect box = button.CheckBoxRect();
    const struct {
        const char* name;
        vcl::TPoint at;
        const char16_t* hint;
        vcl::TRect cursorRect;
    } rows[] = {
        {"over the icon", {icon.left + 2, icon.top + 2}, u"The icon", icon},
        {"over the check box", {box.left + 2, box.top + 2}, u"The box", box},
        {"elsewhere", {50, 10}, u"The button", {0, 0, 100, 20}},
    };
    for (const auto& row : rows) {
        // Starts from the button's own hint and its whole client rect. Over a part, the button
        // replaces the hint with the part's hint and narrows the cursor rect to that part, so the
        // part's hint is kept only while the pointer stays inside it.
        vcl::THintInfo info;
        info.HintStr = button.Hint();
        info.CursorPos = row.at;
        info.CursorRect = {0, 0, 100, 20};
        button.Perform(vcl::CM_HINTSHOW, 0, reinterpret_cast<win::LPARAM>(&info));
        EXPECT_EQ(info.HintStr, row.hint) << row.name;
        EXPECT_EQ(info.CursorRect.left, row.cursorRect.left) << row.name;
        EXPECT_EQ(info.CursorRect.right, row.cursorRect.right) << row.name;
        EXPECT_EQ(info.CursorRect.top, row.cursorRect.top) << row.name;
    }
    // Once disabled, the icon and check box hints no longer apply, even over the icon.
    button.SetEnabled(false);
    vcl::THintInfo info;
    info.HintStr = button.Hint();
    info.CursorPos = {icon.left + 2, icon.top + 2};
    button.Perform(vcl::CM_HINTSHOW, 0, reinterpret_cast<win::LPARAM>(&info));
    EXPECT_EQ(info.HintStr, u"The button") << "disabled: the parts have no hints";
}

TEST_F(TImageButtonTest, TheCheckBoxCycles) {
    TRdImageButton button(nullptr);
    button.SetBounds(0, 0, 100, 20);
    Assign(button.CheckBoxPicture(0), SolidPicture(12, 12, Red));
    button.SetShowCheckBox(true);
    // The press lands in the middle of the button, away from the box. It toggles the box while
    // CheckBoxFullClick keeps its default, until that is turned off below.
    const auto press = [&] {
        button.Perform(win::WM_LBUTTONDOWN, win::MK_LBUTTON, At(50, 10));
        button.Perform(win::WM_LBUTTONUP, 0, At(50, 10));
    };
    press();
    EXPECT_EQ(button.CheckState(), vcl::cbChecked);
    press();
    EXPECT_EQ(button.CheckState(), vcl::cbUnchecked);
    // The cycle runs checked, unchecked, checked; a grayed box goes to checked on the next press.
    button.SetCheckState(vcl::cbGrayed);
    press();
    EXPECT_EQ(button.CheckState(), vcl::cbChecked) << "grayed becomes checked";
    // A handler that aborts is swallowed and leaves the value.
    TEventLog events;
    // The aborting handler runs before the toggle, so the value stays checked and press() is
    // expected not to throw.
    button.CheckBoxBeforeClick = rtl::TNotifyEvent(&events, &TEventLog::Abort);
    EXPECT_NO_THROW(press());
    EXPECT_EQ(button.CheckState(), vcl::cbChecked);
    // Without full click only the box toggles, and it does not click.
    button.CheckBoxBeforeClick.Clear();
    button.CheckBoxFullClick = false;
    // The log is attached only now, so the expected log covers just the two presses below.
    events.Attach(button);
    // With full click off, a press outside the box logs Down, Click and Up but does not change the
    // check state.
    press();
    EXPECT_EQ(button.CheckState(), vcl::cbChecked) << "outside the box";
    const vcl::TRect box = button.CheckBoxRect();
    // Inside the box the press toggles the state, and the log shows only Down and Up: the box's
    // toggle is not a button click.
    button.Perform(win::WM_LBUTTONDOWN, win::MK_LBUTTON, At(box.left + 1, box.top + 1));
    button.Perform(win::WM_LBUTTONUP, 0, At(box.left + 1, box.top + 1));
    EXPECT_EQ(button.CheckState(), vcl::cbUnchecked);
    EXPECT_EQ(events.Log, (std::vector<std::string>{"Down", "Click", "Up", "Down", "Up"}));
}

TEST_F(TImageButtonTest, AutoShowHintShowsTheCaptionOnlyWhenCut) {
    for (const int width : {60, 300}) {
        TRdImageButton button(nullptr);
        button.Font()->SetName(u"Segoe UI");
        button.Font()->SetHeight(-16);
        button.SetBounds(0, 0, width, 30);
        button.SetAutoShowHint(true);
        button.SetCaption(u"Cannot connect");
        TPremulSurface surface(width, 30, White);
        // Whether the caption was cut is a result of painting, so DrawTo must run before the hint
        // is asked for.
        button.DrawTo(surface.DC(), 0, 0);
        vcl::THintInfo info;
        // The hint info starts empty; the button fills in its caption only when the 60-wide paint
        // cut it.
        button.Perform(vcl::CM_HINTSHOW, 0, reinterpret_cast<win::LPARAM>(&info));
        EXPECT_EQ(info.HintStr, width == 60 ? u"Cannot connect" : u"") << width;
    }
}

class TImageButtonFadeTest : public TImageButtonTest {
protected:
    void SetUp() override {
        TImageButtonTest::SetUp();
        // The button's timers run on the virtual clock, which only Tick moves forward.
        win::UseVirtualClock(1000000);
    }
    void TearDown() override {
        // The window manager is reset while the virtual clock is still in use, and then the real
        // clock comes back for the tests that follow.
        win::ResetWindowManager();
        win::UseRealClock();
    }
    // Advances the virtual clock by 10 and dispatches every queued message, so a timer that has
    // come due runs its fade step before the test reads the state.
    static void Tick() {
        win::AdvanceVirtualClock(10);
        win::MSG msg{};
        while (win::PeekMessageW(&msg, nullptr, 0, 0, win::PM_REMOVE))
            win::DispatchMessageW(&msg);
    }
};

// Entering with ibeSingle: the over picture at 255, the normal picture over
// it at 255 - AniAlpha, composed as the overview's formula says.
TEST_F(TImageButtonFadeTest, TheHoverFadeOnTheVirtualClock) {
    TRdImageButton button(nullptr);
    button.SetBounds(0, 0, 20, 20);
    Assign(button.ImageNormal(), SolidPicture(20, 20, Blue));
    Assign(button.ImageOver(), SolidPicture(20, 20, Red));
    button.HoverEffect = ibeSingle;
    button.Perform(vcl::CM_MOUSEENTER, 0, 0);
    ASSERT_EQ(button.AniState(), ibaMouseEnter);
    int ticks = 0;
    // The three alphas are reached one after another, and ticks counts across all of them and the
    // finish.
    for (int expectedAlpha : {90, 100, 150}) {
        // Capped at 100 ticks so that a fade that stalls fails the test instead of hanging it.
        while (button.AniAlpha() < expectedAlpha && ticks < 100) {
            Tick();
            ++ticks;
        }
        ASSERT_EQ(button.AniAlpha(), expectedAlpha);
        // The expected pixel is the over picture drawn at full opacity over a zero pixel, with the
        // normal picture drawn over that at 255 - AniAlpha. Example: at alpha 90 the blue picture
        // is drawn at 165.
        const std::uint32_t overDrawn = pixel::DrawPixelBgra32(0, Red, 255, pixel::TSourceAlpha::saStraight);
        const std::uint32_t mixed =
            pixel::DrawPixelBgra32(overDrawn, Blue, 255u - expectedAlpha, pixel::TSourceAlpha::saStraight);
        EXPECT_EQ(Hex(PaintedCentre(button)), Hex(mixed)) << "AniAlpha " << expectedAlpha;
    }
    while (button.AniState() != ibaNone && ticks < 100) {
        Tick();
        ++ticks;
    }
    // The expectation's message gives a start at 80 and 10 more each tick until 220: (220 - 80) /
    // 10 = 14 ticks in all.
    EXPECT_EQ(ticks, 14) << "80, then +10 a tick until 220";
    EXPECT_EQ(Hex(PaintedCentre(button)), Hex(Red)) << "the over picture once the fade ends";
}

TEST_F(TImageButtonFadeTest, APressEndsTheFadeAtOnce) {
    TRdImageButton button(nullptr);
    button.SetBounds(0, 0, 20, 20);
    Assign(button.ImageNormal(), SolidPicture(20, 20, Blue));
    Assign(button.ImageOver(), SolidPicture(20, 20, Red));
    button.HoverEffect = ibeDouble;
    button.Perform(vcl::CM_MOUSEENTER, 0, 0);
    // One tick puts the fade in progress before the press.
    Tick();
    ASSERT_EQ(button.AniState(), ibaMouseEnter);
    // The press stops the fade at once: the state goes to ibaNone and the alpha to 0, with no more
    // ticks needed.
    button.Perform(win::WM_LBUTTONDOWN, win::MK_LBUTTON, At(5, 5));
    EXPECT_EQ(button.AniState(), ibaNone);
    EXPECT_EQ(button.AniAlpha(), 0);
    EXPECT_EQ(Hex(PaintedCentre(button)), Hex(Red)) << "pressed without a down picture: the over picture";
}

// What a form file says reaches the button: layout, colours, the fade.
TEST_F(TImageButtonTest, PublishedPropertiesAreReadFromAForm) {
    // Registers the class so the streaming reader can create or match TRdImageButton by the name
    // written in the form text.
    rtl::RegisterClass(TRdImageButton::StaticClass());
    const std::string text = "object btn_Retry: TRdImageButton\n"
                             "  Width = 116\n  Height = 32\n"
                             "  Caption = 'Try again'\n"
                             "  TextAlignY = taAlignTop\n"
                             "  TextOffset = 4\n"
                             "  HoverEffect = ibeSingle\n"
                             "  FontHoverColor = clRed\n"
                             "  IconFullClick = True\n"
                             "  FontAntialiased = True\n"
                             "  SubCaption = 'Sub'\n"
                             "  SubCaptionData = 'Data'\n"
                             "  SubCaptionOffset = 30\n"
                             "  SubCaptionFont.Name = 'Courier'\n"
                             "  CheckBoxAlignYByFont = True\n"
                             "  CheckBoxAlignYByFontLine = tlCenter\n"
                             "end\n";
    rtl::TStringStream input(rtl::Utf8ToString(text));
    rtl::TMemoryStream binary;
    // The form text is converted to the binary form format that ReadComponent reads.
    rtl::ObjectTextToBinary(&input, &binary);
    // Rewinds the stream, because writing it left the position at the end.
    binary.SetPosition(0);
    TRdImageButton button(nullptr);
    // Reads into an existing button, so only the properties listed in the text change.
    rtl::ReadComponent(&binary, &button);
    EXPECT_EQ(button.Caption(), u"Try again");
    EXPECT_EQ(button.TextAlignY, vcl::taAlignTop);
    EXPECT_EQ(button.TextOffset, 4);
    EXPECT_EQ(button.HoverEffect, ibeSingle);
    EXPECT_EQ(button.FontHoverColor, vcl::clRed);
    EXPECT_TRUE(button.IconFullClick);
    // The form's FontAntialiased value lands on the caption font's Antialiased property.
    EXPECT_TRUE(button.Font()->Antialiased());
    EXPECT_EQ(button.SubCaption, u"Sub");
    EXPECT_EQ(button.SubCaptionData, u"Data");
    EXPECT_EQ(button.SubCaptionOffset, 30);
    EXPECT_EQ(button.SubCaptionFont()->Name(), u"Courier");
    EXPECT_TRUE(button.CheckBoxAlignYByFont);
    EXPECT_EQ(button.CheckBoxAlignYByFontLine, vcl::tlCenter);
    // Another name or another object's state: never written to a form.
    for (const char16_t* name :
         {u"FontAntialiased", u"SubCaptionFont", u"SubCaptionDataFont", u"OnMouseExit"})
        EXPECT_FALSE(rtl::IsStoredProp(&button, rtl::String(name))) << rtl::StringToUtf8(name);
}

// The caption follows the name only at design time and never while the
// button or its owner is read from a form: title buttons have no caption.
TEST_F(TImageButtonTest, TheCaptionFollowsTheNameOnlyAtDesignTime) {
    enum TLoading { lNone, lButton, lOwner };
    const struct {
        const char* name;
        bool designing;
        TLoading loading;
        const char16_t* caption;
        const char16_t* expected;
    } rows[] = {
        {"design time, the caption is the name", true, lNone, u"btn_First", u"btn_Second"},
        {"design time, a caption of its own", true, lNone, u"Close", u"Close"},
        {"run time", false, lNone, u"btn_First", u"btn_First"},
        {"design time, being read", true, lButton, u"btn_First", u"btn_First"},
        {"design time, its owner being read", true, lOwner, u"btn_First", u"btn_First"},
    };
    for (const auto& row : rows) {
        rtl::TComponent owner(nullptr);
        // The owner frees the button when it goes out of scope at the end of each row.
        auto* button = new TRdImageButton(&owner);
        button->SetName(u"btn_First");
        button->SetDesigning(row.designing);
        // The caption is set before the rename. In the first row it equals the old name, which is
        // what lets it follow the rename.
        button->SetCaption(row.caption);
        rtl::TComponent* loading = row.loading == lButton  ? static_cast<rtl::TComponent*>(button)
                                   : row.loading == lOwner ? &owner
                                                           : nullptr;
        if (loading)
            vcl::TControlInternals::ComponentState(loading).Include(rtl::csLoading);
        button->SetName(u"btn_Second");
        if (loading)
            vcl::TControlInternals::ComponentState(loading).Exclude(rtl::csLoading);
        EXPECT_EQ(button->Caption(), row.expected) << row.name;
    }
}

// A skin or form that changes an alignment gets the layout run again (the
// results of a measuring paint), as for offsets and margins.
TEST_F(TImageButtonTest, AlignmentsSetThroughTheirPropertiesLayTheCaptionOutAgain) {
    TRdImageButton button(nullptr);
    button.Font()->SetName(u"Segoe UI");
    button.Font()->SetHeight(-16);
    button.SetBounds(0, 0, 200, 60);
    // TextOffset 10 insets the caption from both sides: right-justified text ends at 200 - 10 =
    // 190 and left-justified text starts at 10.
    button.TextOffset = 10;
    button.SetCaption(u"Try again");
    // Set through the property system, as a form or skin would. LastTextRect is read without a
    // paint in between, so the setter itself must run the layout again.
    rtl::SetOrdProp(&button, u"ButtonCaptionAlignment", vcl::taRightJustify);
    EXPECT_EQ(button.LastTextRect().right, 190);
    rtl::SetOrdProp(&button, u"TextAlignY", vcl::taAlignTop);
    // Top alignment puts the text at 0; the TextOffset of 10 applies only sideways.
    EXPECT_EQ(button.LastTextRect().top, 0);
    rtl::SetOrdProp(&button, u"ButtonCaptionAlignment", vcl::taLeftJustify);
    EXPECT_EQ(button.LastTextRect().left, 10);
}

TEST_F(TImageButtonTest, OnMouseExitIsOnMouseLeave) {
    TRdImageButton button(nullptr);
    TEventLog events;
    events.Attach(button);
    // Both halves of the method pointer, Data and Code, must match, so OnMouseExit reads the same
    // handler as OnMouseLeave.
    const rtl::TMethod leave = rtl::GetMethodProp(&button, u"OnMouseLeave");
    const rtl::TMethod exit = rtl::GetMethodProp(&button, u"OnMouseExit");
    ASSERT_TRUE(exit.Assigned());
    EXPECT_EQ(exit.Data, leave.Data);
    EXPECT_EQ(exit.Code, leave.Code);
    // Clearing OnMouseExit through the property system also clears OnMouseLeave.
    rtl::SetMethodProp(&button, u"OnMouseExit", rtl::TMethod{});
    EXPECT_FALSE(button.OnMouseLeave);
}

// The form's font broadcast steps and renames the sub-caption fonts too.
TEST_F(TImageButtonTest, SubCaptionFontsFollowTheFontBroadcast) {
    rtl::TComponent owner(nullptr);
    auto* button = new TRdImageButton(&owner);
    for (TRdFont* font : {button->SubCaptionFont(), button->SubCaptionDataFont()})
        font->SetHeight(-12);
    TRdFont::UpdateFormFontSize(&owner, 2);
    // The expectation's message gives -12 as 9 points; two steps give 11.
    EXPECT_EQ(button->SubCaptionFont()->Size(), 11) << "9 points and 2 steps";
    EXPECT_EQ(button->SubCaptionDataFont()->Size(), 11);
    TCNFontChangeParams rename;
    rename.FontSets = TCNFontChangeOptions{cnfName};
    rename.FontName = u"Courier New";
    TRdFont::UpdateFormFont(&owner, rename);
    EXPECT_EQ(button->SubCaptionFont()->Name(), u"Courier New");
    EXPECT_EQ(button->SubCaptionDataFont()->Name(), u"Courier New");
    // Step 0 returns both fonts to their base height rather than stepping down from 11.
    TRdFont::UpdateFormFontSize(&owner, 0);
    EXPECT_EQ(button->SubCaptionFont()->Height(), -12) << "back on the base height";
}

// The box on a line of the caption's first line: the top line below the
// internal leading, the base line above the descent (the text layer's
// metrics), pixel for pixel.
TEST_F(TImageButtonTest, CheckBoxAlignedByTheCaptionsFontLines) {
    const struct {
        const char* name;
        vcl::TTextLayout line;
        int offsetY;
    } rows[] = {
        {"top line", vcl::tlTop, 0},
        {"centre", vcl::tlCenter, 0},
        {"base line", vcl::tlBottom, 0},
        {"base line, 2 lower", vcl::tlBottom, 2},
    };
    for (const auto& row : rows) {
        TRdImageButton button(nullptr);
        button.Font()->SetName(u"Segoe UI");
        button.Font()->SetHeight(-30);
        button.SetBounds(0, 0, 200, 80);
        Assign(button.CheckBoxPicture(0), SolidPicture(10, 10, Red));
        button.SetShowCheckBox(true);
        button.CheckBoxAlignYByFont = true;
        button.CheckBoxAlignYByFontLine = row.line;
        button.CheckBoxOffsetY = row.offsetY;
        button.SetCaption(u"Hx");
        TPremulSurface surface(200, 80, White);
        button.DrawTo(surface.DC(), 0, 0);

        // The font metrics are read with the button's own font selected into a memory DC. The old
        // object is selected back before the DC is deleted.
        win::TEXTMETRICW metrics{};
        win::HDC dc = win::CreateCompatibleDC(nullptr);
        win::HGDIOBJ old = win::SelectObject(dc, button.Font()->Handle());
        win::GetTextMetricsW(dc, &metrics);
        win::SelectObject(dc, old);
        win::DeleteDC(dc);
        const int textTop = button.LastTextRect().top;
        // The top line lies below the internal leading, measured from the top of the laid-out
        // caption.
        const int topLine = textTop + metrics.tmInternalLeading;
        // The base line lies one descent above the bottom of the caption's first line.
        const int baseLine = textTop + LineHeightOf(button.Font()) - metrics.tmDescent;
        const int expectedTop = row.line == vcl::tlTop      ? topLine
                                : row.line == vcl::tlCenter ? (topLine + baseLine - 10) / 2
                                                            : baseLine - 10;
        const vcl::TRect box = button.CheckBoxRect();
        EXPECT_EQ(box.top, expectedTop + row.offsetY) << row.name;
        // The box's first row is red and the row above it is white, so the drawn box starts
        // exactly at CheckBoxRect's top.
        EXPECT_EQ(Hex(surface.At(box.left + 5, box.top)), Hex(Red)) << row.name;
        EXPECT_EQ(Hex(surface.At(box.left + 5, box.top - 1)), Hex(White)) << row.name;
    }
}

// AutoSizeByText reserves the check box's room: beside the caption when the
// box is placed by the caption on the side the caption is not aligned to,
// else as a least width.
TEST_F(TImageButtonTest, AutoSizeByTextMakesRoomForTheCheckBox) {
    const struct {
        const char* name;
        vcl::TAlignment box;
        bool byText;
        const char16_t* caption;
        bool beside;
    } rows[] = {
        {"right of a left-aligned caption", vcl::taRightJustify, true, u"Remember me", true},
        {"placed on the client", vcl::taRightJustify, false, u"Remember me", false},
        {"placed on the client, a short caption", vcl::taLeftJustify, false, u"A", false},
    };
    for (const auto& row : rows) {
        TRdImageButton button(nullptr);
        button.Font()->SetName(u"Segoe UI");
        button.Font()->SetHeight(-16);
        button.SetBounds(0, 0, 300, 30);
        button.ButtonCaptionAlignment = vcl::taLeftJustify;
        button.TextOffset = 4;
        button.CheckBoxOffset = 6;
        button.CheckBoxAlignX = row.box;
        button.CheckBoxAlignXByText = row.byText;
        // A 40-wide box, wider than a short caption, so the least-width case shows.
        Assign(button.CheckBoxPicture(0), SolidPicture(40, 12, Red));
        button.SetShowCheckBox(true);
        button.SetCaption(row.caption);
        button.SetAutoSizeByText(true);
        // The text's room is TextOffset 4 plus the caption's width in the button's font.
        const int text = 4 + TextWidth(button.Font(), row.caption);
        // Beside the caption, the width adds CheckBoxOffset 6 and the box's 40. Otherwise it is
        // the larger of the text's room and 46. Example: 4 plus the width of A is under 46, so the
        // short-caption row expects 46.
        const int expected = row.beside ? text + 6 + 40 : std::max(text, 6 + 40);
        EXPECT_EQ(button.Width(), expected) << row.name;
        if (!row.beside)
            continue;
        // The box's right edge meets the new width, so the reserved room exactly fits it.
        EXPECT_EQ(button.CheckBoxRect().right, button.Width()) << row.name << ": the box fits";
    }
}

TEST_F(TImageButtonTest, TheIconAndCheckBoxHaveCursorsOfTheirOwn) {
    // The button is parented under a TWinControl on a host window before the mouse messages are
    // sent.
    const win::HWND host = vcl::testing_host::CreateHostWindow(200, 100);
    vcl::TWinControl window(nullptr);
    window.SetBounds(0, 0, 200, 100);
    window.SetParentWindow(host);
    TRdImageButton button(nullptr);
    button.SetParent(&window);
    button.SetBounds(0, 0, 100, 20);
    // crDefault is the button's own cursor, which it returns to when away from the parts and after
    // leaving.
    button.SetCursor(vcl::crDefault);
    Assign(button.IconPicture(5), SolidPicture(10, 10, Red));
    Assign(button.CheckBoxPicture(0), SolidPicture(10, 10, Blue));
    button.SetShowCheckBox(true);
    button.IconCursor = vcl::crHandPoint;
    button.CheckBoxCursor = vcl::crHelp;
    const vcl::TRect icon = button.IconRect();
    const vcl::TRect box = button.CheckBoxRect();
    button.Perform(vcl::CM_MOUSEENTER, 0, 0);
    // Each move switches the button's Cursor to the part under the point: the icon, then the body,
    // then the box.
    button.Perform(win::WM_MOUSEMOVE, 0, At(icon.left + 2, icon.top + 2));
    EXPECT_EQ(button.Cursor(), vcl::crHandPoint);
    button.Perform(win::WM_MOUSEMOVE, 0, At(50, 10));
    EXPECT_EQ(button.Cursor(), vcl::crDefault);
    button.Perform(win::WM_MOUSEMOVE, 0, At(box.left + 2, box.top + 2));
    EXPECT_EQ(button.Cursor(), vcl::crHelp);
    button.Perform(vcl::CM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(button.Cursor(), vcl::crDefault);
    // The button is unparented and the control detached before the host window is destroyed.
    button.SetParent(nullptr);
    window.SetParentWindow(nullptr);
    win::DestroyWindow(host);
}

TEST_F(TImageButtonTest, AConstraintsChangeKeepsTheAlignedEdge) {
    TRdImageButton button(nullptr);
    // With a right-justified caption, a width clamp keeps the right edge, not the left one.
    button.ButtonCaptionAlignment = vcl::taRightJustify;
    button.SetBounds(100, 10, 80, 30);
    // MaxWidth 50 clamps the width of 80. The right edge 100 + 80 = 180 is kept, so the left edge
    // moves to 130.
    button.Constraints()->SetMaxWidth(50);
    EXPECT_EQ(button.Width(), 50);
    EXPECT_EQ(button.Left() + button.Width(), 180) << "the right edge stays";
}
