/*
 * Tests the skinned graphic control: controls placed under another graphic control instead of a
 * window, and how mouse input, hit testing, coordinates, z-order, alignment limits, skin opacity
 * and published events behave across that tree. Most tests build TGraphicTree, a parent P inside
 * the hosted root with two overlapping children. They drive it through Perform, ControlAtPos or
 * Broadcast and then read the log that the probe controls append to. The two self-destruction
 * tests use TSelfFreeing. Its Click runs an action the test supplies, and its destructor sets an
 * outside flag, so the test can see whether the object survived.
 */
#include "FrameworkTestSupport.h"
#include "platform/rtl/Exception.h"
#include "platform/vcl/ControlInternals.h"
#include "platform/vcl/Margins.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/SizeConstraints.h"
#include "skin/framework/DispatchedMouse.h"
#include "skin/framework/RdAutoAlign.h"
#include "skin/framework/RdControlCanvas.h"
#include "skin/framework/RdSizeConstraints.h"
#include "skin/framework/SkinClass.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace skin;
using frameworktest::THostedTree;
using frameworktest::TRdProbeGraphic;

namespace {

using TLog = std::vector<std::string>;

// A control that frees itself (or its owner) from its own click handler.
class TSelfFreeing : public TRdProbeGraphic {
public:
    // The flag belongs to the test and must outlive the control. The fixed name is the one that
    // appears in the error message the first test expects.
    TSelfFreeing(rtl::TComponent* owner, bool* destroyed) : TRdProbeGraphic(owner), FDestroyed(destroyed) {
        SetName(u"btn_Close");
    }
    // The write goes through a raw pointer to test-owned memory, so the test can observe
    // destruction without touching the freed object.
    ~TSelfFreeing() override { *FDestroyed = true; }
    // Must be set before any click, because Click calls it unconditionally and an empty
    // std::function throws std::bad_function_call.
    std::function<void()> OnClickAction;

protected:
    void Click() override { OnClickAction(); }

private:
    bool* FDestroyed;
};

// Linear scan of the window's own control list. It separates a control that merely reports the
// window as Parent from one actually registered there, which graphic children are not.
bool InControlList(const vcl::TWinControl* window, const vcl::TControl* control) {
    for (int i = 0; i < window->ControlCount(); ++i)
        if (window->Controls(i) == control)
            return true;
    return false;
}

// Sends a left-button down and then an up at the same client point, with the point packed into
// lParam. The first two tests rely on this pair to reach Click.
void ClickAt(vcl::TControl& control, int x, int y) {
    control.Perform(win::WM_LBUTTONDOWN, win::MK_LBUTTON, vcl::PackPoint(x, y));
    control.Perform(win::WM_LBUTTONUP, 0, vcl::PackPoint(x, y));
}

// A graphic parent at (10, 10), 100 x 60, in the hosted tree, with two
// overlapping children: A at (0, 0) 50 x 40 and B, added later, at (20, 10) 50 x 40.
struct TGraphicTree : THostedTree {
    // Children join through SetGraphicParent, not SetParent, so they share the root's window
    // without entering its control list. Log is cleared last, so a test sees only its own events
    // and none caused by construction.
    TGraphicTree() {
        // All three are owned by Root(), so the hosted tree frees them. Each probe writes events
        // prefixed with its name into Log.
        Parent = new TRdProbeGraphic(Root(), "P", &Log);
        Parent->SetParent(Root());
        Parent->SetBounds(10, 10, 100, 60);
        A = new TRdProbeGraphic(Root(), "A", &Log);
        A->SetBounds(0, 0, 50, 40);
        A->SetGraphicParent(Parent);
        B = new TRdProbeGraphic(Root(), "B", &Log);
        B->SetBounds(20, 10, 50, 40);
        B->SetGraphicParent(Parent);
        Log.clear();
    }
    TLog Log;
    TRdProbeGraphic* Parent;
    TRdProbeGraphic* A;
    TRdProbeGraphic* B;
};

// A root whose published methods a form's events name.
class TEventRoot : public rtl::TComponent {
    // The methods are registered by name in RTL_PUBLISHED below, so MethodAddress can look them up
    // at run time the way a form reader does.
    RTL_CLASS(TEventRoot, rtl::TComponent)
public:
    using TComponent::TComponent;
    void Notified(rtl::TObject*) { ++Notifications; }
    // The fixed 7 shows the call reached this method rather than leaving the caller's initial
    // value.
    void HitTested(rtl::TObject*, int, int, int& hitResult) { hitResult = 7; }
    int Notifications = 0;
};
RTL_IMPLEMENT_CLASS(TEventRoot)
RTL_PUBLISHED(TEventRoot) {
    Method(u"Notified", &TEventRoot::Notified);
    Method(u"HitTested", &TEventRoot::HitTested);
}

} // namespace

