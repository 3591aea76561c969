// The invalidation of translucent controls: which caches go stale, which
// windows are invalidated, and what the screen shows afterwards.

#include "skin/framework/SkinInvalidation.h"

#include "WindowedFixture.h"
#include "platform/vcl/ControlInternals.h"
#include "platform/vcl/Messages.h"
#include "platform/win/user/UserImports.h"
#include "skin/framework/RdLayerForm.h"
#include "skin/framework/SkinClass.h"

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using namespace skin;
using namespace frameworktest;

namespace {

// Asks for the update region without erasing it. A nonzero return means the window has some area
// waiting to be painted, and box, when given, receives the bounding rectangle of that area in
// client coordinates.
bool HasUpdate(vcl::TWinControl* control, win::RECT* box = nullptr) {
    win::RECT r{};
    const bool any = win::GetUpdateRect(control->Handle(), &r, 0) != 0;
    if (box)
        *box = r;
    return any;
}

// The tests read a zero background stamp on the panel's skin draw buffer as a backdrop that must
// be rebuilt. Painting sets the stamp again, as the check in SetUp after PumpMessages expects.
bool Stale(const TRdPanel* panel) {
    return panel->AllSkin()->DrawBufferBkgTk() == 0;
}

// Joins left, top, right and bottom with commas, so one expectation compares a whole rectangle and
// prints it readably when it fails.
std::string Text(const vcl::TRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// A plain window `under` with a translucent skinned child `inner`; the
// translucent panels `below` (lower in z-order, overlapping), `above`
// (higher, overlapping under's right bottom corner) and `aside` (higher,
// apart), all painted and stamped.
class SkinInvalidation : public TWindowedFixture {
protected:
    // Creation order sets the z-order among the root's children: FBelow, made before FUnder, lies
    // beneath it, while FAbove and FAside lie above. FUnder spans 120..220 by 20..120 on the root.
    // FBelow overlaps it at 120..150 by 20..40 and FAbove at 200..220 by 100..120, while FAside,
    // which starts at x 230, misses it.
    void SetUp() override {
        TWindowedFixture::SetUp();
        FBelow = Skinned<TCountingPanel>(FRoot, HalfWhite, vcl::Rect(110, 0, 150, 40));
        FUnder = Plain(FRoot, vcl::clYellow, vcl::Rect(120, 20, 220, 120));
        FInner = Skinned<TCountingPanel>(FUnder, HalfWhite, vcl::Rect(10, 10, 50, 50));
        FAbove = Skinned<TCountingPanel>(FRoot, HalfWhite, vcl::Rect(200, 100, 290, 180));
        FAside = Skinned<TCountingPanel>(FRoot, HalfWhite, vcl::Rect(230, 10, 290, 60));
        // Runs every pending paint so that all four panels are stamped and FUnder has no update
        // region before any test invalidates.
        PumpMessages();
        for (TCountingPanel* p : {FBelow, FInner, FAbove, FAside})
            ASSERT_FALSE(Stale(p));
        ASSERT_FALSE(HasUpdate(FUnder));
    }

    TCountingPanel* FBelow = nullptr;
    vcl::TPanel* FUnder = nullptr;
    TCountingPanel* FInner = nullptr;
    TCountingPanel* FAbove = nullptr;
    TCountingPanel* FAside = nullptr;
};

} // namespace

TEST_F(SkinInvalidation, EachEraseCodeReachesItsDependents) {
    // Each row gives the erase argument and says whether FUnder itself, its child FInner and the
    // later sibling FAbove should be hit. The ordinary value 1 reaches all three, while the Rd
    // codes pick the later siblings, the descendants, or both.
    const struct {
        const char* name;
        win::BOOL erase;
        bool self, descendants, later;
    } rows[] = {
        {"ordinary", 1, true, true, true},
        {"-999 later siblings", RdEraseLaterSiblings, false, false, true},
        {"-998 later siblings", RdEraseLaterSiblingsToo, false, false, true},
        {"-997 descendants", RdEraseDescendants, false, true, false},
        {"-996 dependents", RdEraseDependents, false, true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Lets the previous row's invalidation be painted, so each row starts from stamped panels
        // and an empty update region.
        PumpMessages();
        RdInvalidateRect(FUnder->Handle(), nullptr, row.erase);
        EXPECT_EQ(HasUpdate(FUnder), row.self);
        EXPECT_EQ(Stale(FInner), row.descendants);
        EXPECT_EQ(Stale(FAbove), row.later);
        EXPECT_EQ(HasUpdate(FAbove), row.later);
        EXPECT_FALSE(Stale(FAside)) << "apart from the area";
        EXPECT_FALSE(Stale(FBelow)) << "below the window";
        if (!row.later)
            continue;
        // FUnder ends at 220,120 on the root and FAbove starts at 200,100, so they share a 20 by
        // 20 square at FAbove's origin: 0,0,20,20 in FAbove's own coordinates.
        EXPECT_EQ(Text(FAbove->AllSkin()->DrawBufferRect()), "0,0,20,20") << "the overlap only";
    }
}

TEST_F(SkinInvalidation, ARepaintUnderATranslucentPanelRefreshesOnlyThePanelsAboveIt) {
    // The point 205,105 lies inside both FUnder and FAbove, so it shows FAbove's half white over
    // FUnder's yellow.
    EXPECT_EQ(Hex(At(205, 105)), Hex(Over(0xFFFFFF00u, HalfWhitePremultiplied) | 0xFF000000u));
    const int aside = FAside->Paints;
    // FBelow and FAside do not lie over FUnder, so a repaint there must not repaint them.
    const int below = FBelow->Paints;
    // The program's own call: through the import table.
    FUnder->SetColor(vcl::clLime);
    EXPECT_EQ(Hex(At(205, 105)), Hex(Over(Green, HalfWhitePremultiplied)));
    // The point 250,150 is in FAbove but outside FUnder, so it keeps showing the blue root through
    // the panel.
    EXPECT_EQ(Hex(At(250, 150)), Hex(Over(Blue, HalfWhitePremultiplied))) << "the rest of the panel";
    // The point 135,35 falls in FInner, which covers 130..170 by 30..70 on the root. FBelow covers
    // it too, but FBelow lies beneath FUnder.
    EXPECT_EQ(Hex(At(135, 35)), Hex(Over(Green, HalfWhitePremultiplied))) << "the child";
    EXPECT_EQ(FAside->Paints, aside);
    EXPECT_EQ(FBelow->Paints, below);
}

TEST_F(SkinInvalidation, ABlurredPanelAboveWidensBothAreas) {
    // The blurred backdrop is painted first. The draw buffer rectangle is then cleared, so the
    // expectation sees only the rectangle from this invalidation.
    FAbove->AllSkin()->SetDrawBkgBlur(4);
    PumpMessages();
    FAbove->AllSkin()->DrawBufferRect() = {};
    const win::RECT rect{85, 85, 95, 95};
    win::imports::InvalidateRect(FUnder->Handle(), &rect, 1);
    // The rectangle 85..95 in FUnder is 5..15 in FAbove, since FUnder sits at 120,20 and FAbove at
    // 200,100. Widening 5..15 by 6 on each side gives -1..21.
    EXPECT_EQ(Text(FAbove->AllSkin()->DrawBufferRect()), "-1,-1,21,21") << "the overlap widened by 6";
    win::RECT update{};
    ASSERT_TRUE(HasUpdate(FUnder, &update));
    // Widening 85..95 by 6 gives 79..101, and the update region stops at the 100 by 100 client
    // edge of FUnder, giving 79,79,100,100.
    EXPECT_EQ(Text(update), "79,79,100,100") << "the window's own rectangle widened by 6";
}

TEST_F(SkinInvalidation, AZoomedPanelsRectangleCoversBothSizes) {
    // The panel is painted at the new scale first, and the buffer rectangle is then cleared so the
    // next expectation sees only this call.
    FAbove->AllSkin()->SetDrawScale(200);
    PumpMessages();
    FAbove->AllSkin()->DrawBufferRect() = {};
    const win::RECT rect{10, 10, 20, 20};
    win::imports::InvalidateRect(FAbove->Handle(), &rect, 1);
    // The left and top stay at the caller's 10, while the right and bottom reach beyond the
    // doubled 40.
    EXPECT_EQ(Text(FAbove->AllSkin()->DrawBufferRect()), "10,10,42,42");
    EXPECT_EQ(rect.right, 20) << "the caller's rectangle stays";
}

TEST_F(SkinInvalidation, MovingAPlainWindowUnderAPanelMarksThePanelsBackdrop) {
    // Moves FUnder 20 to the left, to 100..200 on the root. Its right edge now meets FAbove's left
    // edge at 200, so the two no longer overlap.
    FUnder->SetBounds(100, 20, 100, 100);
    EXPECT_TRUE(Stale(FAbove));
    EXPECT_FALSE(Stale(FAside));
    EXPECT_EQ(Hex(At(205, 105)), Hex(Over(Blue, HalfWhitePremultiplied))) << "under has left";
}

TEST_F(SkinInvalidation, AWorkerThreadsCallIsTheSystemsCall) {
    win::BOOL result = 0;
    std::thread worker([&] { result = win::imports::InvalidateRect(FUnder->Handle(), nullptr, 1); });
    worker.join();
    EXPECT_NE(result, 0);
    EXPECT_TRUE(HasUpdate(FUnder));
    // The call from the worker still leaves an update region on FUnder but does not mark FAbove's
    // backdrop, unlike the ordinary row of the erase table.
    EXPECT_FALSE(Stale(FAbove));
}

TEST_F(SkinInvalidation, AControlInALayeredFormInvalidatesTheForm) {
    auto* form = new TRdLayerForm(nullptr, vcl::TCustomForm::TCreateNew{});
    form->SetBounds(0, 0, 200, 150);
    auto* panel = Skinned(form, vcl::clRed, vcl::Rect(20, 30, 120, 130));
    form->Show();
    PumpMessages();
    // Windows inside a layered one never paint: what the window manager
    // marked when they were made stays; start from clean windows.
    win::ValidateRect(panel->Handle(), nullptr);
    win::ValidateRect(form->Handle(), nullptr);
    const win::RECT rect{5, 5, 15, 15};
    // The rectangle 5..15 in the panel, which sits at 20,30 in the form, becomes 25..35 by 35..45
    // in form coordinates, as the next expectation checks.
    win::imports::InvalidateRect(panel->Handle(), &rect, 1);
    EXPECT_FALSE(HasUpdate(panel)) << "the form paints its children itself";
    win::RECT update{};
    ASSERT_TRUE(HasUpdate(form, &update));
    EXPECT_EQ(Text(update), "25,35,35,45");
    // The panel's draw buffer stamp is cleared as well.
    EXPECT_EQ(panel->AllSkin()->DrawBufferTk(), 0u);
    form->Free();
}
