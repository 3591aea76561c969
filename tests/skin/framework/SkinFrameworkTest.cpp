/*
 * Checks the skin framework's counted start-up and shut-down and what its redirected routines give
 * controls: screen cursors, coordinates through zoomed parents, move and resize notifications that
 * drive auto-align followers, alignment without a window, edge limits, and mouse routing to nested
 * graphic children, including capture. The helpers look up each hook name from SkinFrameworkHooks
 * as a routine slot and test whether it is redirected.
 */
#include "skin/framework/SkinFramework.h"

#include "FrameworkTestSupport.h"
#include "platform/rtl/RoutineSlot.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/Screen.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/UserConstants.h"
#include "platform/win/user/UserImports.h"
#include "platform/win/user/WinUser.h"
#include "skin/framework/RdAutoAlign.h"
#include "skin/framework/RdSizeConstraints.h"
#include "skin/framework/SkinInvalidation.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace skin;
using frameworktest::THostedTree;
using frameworktest::TRdProbeGraphic;
using skin::TRdPanel;

namespace {

// Returns false for an empty list, so the check cannot pass when nothing is hooked.
bool AllRedirected(const std::vector<std::string_view>& names) {
    for (std::string_view name : names)
        if (!rtl::FindRoutineSlot(name) || !rtl::FindRoutineSlot(name)->IsRedirected())
            return false;
    return !names.empty();
}

// Used after shut-down on the names taken while the framework ran.
bool NoneRedirected(const std::vector<std::string_view>& names) {
    for (std::string_view name : names)
        if (rtl::FindRoutineSlot(name)->IsRedirected())
            return false;
    return true;
}

struct TPosCounter : rtl::TObject {
    void PosChanged(rtl::TObject*) { ++Moves; }
    void Resized(rtl::TObject*) { ++Resizes; }
    int Moves = 0;
    int Resizes = 0;
};

} // namespace

// The count begins at 1. Initialize raises it to 2, and the first Finalize lowers it to 1 with all
// 23 hooks in place. The second Finalize reaches 0, restores every routine and the InvalidateRect
// import, and empties the hook and named lists. After a restart there are 22 hooks, because
// TControl.Resize comes only with an auto-align source.
TEST(SkinFramework, StartUpIsCountedAndShutDownRestoresEveryRoutine) {
    // The environment started the framework once; an auto-align source adds
    // the resize notification.
    TRdProbeGraphic a(nullptr), b(nullptr);
    b.AutoAlign()->SetSource(&a);
    const std::vector<std::string_view> names = SkinFrameworkHooks();
    EXPECT_EQ(names.size(), 23u);
    EXPECT_TRUE(AllRedirected(names));
    EXPECT_EQ(win::imports::InvalidateRect.Typed(), &RdInvalidateRect);
    EXPECT_NE(std::find(names.begin(), names.end(), "TControl.Resize"), names.end());

    InitializeSkinFramework();
    FinalizeSkinFramework();
    EXPECT_TRUE(AllRedirected(names)) << "only the last shut-down acts";
    EXPECT_TRUE(SkinFrameworkStarted());

    FinalizeSkinFramework();
    EXPECT_FALSE(SkinFrameworkStarted());
    EXPECT_TRUE(NoneRedirected(names));
    EXPECT_TRUE(SkinFrameworkHooks().empty());
    EXPECT_EQ(win::imports::InvalidateRect.Typed(), &win::InvalidateRect);
    EXPECT_TRUE(TRdSkinClass::NamedSkinClasses().empty());
    InitializeSkinFramework();
    EXPECT_EQ(win::imports::InvalidateRect.Typed(), &RdInvalidateRect);
    EXPECT_EQ(SkinFrameworkHooks().size(), 22u) << "the resize notification waits for its first use";
}

// crHandPoint is the system hand cursor; crDefault and crArrow are both the system arrow.
TEST(SkinFramework, ScreenCursorsAreTheSystemHandAndArrow) {
    const win::HCURSOR hand = win::LoadCursorW(nullptr, win::MAKEINTATOM(win::IDC_HAND));
    const win::HCURSOR arrow = win::LoadCursorW(nullptr, win::MAKEINTATOM(win::IDC_ARROW));
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(vcl::Screen->Cursors(vcl::crHandPoint), hand);
    EXPECT_EQ(vcl::Screen->Cursors(vcl::crDefault), arrow);
    EXPECT_EQ(vcl::Screen->Cursors(vcl::crArrow), arrow);
}