// Freeing the control while its own message is still being processed raises EInvalidOperation
// inside the handler. The control stays alive, its WndProc depth unwinds to 0 once the click
// returns, and a later Free succeeds.
TEST(RdGraphicControl, FreeingItselfInItsOwnHandlerRaisesAndKeepsItAlive) {
    bool destroyed = false;
    auto* button = new TSelfFreeing(nullptr, &destroyed);
    button->SetBounds(0, 0, 40, 20);
    std::string message;
    button->OnClickAction = [&] {
        try {
            // Still inside the button-up handling, so Free refuses here.
            button->Free();
        } catch (const rtl::EInvalidOperation& error) {
            message = rtl::StringToUtf8(error.Message());
        }
    };
    ClickAt(*button, 5, 5);
    EXPECT_EQ(message, "[1]Can't Destroy \"btn_Close\" In Self.ProcessMsg!");
    EXPECT_FALSE(destroyed);
    // A depth of 0 shows the nesting counter was restored after the handler, which is what lets
    // the Free below go through.
    EXPECT_EQ(button->WndProcDepth(), 0);
    button->Free();
    EXPECT_TRUE(destroyed);
}

// Freeing the owner destroys the control from a destructor, which cannot let the refusal escape.
// The control must therefore still be alive right after owner->Free and gone by the time ClickAt
// returns.
TEST(RdGraphicControl, FreedByItsOwnerInItsHandlerGoesWhenTheHandlerReturns) {
    bool destroyed = false;
    auto* owner = new rtl::TComponent(nullptr);
    auto* button = new TSelfFreeing(owner, &destroyed);
    button->SetBounds(0, 0, 40, 20);
    bool aliveAfterOwner = false;
    button->OnClickAction = [&] {
        owner->Free();
        aliveAfterOwner = !destroyed;
    };
    EXPECT_NO_THROW(ClickAt(*button, 5, 5));
    EXPECT_TRUE(aliveAfterOwner) << "a destructor cannot let the guard's exception out";
    EXPECT_TRUE(destroyed);
}

// Both a itself and c, whose graphic chain leads back to a through b, would close a cycle. Both
// are refused with the same message, and a keeps no parent.
TEST(RdGraphicControl, GraphicParentRefusesItselfAndItsDescendants) {
    TRdProbeGraphic a(nullptr), b(nullptr), c(nullptr);
    b.SetGraphicParent(&a);
    c.SetGraphicParent(&b);
    for (TRdGraphicControl* parent :
         {static_cast<TRdGraphicControl*>(&a), static_cast<TRdGraphicControl*>(&c)}) {
        try {
            a.SetGraphicParent(parent);
            ADD_FAILURE() << "a cycle must be refused";
        } catch (const rtl::EInvalidOperation& error) {
            EXPECT_EQ(error.Message(), u"A control cannot have itself as its parent");
        }
    }
    EXPECT_EQ(a.GraphicParent(), nullptr);
    // The links are removed, child first, before the stack objects go out of scope.
    c.SetGraphicParent(nullptr);
    b.SetGraphicParent(nullptr);
}

