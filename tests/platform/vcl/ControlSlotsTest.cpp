// The patch points of the control classes: the table in docs/ lists them
// all, none is redirected out of the box, and each exchanges and restores.

#include "platform/rtl/MemoryStream.h"
#include "platform/rtl/StringUtils.h"
#include "platform/rtl/Writer.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Brush.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/CustomPanel.h"
#include "platform/vcl/GraphicControl.h"
#include "platform/vcl/HostWindow.h"
#include "platform/vcl/Image.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/Picture.h"
#include "platform/vcl/ScrollingWinControl.h"
#include "platform/win/user/UserTesting.h"
#include "platform/win/user/WinUser.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <utility>

#include <gtest/gtest.h>

namespace vcl {
namespace {

// Formats a rectangle as "(left,top,right,bottom)", so that a mismatch reads clearly in a failure
// message.
std::string Str(const TRect& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

// Formats a point as "x,y" for comparing results as text.
std::string Str(const TPoint& p) {
    return std::to_string(p.x) + "," + std::to_string(p.y);
}

// Slot names from the documentation table: All holds every row, and Built holds only the rows
// whose status column reads built.
struct TDocumentedSlots {
    std::set<std::string> Built;
    std::set<std::string> All;
};

// A line counts only if the whole line matches: it opens with "| `Name` |", with letters and dots
// in the name, and closes with "| built |" or "| not yet |". For example, "| `TControl.Resize` |
// ... | built |" adds TControl.Resize to both sets. If the file cannot be opened, getline fails at
// once and both sets stay empty.
TDocumentedSlots ReadSlotTable() {
    std::ifstream file(LUMORA_SOURCE_DIR "/docs/ARCHITECTURE-vcl.md");
    const std::regex row(R"(^\| `([A-Za-z.]+)` \|.*\| (built|not yet) \|$)");
    TDocumentedSlots slots;
    std::string line;
    std::smatch match;
    while (std::getline(file, line)) {
        if (!std::regex_match(line, match, row))
            continue;
        slots.All.insert(match[1]);
        if (match[2] == "built")
            slots.Built.insert(match[1]);
    }
    return slots;
}

TEST(ControlSlots, TheTableInDocsListsEverySlotAndNoneIsRedirectedAtStart) {
    // Touch the classes so that their slots are linked in.
    TPanel panel(nullptr);
    EXPECT_EQ(ColorToRGB(clRed), clRed);

    const TDocumentedSlots documented = ReadSlotTable();
    // An empty Built set means that the file was missing or that no line matched the row pattern.
    ASSERT_FALSE(documented.Built.empty()) << "the table was not found";
    std::set<std::string> registered;
    for (const rtl::TRoutineSlotBase* slot : rtl::RoutineSlots()) {
        const std::string name(slot->Name());
        // Slots whose names start with "Test." are left out of the comparison with the table.
        if (name.starts_with("Test."))
            continue;
        registered.insert(name);
        EXPECT_TRUE(documented.All.count(name)) << name << " is missing from docs/ARCHITECTURE-vcl.md";
        EXPECT_FALSE(slot->IsRedirected()) << name;
    }
    // This is the reverse check: a row marked built must name a slot that has actually been
    // registered.
    for (const std::string& name : documented.Built)
        EXPECT_TRUE(registered.count(name)) << name << " is marked built but not registered";
}

// Each replacement records that it ran, then chains to what it replaced.
struct TCalls {
    // One log is shared by every TChain instantiation, so it records the order of calls across all
    // the replaced slots.
    static inline std::vector<std::string> Log;
};

// Each instantiation is bound to one slot and one signature and keeps its own Saved pointer.
// Install stores the routine it displaces and Uninstall hands that routine back. Saved holds only
// one routine, so each Install has to be paired with its Uninstall before the same slot is
// installed again.
template <auto& Slot, typename R, typename... A>
struct TChain {
    static inline R (*Saved)(A...) = nullptr;
    static R Replacement(A... args) {
        TCalls::Log.push_back(std::string(Slot.Name()));
        // The call goes on to the displaced routine, so the control behaves just as it would
        // without the replacement.
        return Saved(args...);
    }
    static void Install() { Saved = Slot.Exchange(&Replacement); }
    static void Uninstall() { Slot.Exchange(Saved); }
};

// Takes TGraphicControl's constructors so that the tests can create a plain graphic control.
class TBox : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
};

TEST(ControlSlots, MemberFunctionsGoThroughTheirSlotsAndRestore) {
    using SetBounds = TChain<TControl::SetBoundsSlot, void, TControl*, int, int, int, int>;
    using RequestAlign = TChain<TControl::RequestAlignSlot, void, TControl*>;
    using Resize = TChain<TControl::ResizeSlot, void, TControl*>;
    using AnchorRules = TChain<TControl::UpdateAnchorRulesSlot, void, TControl*>;
    using Invalidate = TChain<TControl::InvalidateControlSlot, void, TControl*, bool, bool>;
    using Constrained = TChain<TControl::ConstrainedResizeSlot, void, TControl*, int&, int&, int&, int&>;
    using BoundsRead = TChain<TControl::GetBoundsRectSlot, TRect, const TControl*>;
    using BoundsWrite = TChain<TControl::SetBoundsRectSlot, void, TControl*, const TRect&>;
    using ToParent =
        TChain<TControl::ClientToParentSlot, TPoint, const TControl*, const TPoint&, TWinControl*>;
    using ToClient =
        TChain<TControl::ParentToClientSlot, TPoint, const TControl*, const TPoint&, TWinControl*>;
    SetBounds::Install();
    RequestAlign::Install();
    Resize::Install();
    AnchorRules::Install();
    Invalidate::Install();
    Constrained::Install();
    BoundsRead::Install();
    BoundsWrite::Install();
    ToParent::Install();
    ToClient::Install();

    // The log is cleared again after SetParent, so it holds only what SetBoundsRect causes.
    TCalls::Log.clear();
    TPanel parent(nullptr);
    auto* box = new TBox(&parent);
    box->SetParent(&parent);
    TCalls::Log.clear();
    box->SetBoundsRect(Rect(1, 2, 11, 12));
    // SetBoundsRect goes through SetBounds, which constrains the size, invalidates, updates the
    // anchor rules, invalidates again and then requests alignment and Resize.
    EXPECT_EQ(TCalls::Log, (std::vector<std::string>{
                               "TControl.SetBoundsRect", "TControl.SetBounds", "TControl.ConstrainedResize",
                               "TControl.InvalidateControl", "TControl.UpdateAnchorRules",
                               "TControl.InvalidateControl", "TControl.RequestAlign", "TControl.Resize"}));
    TCalls::Log.clear();
    EXPECT_EQ(Str(box->BoundsRect()), Str(Rect(1, 2, 11, 12)));
    // The box's left edge is 1, so parent x 5 becomes client x 4. ParentToClient is logged before
    // ClientToParent because each replacement logs before it chains, and the original
    // ParentToClient calls ClientToParent.
    EXPECT_EQ(box->ParentToClient({5, 5}).x, 4);
    EXPECT_EQ(TCalls::Log, (std::vector<std::string>{"TControl.GetBoundsRect", "TControl.ParentToClient",
                                                     "TControl.ClientToParent"}));

    // The slots are uninstalled in the reverse of the install order.
    ToClient::Uninstall();
    ToParent::Uninstall();
    BoundsWrite::Uninstall();
    BoundsRead::Uninstall();
    Constrained::Uninstall();
    Invalidate::Uninstall();
    AnchorRules::Uninstall();
    Resize::Uninstall();
    RequestAlign::Uninstall();
    SetBounds::Uninstall();
    for (const rtl::TRoutineSlotBase* slot : rtl::RoutineSlots())
        EXPECT_FALSE(slot->IsRedirected()) << slot->Name();
    TCalls::Log.clear();
    // With every original back in place, no replacement runs, so the log stays empty.
    box->SetBounds(0, 0, 5, 5);
    EXPECT_TRUE(TCalls::Log.empty()) << "restored slots call the originals";
}

// --- every other slot, through the class's own calls

// A tree on the headless desktop: a panel hosting a box, an image and a
// scrolling container with one top-aligned child.
class ControlSlotExchange : public testing::Test {
protected:
    // The window manager is reset so each test starts on a fresh headless desktop. The box covers
    // (10,10)-(30,30) in the root, and the image, filled with lime, covers (40,10)-(48,18). The
    // scroller is 50 wide with a horizontal range of 400. FScrolled is owned by the root but
    // parented to the scroller with top alignment.
    void SetUp() override {
        win::ResetWindowManager();
        FHost = testing_host::CreateHostWindow(300, 200);
        FRoot = new TPanel(nullptr);
        FRoot->SetBounds(0, 0, 300, 200);
        FRoot->SetParentWindow(FHost);
        FBox = new TBox(FRoot);
        FBox->SetParent(FRoot);
        FBox->SetBounds(10, 10, 20, 20);
        FImage = new TImage(FRoot);
        FImage->SetParent(FRoot);
        FImage->SetBounds(40, 10, 8, 8);
        FImage->Picture()->Bitmap()->SetSize(8, 8);
        FImage->Picture()->Bitmap()->Canvas()->Brush()->SetColor(clLime);
        FImage->Picture()->Bitmap()->Canvas()->FillRect(Rect(0, 0, 8, 8));
        FScroller = new TScrollingWinControl(FRoot);
        FScroller->SetParent(FRoot);
        FScroller->SetBounds(100, 100, 50, 50);
        FScroller->HorzScrollBar()->SetRange(400);
        FScrolled = new TBox(FRoot);
        FScrolled->SetParent(FScroller);
        FScrolled->SetAlign(alTop);
    }
    void TearDown() override {
        // Every control was created with FRoot as its owner, and the root is freed before the host
        // window is destroyed.
        FRoot->Free();
        win::DestroyWindow(FHost);
    }

