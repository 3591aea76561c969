/*
 * Holds a skin class's drawing options and publishes them as one persistent object. Alpha, scale
 * and background blur are read from the owning skin class, and all four indexed values are written
 * through it. Grey, background merging and the smoothing filter are plain fields whose setters
 * announce a change. A change fires OnChanged and then repaints the owner's component when that
 * component is a control. Assign, Equals and Empty all walk the same seven values and their
 * defaults.
 */
#include "skin/framework/SkinClassDraw.h"

#include "platform/rtl/Published.h"
#include "platform/vcl/Control.h"
#include "skin/framework/SkinClass.h"

namespace skin {

RTL_IMPLEMENT_CLASS(TRdSkinClassDraw)

// clang-format off
RTL_PUBLISHED(TRdSkinClassDraw) {
    // The indexed properties share one getter and setter pair, and the index picks the value.
    // These defaults must match the reset values in Assign and the checks in Empty.
    Property(u"DrawAlpha", rtl::TPropIndex{0}, &TRdSkinClassDraw::GetByIndex, &TRdSkinClassDraw::SetByIndex).Default(255);
    Property(u"DrawScale", rtl::TPropIndex{1}, &TRdSkinClassDraw::GetByIndex, &TRdSkinClassDraw::SetByIndex).Default(100);
    Property(u"DrawBkgBlur", rtl::TPropIndex{2}, &TRdSkinClassDraw::GetByIndex, &TRdSkinClassDraw::SetByIndex).Default(0);
    Property(u"DrawBlur", rtl::TPropIndex{3}, &TRdSkinClassDraw::GetByIndex, &TRdSkinClassDraw::SetByIndex).Default(0);
    // Field-backed properties are read straight from the field. They are written through a setter
    // that ignores an unchanged value.
    Property(u"DrawGray", &TRdSkinClassDraw::FDrawGray, &TRdSkinClassDraw::SetDrawGray).Default(false);
    Property(u"SmoothFilter", &TRdSkinClassDraw::FSmoothFilter, &TRdSkinClassDraw::SetSmoothFilter).Default(psfFastSmooth);
    Property(u"MergeBkg", &TRdSkinClassDraw::FMergeBkg, &TRdSkinClassDraw::SetMergeBkg).Default(false);
}
// clang-format on

TRdSkinClassDraw::TRdSkinClassDraw(TRdSkinClass* owner) : FOwner(owner) {}

void TRdSkinClassDraw::Assign(rtl::TPersistent* source) {
    if (!source) {
        // The reset uses the same values as the published defaults: both blurs 0, alpha 255, scale
        // 100.
        SetByIndex(2, 0);
        SetByIndex(3, 0);
        SetByIndex(0, 255);
        SetDrawGray(false);
        SetByIndex(1, 100);
        SetSmoothFilter(psfFastSmooth);
        SetMergeBkg(false);
        return;
    }
    // A source of any other type falls through to the base class Assign.
    if (auto* draw = rtl::ObjectCast<TRdSkinClassDraw>(source)) {
        SetByIndex(2, draw->GetByIndex(2));
        SetByIndex(3, draw->FDrawBlur);
        SetByIndex(0, draw->GetByIndex(0));
        SetDrawGray(draw->FDrawGray);
        SetByIndex(1, draw->GetByIndex(1));
        SetSmoothFilter(draw->FSmoothFilter);
        SetMergeBkg(draw->FMergeBkg);
        return;
    }
    inherited::Assign(source);
}

// The three owner-held values are compared through GetByIndex and the four local ones directly.
// Any object that is not a TRdSkinClassDraw compares unequal.
bool TRdSkinClassDraw::Equals(const rtl::TObject* cmpTo) const {
    const auto* draw = rtl::ObjectCast<TRdSkinClassDraw>(cmpTo);
    if (!draw)
        return false;
    for (int index = 0; index < 3; ++index)
        if (draw->GetByIndex(index) != GetByIndex(index))
            return false;
    return draw->FDrawBlur == FDrawBlur && draw->FDrawGray == FDrawGray && draw->FMergeBkg == FMergeBkg &&
           draw->FSmoothFilter == FSmoothFilter;
}

// Alpha, scale and background blur are read through the owner. So a draw object with no owner is
// never empty: GetByIndex(0) then yields 0, not 255.
bool TRdSkinClassDraw::Empty() const {
    return GetByIndex(0) == 255 && GetByIndex(1) == 100 && GetByIndex(2) == 0 && FDrawBlur == 0 &&
           !FDrawGray && !FMergeBkg && FSmoothFilter == psfFastSmooth;
}

// Without an owner every index reads as 0, including 3, even though the blur is stored here.
int TRdSkinClassDraw::GetByIndex(int index) const {
    if (!FOwner)
        return 0;
    switch (index) {
    case 0:
        return FOwner->DrawAlpha();
    case 1:
        return FOwner->DrawScale();
    case 2:
        return FOwner->DrawBkgBlur();
    case 3:
        return FDrawBlur;
    default:
        return 0;
    }
}

// Every index, 3 included, is written by the owner. With no owner the write is dropped.
void TRdSkinClassDraw::SetByIndex(int index, int value) {
    if (FOwner)
        FOwner->SetByIndex(index, value);
}

// Setting the current value returns early, so no event fires and no repaint is requested.
void TRdSkinClassDraw::SetDrawGray(bool value) {
    if (value == FDrawGray)
        return;
    FDrawGray = value;
    OptionChanged();
}

void TRdSkinClassDraw::SetMergeBkg(bool value) {
    if (value == FMergeBkg)
        return;
    FMergeBkg = value;
    OptionChanged();
}

void TRdSkinClassDraw::SetSmoothFilter(TPngSmoothFilter value) {
    if (value == FSmoothFilter)
        return;
    FSmoothFilter = value;
    OptionChanged();
}

// Listeners are told before the repaint is requested. Only a control is invalidated, so a
// non-visual component gets the event alone.
void TRdSkinClassDraw::OptionChanged() {
    if (OnChanged)
        OnChanged(this);
    if (!FOwner)
        return;
    if (auto* control = rtl::ObjectCast<vcl::TControl>(FOwner->Component()))
        control->Invalidate();
}

} // namespace skin