// A graphic child reports the root as both Parent and WindowParent yet is absent from the root's
// list, while P counts both A and B. A control moved from a window into a graphic parent leaves
// the window's list and returns to it when detached.
TEST(RdGraphicControl, ChildrenTakeTheWindowOfTheirTopAncestorWithoutJoiningIt) {
    TGraphicTree tree;
    EXPECT_EQ(tree.A->Parent(), tree.Root());
    EXPECT_EQ(tree.A->WindowParent(), tree.Root());
    EXPECT_FALSE(InControlList(tree.Root(), tree.A));
    EXPECT_EQ(tree.Parent->ControlCount(), 2);
    // A control taken from a window returns to it when it leaves its graphic parent.
    auto* c = new TRdProbeGraphic(tree.Root());
    c->SetParent(tree.Root());
    c->SetGraphicParent(tree.Parent);
    EXPECT_FALSE(InControlList(tree.Root(), c));
    c->SetGraphicParent(nullptr);
    EXPECT_EQ(tree.Parent->ControlCount(), 2);
    EXPECT_TRUE(InControlList(tree.Root(), c));
    EXPECT_EQ(c->Parent(), tree.Root());
}

// A spans x 0..50 and y 0..40; B spans x 20..70 and y 10..50. B was added last, so (30, 20), which
// lies in both, hits B until B's hit test is off, and then A. With P scrolled by 10, (5, 35) maps
// to (5, 45), below A, while (25, 35) maps to (25, 45), inside B.
TEST(RdGraphicControl, ControlAtPosFollowsZOrderHitTestAndScroll) {
    TGraphicTree tree;
    const struct {
        const char* name;
        vcl::TPoint pos;
        bool bHitTest;
        int scrollY;
        char expected; // 'A', 'B' or 0
    } rows[] = {
        {"overlap: the one added last", {30, 20}, true, 0, 'B'},
        {"overlap without hit testing on top", {30, 20}, false, 0, 'A'},
        {"only under A", {5, 5}, true, 0, 'A'},
        {"outside both", {90, 55}, true, 0, 0},
        {"unscrolled, on A's lower part", {5, 35}, true, 0, 'A'},
        {"scrolled by 10, the same point is below A", {5, 35}, true, 10, 0},
        {"scrolled by 10, B's lower part", {25, 35}, true, 10, 'B'},
    };
    for (const auto& row : rows) {
        // The tree is shared by every row, so both settings are reset each time.
        tree.B->SetHitTest(row.bHitTest);
        tree.Parent->SetScrollPos(0, row.scrollY);
        const TRdGraphicControl* expected = row.expected == 'A'   ? tree.A
                                            : row.expected == 'B' ? tree.B
                                                                  : nullptr;
        EXPECT_EQ(tree.Parent->ControlAtPos(row.pos, false), expected) << row.name;
    }
}

// With P scrolled by 5, the first move enters B. The second goes to (5, 5), which maps to (5, 10)
// and lies only in A, so B leaves and A enters. The leave sent to P then reaches A before P
// itself.
TEST(RdGraphicControl, MouseReachesChildrenInZOrderWithEnterAndLeave) {
    TGraphicTree tree;
    tree.Parent->SetScrollPos(0, 5);
    tree.Parent->Perform(win::WM_MOUSEMOVE, 0, vcl::PackPoint(30, 20));
    tree.Parent->Perform(win::WM_MOUSEMOVE, 0, vcl::PackPoint(5, 5));
    tree.Parent->Perform(vcl::CM_MOUSELEAVE, 0, 0);
    // (30, 20) scrolled by 5 is (30, 25) in B's parent space: (10, 15) in B.
    EXPECT_EQ(tree.Log,
              (TLog{"B enter", "B move 10,15", "B leave", "A enter", "A move 5,10", "A leave", "P leave"}));
    EXPECT_FALSE(tree.Parent->MouseInClient());
}

