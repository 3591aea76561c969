/*
 * Checks TRdSkinClass on a TSkinProbe: drawing options and their notifications, zoom from a
 * recorded size, applying registry entries by skin class name, the named list, and its compare,
 * copy, buffer and tree rules, plus one TRdShadowGlow check. Tests that read skin values create a
 * TSeededRegistry first and file entries with Seed under an owner class name and a skin class
 * name. The probe's Log records its invalidations as "Invalidate", and TDrawListener writes Draw
 * notifications into the same log, so their order can be compared.
 */
#include "FrameworkTestSupport.h"
#include "platform/rtl/Exception.h"
#include "platform/vcl/ControlInternals.h"
#include "platform/win/user/Rect.h"
#include "platform/win/user/WinUser.h"
#include "skin/framework/ShadowGlow.h"
#include "skin/framework/SkinClassDraw.h"
#include "skin/imaging/PngImage.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace skin;
using frameworktest::Seed;
using frameworktest::TSeededRegistry;
using frameworktest::TSkinProbe;

namespace {

// Logs the Draw notifications into the probe's log, beside its invalidations.
struct TDrawListener : rtl::TObject {
    // Installing this handler replaces any OnChanged the Draw object had, so the listener must
    // exist before the setters it should observe are called.
    explicit TDrawListener(TSkinProbe& probe) : Probe(probe) {
        probe.AllSkin()->Draw()->OnChanged = rtl::TNotifyEvent(this, &TDrawListener::Changed);
    }
    // The sender tells the two paths apart: SetByIndex on the skin class sends the skin class,
    // while the Draw object's own setters send the Draw object.
    void Changed(rtl::TObject* sender) {
        Probe.Log.push_back(sender == Probe.AllSkin() ? "Draw.OnChanged(skin)" : "Draw.OnChanged(draw)");
    }
    TSkinProbe& Probe;
};

// Counts each firing of the notify event bound to Changed.
struct TChangeCounter : rtl::TObject {
    void Changed(rtl::TObject*) { ++Count; }
    int Count = 0;
};

} // namespace

// Index 0 is alpha (0..255), 1 scale (1..2000), 2 background blur and 3 blur (both 0..100). With
// the default alpha of 255, writing 300 notifies but still stores 255. Scale 100 and blur 0 equal
// their defaults and notify nothing.
TEST(RdSkinClass, DrawingOptionsAreClampedAndEqualValuesNotifyNothing) {
    const struct {
        const char* name;
        int index, value, expected;
        bool notifies;
    } rows[] = {
        {"alpha above range", 0, 300, 255, true}, // compared before the clamp: it notifies
        {"alpha below range", 0, -4, 0, true},
        {"alpha inside", 0, 128, 128, true},
        {"scale zero", 1, 0, 1, true},
        {"scale above range", 1, 5000, 2000, true},
        {"scale equal", 1, 100, 100, false},
        {"background blur above", 2, 150, 100, true},
        {"background blur below", 2, -1, 0, true},
        {"blur above", 3, 101, 100, true},
        {"blur equal", 3, 0, 0, false},
        {"unknown index", 4, 9, -1, true},
    };
    for (const auto& row : rows) {
        TSkinProbe probe(nullptr);
        TDrawListener listener(probe);
        probe.AllSkin()->SetByIndex(row.index, row.value);
        // Indices 0 to 2 read back through GetByIndex and blur only through DrawBlur. An unknown
        // index has nothing to read back, so its row expects -1.
        const int stored = row.index < 3    ? probe.AllSkin()->Draw()->GetByIndex(row.index)
                           : row.index == 3 ? probe.AllSkin()->Draw()->DrawBlur()
                                            : -1;
        EXPECT_EQ(stored, row.expected) << row.name;
        // A change (and any unknown index) notifies Draw's listener first, then invalidates.
        const std::vector<std::string> expectedLog =
            row.notifies ? std::vector<std::string>{"Draw.OnChanged(skin)", "Invalidate"}
                         : std::vector<std::string>{};
        EXPECT_EQ(probe.Log, expectedLog) << row.name;
    }
}

// Changing the background blur sets the background stamp to 0 and empties the buffer rect.
TEST(RdSkinClass, BackgroundBlurMarksTheBackgroundStale) {
    TSkinProbe probe(nullptr);
    TRdSkinClass& skin = *probe.AllSkin();
    skin.SetDrawBufferBkgTk(7);
    skin.DrawBufferRect() = vcl::Rect(1, 2, 3, 4);
    skin.SetDrawBkgBlur(5);
    EXPECT_EQ(skin.DrawBufferBkgTk(), 0u);
    EXPECT_TRUE(win::IsRectEmpty(&skin.DrawBufferRect()));
}

