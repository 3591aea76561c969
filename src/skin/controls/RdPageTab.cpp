/*
 * Keeps a page and its page control in step. The page only asks its page control to add, remove or
 * reorder it; SetOwner never writes FOwner itself and leaves that to AddPage and RemovePage, while
 * Notification here only clears it.
 */
#include "skin/controls/RdPageTab.h"

#include "platform/rtl/Published.h"
#include "skin/controls/RdPageNote.h"

namespace skin {

RTL_IMPLEMENT_CLASS(TRdPageTab)

// clang-format off
RTL_PUBLISHED(TRdPageTab) {
    Property(u"TabName", &TRdPageTab::FTabName, &TRdPageTab::SetTabName);
    Property(u"Owner", &TRdPageTab::FOwner, &TRdPageTab::SetOwner);
    // Index is derived from the page control's list each time it is read, so it is not stored.
    Property(u"Index", &TRdPageTab::Index).Stored(false);
}
// clang-format on

TRdPageTab::~TRdPageTab() {
    // Leaving the list as the page dies keeps the page control from holding a deleted page.
    if (FOwner)
        FOwner->RemovePage(this);
}

int TRdPageTab::Index() const {
    return FOwner ? FOwner->IndexOfPage(this) : -1;
}

void TRdPageTab::SetOwner(TRdPageNote* value) {
    if (FOwner == value)
        return;
    if (FOwner)
        FOwner->RemovePage(this);
    if (value)
        value->AddPage(this);
}

void TRdPageTab::SetParent(vcl::TWinControl* parent) {
    // The parent is set first, and a page joins only a parent that is a page control; moving it
    // under any other parent keeps its old page control.
    inherited::SetParent(parent);
    if (auto* note = rtl::ObjectCast<TRdPageNote>(parent))
        SetOwner(note);
}

void TRdPageTab::SetZOrder(bool topMost) {
    inherited::SetZOrder(topMost);
    // Bringing the page to the front moves it to the end of its page control's list, so page order
    // follows z-order.
    if (FOwner)
        FOwner->MovePage(this, topMost);
}

void TRdPageTab::Loaded() {
    inherited::Loaded();
    // In the designer, once loaded, every page but the active one is hidden.
    if (ComponentState().Contains(rtl::csDesigning) && FOwner && FOwner->ActivePage() != this)
        FOwner->ShowPage(this, false);
}

void TRdPageTab::Notification(rtl::TComponent* component, rtl::TOperation operation) {
    inherited::Notification(component, operation);
    // The page control is being freed, so the link is dropped without calling back into it.
    if (operation == rtl::opRemove && component == FOwner)
        FOwner = nullptr;
}

} // namespace skin