// B's handler sets the hit result to 0, so the button-down at (60, 45) falls through to P at P's
// coordinates. That point lies inside B only, since A ends at x 50.
TEST(RdGraphicControl, AChildThatRefusesHitsLeavesTheMouseToItsParent) {
    TGraphicTree tree;
    tree.B->OnMouseHitTest = [] {
        struct TRefuse : rtl::TObject {
            void HitTest(rtl::TObject*, int, int, int& result) { result = 0; }
        };
        static TRefuse refuse;
        // Static, so the object the event points at outlives the lambda that builds it.
        return TOnMouseHitTest(&refuse, &TRefuse::HitTest);
    }();
    tree.Parent->Perform(win::WM_LBUTTONDOWN, win::MK_LBUTTON, vcl::PackPoint(60, 45));
    EXPECT_EQ(tree.Log, (TLog{"P down 60,45"}));
}

// 45010 is beyond the signed 16-bit range a packed mouse lParam can hold, so the message carries 0
// and the point travels in the dispatched record instead. B at x 45000 receives it as (10, 5).
TEST(RdGraphicControl, DispatchedPointsKeepFullPrecision) {
    TGraphicTree tree;
    tree.Parent->SetBounds(0, 0, 50000, 60);
    tree.B->SetBounds(45000, 0, 100, 40);
    tree.Log.clear();
    const rtl::TMessage move{win::WM_MOUSEMOVE, 0, 0, 0};
    SendDispatched(tree.Parent, move, 45010, 5);
    EXPECT_EQ(tree.Log, (TLog{"B enter", "B move 10,5"}));
    EXPECT_EQ(DispatchedMouse(), nullptr) << "the record is popped";
}

// While A's HandleWheel is off, the wheel goes on to A's graphic parent P. With it on, A returns 1
// and P sees nothing.
TEST(RdGraphicControl, WheelNotHandledByAChildGoesToItsGraphicParentFirst) {
    TGraphicTree tree;
    tree.A->Perform(vcl::CM_MOUSEWHEEL, 120u << 16, vcl::PackPoint(15, 15));
    EXPECT_EQ(tree.Log, (TLog{"A wheel", "P wheel"}));
    tree.Log.clear();
    tree.A->HandleWheel = true;
    EXPECT_EQ(tree.A->Perform(vcl::CM_MOUSEWHEEL, 120u << 16, 0), 1);
    EXPECT_EQ(tree.Log, (TLog{"A wheel"}));
}

// B sits at (20, 10) inside P, which sits at (10, 10) in the root. Scrolling P by 5 moves B up 5
// in every outer space, so client (1, 2) becomes (31, 17) in the root. BoundsRect is read in
// window-parent space as (30, 15). SetBoundsRect at (40, 30) converts back to P space as (30, 25).
TEST(RdGraphicControl, CoordinatesFollowScrollOffsetsAndParents) {
    TGraphicTree tree;
    const vcl::TPoint plain = tree.B->ClientOrigin();
    tree.Parent->SetScrollPos(0, 5);
    const vcl::TPoint scrolled = tree.B->ClientOrigin();
    EXPECT_EQ(scrolled.x, plain.x);
    EXPECT_EQ(scrolled.y, plain.y - 5);
    const vcl::TPoint inRoot = tree.B->ClientToParent({1, 2}, tree.Root());
    EXPECT_EQ(inRoot.x, 10 + 20 + 1);
    EXPECT_EQ(inRoot.y, 10 + 10 - 5 + 2);
    const vcl::TPoint back = tree.B->ParentToClient(inRoot, tree.Root());
    EXPECT_EQ(back.x, 1);
    EXPECT_EQ(back.y, 2);
    const vcl::TRect bounds = tree.B->BoundsRect();
    EXPECT_EQ(bounds.left, 30);
    EXPECT_EQ(bounds.top, 15);
    tree.B->SetBoundsRect(vcl::Bounds(40, 30, 50, 40));
    EXPECT_EQ(tree.B->Left(), 30);
    EXPECT_EQ(tree.B->Top(), 25);
    TRdProbeGraphic stranger(nullptr);
    // Converting against a control outside B's chain, or on a control with no parent at all,
    // raises.
    EXPECT_THROW(static_cast<void>(tree.B->ParentToClient({0, 0}, &stranger)), rtl::EInvalidOperation);
    EXPECT_THROW(static_cast<void>(stranger.ParentToClient({0, 0})), rtl::EInvalidOperation);
}