// The second SetDrawGray(true) equals the stored value and stays silent, so three real changes
// give three pairs, each sent by the Draw object.
TEST(RdSkinClass, DrawOptionSettersNotifyWithTheDrawObject) {
    TSkinProbe probe(nullptr);
    TDrawListener listener(probe);
    TRdSkinClassDraw& draw = *probe.AllSkin()->Draw();
    draw.SetDrawGray(true);
    draw.SetDrawGray(true);
    draw.SetSmoothFilter(psfSmooth);
    draw.SetMergeBkg(true);
    const std::vector<std::string> once{"Draw.OnChanged(draw)", "Invalidate"};
    std::vector<std::string> expected;
    for (int i = 0; i < 3; ++i)
        expected.insert(expected.end(), once.begin(), once.end());
    EXPECT_EQ(probe.Log, expected);
}

// The 200 x 100 size is recorded at scale 100, and each zoom starts from it, not from the current
// size. 200 then 150 gives 300 x 150, not 600 x 300. As the rows show, 50 leaves a windowed
// control at 200 x 100. Left stays 5, and the aligning state is cleared afterwards.
TEST(RdSkinClass, WindowedControlZoomsFromItsRecordedSize) {
    const struct {
        const char* name;
        std::vector<int> scales;
        int width, height;
    } rows[] = {
        {"150 grows by half", {150}, 300, 150},
        {"150 then 50 returns to the recorded size", {150, 50}, 200, 100},
        {"100 to 50 keeps the size", {50}, 200, 100},
        {"200 then 150 shrinks from the recorded size", {200, 150}, 300, 150},
    };
    for (const auto& row : rows) {
        vcl::TWinControl control(nullptr);
        TRdSkinClass skin(&control, nullptr, nullptr);
        control.SetBounds(5, 6, 200, 100);
        for (int scale : row.scales)
            skin.SetDrawScale(scale);
        EXPECT_EQ(control.Width(), row.width) << row.name;
        EXPECT_EQ(control.Height(), row.height) << row.name;
        EXPECT_EQ(control.Left(), 5) << row.name;
        EXPECT_EQ(skin.DrawScaleOrgWidth(), 200) << row.name;
        EXPECT_FALSE(control.ControlState().Contains(vcl::csAligning)) << row.name;
        EXPECT_FALSE(control.AlignDisabled()) << row.name;
    }
}

// Zooming a control that has a window resizes the window itself: 300 x 150 is 150 % of a 200 x 100
// root.
TEST(RdSkinClass, AWindowedControlsWindowFollowsTheZoom) {
    frameworktest::THostedTree tree;
    const win::HWND window = tree.Root()->Handle();
    TRdSkinClass skin(tree.Root(), nullptr, nullptr);
    skin.SetDrawScale(150);
    win::RECT rect{};
    ASSERT_TRUE(win::GetWindowRect(window, &rect));
    EXPECT_EQ(rect.right - rect.left, 300);
    EXPECT_EQ(rect.bottom - rect.top, 150);
    EXPECT_EQ(rect.left, 0) << "the window is not moved";
}

TEST(RdSkinClass, ZoomWithoutARecordedSizeTakesTheCurrentSize) {
    // Zoomed before it had a size (as a stream may do): the recorded size is
    // 0 x 0, and the next zoom must not shrink the control to nothing.
    vcl::TWinControl control(nullptr);
    TRdSkinClass skin(&control, nullptr, nullptr);
    skin.SetDrawScale(150);
    control.SetBounds(0, 0, 200, 100);
    // The recorded size was 0 x 0, so the current 200 x 100 is used instead, and 200 % of it is
    // 400 x 200.
    skin.SetDrawScale(200);
    EXPECT_EQ(control.Width(), 400);
    EXPECT_EQ(control.Height(), 200);
}

