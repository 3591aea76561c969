/*
 * Tests TRdFont, the skin font. The checks cover alpha kept in the colour, antialiased handles,
 * size steps from a base height, following a parent font property by property, skin loading,
 * Assign and Equals, batched change notifications and cached metrics. The static steps
 * UpdateFormFontSize, UpdateFontSize and UpdateFormFont are checked through components that record
 * the CM_RDFONTCHANGE broadcasts they receive. Tests that touch the shared FormIncSize increment
 * save it first and write it back at the end, so each later test starts from the same value.
 */
#include "FrameworkTestSupport.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/ControlInternals.h"
#include "platform/vcl/CustomControl.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Screen.h"
#include "platform/win/gdi/Gdi.h"
#include "skin/framework/ShadowGlow.h"
#include "skin/framework/SkinClassDraw.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

using namespace skin;
using frameworktest::Seed;
using frameworktest::TSeededRegistry;
using frameworktest::TSkinProbe;

namespace {

struct TChangeCounter : rtl::TObject {
    void Changed(rtl::TObject*) { ++Count; }
    int Count = 0;
};

// Reads the LOGFONTW behind the font's current handle. Checking that GetObjectW filled the whole
// struct makes the quality read meaningful.
win::BYTE HandleQuality(TRdFont& font) {
    win::LOGFONTW lf{};
    EXPECT_EQ(win::GetObjectW(font.Handle(), sizeof lf, &lf), static_cast<int>(sizeof lf));
    return lf.lfQuality;
}

// A plain component that records the font-change broadcasts it receives.
class TFontListener : public rtl::TComponent {
    RTL_CLASS(TFontListener, rtl::TComponent)
public:
    using TComponent::TComponent;
    // The broadcast parameters arrive through LParam as a pointer to TCNFontChangeParams. Any
    // other message goes to the inherited dispatch.
    void Dispatch(rtl::TMessage& message) override {
        if (message.Msg != CM_RDFONTCHANGE) {
            inherited::Dispatch(message);
            return;
        }
        const auto* params = reinterpret_cast<TCNFontChangeParams*>(message.LParam);
        // IncSize is the step that was asked for. SizeChanged is that step minus what is already
        // applied, as the tests below trace.
        IncSizes.push_back(params->IncSize);
        SizeChanges.push_back(params->SizeChanged);
    }
    std::vector<int> IncSizes;
    std::vector<int> SizeChanges;
};

RTL_IMPLEMENT_CLASS(TFontListener)

// A list view of the skin, known by its class name, with a skin font
// (height -16, which makes it its own) and the same record of the
// broadcasts.
class TRdListView : public vcl::TCustomControl {
    RTL_CLASS(TRdListView, vcl::TCustomControl)
public:
    // Replacing the VCL font with a TRdFont gives the control the skin font. The -16 height set
    // afterwards is explicit, so the control keeps a font of its own instead of following its
    // parent.
    explicit TRdListView(rtl::TComponent* owner) : TCustomControl(owner) {
        vcl::TControlInternals::ReplaceFont(this, new TRdFont(this, nullptr));
        Font()->SetHeight(-16);
    }
    void Dispatch(rtl::TMessage& message) override {
        if (message.Msg == CM_RDFONTCHANGE)
            SizeChanges.push_back(reinterpret_cast<TCNFontChangeParams*>(message.LParam)->SizeChanged);
        else
            inherited::Dispatch(message);
    }
    std::vector<int> SizeChanges;
};

RTL_IMPLEMENT_CLASS(TRdListView)

} // namespace