    win::HWND FHost = nullptr;
    TPanel* FRoot = nullptr;
    TBox* FBox = nullptr;
    TImage* FImage = nullptr;
    TScrollingWinControl* FScroller = nullptr;
    TBox* FScrolled = nullptr;
};

// What the mouse handlers of a control saw, as text.
struct TMouseRecord : rtl::TObject {
    std::string Seen;
    void Down(rtl::TObject*, TMouseButton, TShiftState, int x, int y) { Add("down", x, y); }
    void Up(rtl::TObject*, TMouseButton, TShiftState, int x, int y) { Add("up", x, y); }
    void Move(rtl::TObject*, TShiftState, int x, int y) { Add("move", x, y); }
    void Clicked(rtl::TObject*) { Seen += "click "; }
    void Wheel(rtl::TObject*, TShiftState, int delta, TPoint, bool& handled) {
        Seen += "wheel " + std::to_string(delta) + " ";
        // The wheel is reported as handled to whoever raised the event.
        handled = true;
    }
    void Add(const char* what, int x, int y) {
        Seen += std::string(what) + " " + std::to_string(x) + "," + std::to_string(y) + " ";
    }
};

TEST_F(ControlSlotExchange, EverySlotKeepsTheBehaviourChainsAndRestores) {
    TMouseRecord mouse;
    FBox->OnMouseDown = TMouseEvent(&mouse, &TMouseRecord::Down);
    FBox->OnMouseUp = TMouseEvent(&mouse, &TMouseRecord::Up);
    FBox->OnMouseMove = TMouseMoveEvent(&mouse, &TMouseRecord::Move);
    FBox->OnClick = rtl::TNotifyEvent(&mouse, &TMouseRecord::Clicked);
    FRoot->OnMouseWheel = TMouseWheelEvent(&mouse, &TMouseRecord::Wheel);
    // Mouse messages go to the root's window at root coordinates, and points such as (12,13) and
    // (15,16) lie inside the box.
    const win::HWND window = FRoot->Handle();
    rtl::TComponent hint(nullptr);
    // Returns what the handlers recorded and empties the record, so each action sees only its own
    // events.
    const auto mouseText = [&mouse] { return std::exchange(mouse.Seen, std::string()); };

    using ScreenToClient = TChain<TControl::ScreenToClientSlot, TPoint, const TControl*, const TPoint&>;
    using ClientToScreen = TChain<TControl::ClientToScreenSlot, TPoint, const TControl*, const TPoint&>;
    using ClientOrigin = TChain<TControl::GetClientOriginSlot, TPoint, const TControl*>;
    using MouseMove = TChain<TControl::WMMouseMoveSlot, void, TControl*, rtl::TMessage&>;
    using ButtonUp = TChain<TControl::WMLButtonUpSlot, void, TControl*, rtl::TMessage&>;
    using MouseDown =
        TChain<TControl::DoMouseDownSlot, void, TControl*, rtl::TMessage&, TMouseButton, TShiftState>;
    using MouseUp = TChain<TControl::DoMouseUpSlot, void, TControl*, rtl::TMessage&, TMouseButton>;
    using Wheel = TChain<TControl::CMMouseWheelSlot, void, TControl*, rtl::TMessage&>;
    using CustomHint = TChain<TControl::SetCustomHintSlot, void, TControl*, rtl::TComponent*>;
    using PosChanging = TChain<TWinControl::WMWindowPosChangingSlot, void, TWinControl*, rtl::TMessage&>;
    using SetCursor = TChain<TWinControl::WMSetCursorSlot, void, TWinControl*, rtl::TMessage&>;
    using WndProc = TChain<TWinControl::WndProcSlot, void, TWinControl*, rtl::TMessage&>;
    using DragTarget = TChain<FindDragTargetSlot, TControl*, const TPoint&, bool>;
    using ImagePaint = TChain<TImage::PaintSlot, void, TImage*>;
    using ScrollRect =
        TChain<TScrollingWinControl::AdjustClientRectSlot, void, const TScrollingWinControl*, TRect&>;
    using PictureData = TChain<TPicture::DefinePropertiesSlot, void, TPicture*, rtl::TFiler*>;
    using PictureFile = TChain<TPicture::LoadFromFileSlot, void, TPicture*, const String&>;

    // A row pairs a slot name with the Install and Uninstall of its chain and with an action that
    // renders the resulting behaviour as text for comparison.
    struct TRow {
        std::string Slot;
        void (*Install)();
        void (*Uninstall)();
        std::function<std::string()> Action; // what the class library's behaviour gives
    };
    const TRow rows[] = {
        {"TControl.ScreenToClient", &ScreenToClient::Install, &ScreenToClient::Uninstall,
         [&] {
             return Str(FBox->ScreenToClient({15, 15}));
         }},
        {"TControl.ClientToScreen", &ClientToScreen::Install, &ClientToScreen::Uninstall,
         [&] {
             return Str(FBox->ClientToScreen({1, 1}));
         }},
        {"TControl.GetClientOrigin", &ClientOrigin::Install, &ClientOrigin::Uninstall,
         [&] { return Str(FBox->ClientOrigin()); }},
        {"TControl.WMMouseMove", &MouseMove::Install, &MouseMove::Uninstall,
         [&] {
             win::SendMessageW(window, win::WM_MOUSEMOVE, 0, PackPoint(15, 16));
             return mouseText();
         }},
        {"TControl.DoMouseDown", &MouseDown::Install, &MouseDown::Uninstall,
         [&] {
             // A press and release at the same point inside the box give down, up and click.
             win::SendMessageW(window, win::WM_LBUTTONDOWN, win::MK_LBUTTON, PackPoint(12, 13));
             win::SendMessageW(window, win::WM_LBUTTONUP, 0, PackPoint(12, 13));
             return mouseText();
         }},
        {"TControl.WMLButtonUp", &ButtonUp::Install, &ButtonUp::Uninstall,
         [&] {
             win::SendMessageW(window, win::WM_LBUTTONDOWN, win::MK_LBUTTON, PackPoint(12, 13));
             // The release is two pixels to the right of the press but still inside the box.
             win::SendMessageW(window, win::WM_LBUTTONUP, 0, PackPoint(14, 13));
             return mouseText();
         }},
        {"TControl.DoMouseUp", &MouseUp::Install, &MouseUp::Uninstall,
         [&] {
             // The right button exercises DoMouseUp with a button other than the left.
             win::SendMessageW(window, win::WM_RBUTTONDOWN, win::MK_RBUTTON, PackPoint(12, 13));
             win::SendMessageW(window, win::WM_RBUTTONUP, 0, PackPoint(17, 13));
             return mouseText();
         }},
        {"TControl.CMMouseWheel", &Wheel::Install, &Wheel::Uninstall,
         [&] {
             // The box does not handle it, so it goes on to its parent.
             const win::LRESULT result =
                 FBox->Perform(CM_MOUSEWHEEL, static_cast<win::WPARAM>(120) << 16, PackPoint(15, 15));
             // The value Perform returns is appended, so the comparison also covers how the
             // message was answered.
             return mouseText() + std::to_string(result);
         }},
        {"TControl.SetCustomHint", &CustomHint::Install, &CustomHint::Uninstall,
         [&] {
             FBox->SetCustomHint(&hint);
             const bool set = FBox->CustomHint() == &hint;
             FBox->SetCustomHint(nullptr);
             return std::string(set && !FBox->CustomHint() ? "set and cleared" : "wrong");
         }},
        {"TWinControl.WMWindowPosChanging", &PosChanging::Install, &PosChanging::Uninstall,
         [&] {
             // The scroller is moved by one pixel and back, so the text records both lefts, 101
             // and then 100, when positioning works.
             FScroller->SetBounds(101, 100, 50, 50);
             const int moved = FScroller->Left();
             FScroller->SetBounds(100, 100, 50, 50);
             return std::to_string(moved) + "," + std::to_string(FScroller->Left());
         }},
        {"TWinControl.WMSetCursor", &SetCursor::Install, &SetCursor::Uninstall,
         [&] {
             // The lParam follows WM_SETCURSOR's layout: the hit-test code is in the low word and
             // the triggering mouse message in the high word.
             return std::to_string(win::SendMessageW(window, win::WM_SETCURSOR,
                                                     reinterpret_cast<win::WPARAM>(window),
                                                     PackPoint(win::HTCLIENT, win::WM_MOUSEMOVE)));
         }},
        {"TWinControl.WndProc", &WndProc::Install, &WndProc::Uninstall,
         [&] {
             // A wheel delta of -120 in the high word of wParam, sent straight to the root, which
             // has the OnMouseWheel handler.
             const win::LRESULT result =
                 FRoot->Perform(CM_MOUSEWHEEL, static_cast<win::WPARAM>(-120) << 16, 0);
             return mouseText() + std::to_string(result);
         }},
        {"FindDragTarget", &DragTarget::Install, &DragTarget::Uninstall,
         [&] {
             // Client point (2,2) of the box, taken to screen coordinates, should be found as a
             // drag target on the box itself.
             return FindDragTarget(FBox->ClientToScreen({2, 2}), false) == FBox ? "box" : "other";
         }},
        {"TImage.Paint", &ImagePaint::Install, &ImagePaint::Uninstall,
         [&] {
             FImage->Invalidate();
             win::UpdateWindow(window);
             // The image is repainted and one composed screen pixel is read, so the value reflects
             // what the image draws there.
             return std::to_string(win::HeadlessDisplay().ComposeScreen().PixelAt(44, 14));
         }},
        {"TScrollingWinControl.AdjustClientRect", &ScrollRect::Install, &ScrollRect::Uninstall,
         [&] {
             // The width is set to 10, and Realign then gives FScrolled whatever width top
             // alignment takes from the scroller's adjusted client rectangle.
             FScrolled->SetWidth(10);
             FScroller->Realign();
             return std::to_string(FScrolled->Width());
         }},
        {"TPicture.DefineProperties", &PictureData::Install, &PictureData::Uninstall,
         [&] {
             rtl::TMemoryStream stream;
             {
                 // The writer's scope ends before Size is read, so anything the writer holds back
                 // has reached the stream by then.
                 rtl::TWriter writer(&stream);
                 FImage->Picture()->DefineProperties(&writer);
             }
             return std::to_string(stream.Size());
         }},
        {"TPicture.LoadFromFile", &PictureFile::Install, &PictureFile::Uninstall,
         [&] {
             TPicture picture;
             try {
                 // An unknown extension is expected to raise, and the action returns the
                 // exception's text so that both runs must fail in the same way.
                 picture.LoadFromFile(u"picture.unknown");
             } catch (const rtl::Exception& e) {
                 return rtl::StringToUtf8(e.Message());
             }
             return std::string("loaded");
         }},
    };
    // Each row is run three times: first with the original routine, to get a baseline; then
    // chained, where it must give the same text and log its slot; then restored, where it must
    // give the same text without logging.
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Slot);
        const auto ran = [&row] {
            return std::find(TCalls::Log.begin(), TCalls::Log.end(), row.Slot) != TCalls::Log.end();
        };
        TCalls::Log.clear();
        // The log is cleared before the baseline so that nothing from an earlier row is counted.
        const std::string original = row.Action();
        row.Install();
        TCalls::Log.clear();
        EXPECT_EQ(row.Action(), original) << "a replacement that chains keeps the behaviour";
        EXPECT_TRUE(ran()) << "the class calls its routine through the slot";
        row.Uninstall();
        TCalls::Log.clear();
        EXPECT_EQ(row.Action(), original);
        EXPECT_FALSE(ran()) << "restored";
    }
    // After every row, no slot is left redirected.
    for (const rtl::TRoutineSlotBase* slot : rtl::RoutineSlots())
        EXPECT_FALSE(slot->IsRedirected()) << slot->Name();
}

} // namespace
} // namespace vcl
