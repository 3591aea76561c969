// The control classes: message orders, alignment and anchors, coordinates,
// mouse routing, painting and bad usage, on a headless desktop.

#include "platform/vcl/Brush.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/ControlCanvas.h"
#include "platform/vcl/CustomPanel.h"
#include "platform/vcl/GraphicControl.h"
#include "platform/vcl/HostWindow.h"
#include "platform/vcl/Margins.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/ScrollingWinControl.h"
#include "platform/vcl/SizeConstraints.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/UserImports.h"
#include "platform/win/user/UserTesting.h"
#include "platform/win/user/WinUser.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vcl {
namespace {

// Str prints a rectangle as (left,top,right,bottom), so bounds made with Bounds (position and
// size) and with Rect (edges) compare as the same text.
std::string Str(const TRect& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

using TLog = std::vector<std::string>;

// Only the messages in this table get a name; for any other message the empty result keeps it out
// of the log.
std::string MessageName(win::UINT msg) {
    static const std::map<win::UINT, std::string> names{
        {CM_CONTROLLISTCHANGE, "CM_CONTROLLISTCHANGE"},
        {CM_CONTROLCHANGE, "CM_CONTROLCHANGE"},
        {CM_PARENTCOLORCHANGED, "CM_PARENTCOLORCHANGED"},
        {CM_PARENTFONTCHANGED, "CM_PARENTFONTCHANGED"},
        {CM_PARENTSHOWHINTCHANGED, "CM_PARENTSHOWHINTCHANGED"},
        {CM_PARENTBIDIMODECHANGED, "CM_PARENTBIDIMODECHANGED"},
        {CM_SHOWINGCHANGED, "CM_SHOWINGCHANGED"},
        {CM_VISIBLECHANGED, "CM_VISIBLECHANGED"},
        {CM_MOUSEENTER, "CM_MOUSEENTER"},
        {CM_MOUSELEAVE, "CM_MOUSELEAVE"},
        {CM_TEXTCHANGED, "CM_TEXTCHANGED"},
        {win::WM_WINDOWPOSCHANGED, "WM_WINDOWPOSCHANGED"},
        {win::WM_ERASEBKGND, "WM_ERASEBKGND"},
        {win::WM_PAINT, "WM_PAINT"},
    };
    const auto found = names.find(msg);
    return found == names.end() ? std::string() : found->second;
}

// Controls that log the messages above (with their parameters where they
// tell something) and their Resize calls.
template <typename Base>
class TLogged : public Base {
public:
    // The name is set here so that log lines carry it from the first message the control handles.
    TLogged(rtl::TComponent* owner, const char16_t* name, TLog& log) : Base(owner), FLog(log) {
        Base::SetName(name);
    }
    // The entry is logged before the base class runs, so a message appears ahead of anything its
    // handling causes.
    void WndProc(rtl::TMessage& message) override {
        const std::string name = MessageName(message.Msg);
        if (!name.empty())
            FLog.push_back(rtl::StringToUtf8(Base::Name()) + " " + name + Params(message));
        Base::WndProc(message);
    }
    std::vector<rtl::TMessage> Paints;

protected:
    // Resize is logged before the base call, so it shows where in a message sequence the size took
    // effect.
    void Resize() override {
        FLog.push_back(rtl::StringToUtf8(Base::Name()) + " Resize");
        Base::Resize();
    }

private:
    static std::string Params(const rtl::TMessage& message) {
        switch (message.Msg) {
        // An LParam equal to ControlInserted means an insertion; anything else is logged as a
        // removal.
        case CM_CONTROLLISTCHANGE:
        case CM_CONTROLCHANGE:
            return message.LParam == ControlInserted ? " insert" : " remove";
        // In the tests, a graphic box gets this message with both parameters 0 and is logged as
        // "(0,0)", while a panel with a window gets it with parameters and is logged as
        // "(window)".
        case win::WM_WINDOWPOSCHANGED:
            return message.WParam == 0 && message.LParam == 0 ? " (0,0)" : " (window)";
        // Equal WParam and LParam means the same DC was passed in both. WindowFromDC then tells a
        // window's DC from a memory DC.
        case win::WM_ERASEBKGND:
            return std::string(message.WParam == static_cast<win::WPARAM>(message.LParam) ? " (dc,dc)"
                                                                                          : " (dc,0)") +
                   (win::WindowFromDC(reinterpret_cast<win::HDC>(message.WParam)) ? " window" : " memory");
        // A non-zero LParam marks a notice the control received about a child, not about itself.
        case CM_MOUSEENTER:
        case CM_MOUSELEAVE:
            return message.LParam ? " (child)" : "";
        default:
            return {};
        }
    }

    // This refers to the fixture's log; the controls writing to it are freed in TearDown through
    // FRoot.
    TLog& FLog;
};

// A graphic control that fills its whole client rectangle with Fill, red unless changed; the
// double-buffer and pixel checks rely on this fill.
class TBox : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    TColor Fill = clRed;

protected:
    void Paint() override {
        Canvas()->Brush()->SetColor(Fill);
        Canvas()->FillRect(ClientRect());
    }
};

using TLoggedPanel = TLogged<TPanel>;
using TLoggedBox = TLogged<TBox>;

// A top-level window of the headless desktop that hosts the tree of
// controls, as a form's window would.
class ControlTest : public testing::Test {
protected:
    // The root panel of 200 x 100 sits in a 400 x 300 host. The log is cleared after setup so each
    // test sees only its own messages.
    void SetUp() override {
        win::ResetWindowManager();
        FHost = testing_host::CreateHostWindow(400, 300);
        FRoot = new TLoggedPanel(nullptr, u"Root", FLog);
        FRoot->SetBounds(0, 0, 200, 100);
        FRoot->SetParentWindow(FHost);
        FLog.clear();
    }
    // The root goes first, then the host window it was placed in.
    void TearDown() override {
        FRoot->Free();
        win::DestroyWindow(FHost);
    }