// P is 100 x 60 and A is at (10, 3), 20 x 7. Left_Invert is 100 - 10 - 20 = 70, Top_Invert is 60 -
// 3 - 7 = 50 and Left_Right is 10 + 20 = 30. SetLeft_Invert(0) puts A's right edge on P's, giving
// Left 80, and SetTop_Bottom(60) gives Top 60 - 7 = 53. Without a container the inverted position
// reads 0 and setting it changes nothing.
TEST(RdGraphicControl, PositionPropertiesMeasureFromTheContainer) {
    TGraphicTree tree;
    tree.A->SetBounds(10, 3, 20, 7);
    EXPECT_EQ(tree.A->Left_Invert(), 70);
    EXPECT_EQ(tree.A->Top_Invert(), 50);
    EXPECT_EQ(tree.A->Left_Right(), 30);
    tree.A->SetLeft_Invert(0);
    EXPECT_EQ(tree.A->Left(), 80);
    tree.A->SetTop_Bottom(60);
    EXPECT_EQ(tree.A->Top(), 53);
    TRdProbeGraphic alone(nullptr);
    alone.SetBounds(5, 5, 10, 10);
    EXPECT_EQ(alone.Left_Invert(), 0);
    alone.SetLeft_Invert(3);
    EXPECT_EQ(alone.Left(), 5);
}

// Any alpha below 255 drops csOpaque, and going back to 255 does not restore it.
TEST(RdGraphicControl, TranslucentSkinRemovesTheOpaqueFlagForGood) {
    TRdProbeGraphic control(nullptr);
    vcl::TControlInternals::ControlStyle(&control).Include(vcl::csOpaque);
    control.AllSkin()->SetDrawAlpha(128);
    EXPECT_FALSE(control.ControlStyle().Contains(vcl::csOpaque));
    control.AllSkin()->SetDrawAlpha(255);
    EXPECT_FALSE(control.ControlStyle().Contains(vcl::csOpaque));
}

// (1, 1) lies only in A, and the answering child sets Result to HTCLIENT. With hit testing off on
// both children, nothing answers and Result stays 0.
TEST(RdGraphicControl, BroadcastStopsAtTheFirstAnswer) {
    TGraphicTree tree;
    rtl::TMessage hit{vcl::CM_HITTEST, 0, vcl::PackPoint(1, 1), 0};
    tree.Parent->Broadcast(hit);
    EXPECT_EQ(hit.Result, win::HTCLIENT);
    tree.A->SetHitTest(false);
    tree.B->SetHitTest(false);
    rtl::TMessage none{vcl::CM_HITTEST, 0, vcl::PackPoint(1, 1), 0};
    tree.Parent->Broadcast(none);
    EXPECT_EQ(none.Result, 0);
}

// GetControl indexes P's graphic children from the bottom. With two children, BringToFront puts A
// at index 1. A negative z-order position sends B to index 0.
TEST(RdGraphicControl, ZOrderMovesAmongTheGraphicSiblings) {
    TGraphicTree tree;
    tree.A->BringToFront();
    EXPECT_EQ(tree.Parent->GetControl(1), tree.A);
    tree.A->SendToBack();
    EXPECT_EQ(tree.Parent->GetControl(0), tree.A);
    tree.B->SetZOrderPosition(-7);
    EXPECT_EQ(tree.Parent->GetControl(0), tree.B);
}

