// Hint placement as a pure function: the four quarters, centred and corner
// layouts, the forced centre, the side corrections and clamps at the edges
// of the work area, InnerShow, AllowOutScreen, horizontal mode, and what the
// position event may change.

#include "skin/controls/HintPlacement.h"

#include "support/NamedRows.h"

#include <ostream>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

namespace {

using skin::HP_Auto;
using skin::HP_Center;
using vcl::Bounds;
using vcl::Rect;

enum TRowFlag : unsigned {
    rfNone = 0,
    rfNoForm = 1u << 0,
    rfHorizontal = 1u << 1,
    rfAutoUp = 1u << 2,
    rfAutoDown = 1u << 3,
    rfInnerShow = 1u << 4,
    rfAllowOutScreen = 1u << 5,
    rfNoDownArrow = 1u << 6,
    rfDefaultLook = 1u << 7,
};

struct TPlaceRow {
    const char* Name;
    vcl::TRect Control; // as Bounds
    skin::TRdHintPosition Mode;
    unsigned Flags;
    int ForcedCode; // what the position event answers; 0: it leaves the code
    int Width, Height;
    vcl::TRect Window;
    bool Arrow;
    vcl::TRect ArrowRect; // empty without an arrow
    int Code;
    skin::TRdHintPosition FinalMode;
};

// RECT has no comparison; a tuple prints too.
std::tuple<int, int, int, int> Tie(const vcl::TRect& r) {
    return {r.left, r.top, r.right, r.bottom};
}

void PrintTo(const TPlaceRow& row, std::ostream* os) {
    *os << row.Name;
}

// A 1920 x 1080 screen whose work area ends at 1040; the form at
// (100, 100), 800 x 600 and borderless (centre 500, 400); a 10-pixel shadow
// frame; arrows 20 x 10 up and down, 10 x 20 left and right.
skin::THintPlacementInput MakeInput(const TPlaceRow& row) {
    skin::THintPlacementInput in;
    in.Width = row.Width;
    in.Height = row.Height;
    in.Control = row.Control;
    in.HasForm = !(row.Flags & rfNoForm);
    in.Form.Bounds = Bounds(100, 100, 800, 600);
    in.Form.ClientWidth = 800;
    in.Form.ClientHeight = 600;
    in.NearestMonitor = Rect(0, 0, 1920, 1080);
    in.Desktop = Rect(0, 0, 1920, 1080);
    in.WorkArea = Rect(0, 0, 1920, 1040);
    in.ScreenWidth = 1920;
    in.ScreenHeight = 1080;
    in.ShadowFrame = Rect(10, 10, 10, 10);
    in.Arrows.Up = {20, 10};
    in.Arrows.Down = (row.Flags & rfNoDownArrow) ? vcl::TPoint{0, 0} : vcl::TPoint{20, 10};
    in.Arrows.Left = {10, 20};
    in.Arrows.Right = {10, 20};
    in.DefaultHint = row.Flags & rfDefaultLook;
    in.DefaultPos = {row.Control.left, row.Control.top};
    in.HintPosition = row.Mode;
    in.ArrowHorz = row.Flags & rfHorizontal;
    in.ArrowAutoUp = row.Flags & rfAutoUp;
    in.ArrowAutoDown = row.Flags & rfAutoDown;
    in.InnerShow = row.Flags & rfInnerShow;
    in.AllowOutScreen = row.Flags & rfAllowOutScreen;
    in.MaxHeight = 600;
    if (row.ForcedCode != 0)
        in.OnCalcPos = [code = row.ForcedCode](skin::THintPosRequest& r) { r.PosType = code; };
    return in;
}

// clang-format off
const TPlaceRow PlaceRows[] = {
    // The window grows towards the middle of the form; corner layout: the
    // arrow points at the control's centre, one pixel out towards its side.
    {"upper left quarter below left edges", Bounds(200, 200, 100, 30), HP_Auto, rfNone, 0, 200, 60,
     Bounds(200, 240, 200, 60), true, Bounds(49, 0, 20, 10), 1, HP_Auto},
    {"upper right quarter below right edges", Bounds(700, 200, 100, 30), HP_Auto, rfNone, 0, 200, 60,
     Bounds(600, 240, 200, 60), true, Bounds(151, 0, 20, 10), 2, HP_Auto},
    {"lower left quarter above left edges", Bounds(200, 600, 100, 30), HP_Auto, rfNone, 0, 200, 60,
     Bounds(200, 530, 200, 60), true, Bounds(49, 70, 20, 10), 3, HP_Auto},
    {"lower right quarter above right edges", Bounds(700, 600, 100, 30), HP_Auto, rfNone, 0, 200, 60,
     Bounds(600, 530, 200, 60), true, Bounds(151, 70, 20, 10), 4, HP_Auto},
    // An arrow that would reach into the window's last fifth is centred on it.
    {"wide control centres the corner arrow on the window", Bounds(200, 200, 300, 30), HP_Auto, rfNone, 0, 200,
     60, Bounds(200, 240, 200, 60), true, Bounds(99, 0, 20, 10), 1, HP_Auto},
    {"centred below", Bounds(200, 200, 100, 30), HP_Center, rfNone, 0, 200, 60,
     Bounds(150, 240, 200, 60), true, Bounds(100, 0, 20, 10), 1, HP_Center},
    {"centred above", Bounds(700, 600, 100, 30), HP_Center, rfNone, 0, 200, 60,
     Bounds(650, 530, 200, 60), true, Bounds(100, 70, 20, 10), 4, HP_Center},
    // (41 - 100) div 2 is -29, not -30.
    {"centring truncates toward zero", Bounds(200, 200, 100, 30), HP_Center, rfNone, 0, 41, 60,
     Bounds(229, 240, 41, 60), true, Bounds(20, 0, 20, 10), 1, HP_Center},
    {"control narrower than one and a half arrows is centred", Bounds(200, 200, 20, 30), HP_Auto, rfNone, 0,
     200, 60, Bounds(110, 240, 200, 60), true, Bounds(100, 0, 20, 10), 1, HP_Center},
    {"content narrower than two arrows is centred", Bounds(200, 200, 100, 30), HP_Auto, rfNone, 0, 39, 60,
     Bounds(230, 240, 39, 60), true, Bounds(19, 0, 20, 10), 1, HP_Center},
    {"height above the limit is cut", Bounds(200, 100, 100, 30), HP_Auto, rfNone, 0, 200, 700,
     Bounds(200, 140, 200, 600), true, Bounds(49, 0, 20, 10), 1, HP_Auto},
    // Below would leave the work area: the side turns and the down arrow is used.
    {"bottom of the work area turns the window above", Bounds(200, 1000, 100, 30), HP_Auto,
     rfNoForm | rfAutoDown, 0, 200, 60, Bounds(200, 930, 200, 60), true, Bounds(49, 70, 20, 10), 3, HP_Auto},
    {"above without a down picture reserves no arrow space", Bounds(200, 1000, 100, 30), HP_Auto,
     rfNoForm | rfAutoDown | rfNoDownArrow, 0, 200, 60, Bounds(200, 940, 200, 60), false, {}, 3, HP_Auto},
    {"top of the work area turns the window below", Bounds(200, 5, 100, 30), HP_Auto, rfNoForm | rfAutoUp, 0,
     200, 60, Bounds(200, 45, 200, 60), true, Bounds(49, 0, 20, 10), 1, HP_Auto},
    // Clamped at a screen side, the arrow keeps pointing at the control's centre.
    {"left edge keeps the arrow at the control", Bounds(5, 100, 100, 30), HP_Auto, rfNoForm, 0, 200, 60,
     Bounds(10, 140, 200, 60), true, Bounds(45, 0, 20, 10), 1, HP_Auto},
    {"left edge drops an arrow too close to the frame", Bounds(0, 100, 40, 30), HP_Auto, rfNoForm, 0, 200, 60,
     Bounds(10, 130, 200, 60), false, {}, 1, HP_Auto},
    {"right edge drops an arrow too close to the frame", Bounds(1890, 100, 30, 30), HP_Auto, rfNoForm, 0, 200,
     60, Bounds(1710, 130, 200, 60), false, {}, 2, HP_Auto},
    {"allow out screen skips every clamp", Bounds(1900, 100, 30, 30), HP_Auto, rfNoForm | rfAllowOutScreen, 0,
     200, 60, Bounds(1730, 140, 200, 60), true, Bounds(186, 0, 20, 10), 2, HP_Auto},
    // InnerShow keeps the window inside the form's client area.
    {"inner show clamps at the form", Bounds(100, 150, 20, 30), HP_Auto, rfInnerShow, 0, 200, 60,
     Bounds(110, 180, 200, 60), false, {}, 1, HP_Center},
    {"without inner show the screen bounds", Bounds(100, 150, 20, 30), HP_Auto, rfNone, 0, 200, 60,
     Bounds(10, 190, 200, 60), true, Bounds(100, 0, 20, 10), 1, HP_Center},
    // A forced code (as FixFormPos gives) whatever the quarter; only the
    // vertical edge correction can still move it above.
    {"forced code 2 in the lower left quarter", Bounds(200, 600, 100, 30), HP_Center, rfNone, 2, 200, 60,
     Bounds(100, 640, 200, 60), true, Bounds(151, 0, 20, 10), 2, HP_Auto},
    {"forced code 1 at the bottom moves above", Bounds(200, 1000, 100, 30), HP_Auto, rfNoForm, 1, 200, 60,
     Bounds(200, 930, 200, 60), true, Bounds(49, 70, 20, 10), 3, HP_Auto},
    {"negative code gives the centred layout", Bounds(200, 200, 100, 30), HP_Auto, rfNone, -1, 200, 60,
     Bounds(150, 240, 200, 60), true, Bounds(100, 0, 20, 10), 1, HP_Center},
    // Horizontal mode: right of the control with the left arrow; never clamped.
    {"horizontal right of the control", Bounds(200, 200, 100, 30), HP_Auto, rfHorizontal, 0, 200, 60,
     Bounds(310, 200, 200, 60), true, Bounds(0, 15, 10, 20), 1, HP_Auto},
    {"horizontal left of the control", Bounds(700, 600, 100, 30), HP_Auto, rfHorizontal, 0, 200, 60,
     Bounds(490, 570, 200, 60), true, Bounds(210, 45, 10, 20), 4, HP_Auto},
    {"horizontal centred", Bounds(200, 200, 100, 30), HP_Center, rfHorizontal, 0, 200, 60,
     Bounds(310, 185, 200, 60), true, Bounds(0, 30, 10, 20), 1, HP_Center},
    {"horizontal may leave the screen", Bounds(200, 0, 100, 30), HP_Center, rfNoForm | rfHorizontal, 0, 200, 60,
     Bounds(310, -15, 200, 60), true, Bounds(0, 30, 10, 20), 1, HP_Center},
    // The default look keeps the platform's rectangle; only the final clamp.
    {"default look is only clamped", Bounds(1850, 1020, 1, 1), HP_Auto, rfDefaultLook, 0, 200, 60,
     Bounds(1720, 980, 200, 60), false, {}, 0, HP_Auto},
};
// clang-format on

class HintPlacementTest : public testing::TestWithParam<TPlaceRow> {};

TEST_P(HintPlacementTest, PlacesTheWindowAndTheArrow) {
    const TPlaceRow& row = GetParam();
    const skin::THintPlacement p = skin::CalcHintPlacement(MakeInput(row));
    EXPECT_EQ(Tie(p.Window), Tie(row.Window));
    EXPECT_EQ(p.ShowArrowInner, row.Arrow);
    // Without an arrow its rectangle does not matter.
    EXPECT_EQ(Tie(p.ShowArrowInner ? p.LastArrowRect : vcl::TRect{}), Tie(row.ArrowRect));
    EXPECT_EQ(p.PosType, row.Code);
    EXPECT_EQ(p.HintPosition, row.FinalMode);
}

INSTANTIATE_TEST_SUITE_P(Rows, HintPlacementTest, testing::ValuesIn(PlaceRows),
                         testsupport::RowName<TPlaceRow>);

TEST(HintPlacementEventTest, AHandlerTogglingTheModeEveryTimeRunsTwoPasses) {
    TPlaceRow row{"", Bounds(200, 200, 100, 30), HP_Auto, rfNone, 0, 200, 60, {}, true, {}, 0, HP_Auto};
    skin::THintPlacementInput in = MakeInput(row);
    int calls = 0;
    std::vector<bool> modes;
    in.OnCalcPos = [&](skin::THintPosRequest& r) {
        ++calls;
        modes.push_back(r.ArrowHorz);
        r.ArrowHorz = !r.ArrowHorz;
    };
    const skin::THintPlacement p = skin::CalcHintPlacement(in);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(modes, (std::vector<bool>{false, true}));
    // The mode the handler left last is the one laid out, with its own pictures.
    EXPECT_FALSE(p.ArrowHorz);
    EXPECT_EQ(Tie(p.Window), Tie(Bounds(200, 240, 200, 60)));
    EXPECT_EQ(p.ArrowWidth, 20);
    EXPECT_EQ(p.ArrowHeight, 10);
}

TEST(HintPlacementEventTest, TheHandlerSeesTheAnchorAndMayMoveItAndTheArrow) {
    TPlaceRow row{"", Bounds(200, 200, 100, 30), HP_Auto, rfNone, 0, 200, 60, {}, true, {}, 0, HP_Auto};
    skin::THintPlacementInput in = MakeInput(row);
    skin::THintPosRequest seen;
    in.OnCalcPos = [&](skin::THintPosRequest& r) {
        seen = r;
        r.ControlY += 100;
        r.LastArrowRect = Rect(3, 4, 3, 4); // the arrow's extra offset
    };
    const skin::THintPlacement p = skin::CalcHintPlacement(in);
    EXPECT_EQ(seen.PosType, 1);
    EXPECT_EQ(seen.ControlX, 200);
    EXPECT_EQ(seen.ControlWidth, 100);
    EXPECT_EQ(Tie(seen.LastArrowRect), Tie(vcl::TRect{})) << "emptied before the event";
    EXPECT_EQ(Tie(p.Window), Tie(Bounds(200, 340, 200, 60)));
    EXPECT_EQ(Tie(p.LastArrowRect), Tie(Bounds(49 + 3, 4, 20, 10)));
}

TEST(HintPlacementEventTest, TheHorizontalFitTestsThePictureThatIsDrawn) {
    // Only a right picture: code 2 (left of the control) draws it, so an
    // arrow shows; code 1 would draw the missing left one, so none does.
    TPlaceRow left{"",     Bounds(700, 200, 100, 30), HP_Auto, rfHorizontal, 0, 200, 60, {}, true, {}, 0,
                   HP_Auto};
    skin::THintPlacementInput in = MakeInput(left);
    in.Arrows.Left = {0, 0};
    skin::THintPlacement p = skin::CalcHintPlacement(in);
    EXPECT_EQ(p.PosType, 2);
    EXPECT_FALSE(p.ArrowUpLeft);
    EXPECT_TRUE(p.ShowArrowInner);
    EXPECT_EQ(Tie(p.Window), Tie(Bounds(490, 200, 200, 60)));

    in.Control = Bounds(200, 200, 100, 30);
    p = skin::CalcHintPlacement(in);
    EXPECT_EQ(p.PosType, 1);
    EXPECT_FALSE(p.ShowArrowInner);
    EXPECT_EQ(Tie(p.Window), Tie(Bounds(300, 200, 200, 60))) << "no space kept for an arrow";
}

} // namespace