TEST(RdFont, AlphaLivesInTheColoursHighByte) {
    TRdFont font(nullptr, nullptr);
    font.SetColor(vcl::clRed);
    EXPECT_EQ(font.Alpha(), 255);
    font.SetAlpha(128);
    // clRed is 0x0000FF, and alpha 128 goes into the high byte as 0x80.
    EXPECT_EQ(static_cast<std::uint32_t>(font.Color()), 0x800000FFu);
    EXPECT_EQ(font.Alpha(), 128);
    font.SetAlpha(255);
    // Alpha 255 is kept as a zero high byte, so an opaque colour keeps its plain value.
    EXPECT_EQ(static_cast<std::uint32_t>(font.Color()), 0x000000FFu);
    const struct {
        vcl::TColor color;
        int alpha;
    } rows[] = {{vcl::clNone, 0}, {vcl::clDefault, 255}, {static_cast<vcl::TColor>(0xFE123456u), 254}};
    for (const auto& row : rows) {
        font.SetColor(row.color);
        EXPECT_EQ(font.Alpha(), row.alpha) << std::hex << row.color;
    }
}

TEST(RdFont, AntialiasingSurvivesDescriptionChanges) {
    TSkinProbe probe(nullptr);
    TRdFont& font = *probe.RdFont();
    // The quality is read from the handle itself. Each check therefore shows that the handle
    // rebuilt after a name, height or style change still carries the antialias flag.
    EXPECT_EQ(HandleQuality(font), win::DEFAULT_QUALITY);
    font.SetAntialiased(true);
    EXPECT_EQ(HandleQuality(font), win::ANTIALIASED_QUALITY);
    font.SetName(u"DejaVu Sans");
    EXPECT_EQ(HandleQuality(font), win::ANTIALIASED_QUALITY);
    font.SetHeight(-20);
    font.SetStyle(vcl::TFontStyles{vcl::fsBold});
    EXPECT_EQ(HandleQuality(font), win::ANTIALIASED_QUALITY);
    font.SetAntialiased(false);
    EXPECT_EQ(HandleQuality(font), win::DEFAULT_QUALITY);
}

TEST(RdFont, IncSizeOnBaseStepsFromTheBaseHeight) {
    TRdFont font(nullptr, nullptr);
    font.SetHeight(-12);
    // Height -12 is 9 points. Step 2 from that base makes 11, and the call returns the change, 2.
    // Stepping back to 0 returns -2 and restores -12, while the base height stays -12.
    EXPECT_EQ(font.IncSizeOnBase(2), 2);
    EXPECT_EQ(font.Size(), 11);
    EXPECT_EQ(font.BaseHeight(), -12);
    EXPECT_EQ(font.IncSizeOnBase(0), -2);
    EXPECT_EQ(font.Height(), -12);
}

TEST(RdFont, FollowsItsParentPropertyByProperty) {
    TRdFont parent(nullptr, nullptr);
    parent.SetColor(vcl::clGreen);
    TSkinProbe probe(nullptr);
    TRdFont& font = *probe.RdFont();
    // Following a parent with nothing set explicitly leaves every Stored flag false, so nothing is
    // written when the font is streamed.
    font.SetParentFont(&parent, true);
    EXPECT_TRUE(font.ParentFont());
    for (bool stored : {font.IsCharsetStored(), font.IsColorStored(), font.StoredHeight(),
                        font.IsNameStored(), font.IsStyleStored()})
        EXPECT_FALSE(stored) << "nothing explicit: nothing written";

    // clDefault is not an explicit colour. The font takes the parent's green and the colour is not
    // marked as changed, so the next parent change still reaches it.
    font.SetColor(vcl::clDefault);
    EXPECT_EQ(font.Color(), vcl::clGreen);
    EXPECT_FALSE(font.ChgProperty(rfpColor));
    parent.SetColor(vcl::clBlue);
    font.DoParentFontChange(nullptr);
    EXPECT_EQ(font.Color(), vcl::clBlue) << "clDefault keeps following the parent";

    // An explicit height marks the height as set. The parent's -9 no longer reaches it, the height
    // is stored, and ParentFont turns off.
    font.SetHeight(-30);
    parent.SetHeight(-9);
    font.DoParentFontChange(nullptr);
    EXPECT_EQ(font.Height(), -30);
    EXPECT_TRUE(font.StoredHeight());
    EXPECT_FALSE(font.ParentFont());
}

