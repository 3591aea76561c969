// TRdPanel's own parts: the wheel and key events it publishes, and its zoom
// support (alignment, anchors and streaming at the 100 % size).

#include "skin/framework/RdPanel.h"

#include "FrameworkTestSupport.h"
#include "platform/rtl/ComponentStreaming.h"
#include "platform/rtl/MemoryStream.h"
#include "platform/rtl/Published.h"
#include "platform/rtl/StringUtils.h"
#include "platform/vcl/ControlInternals.h"
#include "platform/vcl/Margins.h"
#include "platform/vcl/Messages.h"
#include "platform/win/user/WinUser.h"
#include "skin/framework/RdCustomControl.h"
#include "skin/framework/SkinClass.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

using frameworktest::THostedTree;
using skin::TRdPanel;

namespace {

// A root whose published methods a form's events name; it logs what fired.
class TInputRoot : public rtl::TComponent {
    RTL_CLASS(TInputRoot, rtl::TComponent)
public:
    using TComponent::TComponent;
    void Wheel(rtl::TObject*, vcl::TShiftState, int delta, vcl::TPoint, bool&) {
        Seen += "wheel " + std::to_string(delta) + " ";
    }
    void WheelDown(rtl::TObject*, vcl::TShiftState, vcl::TPoint, bool& handled) {
        Seen += "down ";
        handled = true;
    }
    void WheelUp(rtl::TObject*, vcl::TShiftState, vcl::TPoint, bool& handled) {
        Seen += "up ";
        handled = true;
    }
    void KeyDown(rtl::TObject*, std::uint16_t& key, vcl::TShiftState) { Seen += "keydown " + Key(key) + " "; }
    void KeyUp(rtl::TObject*, std::uint16_t& key, vcl::TShiftState) { Seen += "keyup " + Key(key) + " "; }
    void KeyPress(rtl::TObject*, char16_t& key) { Seen += "char " + Key(key) + " "; }
    std::string Seen;

private:
    static std::string Key(int key) { return std::string(1, static_cast<char>(key)); }
};
RTL_IMPLEMENT_CLASS(TInputRoot)
RTL_PUBLISHED(TInputRoot) {
    Method(u"Wheel", &TInputRoot::Wheel);
    Method(u"WheelDown", &TInputRoot::WheelDown);
    Method(u"WheelUp", &TInputRoot::WheelUp);
    Method(u"KeyDown", &TInputRoot::KeyDown);
    Method(u"KeyUp", &TInputRoot::KeyUp);
    Method(u"KeyPress", &TInputRoot::KeyPress);
}

std::string Str(const vcl::TRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

std::string Str(const vcl::TPoint& p) {
    return std::to_string(p.x) + "x" + std::to_string(p.y);
}

std::string SizeOf(const vcl::TControl& c) {
    return Str(vcl::TPoint{c.Width(), c.Height()});
}

win::WPARAM WheelDelta(int delta) {
    return static_cast<win::WPARAM>((delta & 0xFFFF) << 16);
}

template <typename T>
T* Zoomed(vcl::TWinControl* parent, int scale) {
    auto* control = new T(parent);
    control->SetBounds(10, 10, 100, 50);
    if (parent)
        control->SetParent(parent);
    control->AllSkin()->SetDrawScale(scale);
    return control;
}

} // namespace

// What a form file binds to the panel's wheel and key events fires when the
// panel's window hears the wheel or a key.
TEST(RdPanel, WheelAndKeyEventsArePublished) {
    THostedTree tree;
    TInputRoot root(nullptr);
    auto* panel = new TRdPanel(&root);
    panel->SetParent(tree.Root());
    const struct {
        const char16_t* Event;
        const char16_t* Method;
    } bindings[] = {{u"OnMouseWheel", u"Wheel"},     {u"OnMouseWheelDown", u"WheelDown"},
                    {u"OnMouseWheelUp", u"WheelUp"}, {u"OnKeyDown", u"KeyDown"},
                    {u"OnKeyPress", u"KeyPress"},    {u"OnKeyUp", u"KeyUp"}};
    for (const auto& b : bindings) {
        ASSERT_NE(rtl::GetPropInfo(panel, b.Event), nullptr) << rtl::StringToUtf8(b.Event);
        rtl::SetMethodProp(panel, b.Event, rtl::MethodAddress(&root, b.Method));
    }
    EXPECT_EQ(panel->Perform(vcl::CM_MOUSEWHEEL, WheelDelta(-120), 0), 1);
    EXPECT_EQ(panel->Perform(vcl::CM_MOUSEWHEEL, WheelDelta(120), 0), 1);
    const win::HWND window = panel->Handle();
    win::SendMessageW(window, win::WM_KEYDOWN, 'K', 1);
    win::SendMessageW(window, win::WM_CHAR, 'k', 1);
    win::SendMessageW(window, win::WM_KEYUP, 'K', 0xC0000001);
    EXPECT_EQ(root.Seen, "wheel -120 down wheel 120 up keydown K char k keyup K ");
    panel->Free();
}

// Zoomed to 200 %, the panel's children are laid out against its 100 %
// size; while that happens the panel has the 100 % size and does not count
// as showing, and it gets its zoomed size back afterwards.
TEST(RdPanel, ZoomedChildrenAlignAgainstTheUnzoomedSize) {
    THostedTree tree;
    auto* panel = Zoomed<TRdPanel>(tree.Root(), 100);
    auto* child = new vcl::TPanel(panel);
    child->SetParent(panel);
    child->SetAlign(vcl::alClient);
    struct TSeen : rtl::TObject {
        vcl::TWinControl* Parent = nullptr;
        std::vector<std::string> Log;
        void Resized(rtl::TObject*) {
            Log.push_back(std::to_string(Parent->Width()) + "x" + std::to_string(Parent->Height()) +
                          (Parent->Showing() ? " showing" : " hidden"));
        }
    } seen;
    seen.Parent = panel;
    child->OnResize = rtl::TNotifyEvent(&seen, &TSeen::Resized);
    panel->AllSkin()->SetDrawScale(200);
    EXPECT_EQ(seen.Log, (std::vector<std::string>{})) << "the 100 % layout did not change";
    panel->Padding()->SetBounds(5, 5, 5, 5);
    EXPECT_EQ(seen.Log, (std::vector<std::string>{"100x50 hidden"}));
    EXPECT_EQ(Str(child->BoundsRect()), "5,5,95,45");
    EXPECT_EQ(SizeOf(*panel), "200x100");
    EXPECT_TRUE(panel->Showing());
}

// An anchored child remembers its parent's 100 % size, also when it joins a
// zoomed container that has no window yet: the container's window then
// leaves it where it was put.
TEST(RdPanel, AnchoredChildrenRememberTheUnzoomedParentSize) {
    THostedTree tree;
    auto* panel = Zoomed<TRdPanel>(nullptr, 150);
    ASSERT_EQ(panel->Width(), 150);
    auto* child = new vcl::TPanel(panel);
    child->SetParent(panel);
    child->SetBounds(70, 10, 20, 20);
    child->SetAnchors({vcl::akTop, vcl::akRight});
    EXPECT_EQ(Str(vcl::TControlInternals::OriginalParentSize(child)), "100x50");
    panel->SetParent(tree.Root());
    ASSERT_TRUE(panel->HandleAllocated());
    panel->Realign();
    EXPECT_EQ(Str(child->BoundsRect()), "70,10,90,30");
    panel->Free();
}

// A zoomed container is written at its 100 % size, so reading it back and
// applying its zoom gives the zoomed size again instead of zooming twice.
TEST(RdPanel, AZoomedContainerStreamsItsUnzoomedSize) {
    for (int scale : {150, 50}) {
        SCOPED_TRACE(scale);
        auto* panel = Zoomed<skin::TRdCustomControl>(nullptr, scale);
        const std::string zoomed = SizeOf(*panel);
        rtl::TMemoryStream binary;
        rtl::WriteComponent(&binary, panel);
        EXPECT_EQ(SizeOf(*panel), zoomed) << "put back after writing";
        binary.SetPosition(0);
        skin::TRdCustomControl copy(nullptr);
        rtl::ReadComponent(&binary, &copy);
        EXPECT_EQ(copy.AllSkin()->DrawScale(), scale);
        EXPECT_EQ(SizeOf(copy), zoomed);
        EXPECT_EQ(Str(copy.ClientRect()), "0,0,100,50");
        panel->Free();
    }
}