    TLog FLog;
    win::HWND FHost = nullptr;
    TLoggedPanel* FRoot = nullptr;
};

TEST_F(ControlTest, InsertAndRemoveSendTheirMessagesInOrder) {
    auto* box = new TLoggedBox(FRoot, u"Box", FLog);
    FLog.clear();
    box->SetParent(FRoot);
    // On insertion the parent hears of the list change first, then the child gets the four
    // parent-changed notices, and CM_CONTROLCHANGE insert comes last.
    EXPECT_EQ(FLog, (TLog{"Root CM_CONTROLLISTCHANGE insert", "Box CM_PARENTCOLORCHANGED",
                          "Box CM_PARENTFONTCHANGED", "Box CM_PARENTSHOWHINTCHANGED",
                          "Box CM_PARENTBIDIMODECHANGED", "Root CM_CONTROLCHANGE insert"}));
    EXPECT_EQ(box->Parent(), FRoot);

    FLog.clear();
    box->SetParent(nullptr);
    // Removal reverses the pair, and the child gets no parent-changed notices.
    EXPECT_EQ(FLog, (TLog{"Root CM_CONTROLCHANGE remove", "Root CM_CONTROLLISTCHANGE remove"}));
    EXPECT_EQ(FRoot->ControlCount(), 0);
}

TEST_F(ControlTest, AWindowedChildShowsWhenInsertedIntoAShowingParent) {
    ASSERT_TRUE(FRoot->Showing());
    auto* inner = new TLoggedPanel(FRoot, u"Inner", FLog);
    FLog.clear();
    inner->SetParent(FRoot);
    // The window is made (its first WM_SIZE resizes the control) and then shown.
    EXPECT_EQ(FLog, (TLog{"Root CM_CONTROLLISTCHANGE insert", "Inner CM_PARENTCOLORCHANGED",
                          "Inner CM_PARENTFONTCHANGED", "Inner CM_PARENTSHOWHINTCHANGED",
                          "Inner CM_PARENTBIDIMODECHANGED", "Inner Resize", "Inner CM_SHOWINGCHANGED",
                          "Inner WM_WINDOWPOSCHANGED (window)", "Root CM_CONTROLCHANGE insert"}));
    EXPECT_TRUE(inner->Showing());
    EXPECT_TRUE(win::IsWindowVisible(inner->WindowHandle()));

    FLog.clear();
    inner->SetVisible(false);
    // Hiding runs as visible change, then showing change, then the window move that hides it.
    EXPECT_EQ(FLog, (TLog{"Inner CM_VISIBLECHANGED", "Inner CM_SHOWINGCHANGED",
                          "Inner WM_WINDOWPOSCHANGED (window)"}));
    EXPECT_FALSE(win::IsWindowVisible(inner->WindowHandle()));

    // Children come non-windowed first, then windowed, whatever the insertion order.
    auto* box = new TBox(FRoot);
    box->SetParent(FRoot);
    EXPECT_EQ(FRoot->Controls(0), box);
    EXPECT_EQ(FRoot->Controls(1), inner);
}

TEST_F(ControlTest, SetBoundsNotifiesThenResizesOnlyWhenSomethingChanged) {
    auto* box = new TLoggedBox(FRoot, u"Box", FLog);
    box->SetParent(FRoot);
    FLog.clear();
    box->SetBounds(5, 6, 30, 20);
    EXPECT_EQ(FLog, (TLog{"Box WM_WINDOWPOSCHANGED (0,0)", "Box Resize"}));
    FLog.clear();
    box->SetBounds(5, 6, 30, 20);
    EXPECT_TRUE(FLog.empty()) << "unchanged bounds do nothing";

    // These apply immediately: MaxWidth 25 shrinks the width 30 to 25, and MinHeight 22 raises the
    // height 20 to 22.
    box->Constraints()->SetMaxWidth(25);
    box->Constraints()->SetMinHeight(22);
    EXPECT_EQ(Str(box->BoundsRect()), Str(Bounds(5, 6, 25, 22))) << "the constraints apply at once";
    // A request of 100 x 1 is clamped to 25 x 22. ExplicitWidth records the clamped 25, not the
    // requested 100.
    box->SetBounds(0, 0, 100, 1);
    EXPECT_EQ(Str(box->BoundsRect()), Str(Bounds(0, 0, 25, 22)));
    EXPECT_EQ(box->ExplicitWidth(), 25);
}

struct TAlignRow {
    const char* Name;
    TAlign Align;
    TRect Expected;
};

TEST_F(ControlTest, AlignmentTakesTopBottomLeftRightThenClient) {
    // With the bevel off the client area is the full 200 x 100, so the expected rectangles need no
    // inset.
    FRoot->SetBevelOuter(bvNone);
    // Boxes are made client first and top last, yet space is handed out top, bottom, left, right,
    // then client. Top takes y 0..20 and bottom y 90..100. In the band between, left takes x 0..30
    // and right takes x 160..200, since it is 40 wide. Client fills the rest: 30..160 by 20..90.
    const TAlignRow rows[] = {
        {"client", alClient, Rect(30, 20, 160, 90)}, {"right", alRight, Rect(160, 20, 200, 90)},
        {"left", alLeft, Rect(0, 20, 30, 90)},       {"bottom", alBottom, Rect(0, 90, 200, 100)},
        {"top", alTop, Rect(0, 0, 200, 20)},
    };
    std::vector<TControl*> boxes;
    for (const TAlignRow& row : rows) {
        auto* box = new TBox(FRoot);
        // The right box is 40 wide and the bottom box 10 high; all others are 30 x 20, which gives
        // the expected edges above.
        box->SetBounds(1, 1, 30 + (row.Align == alRight ? 10 : 0), row.Align == alBottom ? 10 : 20);
        box->SetParent(FRoot);
        box->SetAlign(row.Align);
        boxes.push_back(box);
    }
    for (std::size_t i = 0; i < boxes.size(); ++i)
        EXPECT_EQ(Str(boxes[i]->BoundsRect()), Str(rows[i].Expected)) << rows[i].Name;

    // Margins are kept around a control that aligns with them; padding inside the parent.
    boxes[4]->Margins()->SetBounds(2, 3, 4, 5);
    boxes[4]->SetAlignWithMargins(true);
    FRoot->Padding()->SetLeft(1);
    // The top box gets left margin 2 plus padding 1 for x = 3, top margin 3, right edge 200 - 4 =
    // 196, and bottom 3 + 20 = 23.
    EXPECT_EQ(Str(boxes[4]->BoundsRect()), Str(Rect(3, 3, 196, 23)));
    // The client box follows: left 31 (the left box now spans 1..31), top 23 + bottom margin 5 =
    // 28.
    EXPECT_EQ(Str(boxes[0]->BoundsRect()), Str(Rect(31, 28, 160, 90)));
}

TEST_F(ControlTest, AlignmentWaitsWhileDisabledAndWithoutAWindow) {
    auto* box = new TBox(FRoot);
    box->SetParent(FRoot);
    FRoot->DisableAlign();
    box->SetAlign(alClient);
    // The box keeps its zero width until alignment is enabled again.
    EXPECT_EQ(box->Width(), 0) << "nothing moves while alignment is disabled";
    FRoot->EnableAlign();
    // The bevel is still on in this test, so the client area is inset by 1 on each side: 1, 1,
    // 199, 99.
    EXPECT_EQ(Str(box->BoundsRect()), Str(Rect(1, 1, 199, 99)))
        << "the pending alignment runs (inside the bevel)";

    // A container that has no window yet does not align (the skin library changes that).
    auto* detached = new TPanel(nullptr);
    auto* child = new TBox(detached);
    child->SetParent(detached);
    child->SetAlign(alTop);
    EXPECT_EQ(child->Width(), 0);
    detached->Free();
}

struct TAnchorRow {
    const char* Name;
    TAnchors Anchors;
    TRect Expected; // after the parent grows from 200 x 100 to 300 x 150
};

TEST_F(ControlTest, AScrollingContainerAlignsOnItsWholeScrollArea) {
    auto* scroller = new TScrollingWinControl(FRoot);
    scroller->SetParent(FRoot);
    scroller->SetBounds(0, 0, 100, 50);
    // The horizontal range of 300 exceeds the client width of 100; the vertical range of 20 is
    // below the client height of 50.
    scroller->HorzScrollBar()->SetRange(300);
    scroller->HorzScrollBar()->SetPosition(10);
    scroller->VertScrollBar()->SetRange(20);
    scroller->VertScrollBar()->SetPosition(5);
    auto* box = new TBox(FRoot);
    box->SetParent(scroller);
    box->SetAlign(alClient);
    // Wider than the range says where the range is larger; the client height where it is not.
    EXPECT_EQ(Str(box->BoundsRect()), Str(Rect(-10, -5, 290, 45)));
}

TEST_F(ControlTest, AnchorsFollowTheParentsSize) {
    FRoot->SetBevelOuter(bvNone);
    // The parent grows by 100 x 50. Right moves left from 10 to 110, and left plus right stretches
    // the width from 50 to 150. Bottom moves top from 10 to 60, and top plus bottom stretches the
    // height from 20 to 70. With no anchors the centre keeps its fraction: x 35 of 200 becomes
    // 52.5 of 300, giving left 28, and y 20 of 100 becomes 30 of 150, giving top 20.
    const TAnchorRow rows[] = {
        {"left top", {akLeft, akTop}, Rect(10, 10, 60, 30)},
        {"right", {akTop, akRight}, Rect(110, 10, 160, 30)},
        {"left right", {akLeft, akTop, akRight}, Rect(10, 10, 160, 30)},
        {"bottom", {akLeft, akBottom}, Rect(10, 60, 60, 80)},
        {"top bottom", {akLeft, akTop, akBottom}, Rect(10, 10, 60, 80)},
        {"centred", {}, Rect(28, 20, 78, 40)},
    };
    std::vector<TControl*> boxes;
    for (const TAnchorRow& row : rows) {
        auto* box = new TBox(FRoot);
        box->SetParent(FRoot);
        box->SetBounds(10, 10, 50, 20);
        box->SetAnchors(row.Anchors);
        boxes.push_back(box);
    }
    FRoot->SetBounds(0, 0, 300, 150);
    for (std::size_t i = 0; i < boxes.size(); ++i)
        EXPECT_EQ(Str(boxes[i]->BoundsRect()), Str(rows[i].Expected)) << rows[i].Name;
}

TEST_F(ControlTest, CoordinatesAndTheirErrors) {
    auto* inner = new TPanel(FRoot);
    inner->SetParent(FRoot);
    inner->SetBounds(20, 30, 100, 50);
    auto* box = new TBox(FRoot);
    box->SetName(u"Box");
    box->SetParent(inner);
    box->SetBounds(5, 6, 10, 10);
    // Moving the host to 40, 50 shifts every screen position below by that amount.
    win::SetWindowPos(FHost, nullptr, 40, 50, 0, 0, win::SWP_NOSIZE | win::SWP_NOZORDER);

    // The offsets add up through the chain: host 40 + inner 20 + box 5 = 65 across, and 50 + 30 +
    // 6 = 86 down. ClientToScreen({1, 2}) is therefore 66, 88.
    EXPECT_EQ(box->ClientOrigin().x, 40 + 20 + 5);
    EXPECT_EQ(box->ClientOrigin().y, 50 + 30 + 6);
    const TPoint screen = box->ClientToScreen({1, 2});
    EXPECT_EQ(screen.x, 66);
    EXPECT_EQ(screen.y, 88);
    EXPECT_EQ(box->ScreenToClient(screen).x, 1);
    // Relative to the root, 20 + 5 + 1 = 26, and going back, 38 - 30 - 6 = 2.
    EXPECT_EQ(box->ClientToParent({1, 2}, FRoot).x, 26);
    EXPECT_EQ(box->ParentToClient({26, 38}, FRoot).y, 2);

    // The lambda turns an EInvalidOperation into its message text; any other exception type is not
    // caught and still ends the test.
    auto message = [](auto call) -> std::string {
        try {
            call();
        } catch (const rtl::EInvalidOperation& e) {
            return rtl::StringToUtf8(e.Message());
        }
        return "no error";
    };
    // Stranger is a sibling of inner, so it is not an ancestor of the box.
    auto* stranger = new TPanel(FRoot);
    stranger->SetParent(FRoot);
    EXPECT_EQ(message([&] {
                  (void)box->ClientToParent({0, 0}, stranger);
              }),
              "Parent given is not a parent of 'Box'");
    // Orphan has an owner but was never given a parent.
    auto* orphan = new TBox(FRoot);
    orphan->SetName(u"Orphan");
    EXPECT_EQ(message([&] { (void)orphan->ClientOrigin(); }), "Control 'Orphan' has no parent window");
    EXPECT_EQ(message([&] { inner->SetParent(inner); }), "A control cannot have itself as its parent");
    auto* deeper = new TPanel(FRoot);
    deeper->SetParent(inner);
    EXPECT_EQ(message([&] { inner->SetParent(deeper); }), "A control cannot have itself as its parent")
        << "a descendant as parent would make a cycle";
    EXPECT_EQ(inner->Parent(), FRoot) << "the refused move leaves the control where it was";
}

TEST_F(ControlTest, MouseEnterAndLeaveComeFromTheWindowUnderTheMouse) {
    auto* box = new TLoggedBox(FRoot, u"Box", FLog);
    box->SetParent(FRoot);
    box->SetBounds(10, 10, 20, 20);
    const win::HWND window = FRoot->Handle();
    FLog.clear();
    // The moves at 15,15 and 16,15 both fall in the box (10..30), so only the first one enters.
    // The move at 50,50 leaves the box and enters the root. WM_MOUSELEAVE then ends the root.
    win::SendMessageW(window, win::WM_MOUSEMOVE, 0, PackPoint(15, 15));
    win::SendMessageW(window, win::WM_MOUSEMOVE, 0, PackPoint(16, 15));
    win::SendMessageW(window, win::WM_MOUSEMOVE, 0, PackPoint(50, 50));
    win::SendMessageW(window, win::WM_MOUSELEAVE, 0, 0);
    // A control tells its parent too, naming itself in lParam.
    EXPECT_EQ(FLog, (TLog{"Box CM_MOUSEENTER", "Root CM_MOUSEENTER (child)", "Box CM_MOUSELEAVE",
                          "Root CM_MOUSELEAVE (child)", "Root CM_MOUSEENTER", "Root CM_MOUSELEAVE"}));
}

TEST_F(ControlTest, AClickIsAPressAndAReleaseInside) {
    auto* box = new TBox(FRoot);
    box->SetParent(FRoot);
    box->SetBounds(10, 10, 20, 20);
    int clicks = 0;
    // A local object serves as the event target; Count points at clicks.
    struct TCounter : rtl::TObject {
        int* Count;
        void Clicked(rtl::TObject*) { ++*Count; }
    } counter;
    counter.Count = &clicks;
    box->OnClick = rtl::TNotifyEvent(&counter, &TCounter::Clicked);
    const win::HWND window = FRoot->Handle();
    // The press goes to the root's window, and the box under 15,15 receives it and takes the
    // capture.
    win::SendMessageW(window, win::WM_LBUTTONDOWN, win::MK_LBUTTON, PackPoint(15, 15));
    EXPECT_TRUE(box->MouseCapture()) << "csCaptureMouse";
    // Releasing at 16,16, still inside the box, completes a click and drops the capture.
    win::SendMessageW(window, win::WM_LBUTTONUP, 0, PackPoint(16, 16));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(box->MouseCapture());

    // Released outside: the captured control hears it, but it is no click.
    win::SendMessageW(window, win::WM_LBUTTONDOWN, win::MK_LBUTTON, PackPoint(15, 15));
    // 150,80 lies outside the box's 10..30 range, so this press and release make no click.
    win::SendMessageW(window, win::WM_LBUTTONUP, 0, PackPoint(150, 80));
    EXPECT_EQ(clicks, 1);

    // Without csDoubleClicks the second press of a double click is a press.
    TControlStyle style = box->ControlStyle();
    style.Exclude(csDoubleClicks);
    box->SetControlStyle(style);
    // A double-click message followed by a release counts as an ordinary press and release here,
    // giving the second click.
    win::SendMessageW(window, win::WM_LBUTTONDBLCLK, win::MK_LBUTTON, PackPoint(15, 15));
    win::SendMessageW(window, win::WM_LBUTTONUP, 0, PackPoint(15, 15));
    EXPECT_EQ(clicks, 2);
}

TEST_F(ControlTest, DoubleBufferedPaintErasesIntoTheMemoryDC) {
    auto* inner = new TLoggedPanel(FRoot, u"Inner", FLog);
    inner->SetParent(FRoot);
    inner->SetBounds(10, 10, 50, 40);
    inner->SetDoubleBuffered(true);
    inner->SetParentBackground(false);
    inner->SetColor(clRed);
    // Paints left pending since creation are flushed first, so after the clear the log holds only
    // what the invalidation causes.
    win::UpdateWindow(FRoot->Handle());
    win::UpdateWindow(inner->Handle());
    FLog.clear();
    // The erase flag 1 asks BeginPaint to erase, which produces the window-DC WM_ERASEBKGND in the
    // log.
    win::InvalidateRect(inner->Handle(), nullptr, 1);
    win::UpdateWindow(inner->Handle());
    // BeginPaint's own erase leaves the window alone; the background is
    // erased into the memory DC, with that DC in both parameters.
    EXPECT_EQ(FLog, (TLog{"Inner WM_PAINT", "Inner WM_ERASEBKGND (dc,0) window",
                          "Inner WM_ERASEBKGND (dc,dc) memory"}));

    // The buffer reaches the screen: red inside the bevel, clear of the caption.
    EXPECT_EQ(win::HeadlessDisplay().ComposeScreen().PixelAt(14, 14), 0xFFFF0000u);
}

namespace invalidate {
// Patch writes the previous import entry into Saved. Counting records each window handle and then
// forwards to that entry.
win::TImportSlot<decltype(win::InvalidateRect)>::Function Saved = nullptr;
std::vector<win::HWND> Calls;
win::BOOL Counting(win::HWND hwnd, const win::RECT* rect, win::BOOL erase) {
    Calls.push_back(hwnd);
    return Saved(hwnd, rect, erase);
}
} // namespace invalidate

TEST_F(ControlTest, InvalidationGoesThroughTheProgramsImportTable) {
    auto* box = new TBox(FRoot);
    box->SetParent(FRoot);
    // This replaces the program's InvalidateRect import from USER32.DLL with Counting.
    ASSERT_TRUE(win::TImportTable::Program().Patch("USER32.DLL", "InvalidateRect",
                                                   reinterpret_cast<win::ImportProc>(&invalidate::Counting),
                                                   reinterpret_cast<win::ImportProc*>(&invalidate::Saved)));
    invalidate::Calls.clear();
    box->Invalidate();
    FRoot->Invalidate();
    // Both calls record the root's window: the box has no window and invalidates through its
    // parent's.
    EXPECT_EQ(invalidate::Calls, (std::vector<win::HWND>{FRoot->Handle(), FRoot->Handle()}));
    EXPECT_EQ(invalidate::Saved, &win::InvalidateRect) << "the saved entry is the export";
    // The lowercase module name is still found. A null out-pointer means the entry being replaced
    // is not kept.
    EXPECT_TRUE(win::TImportTable::Program().Patch(
        "user32.dll", "InvalidateRect", reinterpret_cast<win::ImportProc>(invalidate::Saved), nullptr));
    invalidate::Calls.clear();
    box->Invalidate();
    // With the export back in place, Counting no longer sees calls.
    EXPECT_TRUE(invalidate::Calls.empty());
}

TEST_F(ControlTest, BadUsageFailsCleanly) {
    auto* inner = new TPanel(FRoot);
    inner->SetParent(FRoot);
    const win::HWND handle = inner->Handle();
    // Freeing the panel destroys its window and takes it out of the root's list, as the checks
    // below expect.
    inner->Free();
    EXPECT_FALSE(win::IsWindow(handle)) << "a freed control's window goes with it";
    EXPECT_EQ(win::SendMessageW(handle, win::WM_PAINT, 0, 0), 0) << "its stale handle reaches nothing";
    EXPECT_EQ(TWinControl::FindControl(handle), nullptr);
    EXPECT_EQ(FRoot->ControlCount(), 0);

    // A handler that raises does not let the exception through the window manager.
    struct TRaising : TPanel {
        using TPanel::TPanel;
        // Only WM_USER throws; every other message goes to TPanel as usual.
        void WndProc(rtl::TMessage& message) override {
            if (message.Msg == win::WM_USER)
                throw rtl::EInvalidOperation(u"from a handler");
            TPanel::WndProc(message);
        }
    };
    auto* raising = new TRaising(FRoot);
    raising->SetParent(FRoot);
    // The exception thrown inside the handler must not surface from SendMessageW.
    EXPECT_NO_THROW(win::SendMessageW(raising->Handle(), win::WM_USER, 0, 0));
}

TEST_F(ControlTest, MessagesToAControlBeingDestroyedAreLeftToTheSystem) {
    // Bad usage: a descendant's destructor drives the window it still has
    // after freeing what its handlers use.
    struct TDying : TPanel {
        using TPanel::TPanel;
        // Items is deleted at the start of the destructor, before the messages below are sent.
        std::vector<int>* Items = new std::vector<int>{1, 2};
        std::vector<win::LRESULT>* Results = nullptr;
        // Had these messages reached WndProc, it would answer with Items->size(). The expected
        // zeros show the default window procedure answered during destruction.
        ~TDying() override {
            delete Items;
            const win::HWND window = WindowHandle();
            Results->push_back(win::SendMessageW(window, win::WM_USER, 0, 0));
            win::InvalidateRect(window, nullptr, 1);
            win::UpdateWindow(window);
            Results->push_back(win::SendMessageW(window, win::WM_MOUSEMOVE, 0, PackPoint(2, 2)));
        }
        void WndProc(rtl::TMessage& message) override {
            if (message.Msg != win::WM_USER && message.Msg != win::WM_PAINT &&
                message.Msg != win::WM_MOUSEMOVE) {
                TPanel::WndProc(message);
                return;
            }
            // While Items lives, the answer is the item count, 2.
            message.Result = static_cast<win::LRESULT>(Items->size());
            // Validating the window keeps the system from sending WM_PAINT again for the same
            // region.
            if (message.Msg == win::WM_PAINT)
                win::ValidateRect(WindowHandle(), nullptr);
        }
    };
    std::vector<win::LRESULT> results;
    auto* dying = new TDying(FRoot);
    dying->Results = &results;
    dying->SetParent(FRoot);
    ASSERT_TRUE(dying->Showing());
    dying->Free();
    EXPECT_EQ(results, (std::vector<win::LRESULT>{0, 0})) << "the default window procedure answered";
    EXPECT_EQ(FRoot->ControlCount(), 0);
}

// Records the points its mouse handlers receive.
class TMousePanel : public TPanel {
public:
    using TPanel::TPanel;
    // Each entry is the handler's kind with the x and y it received, for example "move 35000,5".
    std::vector<std::string> Seen;

protected:
    void MouseMove(TShiftState shift, int x, int y) override {
        Seen.push_back("move " + std::to_string(x) + "," + std::to_string(y));
        TPanel::MouseMove(shift, x, y);
    }
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override {
        Seen.push_back("down " + std::to_string(x) + "," + std::to_string(y));
        TPanel::MouseDown(button, shift, x, y);
    }
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override {
        Seen.push_back("up " + std::to_string(x) + "," + std::to_string(y));
        TPanel::MouseUp(button, shift, x, y);
    }
};

// All queued messages are dispatched until none remain, so later checks see only messages sent
// after this point.
void PumpMessages() {
    win::MSG msg{};
    while (win::PeekMessageW(&msg, nullptr, 0, 0, win::PM_REMOVE)) {
        win::TranslateMessage(&msg);
        win::DispatchMessageW(&msg);
    }
}

// Message coordinates are 16-bit and signed: a control wider or taller than
// 32768 takes moves and presses from the cursor position instead; releases
// keep the message's point.
TEST_F(ControlTest, FarPointsOfHugeControlsComeFromTheCursor) {
    struct TRow {
        const char* Name;
        int Width;
        win::UINT Msg;
        int MessageX; // as the message carries it
        int CursorX;
        std::string Expected;
    };
    // 35000 does not fit a signed 16-bit value, so it is read as 35000 - 65536 = -30536, which is
    // what the release keeps. A width of 32768 still trusts the message (100); 32769 switches to
    // the cursor (200).
    const TRow rows[] = {
        {"move beyond 32767", 40000, win::WM_MOUSEMOVE, 35000, 35000, "move 35000,5"},
        {"press beyond 32767", 40000, win::WM_LBUTTONDOWN, 35000, 35000, "down 35000,5"},
        {"release keeps the message's point", 40000, win::WM_LBUTTONUP, 35000, 35000, "up -30536,5"},
        {"a control 32768 wide uses the message", 32768, win::WM_MOUSEMOVE, 100, 200, "move 100,5"},
        {"one pixel more uses the cursor", 32769, win::WM_MOUSEMOVE, 100, 200, "move 200,5"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        auto* wide = new TMousePanel(FRoot);
        wide->SetParent(FRoot);
        wide->SetBounds(0, 0, row.Width, 50);
        const TPoint origin = wide->ClientOrigin();
        // The cursor is placed at the same client y of 5 that the message carries, so only x tells
        // which source was used.
        win::SetCursorPos(origin.x + row.CursorX, origin.y + 5);
        // Messages queued by moving the cursor are handled here and then cleared from Seen, so
        // only the sent message is compared.
        PumpMessages();
        wide->Seen.clear();
        // MK_LBUTTON is set only for the press rows.
        win::SendMessageW(wide->Handle(), row.Msg, row.Msg == win::WM_LBUTTONDOWN ? win::MK_LBUTTON : 0,
                          PackPoint(row.MessageX, 5));
        EXPECT_EQ(wide->Seen, (std::vector<std::string>{row.Expected}));
        // Each row frees its panel, so the next row's panel is the only one at that spot.
        wide->Free();
    }
}

// What the wheel and key events of a control heard, as text; Consume names
// the key a key handler takes away (sets to 0).
struct TInputRecord : rtl::TObject {
    std::string Seen;
    bool HandleWheel = false;
    std::uint16_t Consume = 0;
    // The handler reports the message as handled only when HandleWheel says so.
    void Wheel(rtl::TObject*, TShiftState, int delta, TPoint, bool& handled) {
        Seen += "wheel " + std::to_string(delta) + " ";
        handled = HandleWheel;
    }
    // WheelDown marks the message handled; WheelUp leaves the flag alone. This is why the down
    // rows expect result 1 and the up rows 0.
    void WheelDown(rtl::TObject*, TShiftState, TPoint, bool& handled) {
        Seen += "down ";
        handled = true;
    }
    void WheelUp(rtl::TObject*, TShiftState, TPoint, bool&) { Seen += "up "; }
    // Zeroing a key equal to Consume is how a handler takes it away. " alt" is added when the
    // shift state holds ssAlt.
    void Key(const char* what, std::uint16_t& key, TShiftState shift) {
        Seen += std::string(what) + " " + std::to_string(key) + (shift.Contains(ssAlt) ? " alt" : "") + " ";
        if (key == Consume)
            key = 0;
    }
    void KeyDown(rtl::TObject*, std::uint16_t& key, TShiftState shift) { Key("keydown", key, shift); }
    void KeyUp(rtl::TObject*, std::uint16_t& key, TShiftState shift) { Key("keyup", key, shift); }
    void KeyPress(rtl::TObject*, char16_t& key) {
        Seen += "char " + std::to_string(static_cast<int>(key)) + " ";
        if (key == Consume)
            key = 0;
    }
};

// Wheel messages carry any delta; the up and down events come once per
// whole notch of 120, the rest waiting for the next message, and only when
// OnMouseWheel left the message unhandled.
TEST_F(ControlTest, WheelUpAndDownComeOncePerNotchOfUnhandledTurns) {
    struct TRow {
        const char* Name;
        bool HandleWheel;
        std::vector<int> Deltas;
        std::string Expected;
        win::LRESULT LastResult;
    };
    // 60 + 30 + 30 makes one notch of 120, so the up event comes only with the third message. 60 -
    // 60 + 60 never reaches 120, so no up event comes. When OnMouseWheel handles the message, no
    // down event follows and the result is 1.
    const TRow rows[] = {
        {"one notch down", false, {-120}, "wheel -120 down ", 1},
        {"two notches up, unhandled", false, {240}, "wheel 240 up up ", 0},
        {"fractions add up", false, {60, 30, 30}, "wheel 60 wheel 30 wheel 30 up ", 0},
        {"a turn back cancels", false, {60, -60, 60}, "wheel 60 wheel -60 wheel 60 ", 0},
        {"handled by OnMouseWheel", true, {-120}, "wheel -120 ", 1},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        auto* panel = new TPanel(FRoot);
        panel->SetParent(FRoot);
        TInputRecord record;
        record.HandleWheel = row.HandleWheel;
        panel->OnMouseWheel = TMouseWheelEvent(&record, &TInputRecord::Wheel);
        panel->OnMouseWheelDown = TMouseWheelUpDownEvent(&record, &TInputRecord::WheelDown);
        panel->OnMouseWheelUp = TMouseWheelUpDownEvent(&record, &TInputRecord::WheelUp);
        win::LRESULT result = -1;
        for (int delta : row.Deltas)
            result = panel->Perform(CM_MOUSEWHEEL, static_cast<win::WPARAM>((delta & 0xFFFF) << 16), 0);
        EXPECT_EQ(record.Seen, row.Expected);
        EXPECT_EQ(result, row.LastResult);
        panel->Free();
    }
}

// Keys sent to a window reach its control's handlers; a handler that sets
// the key to 0 keeps it from the window's default handling, and a key it
// changes goes on changed.
TEST_F(ControlTest, KeysReachTheHandlersWhichMayConsumeThem) {
    struct TKeyPanel : TPanel {
        using TPanel::TPanel;
        std::string* Seen = nullptr;
        // Any message in the key range that reaches default handling is logged with its WParam.
        void DefaultHandler(rtl::TMessage& message) override {
            if (message.Msg >= win::WM_KEYFIRST && message.Msg <= win::WM_KEYLAST)
                *Seen += "default " + std::to_string(message.WParam) + " ";
            TPanel::DefaultHandler(message);
        }
    };
    auto* panel = new TKeyPanel(FRoot);
    panel->SetParent(FRoot);
    TInputRecord record;
    panel->Seen = &record.Seen;
    panel->OnKeyDown = TKeyEvent(&record, &TInputRecord::KeyDown);
    panel->OnKeyUp = TKeyEvent(&record, &TInputRecord::KeyUp);
    panel->OnKeyPress = TKeyPressEvent(&record, &TInputRecord::KeyPress);
    const win::HWND window = panel->Handle();
    // 'Q' is key code 81, the key the handlers will take away.
    record.Consume = 'Q';
    win::SendMessageW(window, win::WM_KEYDOWN, 'A', 1);
    win::SendMessageW(window, win::WM_CHAR, 'a', 1);
    win::SendMessageW(window, win::WM_KEYUP, 'A', 0xC0000001);
    // The lParam's context bit marks Alt held, which the key handler reports as " alt".
    win::SendMessageW(window, win::WM_SYSKEYDOWN, 'F', 0x20000001); // Alt+F
    win::SendMessageW(window, win::WM_KEYDOWN, 'Q', 1);
    win::SendMessageW(window, win::WM_CHAR, 'Q', 1);
    // 'A' (65) and the character 'a' (97) each reach default handling after the handler sees them.
    // 'Q' is zeroed in both keydown and char, so neither reaches the default.
    EXPECT_EQ(record.Seen, "keydown 65 default 65 char 97 default 97 keyup 65 default 65 "
                           "keydown 70 alt default 70 keydown 81 char 81 ");

    // csNoStdEvents: the control's events stay silent.
    record.Seen.clear();
    TControlStyle style = panel->ControlStyle();
    // With csNoStdEvents no handler sees the Q. Nothing zeroes it, so it now reaches default
    // handling as 81.
    style.Include(csNoStdEvents);
    panel->SetControlStyle(style);
    win::SendMessageW(window, win::WM_KEYDOWN, 'Q', 1);
    EXPECT_EQ(record.Seen, "default 81 ");
    panel->Free();
}

// The window asks to hear when the pointer leaves it (TrackMouseEvent) and
// turns that into CM_MOUSELEAVE.
TEST_F(ControlTest, LeavingTheWindowWithThePointerSendsMouseLeave) {
    const win::HWND window = FRoot->Handle();
    // Messages still queued from setup are dispatched before the log is cleared.
    PumpMessages();
    FLog.clear();
    // The point 50,50 lies inside the root's 200 x 100 area.
    win::HeadlessDisplay().InjectMouseMove(50, 50);
    PumpMessages();
    EXPECT_EQ(FLog, (TLog{"Root CM_MOUSEENTER"}));
    // TME_QUERY fills the structure with the tracking currently in force, expected to be the
    // root's window with TME_LEAVE set.
    win::TRACKMOUSEEVENT query{sizeof(query), win::TME_QUERY, nullptr, 0};
    ASSERT_TRUE(win::TrackMouseEvent(&query));
    EXPECT_EQ(query.hwndTrack, window);
    EXPECT_TRUE(query.dwFlags & win::TME_LEAVE);

    FLog.clear();
    win::HeadlessDisplay().InjectMouseMove(350, 250); // over the host, outside the tree
    // Pumping delivers the leave notice, which reaches the log as CM_MOUSELEAVE.
    PumpMessages();
    EXPECT_EQ(FLog, (TLog{"Root CM_MOUSELEAVE"}));
}

} // namespace
} // namespace vcl