TEST(RdFont, SameValueWhileReadingIsMarkedAsSet) {
    TRdFont parent(nullptr, nullptr);
    TSkinProbe probe(nullptr);
    TRdFont& font = *probe.RdFont();
    font.SetParentFont(&parent, true);
    // Outside reading, assigning the value the font already has does not mark the name. With
    // csReading on the owner, the same assignment marks it, so a streamed value equal to the
    // parent's is kept as explicit.
    font.SetName(font.Name());
    EXPECT_FALSE(font.ChgProperty(rfpName));
    vcl::TControlInternals::ComponentState(&probe).Include(rtl::csReading);
    font.SetName(font.Name());
    EXPECT_TRUE(font.ChgProperty(rfpName));
}

TEST(RdFont, SkinLoadingGivesOneChangeNotification) {
    TSeededRegistry registry;
    Seed(u"font", u"Heading", {u"Color=clRed", u"Height=-20", u"Name=DejaVu Sans", u"Antialiased=True"});
    TSkinProbe probe(nullptr);
    // The skin class is set while the owner is loading, so its values are held back.
    // LoadSkinValue(true) then applies colour, height, name and antialiasing together and raises
    // OnChange once.
    vcl::TControlInternals::ComponentState(&probe).Include(rtl::csLoading);
    probe.RdFont()->AllSkin()->SetSkinClass(u"Heading");
    vcl::TControlInternals::ComponentState(&probe).Exclude(rtl::csLoading);
    TChangeCounter counter;
    probe.RdFont()->OnChange = rtl::TNotifyEvent(&counter, &TChangeCounter::Changed);
    probe.AllSkin()->LoadSkinValue(true);
    EXPECT_EQ(probe.RdFont()->Color(), vcl::clRed);
    EXPECT_EQ(probe.RdFont()->Height(), -20);
    EXPECT_EQ(HandleQuality(*probe.RdFont()), win::ANTIALIASED_QUALITY);
    EXPECT_EQ(counter.Count, 1);
}

TEST(RdFont, SkinHeightBecomesTheBaseHeight) {
    TSeededRegistry registry;
    Seed(u"font", u"Big", {u"Height=-16"});
    TSkinProbe probe(nullptr);
    TRdFont& font = *probe.RdFont();
    font.SetHeight(-12);
    // The base is read here while the height is still -12. The skin's -16 then replaces it.
    static_cast<void>(font.BaseHeight());
    const int saved = TRdFont::FormIncSize();
    // The form increment is 2 during the skin load. The size becomes the skin's 12 points plus 2,
    // which is 14, while the base stays at the skin's -16.
    TRdFont::FormIncSize() = 2;
    font.AllSkin()->SetSkinClass(u"Big");
    TRdFont::FormIncSize() = saved;
    EXPECT_EQ(font.BaseHeight(), -16);
    EXPECT_EQ(font.Size(), 14) << "12 points from the skin, 2 steps of the form";
}

TEST(RdFont, AssignCopiesMarksAndSkinAndEqualsComparesThem) {
    TRdFont a(nullptr, nullptr), b(nullptr, nullptr);
    a.SetName(u"DejaVu Sans");
    a.SetAntialiased(true);
    a.AllSkin()->SetSkinClass(u"Title");
    a.ShadowGlow()->SetEnabled(true);
    EXPECT_FALSE(b.Equals(&a));
    // Assign copies the description together with antialiasing, the shadow-glow switch and the
    // skin class. Equals compares all of them.
    b.Assign(&a);
    EXPECT_TRUE(b.Equals(&a));
    EXPECT_TRUE(b.Antialiased());
    EXPECT_TRUE(b.ShadowGlow()->Enabled());
    EXPECT_EQ(b.AllSkin()->SkinClass(), u"Title");
    vcl::TFont plain;
    // Assigning into a plain TFont copies only what that font has. A TRdFont compares against a
    // plain font by that description, so a height change makes them differ.
    plain.Assign(&a);
    EXPECT_TRUE(a.Equals(&plain)) << "a plain font is compared by its description only";
    plain.SetHeight(-99);
    EXPECT_FALSE(a.Equals(&plain));
}