// At 50 %, the child at 20,20 starts at 10,10 inside the panel. Its point 10,10 lies (20 + 10) ×
// 50 % = 15 from the panel's origin, and ScreenToClient maps it back.
TEST(SkinFramework, CoordinatesFollowAZoomedPanelAndComeBack) {
    THostedTree tree;
    auto* panel = new TRdPanel(tree.Root());
    panel->SetParent(tree.Root());
    panel->SetBounds(30, 10, 100, 80);
    panel->AllSkin()->SetDrawScale(50);
    auto* child = new TRdProbeGraphic(tree.Root());
    child->SetParent(panel);
    child->SetBounds(20, 20, 40, 40);
    const vcl::TPoint panelOrigin = panel->ClientOrigin();
    const vcl::TPoint origin = child->ClientOrigin();
    EXPECT_EQ(origin.x - panelOrigin.x, 10);
    EXPECT_EQ(origin.y - panelOrigin.y, 10);
    const vcl::TPoint screen = child->ClientToScreen(vcl::TPoint{10, 10});
    EXPECT_EQ(screen.x - panelOrigin.x, 15);
    EXPECT_EQ(screen.y - panelOrigin.y, 15);
    const vcl::TPoint back = child->ScreenToClient(screen);
    EXPECT_EQ(back.x, 10);
    EXPECT_EQ(back.y, 10);
}

// An offset is scaled by the inner zoom and then by the graphic parent's zoom: 8 × 1.5 × 2 = 24
// and 6 × 1.5 × 2 = 18. Base is read once, so the inner origin must not move when only the inner
// zoom changes.
TEST(SkinFramework, CoordinatesThroughAZoomedGraphicChainAndBack) {
    THostedTree tree;
    auto* outer = new TRdProbeGraphic(tree.Root());
    outer->SetParent(tree.Root());
    outer->SetBounds(0, 0, 200, 100);
    outer->AllSkin()->SetDrawScale(200);
    auto* inner = new TRdProbeGraphic(tree.Root());
    inner->SetBounds(10, 10, 50, 50);
    inner->SetGraphicParent(outer);
    inner->AllSkin()->SetDrawScale(50);
    const vcl::TPoint base = inner->ClientOrigin();
    // 200 % of the graphic parent, then 50 % of its own: 8 stays 8.
    const vcl::TPoint screen = inner->ClientToScreen(vcl::TPoint{8, 6});
    EXPECT_EQ(screen.x - base.x, 8);
    EXPECT_EQ(screen.y - base.y, 6);
    inner->AllSkin()->SetDrawScale(150);
    const vcl::TPoint zoomed = inner->ClientToScreen(vcl::TPoint{8, 6});
    EXPECT_EQ(zoomed.x - base.x, 24);
    EXPECT_EQ(zoomed.y - base.y, 18);
    const vcl::TPoint back = inner->ScreenToClient(zoomed);
    EXPECT_EQ(back.x, 8);
    EXPECT_EQ(back.y, 6);
}

// A pure move fires only OnPosChanged, and a pure height change fires only OnResize. The
// follower's top tracks the source's bottom: 10 + 30 = 40, then 10 + 50 = 60.
TEST(SkinFramework, MovingNotifiesPositionAndFollowersResizingCallsResize) {
    THostedTree tree;
    auto* source = new TRdProbeGraphic(tree.Root());
    source->SetParent(tree.Root());
    source->SetBounds(10, 10, 100, 30);
    auto* follower = new TRdProbeGraphic(tree.Root());
    follower->SetParent(tree.Root());
    follower->SetBounds(0, 0, 40, 20);
    follower->AutoAlign()->SetSource(source);
    TPosCounter counter;
    source->OnPosChanged = rtl::TNotifyEvent(&counter, &TPosCounter::PosChanged);
    source->OnResize = rtl::TNotifyEvent(&counter, &TPosCounter::Resized);
    source->SetBounds(15, 10, 100, 30);
    EXPECT_EQ(counter.Moves, 1);
    EXPECT_EQ(counter.Resizes, 0);
    EXPECT_EQ(follower->Left(), 5);
    EXPECT_EQ(follower->Top(), 40);
    source->SetBounds(15, 10, 100, 50);
    EXPECT_EQ(counter.Moves, 1);
    EXPECT_EQ(counter.Resizes, 1);
    EXPECT_EQ(follower->Top(), 60) << "the resize notification updates the follower too";
}