// A name that differs from the current one only in case is no change: nothing reloads (Hint stays
// "changed"), OnChange does not fire, and the spelling stays "Dark". With csReading set, the same
// call fires OnChange, and the count goes from 1 to 2.
TEST(RdSkinClass, SameNameInAnotherCaseLoadsNothingAndNotifiesOnlyWhileReading) {
    TSeededRegistry registry;
    Seed(u"TSkinProbe", u"Dark", {u"Hint=dark"});
    TSkinProbe probe(nullptr);
    TChangeCounter counter;
    probe.AllSkin()->OnChange = rtl::TNotifyEvent(&counter, &TChangeCounter::Changed);
    probe.AllSkin()->SetSkinClass(u"Dark");
    EXPECT_EQ(counter.Count, 1);
    probe.SetHint(u"changed");
    probe.AllSkin()->SetSkinClass(u"DARK");
    EXPECT_EQ(probe.Hint(), u"changed");
    EXPECT_EQ(counter.Count, 1);
    EXPECT_EQ(probe.AllSkin()->SkinClass(), u"Dark");
    vcl::TControlInternals::ComponentState(&probe).Include(rtl::csReading);
    probe.AllSkin()->SetSkinClass(u"dark");
    EXPECT_EQ(counter.Count, 2);
}

// While csLoading is set, SetSkinClass only records the name; the later LoadSkinValue(true)
// applies it.
TEST(RdSkinClass, LoadingIsDeferredWhileTheComponentIsLoading) {
    TSeededRegistry registry;
    Seed(u"TSkinProbe", u"Dark", {u"Hint=dark"});
    TSkinProbe probe(nullptr);
    vcl::TControlInternals::ComponentState(&probe).Include(rtl::csLoading);
    probe.AllSkin()->SetSkinClass(u"Dark");
    EXPECT_EQ(probe.Hint(), u"");
    probe.AllSkin()->LoadSkinValue(true);
    EXPECT_EQ(probe.Hint(), u"dark");
}

// The list follows creation order, not naming order, so c, named first but created last, is at
// index 2. Clearing b's name removes it and moves c to index 1.
TEST(RdSkinClass, NamedListFollowsCreationOrder) {
    {
        TSkinProbe a(nullptr), b(nullptr), c(nullptr);
        c.AllSkin()->SetSkinClass(u"c");
        a.AllSkin()->SetSkinClass(u"a");
        b.AllSkin()->SetSkinClass(u"b");
        EXPECT_EQ(TRdSkinClass::NamedSkinClasses(),
                  (std::vector<TRdSkinClass*>{a.AllSkin(), b.AllSkin(), c.AllSkin()}));
        EXPECT_EQ(c.AllSkin()->RdSkinClassListIndex(), 2);
        b.AllSkin()->SetSkinClass(u"");
        EXPECT_EQ(b.AllSkin()->RdSkinClassListIndex(), -1);
        EXPECT_EQ(c.AllSkin()->RdSkinClassListIndex(), 1);
        EXPECT_LT(a.AllSkin()->CreateOrder(), b.AllSkin()->CreateOrder());
    }
    // Destroyed skin classes leave the list.
    EXPECT_TRUE(TRdSkinClass::NamedSkinClasses().empty());
}

// The entry is filed under "tskinprobe" and requested as "title", so both names match regardless
// of case. LinkParents joins Title to Base: Base supplies Color and ShowHint, and Title's own Hint
// wins. Cursor is on the ignore list and stays crDefault. Dotted keys reach the Draw alpha and the
// font style.
TEST(RdSkinClass, AppliesARegistryEntryWithItsParentSection) {
    TSeededRegistry registry;
    Seed(u"TSkinProbe", u"Base", {u"Color=clRed", u"Hint=base", u"Cursor=crHandPoint", u"ShowHint=True"});
    Seed(u"tskinprobe", u"Title",
         {u"class=TSkinProbe", u"parent=Base", u"SkinRcc=pack", u"Hint=title", u"Cursor=crHelp",
          u"AllSkin.Draw.DrawAlpha=200", u"RdFont.Style=[fsBold]"});
    TRdSkinValueRegistry::Instance().LinkParents();
    TSkinProbe probe(nullptr);
    probe.AllSkin()->IgnoreValues()->Add(u"Cursor");
    probe.AllSkin()->SetSkinClass(u"title");
    EXPECT_EQ(probe.Color(), vcl::clRed);
    EXPECT_EQ(probe.Hint(), u"title");
    EXPECT_TRUE(probe.ShowHint());
    EXPECT_EQ(probe.Cursor(), vcl::crDefault);
    EXPECT_EQ(probe.AllSkin()->DrawAlpha(), 200);
    EXPECT_EQ(probe.RdFont()->Style(), vcl::TFontStyles{vcl::fsBold});
    // The skin values hold the entry's own pairs, then what the parent adds.
    EXPECT_EQ(probe.AllSkin()->SkinValues()->Values(u"Hint"), u"title");
    EXPECT_EQ(probe.AllSkin()->SkinValues()->Values(u"Color"), u"clRed");
    EXPECT_FALSE(probe.ComponentState().Contains(rtl::csUpdating));
}