TEST(RdFont, ChangesDeferredInAnUpdateNotifyOnce) {
    TRdFont font(nullptr, nullptr);
    TChangeCounter counter;
    font.OnChange = rtl::TNotifyEvent(&counter, &TChangeCounter::Changed);
    // The colour, the height and a change in the skin's drawing are all held between BeginUpdate
    // and EndUpdate and reported by one OnChange. An update with no change reports none.
    font.BeginUpdate();
    font.SetColor(vcl::clRed);
    font.SetHeight(-30);
    font.AllSkin()->Draw()->SetDrawGray(true);
    EXPECT_EQ(counter.Count, 0);
    font.EndUpdate();
    EXPECT_EQ(counter.Count, 1);
    font.BeginUpdate();
    font.EndUpdate();
    EXPECT_EQ(counter.Count, 1) << "nothing counted, nothing signalled";
}

TEST(RdFont, MetricsAreMeasuredAndCachedUntilAChange) {
    TRdFont font(nullptr, nullptr);
    font.SetName(u"DejaVu Sans");
    font.SetHeight(-20);
    // A -20 height gives a line height of at least 20 and a positive baseline. Setting -40 drops
    // the cached values, so the next read is taller.
    const int height = font.FontHeight();
    EXPECT_GE(height, 20);
    EXPECT_GT(font.FontBaseLine(), 0);
    EXPECT_GT(font.FontTextMetric().tmHeight, 0);
    font.SetHeight(-40);
    EXPECT_GT(font.FontHeight(), height);
    EXPECT_GT(font.TextWidth(u"wide text"), font.TextWidth(u"w"));
}

TEST(RdFont, FormFontSizeWalksFramesPanelsAndSkinnedControlsOnly) {
    // Not a form: the change is the increment minus the current form
    // increment, which stays. A plain component's components are not
    // walked; a panel's are.
    rtl::TComponent root(nullptr);
    auto* first = new TFontListener(&root);
    auto* skipped = new TFontListener(&root);
    auto* nested = new TFontListener(first);
    auto* panel = new vcl::TPanel(&root);
    auto* inPanel = new TFontListener(panel);
    const int savedInc = TRdFont::FormIncSize();
    TRdFont::FormIncSize() = 1;
    // Root is not a form, so step 3 is broadcast with SizeChanged 3 - 1 = 2 and FormIncSize stays
    // 1. skipped is excluded by the list. nested sits under a plain component and is not reached,
    // while inPanel is reached through the panel.
    TRdFont::UpdateFormFontSize(&root, 3, {skipped});
    EXPECT_EQ(first->IncSizes, std::vector<int>{3});
    EXPECT_EQ(first->SizeChanges, std::vector<int>{2});
    EXPECT_EQ(inPanel->IncSizes, std::vector<int>{3});
    EXPECT_TRUE(nested->IncSizes.empty());
    EXPECT_TRUE(skipped->IncSizes.empty());
    EXPECT_EQ(TRdFont::FormIncSize(), 1);
    TRdFont::FormIncSize() = savedInc;
}