// Without a window, each SetBounds realigns the client-aligned child at once. With no outer bevel,
// the child gets the full size.
TEST(SkinFramework, AWindowedControlWithoutAHandleAlignsAtOnce) {
    vcl::TPanel panel(nullptr);
    panel.SetBevelOuter(vcl::bvNone);
    auto* child = new TRdProbeGraphic(&panel);
    child->SetParent(&panel);
    child->SetAlign(vcl::alClient);
    panel.SetBounds(0, 0, 120, 80);
    ASSERT_FALSE(panel.HandleAllocated());
    EXPECT_EQ(child->Width(), 120);
    EXPECT_EQ(child->Height(), 80);
    panel.SetBounds(0, 0, 60, 30);
    EXPECT_EQ(child->Width(), 60);
    EXPECT_EQ(child->Height(), 30);
}

// These limit the edges, not the size: 100 − 30 = 70 wide and 50 − 20 = 30 high.
TEST(SkinFramework, SizeLimitsFromTheRightAndBottomEdges) {
    TRdProbeGraphic control(nullptr);
    control.SetBounds(30, 20, 10, 10);
    control.Constraints()->SetMaxRight(100);
    control.Constraints()->SetMaxBottom(50);
    control.SetBounds(30, 20, 500, 500);
    EXPECT_EQ(control.Width(), 70);
    EXPECT_EQ(control.Height(), 30);
}

// Window point 35,35 lies in outer, which starts at 10,10, and in inner, which starts at 30,30 in
// the window, so inner sees 5,5. Pumping and clearing the log drops the events caused by setup.
TEST(SkinFramework, TheWindowRoutesTheMouseToTheDeepestGraphicChild) {
    THostedTree tree;
    std::vector<std::string> log;
    auto* outer = new TRdProbeGraphic(tree.Root(), "outer", &log);
    outer->SetParent(tree.Root());
    outer->SetBounds(10, 10, 150, 80);
    auto* inner = new TRdProbeGraphic(tree.Root(), "inner", &log);
    inner->SetBounds(20, 20, 50, 30);
    inner->SetGraphicParent(outer);
    inner->SetCursor(vcl::crHandPoint);
    const win::HWND window = tree.Root()->Handle();
    frameworktest::PumpMessages();
    log.clear();
    win::SendMessageW(window, win::WM_MOUSEMOVE, 0, vcl::PackPoint(35, 35));
    EXPECT_EQ(log, (std::vector<std::string>{"outer enter", "inner enter", "inner move 5,5"}));
    EXPECT_EQ(vcl::FindDragTarget(tree.Root()->ClientToScreen(vcl::TPoint{35, 35}), false), inner);
    // The cursor over the nested child is its own, not its parent's.
    win::SetCursorPos(35, 35);
    // lParam holds HTCLIENT in its low word and the mouse message in its high word.
    win::SendMessageW(window, win::WM_SETCURSOR, reinterpret_cast<win::WPARAM>(window),
                      static_cast<win::LPARAM>(win::HTCLIENT) | (win::WM_MOUSEMOVE << 16));
    EXPECT_EQ(win::GetCursor(), vcl::Screen->Cursors(vcl::crHandPoint));
}

// While inner holds the capture, a move over other still goes to inner as 120 − 10, 20 − 10 =
// 110,10. After release, inner then outer are left, and other is entered at 120 − 100 = 20.
TEST(SkinFramework, TheMouseStaysWithANestedGraphicChildThatHoldsTheCapture) {
    THostedTree tree;
    std::vector<std::string> log;
    auto* outer = new TRdProbeGraphic(tree.Root(), "outer", &log);
    outer->SetParent(tree.Root());
    outer->SetBounds(0, 0, 80, 80);
    auto* inner = new TRdProbeGraphic(tree.Root(), "inner", &log);
    inner->SetBounds(10, 10, 40, 40);
    inner->SetGraphicParent(outer);
    auto* other = new TRdProbeGraphic(tree.Root(), "other", &log);
    other->SetParent(tree.Root());
    other->SetBounds(100, 0, 80, 80);
    const win::HWND window = tree.Root()->Handle();
    frameworktest::PumpMessages();
    win::SendMessageW(window, win::WM_MOUSEMOVE, 0, vcl::PackPoint(20, 20));
    inner->SetMouseCapture(true);
    log.clear();
    win::SendMessageW(window, win::WM_MOUSEMOVE, 0, vcl::PackPoint(120, 20));
    EXPECT_EQ(log, (std::vector<std::string>{"inner move 110,10"}));
    inner->SetMouseCapture(false);
    log.clear();
    win::SendMessageW(window, win::WM_MOUSEMOVE, 0, vcl::PackPoint(120, 20));
    // Released, the mouse leaves the outer control and its nested child.
    EXPECT_EQ(log,
              (std::vector<std::string>{"inner leave", "outer leave", "other enter", "other move 20,20"}));
}