// Neither a name with no entry nor an empty name applies anything, even when forced, and the skin
// values stay empty.
TEST(RdSkinClass, MissingEntriesApplyNothing) {
    TSeededRegistry registry;
    Seed(u"TSkinProbe", u"Dark", {u"Hint=dark"});
    for (const char16_t* name : {u"Light", u""}) {
        TSkinProbe probe(nullptr);
        probe.AllSkin()->SetSkinClass(name);
        probe.AllSkin()->LoadSkinValue(true);
        EXPECT_EQ(probe.Hint(), u"");
        EXPECT_EQ(probe.AllSkin()->SkinValues()->Count(), 0);
    }
    // Filed under another owner class name, the entry is found.
    TSkinProbe probe(nullptr);
    probe.AllSkin()->SetOwnerClassName(u"Other");
    // It is seeded before SetSkinClass, which is when the lookup under "Other" happens.
    Seed(u"Other", u"Dark", {u"Hint=other"});
    probe.AllSkin()->SetSkinClass(u"Dark");
    EXPECT_EQ(probe.Hint(), u"other");
}

// Child skin classes reload whether the owner's load succeeds or raises. Without a name of its
// own, the probe still turns its font blue. In the second case "wide" cannot be read as Width, yet
// the font has reloaded, csLoading is still set, and csUpdating is cleared.
TEST(RdSkinClass, ChildrenReloadOnEveryWayOutWithTheStateRestored) {
    TSeededRegistry registry;
    Seed(u"font", u"Caption", {u"Color=clBlue"});
    Seed(u"TSkinProbe", u"Broken", {u"Width=wide"});
    {
        // The control's own name is empty: its font still reloads.
        TSkinProbe probe(nullptr);
        probe.RdFont()->AllSkin()->SetSkinClass(u"Caption");
        probe.RdFont()->SetColor(vcl::clBlack);
        probe.AllSkin()->LoadSkinValue(true);
        EXPECT_EQ(probe.RdFont()->Color(), vcl::clBlue);
    }
    TSkinProbe probe(nullptr);
    probe.RdFont()->AllSkin()->SetSkinClass(u"Caption");
    probe.RdFont()->SetColor(vcl::clBlack);
    vcl::TControlInternals::ComponentState(&probe).Include(rtl::csLoading);
    probe.AllSkin()->SetSkinClass(u"Broken");
    try {
        probe.AllSkin()->LoadSkinValue(true);
        ADD_FAILURE() << "a number that does not parse must raise";
    } catch (const rtl::EReadError& error) {
        EXPECT_EQ(error.Message(), u"Invalid Ident value: Width=wide");
    }
    EXPECT_EQ(probe.RdFont()->Color(), vcl::clBlue);
    EXPECT_TRUE(probe.ComponentState().Contains(rtl::csLoading));
    EXPECT_FALSE(probe.ComponentState().Contains(rtl::csUpdating));
}

// Equals ignores the case of the name and the drawing options, but compares the ignore list, and
// it returns false for null. Assign copies the drawing options too, but not ClearOwnerPic.
// Assign(nullptr) empties the class and brings alpha back to 255. A font as the source raises
// EConvertError.
TEST(RdSkinClass, EqualsEmptyAndAssign) {
    TSkinProbe a(nullptr), b(nullptr);
    TRdSkinClass& x = *a.AllSkin();
    TRdSkinClass& y = *b.AllSkin();
    EXPECT_TRUE(x.Empty());
    EXPECT_FALSE(x.Equals(nullptr));
    x.SetSkinClass(u"Card");
    y.SetSkinClass(u"CARD");
    y.SetDrawAlpha(100);
    y.Draw()->SetDrawGray(true);
    EXPECT_TRUE(x.Equals(&y)) << "the drawing options are not compared";
    y.IgnoreValues()->Add(u"Color");
    EXPECT_FALSE(x.Equals(&y));
    EXPECT_FALSE(y.Empty());

    y.SetClearOwnerPic(true);
    x.Assign(&y);
    EXPECT_TRUE(x.Equals(&y));
    EXPECT_EQ(x.DrawAlpha(), 100);
    EXPECT_TRUE(x.Draw()->DrawGray());
    EXPECT_FALSE(x.ClearOwnerPic()) << "ClearOwnerPic is not copied";

    x.Assign(nullptr);
    EXPECT_TRUE(x.Empty());
    EXPECT_EQ(x.DrawAlpha(), 255);
    EXPECT_THROW(x.Assign(b.RdFont()), rtl::EConvertError);
}