TEST(RdFont, AFormStepsTheSharedFontsAndItsIncrementBecomesCurrent) {
    // The application's font (height -12: 9 points) is the reference: its
    // change is every component's; the screen's fonts step with it.
    const int savedInc = TRdFont::FormIncSize();
    auto* form = new vcl::TForm(nullptr, vcl::TCustomForm::TCreateNew{});
    auto* listener = new TFontListener(form);
    // A form makes its step the current FormIncSize and steps the shared fonts: the application
    // font goes from 9 to 11 points, and the hint font does the same. Going back to 0 restores -12
    // and sends -2.
    TRdFont::UpdateFormFontSize(form, 2);
    EXPECT_EQ(vcl::Application->DefaultFont()->Size(), 11);
    EXPECT_EQ(vcl::Screen->HintFont()->Size(), 11);
    EXPECT_EQ(listener->SizeChanges, std::vector<int>{2});
    EXPECT_EQ(TRdFont::FormIncSize(), 2);
    TRdFont::UpdateFormFontSize(form, 0);
    EXPECT_EQ(vcl::Application->DefaultFont()->Height(), -12);
    EXPECT_EQ(vcl::Screen->IconFont()->Height(), -12);
    EXPECT_EQ(listener->SizeChanges, (std::vector<int>{2, -2}));
    form->Free();
    TRdFont::FormIncSize() = savedInc;
}

TEST(RdFont, AListViewWithAFontOfItsOwnReportsItsOwnStep) {
    // Height -16 is 12 points: step 2 makes 14, a change of 2 where the
    // others are told 2 - 1.
    frameworktest::THostedTree tree;
    rtl::TComponent root(nullptr);
    auto* own = new TRdListView(&root);
    own->SetParent(tree.Root());
    auto* following = new TRdListView(&root);
    following->SetParentFont(true);
    const int savedInc = TRdFont::FormIncSize();
    TRdFont::FormIncSize() = 1;
    // own has a font of its own at 12 points, so step 2 takes it to 14 and it reports 2. following
    // follows its parent, reports 2 - 1 = 1 and stays at 12 points.
    TRdFont::UpdateFormFontSize(&root, 2);
    EXPECT_EQ(own->SizeChanges, std::vector<int>{2});
    EXPECT_EQ(own->Font()->Size(), 14);
    EXPECT_EQ(following->SizeChanges, std::vector<int>{1});
    EXPECT_EQ(following->Font()->Size(), 12);
    // UpdateFontSize on this one control reports only the difference from its current step of 2,
    // which is 1.
    TRdFont::UpdateFontSize(own, 3);
    EXPECT_EQ(own->SizeChanges, (std::vector<int>{2, 1}));
    TRdFont::FormIncSize() = savedInc;
}

TEST(RdFont, FormFontSetsEveryOwnFontInOneChangeAndTellsEveryComponent) {
    rtl::TComponent root(nullptr);
    auto* own = new TRdListView(&root);
    own->Font()->SetStyle(vcl::TFontStyles{vcl::fsItalic, vcl::fsUnderline});
    auto* following = new TRdListView(&root);
    following->SetParentFont(true);
    auto* listener = new TFontListener(&root);
    TChangeCounter counter;
    own->Font()->OnChange = rtl::TNotifyEvent(&counter, &TChangeCounter::Changed);
    TCNFontChangeParams values;
    // Name and style are the parts to set. The old style lets the new style replace only the parts
    // that change.
    values.FontSets = TCNFontChangeOptions{cnfName, cnfStyle};
    values.FontName = u"DejaVu Serif";
    values.FontStyle = vcl::TFontStyles{vcl::fsBold};
    const vcl::TFontStyles old{vcl::fsItalic};
    values.OldFontStyle = &old;
    // The own font had italic and underline. Italic, the old style, is removed and bold is added,
    // leaving bold and underline, and both changes arrive in one OnChange. The following list view
    // keeps its name, yet every component gets one broadcast: own, following and the plain
    // listener.
    TRdFont::UpdateFormFont(&root, values);
    EXPECT_EQ(own->Font()->Name(), u"DejaVu Serif");
    EXPECT_EQ(own->Font()->Style(), (vcl::TFontStyles{vcl::fsBold, vcl::fsUnderline}));
    EXPECT_EQ(counter.Count, 1);
    EXPECT_NE(following->Font()->Name(), u"DejaVu Serif");
    EXPECT_EQ(own->SizeChanges.size(), 1u);
    EXPECT_EQ(following->SizeChanges.size(), 1u);
    EXPECT_EQ(listener->IncSizes.size(), 1u);
}
