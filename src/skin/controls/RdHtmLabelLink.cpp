/*
 * Gives each link of an HTML label its own settings and two fonts: a normal font that follows the
 * label's font, and a hover font that follows the normal one. Both fonts start underlined. Setters
 * store their value and call Relayout, which remeasures and repaints the owning label unless it is
 * loading, reading or being destroyed. A change to the normal font reaches FontChanged, which
 * updates the hover font before the relayout. The renderer fills in the plain text and cut flag
 * through TRdHtmLabelLinks, and LinkHint reads them.
 */
#include "skin/controls/RdHtmLabelLink.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Published.h"
#include "platform/vcl/Colors.h"
#include "skin/controls/RdHtmLabel.h"
#include "skin/controls/RdHtmLabelLinks.h"
#include "skin/framework/RdFont.h"

namespace skin {

RTL_IMPLEMENT_CLASS(TRdHtmLabelLink)

// clang-format off
RTL_PUBLISHED(TRdHtmLabelLink) {
    Property(u"FoundTextEllipsis", &TRdHtmLabelLink::FoundTextEllipsis).Stored(false);
    Property(u"ColorBg", &TRdHtmLabelLink::ColorBg, &TRdHtmLabelLink::SetColorBg).Type(vcl::ColorTypeInfo()).Default(vcl::clNone);
    Property(u"Font", &TRdHtmLabelLink::Font, &TRdHtmLabelLink::SetFont);
    Property(u"FontHover", &TRdHtmLabelLink::FontHover, &TRdHtmLabelLink::SetFontHover);
    Property(u"Name", &TRdHtmLabelLink::Name, &TRdHtmLabelLink::SetName);
    Property(u"Caption", &TRdHtmLabelLink::Caption, &TRdHtmLabelLink::SetCaption);
    Property(u"Hint", &TRdHtmLabelLink::Hint, &TRdHtmLabelLink::SetHint);
    Property(u"Cursor", &TRdHtmLabelLink::Cursor, &TRdHtmLabelLink::SetCursor).Type(vcl::CursorTypeInfo()).Default(vcl::crDefault);
    Property(u"OnClick", &TRdHtmLabelLink::OnClick, &TRdHtmLabelLink::OnClick);
    Property(u"MaxLine", &TRdHtmLabelLink::MaxLine, &TRdHtmLabelLink::SetMaxLine).Default(-1);
    Property(u"LineSpace", &TRdHtmLabelLink::LineSpace, &TRdHtmLabelLink::SetLineSpace).Default(-9999);
    Property(u"AutoShowHint", &TRdHtmLabelLink::AutoShowHint, &TRdHtmLabelLink::SetAutoShowHint).Default(false);
    Property(u"FixedWidth", &TRdHtmLabelLink::FixedWidth, &TRdHtmLabelLink::SetFixedWidth).Default(false);
}
// clang-format on

namespace {

// Runs in the constructor's initializer, before the base item is built. An item is therefore never
// added to a collection that is not a TRdHtmLabelLinks or that has no label to give it fonts.
TRdHtmLabelLinks* LabelLinksOf(rtl::TCollection* collection) {
    auto* links = rtl::ObjectCast<TRdHtmLabelLinks>(collection);
    if (!links || !links->Owner())
        throw rtl::EInvalidCast(u"Invalid class typecast");
    return links;
}

// An underlined font that follows parent; the underline stays as the
// font's own style while Style is not set explicitly.
TRdFont* MakeLinkFont(TRdHtmLabel* label, vcl::TFont* parent) {
    auto* font = new TRdFont(label, label->AllSkin());
    font->SetStyle(vcl::TFontStyles{vcl::fsUnderline});
    font->SetParentFont(parent, true);
    return font;
}

} // namespace

// The hover font's parent is FFont, so a label font change reaches it through the normal font. The
// handlers are hooked only after both fonts exist, so building the fonts never calls FontChanged,
// which uses FFontHover.
TRdHtmLabelLink::TRdHtmLabelLink(rtl::TCollection* collection) : TCollectionItem(LabelLinksOf(collection)) {
    TRdHtmLabel* label = Owner();
    FFont = MakeLinkFont(label, label->Font());
    FFontHover = MakeLinkFont(label, FFont);
    FFont->OnStoredCallback = TRdFontStoredCallback(this, &TRdHtmLabelLink::FontStored);
    FFont->OnChange = rtl::TNotifyEvent(this, &TRdHtmLabelLink::FontChanged);
}

// OnChange is cleared first, so deleting the fonts cannot run FontChanged, which uses the hover
// font, on an item being destroyed.
TRdHtmLabelLink::~TRdHtmLabelLink() {
    FFont->OnChange.Clear();
    delete FFontHover;
    delete FFont;
}

TRdHtmLabelLinks* TRdHtmLabelLink::Links() const {
    return static_cast<TRdHtmLabelLinks*>(Collection());
}

TRdHtmLabel* TRdHtmLabelLink::Owner() const {
    const TRdHtmLabelLinks* links = Links();
    return links ? links->Owner() : nullptr;
}

void TRdHtmLabelLink::Assign(rtl::TPersistent* source) {
    auto* link = rtl::ObjectCast<TRdHtmLabelLink>(source);
    if (!link) {
        inherited::Assign(source);
        return;
    }
    FName = link->FName;
    FCaption = link->FCaption;
    FHint = link->FHint;
    FCursor = link->FCursor;
    FColorBg = link->FColorBg;
    FMaxLine = link->FMaxLine;
    FLineSpace = link->FLineSpace;
    FFixedWidth = link->FFixedWidth;
    FAutoShowHint = link->FAutoShowHint;
    OnClick = link->OnClick;
    FFontHover->Assign(link->FFontHover);
    // Last: the font's change lays the label out with everything above.
    FFont->Assign(link->FFont);
}

// --- properties

void TRdHtmLabelLink::Relayout(bool measure) const {
    // measure is true for changes that can alter the laid-out size. AdjustBounds then runs before
    // Invalidate, so the repaint uses the new bounds.
    TRdHtmLabel* label = Owner();
    const rtl::TComponentState state = label->ComponentState();
    if (state.Contains(rtl::csLoading) || state.Contains(rtl::csReading) || state.Contains(rtl::csDestroying))
        return;
    if (measure)
        label->AdjustBounds();
    label->Invalidate();
}

void TRdHtmLabelLink::SetCaption(const rtl::String& value) {
    if (FCaption == value)
        return;
    FCaption = value;
    Relayout(true);
}

// There is no equality check and no remeasure, because a background colour does not change the
// layout.
void TRdHtmLabelLink::SetColorBg(vcl::TColor value) {
    FColorBg = value;
    Relayout(false);
}

void TRdHtmLabelLink::SetMaxLine(int value) {
    if (FMaxLine == value)
        return;
    FMaxLine = value;
    Relayout(true);
}

void TRdHtmLabelLink::SetLineSpace(int value) {
    if (FLineSpace == value)
        return;
    FLineSpace = value;
    Relayout(true);
}

void TRdHtmLabelLink::SetFixedWidth(bool value) {
    if (FFixedWidth == value)
        return;
    FFixedWidth = value;
    Relayout(true);
}

void TRdHtmLabelLink::SetFont(TRdFont* value) {
    FFont->Assign(value);
}

void TRdHtmLabelLink::SetFontHover(TRdFont* value) {
    FFontHover->Assign(value);
}

// With AutoShowHint off and Hint "Details", the result is "Details" whatever the layout. With it
// on and the text not cut, the hint is empty. With it on and the text cut, an empty Hint and plain
// text "Read more" give "Read more".
rtl::String TRdHtmLabelLink::LinkHint() const {
    if (!FAutoShowHint)
        return FHint;
    if (!FoundLinkTextEllipsis)
        return {};
    return FHint.empty() ? FLinkPlainText : FHint;
}

// --- fonts

void TRdHtmLabelLink::FontChanged(rtl::TObject* /*sender*/) {
    // The hover font follows this one, so it is brought up to date before the label remeasures
    // with both.
    FFontHover->DoParentFontChange(nullptr);
    Relayout(true);
}

// The underline the font is made with is its default, so only another
// style is worth storing.
// NOLINTNEXTLINE(readability-convert-member-functions-to-static): an event handler.
void TRdHtmLabelLink::FontStored(TRdFont* sender, int propertyIndex, bool& allowStored) {
    // Only the Style property is judged here; for every other property allowStored stays as the
    // caller set it.
    if (propertyIndex == rfpStyle)
        allowStored = sender->Style() != vcl::TFontStyles{vcl::fsUnderline};
}

// The underline is read before the label's font replaces the style. When Style was never set on
// its own, the underline is put back and the style is marked unchanged again, so it keeps
// following the label. Example: with a bold label font and an underlined item, the result is bold
// plus underline.
void TRdHtmLabelLink::FollowLabelFont() {
    const bool underlined = FFont->Style().Contains(vcl::fsUnderline);
    FFont->BeginUpdate();
    FFont->DoParentFontChange(Owner()->Font());
    if (underlined && !FFont->ChgProperty(rfpStyle)) {
        vcl::TFontStyles style = FFont->Style();
        style.Include(vcl::fsUnderline);
        FFont->SetStyle(style);
        FFont->SetChgProperty(rfpStyle, false);
    }
    FFont->EndUpdate();
}

} // namespace skin
