/*
 * Tests TRdAutoAlign, the named subcomponent that places a control beside or over a source control
 * by an Align mode and anchors. Controls are made in a hosted tree, parented to its root, and read
 * back as text in the form left,top widthxheight. The tests cover the defaults, placement by each
 * mode with and without margins, following the source as it moves or grows, anchors reset on each
 * Align change, refusal of cycles, re-sourcing when a link of a chain is freed, and Assign and
 * Equals.
 */
#include "skin/framework/RdAutoAlign.h"

#include "FrameworkTestSupport.h"
#include "platform/vcl/Margins.h"

#include <gtest/gtest.h>

using namespace skin;
using frameworktest::THostedTree;
using frameworktest::TRdProbeGraphic;

namespace {

using vcl::akBottom;
using vcl::akLeft;
using vcl::akRight;
using vcl::akTop;

// The tree's root both owns and parents the control. It is freed with the tree, and its bounds are
// in the root's coordinates.
TRdProbeGraphic* MakeControl(THostedTree& tree, int left, int top, int width, int height) {
    auto* control = new TRdProbeGraphic(tree.Root());
    control->SetParent(tree.Root());
    control->SetBounds(left, top, width, height);
    return control;
}

vcl::TRect BoundsOf(const vcl::TControl* c) {
    return vcl::Bounds(c->Left(), c->Top(), c->Width(), c->Height());
}

// Width and height come from the rect's edges, so Bounds(10, 10, 100, 30) prints as 10,10 100x30.
std::string Text(const vcl::TRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) +
           "x" + std::to_string(r.bottom - r.top);
}

} // namespace

TEST(RdAutoAlign, IsTheNamedSubComponentWithDefaults) {
    TRdProbeGraphic control(nullptr);
    TRdAutoAlign* autoAlign = control.AutoAlign();
    EXPECT_EQ(autoAlign->Name(), u"AutoAlign");
    EXPECT_TRUE(autoAlign->ComponentStyle().Contains(rtl::csSubComponent));
    EXPECT_EQ(autoAlign->Align(), vcl::alBottom);
    EXPECT_EQ(autoAlign->Anchors(), (vcl::TAnchors{akLeft, akTop}));
    // Find returns the control's own AutoAlign object. A plain TPanel gives nullptr.
    EXPECT_EQ(TRdAutoAlign::Find(&control), autoAlign);
    vcl::TPanel plain(nullptr);
    EXPECT_EQ(TRdAutoAlign::Find(&plain), nullptr) << "only TRd classes are asked";
}