TEST(RdGraphicControl, ChildrenLimitTheSizeWithTheirMarginsAndThePadding) {
    // The parent keeps 5 pixels of padding on each side; one child at a
    // time, its limits and margins (left 3, right 4, top 1, bottom 2, when
    // it aligns with them). The parent is then asked to be 1000 x 1000
    // and 1 x 1 (limits apply while the padded client area is not empty).
    struct TRow {
        const char* Name;
        vcl::TAlign Align;
        bool WithMargins;
        int MinW, MaxW, MinH, MaxH;
        int SmallW, SmallH, LargeW, LargeH;
    };
    // Row "left with margins": MinWidth 50 + margins 3 + 4 + padding 5 + 5 gives the smallest
    // width, 67, and MaxWidth 300 gives the largest, 317. Heights are unlimited, so 1 and 1000
    // stand. Row "top with margins": 20 + 1 + 2 + 10 = 33 and 200 + 13 = 213. A maximum of 0 sets
    // no limit.
    const TRow rows[] = {
        {"left, no margins", vcl::alLeft, false, 50, 300, 0, 0, 60, 1, 310, 1000},
        {"left with margins", vcl::alLeft, true, 50, 300, 0, 0, 67, 1, 317, 1000},
        {"top with margins", vcl::alTop, true, 0, 0, 20, 200, 1, 33, 1000, 213},
        {"client with margins", vcl::alClient, true, 50, 0, 20, 0, 67, 33, 1000, 1000},
        {"no align: no limits", vcl::alNone, true, 50, 300, 20, 200, 1, 1, 1000, 1000},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        TGraphicTree tree;
        // B is hidden so that only A constrains P.
        tree.B->SetVisible(false);
        tree.Parent->Padding()->SetBounds(5, 5, 5, 5);
        tree.A->Margins()->SetBounds(3, 1, 4, 2);
        tree.A->SetAlignWithMargins(row.WithMargins);
        tree.A->SetAlign(row.Align);
        vcl::TSizeConstraints* limits = tree.A->Constraints();
        limits->SetMinWidth(row.MinW);
        limits->SetMaxWidth(row.MaxW);
        limits->SetMinHeight(row.MinH);
        limits->SetMaxHeight(row.MaxH);
        // Each row asks for the large size first and then the small one, so it checks both the
        // maximum and the minimum.
        tree.Parent->SetBounds(10, 10, 1000, 1000);
        EXPECT_EQ(tree.Parent->Width(), row.LargeW);
        EXPECT_EQ(tree.Parent->Height(), row.LargeH);
        tree.Parent->SetBounds(10, 10, 1, 1);
        EXPECT_EQ(tree.Parent->Width(), row.SmallW);
        EXPECT_EQ(tree.Parent->Height(), row.SmallH);
    }
}

// SetMethodProp binds each event to a root method looked up by name. Calling the events directly
// must reach Notified three times and HitTested once.
TEST(RdGraphicControl, ItsEventsAreSetByName) {
    // As a form reader sets them: each event takes the root's method.
    TEventRoot root(nullptr);
    TRdProbeGraphic control(&root);
    for (const char16_t* name : {u"OnPosChanged", u"OnPaintFinally", u"OnResize"})
        rtl::SetMethodProp(&control, name, rtl::MethodAddress(&root, u"Notified"));
    rtl::SetMethodProp(&control, u"OnMouseHitTest", rtl::MethodAddress(&root, u"HitTested"));
    control.OnPosChanged(&control);
    control.OnPaintFinally(&control);
    control.OnResize(&control);
    EXPECT_EQ(root.Notifications, 3);
    int hit = 0;
    control.OnMouseHitTest(&control, 1, 2, hit);
    EXPECT_EQ(hit, 7);
}

// Checks the skin parts: the font seen through the base class is a TRdFont whose skin hangs off
// the control's skin, and the canvas font is a TRdFont too. Constraints is the base-class object
// itself, AutoAlign is a subcomponent findable by that name, and the control accepts children.
TEST(RdGraphicControl, SkinPartsAreInPlace) {
    TRdProbeGraphic control(nullptr);
    EXPECT_TRUE(rtl::ObjectCast<TRdFont>(control.vcl::TControl::Font()) != nullptr);
    EXPECT_EQ(control.Font()->AllSkin()->Parent(), control.AllSkin());
    EXPECT_TRUE(rtl::ObjectCast<TRdFont>(control.Canvas()->Font()) != nullptr);
    EXPECT_EQ(static_cast<vcl::TSizeConstraints*>(control.Constraints()),
              control.vcl::TControl::Constraints());
    EXPECT_EQ(control.FindComponent(u"AutoAlign"), static_cast<rtl::TComponent*>(control.AutoAlign()));
    EXPECT_TRUE(control.ControlStyle().Contains(vcl::csAcceptsControls));
}