// Both buffers are created empty and premultiplied, and a second call keeps them. Freeing drops
// both buffers, zeroes both stamps and empties the rect.
TEST(RdSkinClass, DrawBuffersArePremultipliedAndFreedWithTheirStamps) {
    TSkinProbe probe(nullptr);
    TRdSkinClass& skin = *probe.AllSkin();
    skin.CreateDrawBuffer();
    TPngImage* buffer = skin.DrawBuffer();
    ASSERT_NE(buffer, nullptr);
    ASSERT_NE(skin.DrawBufferBkg(), nullptr);
    EXPECT_EQ(buffer->Width(), 0);
    EXPECT_EQ(buffer->AlphaMode, pamPremultiplied);
    skin.CreateDrawBuffer();
    EXPECT_EQ(skin.DrawBuffer(), buffer) << "existing buffers are kept";
    skin.SetDrawBufferTk(5);
    skin.SetDrawBufferBkgTk(6);
    skin.DrawBufferRect() = vcl::Rect(0, 0, 4, 4);
    skin.FreeDrawBuffer();
    EXPECT_EQ(skin.DrawBuffer(), nullptr);
    EXPECT_EQ(skin.DrawBufferBkg(), nullptr);
    EXPECT_EQ(skin.DrawBufferTk(), 0u);
    EXPECT_EQ(skin.DrawBufferBkgTk(), 0u);
    EXPECT_TRUE(win::IsRectEmpty(&skin.DrawBufferRect()));
}

// Destroying a parent clears its child's Parent, and destroying a child removes it from its
// parent.
TEST(RdSkinClass, SkinClassTreeUnlinksOnDestruction) {
    auto parent = std::make_unique<TRdSkinClass>(nullptr, nullptr, nullptr);
    auto child = std::make_unique<TRdSkinClass>(nullptr, nullptr, parent.get());
    ASSERT_EQ(parent->ChildCount(), 1);
    parent.reset();
    EXPECT_EQ(child->Parent(), nullptr);
    auto other = std::make_unique<TRdSkinClass>(nullptr, nullptr, nullptr);
    auto second = std::make_unique<TRdSkinClass>(nullptr, nullptr, other.get());
    second.reset();
    EXPECT_EQ(other->ChildCount(), 0);
}

// A font's name is not stored while the font has a parent font and no name of its own; naming it
// makes it stored.
TEST(RdSkinClass, FontSkinNameIsStoredAsTheFontDecides) {
    TSkinProbe probe(nullptr);
    TRdFont parentFont(nullptr, nullptr);
    TRdSkinClass& fontSkin = *probe.RdFont()->AllSkin();
    EXPECT_TRUE(fontSkin.IsSkinClassStored()) << "without a skin-font parent it is always stored";
    probe.RdFont()->SetParentFont(&parentFont, true);
    EXPECT_FALSE(fontSkin.IsSkinClassStored());
    fontSkin.SetSkinClass(u"Bold");
    EXPECT_TRUE(fontSkin.IsSkinClassStored());
    EXPECT_TRUE(probe.AllSkin()->IsSkinClassStored());
}

// A repeated SetEnabled(true) does not notify. Once enabled, the glow differs from a default one
// until Assign copies it.
TEST(RdShadowGlow, EnabledNotifiesOnChangeOnly) {
    TRdShadowGlow glow(nullptr, nullptr), other(nullptr, nullptr);
    TChangeCounter counter;
    glow.OnChanged = rtl::TNotifyEvent(&counter, &TChangeCounter::Changed);
    glow.SetEnabled(true);
    glow.SetEnabled(true);
    EXPECT_EQ(counter.Count, 1);
    EXPECT_FALSE(glow.Empty());
    EXPECT_FALSE(glow.Equals(&other));
    other.Assign(&glow);
    EXPECT_TRUE(glow.Equals(&other));
}
