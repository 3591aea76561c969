/*
 * Keeps a label's link items and serves them to the renderer as THtmlLinkItems. LinkItem copies
 * one item's fonts, background and line settings, and the two setters write back each link's plain
 * text and cut flag. Item changes reach Update, which remeasures and repaints the label unless it
 * is loading, reading or being destroyed.
 */
#include "skin/controls/RdHtmLabelLinks.h"

#include "skin/controls/RdHtmLabel.h"
#include "skin/controls/RdHtmLabelLink.h"
#include "skin/framework/RdFont.h"

namespace skin {

RTL_IMPLEMENT_CLASS(TRdHtmLabelLinks)

TRdHtmLabelLinks::TRdHtmLabelLinks(TRdHtmLabel* owner)
    : TCollection(TRdHtmLabelLink::StaticClass()), FOwner(owner) {}

TRdHtmLabelLink* TRdHtmLabelLinks::Add() {
    return static_cast<TRdHtmLabelLink*>(TCollection::Add());
}

TRdHtmLabelLink* TRdHtmLabelLinks::Items(int index) const {
    return static_cast<TRdHtmLabelLink*>(TCollection::Items(index));
}

void TRdHtmLabelLinks::SetItems(int index, TRdHtmLabelLink* value) {
    SetItem(index, value);
}

// With three items, Find(2) is the last item, and Find(3) or Find(-1) give nullptr.
TRdHtmLabelLink* TRdHtmLabelLinks::Find(int index) const {
    return index >= 0 && index < Count() ? Items(index) : nullptr;
}

rtl::TPersistent* TRdHtmLabelLinks::GetOwner() const {
    return FOwner;
}

void TRdHtmLabelLinks::Update(rtl::TCollectionItem* item) {
    TCollection::Update(item);
    if (!FOwner)
        return;
    const rtl::TComponentState state = FOwner->ComponentState();
    if (state.Contains(rtl::csLoading) || state.Contains(rtl::csReading) || state.Contains(rtl::csDestroying))
        return;
    FOwner->AdjustBounds();
    FOwner->Invalidate();
}

// Unlike Find, index is not checked here and must be below Count.
THtmlLinkItems::TItem TRdHtmLabelLinks::LinkItem(int index) const {
    const TRdHtmLabelLink* link = Items(index);
    TItem item;
    item.Font = link->Font();
    item.FontHover = link->FontHover();
    item.ColorBg = link->ColorBg();
    item.MaxLine = link->MaxLine();
    item.LineSpace = link->LineSpace();
    item.FixedWidth = link->FixedWidth();
    return item;
}

void TRdHtmLabelLinks::SetLinkPlainText(int index, const rtl::String& text) {
    Items(index)->FLinkPlainText = text;
}

void TRdHtmLabelLinks::SetLinkTextEllipsis(int index, bool cut) {
    Items(index)->FoundLinkTextEllipsis = cut;
}

} // namespace skin
