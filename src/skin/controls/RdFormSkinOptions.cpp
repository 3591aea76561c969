/*
 * Implements the option objects a TRdFormSkin owns: corner ellipse size, border lines, shadow
 * frame margins and shadow-picture padding. Each registers its published properties with their
 * stream defaults, and the Assign and setter methods shown report changes through Changed, which
 * fires OnChange unless the owning skin is still loading. TShadowFrame also keeps whether desktop
 * composition is on, so Check reports the frame usable only when it is both enabled and
 * composited.
 */
#include "skin/controls/RdFormSkinOptions.h"

#include "platform/rtl/Published.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/CustomForm.h"
#include "platform/win/user/BufferedPaint.h"
#include "skin/controls/RdFormSkin.h"

namespace skin {

RTL_IMPLEMENT_CLASS(TRdFormSkinOption)
RTL_IMPLEMENT_CLASS(TEllipseSize)
RTL_IMPLEMENT_CLASS(TBorderLines)
RTL_IMPLEMENT_CLASS(TShadowFrame)
RTL_IMPLEMENT_CLASS(TRdFormSkinBkgOpt)

// clang-format off
RTL_PUBLISHED(TRdFormSkinOption) {}

RTL_PUBLISHED(TEllipseSize) {
    Property(u"Ellipse", &TEllipseSize::Ellipse, &TEllipseSize::SetEllipse).Default(true);
    Property(u"Width", &TEllipseSize::Width, &TEllipseSize::SetWidth).Default(0);
    Property(u"Height", &TEllipseSize::Height, &TEllipseSize::SetHeight).Default(0);
}

RTL_PUBLISHED(TBorderLines) {
    Property(u"Enabled", &TBorderLines::Enabled, &TBorderLines::SetEnabled).Default(false);
    Property(u"Color", &TBorderLines::Color, &TBorderLines::SetColor).Type(vcl::ColorTypeInfo()).Default(vcl::clWindowFrame);
    Property(u"Width", &TBorderLines::Width, &TBorderLines::SetWidth).Default(1);
    Property(u"Left", &TBorderLines::Left, &TBorderLines::SetLeft).Default(true);
    Property(u"Right", &TBorderLines::Right, &TBorderLines::SetRight).Default(true);
    Property(u"Top", &TBorderLines::Top, &TBorderLines::SetTop).Default(true);
    Property(u"Bottom", &TBorderLines::Bottom, &TBorderLines::SetBottom).Default(true);
}

RTL_PUBLISHED(TShadowFrame) {
    Property(u"Enabled", &TShadowFrame::Enabled, &TShadowFrame::SetEnabled).Default(false);
    Property(u"Left", &TShadowFrame::Left, &TShadowFrame::SetLeft).Default(0);
    Property(u"Right", &TShadowFrame::Right, &TShadowFrame::SetRight).Default(0);
    Property(u"Top", &TShadowFrame::Top, &TShadowFrame::SetTop).Default(0);
    Property(u"Bottom", &TShadowFrame::Bottom, &TShadowFrame::SetBottom).Default(0);
}

RTL_PUBLISHED(TRdFormSkinBkgOpt) {
    Property(u"PadLeft", &TRdFormSkinBkgOpt::PadLeft, &TRdFormSkinBkgOpt::SetPadLeft).Default(0);
    Property(u"PadTop", &TRdFormSkinBkgOpt::PadTop, &TRdFormSkinBkgOpt::SetPadTop).Default(0);
    Property(u"PadRight", &TRdFormSkinBkgOpt::PadRight, &TRdFormSkinBkgOpt::SetPadRight).Default(0);
    Property(u"PadBottom", &TRdFormSkinBkgOpt::PadBottom, &TRdFormSkinBkgOpt::SetPadBottom).Default(0);
}
// clang-format on

void TRdFormSkinOption::Changed() {
    // Changes made while the owning skin is loading are not reported; with no skin set, every
    // change reaches OnChange.
    if (FSkin && FSkin->ComponentState().Contains(rtl::csLoading))
        return;
    if (OnChange)
        OnChange(this);
}

// Any other source type goes to the base Assign; for a TEllipseSize source, Changed fires even
// when the copied values were already equal.
void TEllipseSize::Assign(rtl::TPersistent* source) {
    auto* other = rtl::ObjectCast<TEllipseSize>(source);
    if (!other) {
        inherited::Assign(source);
        return;
    }
    FWidth = other->FWidth;
    FHeight = other->FHeight;
    Changed();
}

// The guard skips Changed only when both sides match; for example, SetSize(8, 8) on an 8x8 size
// does nothing, while SetSize(8, 9) reports once.
void TEllipseSize::SetSize(int width, int height) {
    if (FWidth == width && FHeight == height)
        return;
    FWidth = width;
    FHeight = height;
    Changed();
}

// Changed fires after copying whether or not any flag differed.
void TBorderLines::Assign(rtl::TPersistent* source) {
    auto* other = rtl::ObjectCast<TBorderLines>(source);
    if (!other) {
        inherited::Assign(source);
        return;
    }
    FEnabled = other->FEnabled;
    FLeft = other->FLeft;
    FRight = other->FRight;
    FTop = other->FTop;
    FBottom = other->FBottom;
    Changed();
}

namespace {

// DwmIsCompositionEnabled returns an HRESULT, so a negative result counts as not composited, as
// does a successful call that reports composition off.
bool Composited() {
    win::BOOL enabled = 0;
    return win::DwmIsCompositionEnabled(&enabled) >= 0 && enabled != 0;
}

} // namespace

// Composition is sampled once here; only Check(true) samples it again.
TShadowFrame::TShadowFrame(TRdFormSkin* skin) : TRdFormSkinOption(skin), FComposited(Composited()) {}

// Another frame gives its Enabled flag and margins; a background option gives each edge plus its
// pad, so Left 4 with PadLeft 6 becomes margin 10; a TDesignRect gives its edges unchanged.
void TShadowFrame::Assign(rtl::TPersistent* source) {
    if (auto* other = rtl::ObjectCast<TShadowFrame>(source)) {
        FEnabled = other->FEnabled;
        SetMargins(other->FLeft, other->FTop, other->FRight, other->FBottom);
    } else if (auto* bkg = rtl::ObjectCast<TRdFormSkinBkgOpt>(source)) {
        SetMargins(bkg->Left() + bkg->PadLeft(), bkg->Top() + bkg->PadTop(), bkg->Right() + bkg->PadRight(),
                   bkg->Bottom() + bkg->PadBottom());
    } else if (auto* rect = rtl::ObjectCast<TDesignRect>(source)) {
        SetMargins(rect->Left(), rect->Top(), rect->Right(), rect->Bottom());
    } else {
        inherited::Assign(source);
    }
}

// There is no equality check, so Changed fires on every call.
void TShadowFrame::SetMargins(int left, int top, int right, int bottom) {
    FLeft = left;
    FTop = top;
    FRight = right;
    FBottom = bottom;
    Changed();
}

// Check(false) relies on the composition state cached at construction or at the last Check(true).
bool TShadowFrame::Check(bool checkComposition) {
    if (checkComposition)
        FComposited = Composited();
    return FEnabled && FComposited;
}

// The border style is forced only at design time, only when enabling, and only when the skin has
// an owner form; disabling leaves the style as it is.
void TShadowFrame::SetEnabled(bool value) {
    if (FEnabled == value)
        return;
    FEnabled = value;
    // A form with a shadow frame draws its own edges.
    if (value && FSkin && FSkin->ComponentState().Contains(rtl::csDesigning))
        if (vcl::TCustomForm* form = FSkin->OwnerForm())
            form->SetBorderStyle(vcl::form_enums::bsNone);
    Changed();
}

void TRdFormSkinBkgOpt::Assign(rtl::TPersistent* source) {
    auto* other = rtl::ObjectCast<TRdFormSkinBkgOpt>(source);
    if (!other) {
        inherited::Assign(source);
        return;
    }
    // This comparison must run before the copy below, which overwrites the old pads.
    const bool padsChanged = FPadLeft != other->FPadLeft || FPadTop != other->FPadTop ||
                             FPadRight != other->FPadRight || FPadBottom != other->FPadBottom;
    FPadLeft = other->FPadLeft;
    FPadTop = other->FPadTop;
    FPadRight = other->FPadRight;
    FPadBottom = other->FPadBottom;
    // When the rest of the option already equals the source, only the pads can differ, so Changed
    // fires just when they did; otherwise the base Assign copies the remainder.
    if (Equals(other)) {
        if (padsChanged)
            Changed();
        return;
    }
    inherited::Assign(source);
}

// The field refers to one of the four pad members; an unchanged value skips Changed.
void TRdFormSkinBkgOpt::SetPad(int& field, int value) {
    if (field == value)
        return;
    field = value;
    Changed();
}

} // namespace skin