TEST(RdAutoAlign, ModesPlaceTheControlBySource) {
    // Placed afresh (UpdateAlign(true)) after a source 100 x 30 at (10, 10);
    // the control is 40 x 20 at (50, 70), margins 2, 3, 4, 4.
    const struct {
        const char* name;
        vcl::TAlign align;
        vcl::TAnchors anchors;
        bool margins;
        const char* placed;
    } rows[] = {
        {"bottom, left and top", vcl::alBottom, {akLeft, akTop}, false, "10,40 40x20"},
        {"top: its bottom on the source's top", vcl::alTop, {akLeft, akBottom}, false, "10,-10 40x20"},
        {"bottom with the right anchor only", vcl::alBottom, {akRight}, false, "70,40 40x20"},
        {"left, top anchor", vcl::alLeft, {akTop, akRight}, false, "-30,10 40x20"},
        {"right, bottom anchor only", vcl::alRight, {akBottom}, false, "110,20 40x20"},
        {"client, all anchors", vcl::alClient, {akLeft, akTop, akRight, akBottom}, false, "10,10 100x30"},
        {"client with margins", vcl::alClient, {akLeft, akTop, akRight, akBottom}, true, "12,13 94x23"},
        {"bottom with margins", vcl::alBottom, {akLeft, akTop}, true, "10,43 40x20"},
        {"custom stays until the source moves", vcl::alCustom, {akLeft, akTop}, false, "50,70 40x20"},
        {"none", vcl::alNone, {akLeft, akTop}, false, "50,70 40x20"},
    };
    // The source's edges are left 10, top 10, right 110 and bottom 40. Bottom with left and top
    // anchors puts the top at 40 and the left at 10. Top mode puts the bottom at 10, so the top is
    // 10 - 20 = -10. A right anchor alone puts the right at 110, so the left is 70. Left mode puts
    // the right at 10, giving left -30. Right mode puts the left at 110 and, by the bottom anchor,
    // the bottom at 40, giving top 20.
    for (const auto& row : rows) {
        THostedTree tree;
        auto* source = MakeControl(tree, 10, 10, 100, 30);
        auto* control = MakeControl(tree, 50, 70, 40, 20);
        control->SetAlignWithMargins(row.margins);
        // With margins 2, 3, 4, 4, client mode starts at 10 + 2, 10 + 3 and shrinks to 100 - 6 by
        // 30 - 7. Bottom mode adds only the top margin, 40 + 3, and keeps left 10.
        control->Margins()->SetBounds(2, 3, 4, 4);
        control->AutoAlign()->SetAlign(row.align);
        control->AutoAlign()->SetAnchors(row.anchors);
        control->AutoAlign()->SetSource(source);
        // UpdateAlign(true) places the control afresh. Custom and none still leave it at 50,70,
        // because those modes move it only when the source later moves.
        control->AutoAlign()->UpdateAlign(true);
        EXPECT_EQ(Text(BoundsOf(control)), row.placed) << row.name;
    }
}

TEST(RdAutoAlign, FollowsTheSourcesMoves) {
    const struct {
        const char* name;
        vcl::TAlign align;
        vcl::TAnchors anchors;
        vcl::TRect sourceTo;
        const char* placed;
    } rows[] = {
        {"bottom follows a move right",
         vcl::alBottom,
         {akLeft, akTop},
         vcl::Bounds(15, 10, 100, 30),
         "55,40 40x20"},
        {"bottom follows a taller source",
         vcl::alBottom,
         {akLeft, akTop},
         vcl::Bounds(10, 10, 100, 50),
         "50,60 40x20"},
        {"left and right anchors stretch",
         vcl::alBottom,
         {akLeft, akRight},
         vcl::Bounds(10, 10, 120, 30),
         "50,40 60x20"},
        {"custom moves with the source",
         vcl::alCustom,
         {akLeft, akTop},
         vcl::Bounds(20, 15, 100, 30),
         "60,75 40x20"},
        {"custom right and bottom follow the far edges",
         vcl::alCustom,
         {akRight, akBottom},
         vcl::Bounds(10, 10, 110, 35),
         "60,75 40x20"},
    };
    for (const auto& row : rows) {
        THostedTree tree;
        auto* source = MakeControl(tree, 10, 10, 100, 30);
        auto* control = MakeControl(tree, 50, 70, 40, 20);
        control->AutoAlign()->SetAlign(row.align);
        control->AutoAlign()->SetAnchors(row.anchors);
        control->AutoAlign()->SetSource(source);
        // Setting the source alone already places a bottom-aligned control. The first five
        // characters, its position, read 50,40: the top sits on the source's bottom and the left
        // is kept. The check is skipped for custom rows.
        const std::string placedBelow = Text(BoundsOf(control)).substr(0, 5);
        EXPECT_TRUE(row.align != vcl::alBottom || placedBelow == "50,40")
            << "set: below the source, left kept";
        // Moving the source carries the control with it. Moving the source 5 to the right gives
        // left 55. A bottom 20 lower gives top 60. With left and right anchors, a right edge 20
        // further out stretches the width from 40 to 60. In custom mode the control shifts by the
        // move (+10, +5); with right and bottom anchors it shifts by the far edges' change (+10,
        // +5). Both reach 60,75.
        source->SetBoundsRect(row.sourceTo);
        EXPECT_EQ(Text(BoundsOf(control)), row.placed) << row.name;
    }
}

