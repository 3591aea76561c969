// The patch points of the control classes: the table in docs/ lists them
// all, none is redirected out of the box, and each exchanges and restores.

#include "platform/vcl/Colors.h"
#include "platform/vcl/CustomPanel.h"
#include "platform/vcl/GraphicControl.h"

#include <fstream>
#include <regex>
#include <set>
#include <string>

#include <gtest/gtest.h>

namespace vcl {
namespace {

std::string Str(const TRect& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

struct TDocumentedSlots {
    std::set<std::string> Built;
    std::set<std::string> All;
};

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
    ASSERT_FALSE(documented.Built.empty()) << "the table was not found";
    std::set<std::string> registered;
    for (const rtl::TRoutineSlotBase* slot : rtl::RoutineSlots()) {
        const std::string name(slot->Name());
        if (name.starts_with("Test."))
            continue;
        registered.insert(name);
        EXPECT_TRUE(documented.All.count(name)) << name << " is missing from docs/ARCHITECTURE-vcl.md";
        EXPECT_FALSE(slot->IsRedirected()) << name;
    }
    for (const std::string& name : documented.Built)
        EXPECT_TRUE(registered.count(name)) << name << " is marked built but not registered";
}

// Each replacement records that it ran, then chains to what it replaced.
struct TCalls {
    static inline std::vector<std::string> Log;
};

template <auto& Slot, typename R, typename... A>
struct TChain {
    static inline R (*Saved)(A...) = nullptr;
    static R Replacement(A... args) {
        TCalls::Log.push_back(std::string(Slot.Name()));
        return Saved(args...);
    }
    static void Install() { Saved = Slot.Exchange(&Replacement); }
    static void Uninstall() { Slot.Exchange(Saved); }
};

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

    TCalls::Log.clear();
    TPanel parent(nullptr);
    auto* box = new TBox(&parent);
    box->SetParent(&parent);
    TCalls::Log.clear();
    box->SetBoundsRect(Rect(1, 2, 11, 12));
    EXPECT_EQ(TCalls::Log, (std::vector<std::string>{
                               "TControl.SetBoundsRect", "TControl.SetBounds", "TControl.ConstrainedResize",
                               "TControl.InvalidateControl", "TControl.UpdateAnchorRules",
                               "TControl.InvalidateControl", "TControl.RequestAlign", "TControl.Resize"}));
    TCalls::Log.clear();
    EXPECT_EQ(Str(box->BoundsRect()), Str(Rect(1, 2, 11, 12)));
    EXPECT_EQ(box->ParentToClient({5, 5}).x, 4);
    EXPECT_EQ(TCalls::Log, (std::vector<std::string>{"TControl.GetBoundsRect", "TControl.ParentToClient",
                                                     "TControl.ClientToParent"}));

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
    box->SetBounds(0, 0, 5, 5);
    EXPECT_TRUE(TCalls::Log.empty()) << "restored slots call the originals";
}

} // namespace
} // namespace vcl