TEST(RdAutoAlign, SettingAlignResetsTheAnchors) {
    TRdProbeGraphic control(nullptr);
    const struct {
        vcl::TAlign align;
        vcl::TAnchors anchors;
    } rows[] = {{vcl::alTop, {akLeft, akBottom}},
                {vcl::alLeft, {akTop, akRight}},
                {vcl::alClient, {akLeft, akTop, akRight, akBottom}},
                {vcl::alRight, {akLeft, akTop}}};
    for (const auto& row : rows) {
        // The anchors are set to bottom only before each SetAlign, so each expected set comes from
        // the align alone. For example, alRight gives left and top.
        control.AutoAlign()->SetAnchors({akBottom});
        control.AutoAlign()->SetAlign(row.align);
        EXPECT_EQ(control.AutoAlign()->Anchors(), row.anchors) << static_cast<int>(row.align);
    }
}

TEST(RdAutoAlign, CyclesAreRefused) {
    THostedTree tree;
    auto* a = MakeControl(tree, 0, 0, 10, 10);
    auto* b = MakeControl(tree, 0, 0, 10, 10);
    auto* c = MakeControl(tree, 0, 0, 10, 10);
    b->AutoAlign()->SetSource(a);
    c->AutoAlign()->SetSource(b);
    // c follows b and b follows a, so letting a follow c would close a loop. The call is refused
    // and a keeps no source. Following itself is refused too, and a still has b as its one
    // dependent.
    a->AutoAlign()->SetSource(c);
    EXPECT_EQ(a->AutoAlign()->Source(), nullptr);
    a->AutoAlign()->SetSource(a);
    EXPECT_EQ(a->AutoAlign()->Source(), nullptr);
    EXPECT_EQ(a->AutoAlign()->Childs().size(), 1u);
}

TEST(RdAutoAlign, AFreedMiddleOfAChainLeavesItsDependentFollowingItsSource) {
    THostedTree tree;
    auto* c = MakeControl(tree, 10, 10, 100, 30);
    auto* b = MakeControl(tree, 0, 0, 100, 30);
    auto* a = MakeControl(tree, 0, 0, 40, 20);
    b->AutoAlign()->SetSource(c);
    a->AutoAlign()->SetSource(b);
    // Freeing b hands its dependent a over to b's own source, c. a is placed at once, with its top
    // on c's bottom: 10 + 30 = 40.
    b->Free();
    EXPECT_EQ(a->AutoAlign()->Source(), c);
    EXPECT_EQ(a->Top(), 40) << "placed below its new source";
    // c moves 10 to the right and a moves by the same 10, from 0 to 10.
    c->SetBounds(20, 10, 100, 30);
    EXPECT_EQ(a->Left(), 10) << "and following it";
    c->Free();
    EXPECT_EQ(a->AutoAlign()->Source(), nullptr) << "a freed source is forgotten";
}

TEST(RdAutoAlign, AssignAndEquals) {
    THostedTree tree;
    auto* source = MakeControl(tree, 10, 10, 100, 30);
    auto* x = MakeControl(tree, 0, 0, 40, 20);
    auto* y = MakeControl(tree, 0, 0, 40, 20);
    x->AutoAlign()->SetAlign(vcl::alRight);
    x->AutoAlign()->SetSource(source);
    EXPECT_FALSE(y->AutoAlign()->Equals(x->AutoAlign()));
    // Assign copies the mode and the source and places y at once. Right-aligned to a source that
    // ends at 10 + 100, y's left is 110.
    y->AutoAlign()->Assign(x->AutoAlign());
    EXPECT_TRUE(y->AutoAlign()->Equals(x->AutoAlign()));
    EXPECT_EQ(y->Left(), 110);
    // Assigning nullptr clears the source.
    y->AutoAlign()->Assign(nullptr);
    EXPECT_EQ(y->AutoAlign()->Source(), nullptr);
}
