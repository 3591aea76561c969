/*
 * Manages a panel-based page control that keeps an ordered list of TRdPageTab pages, with at most
 * one of them active and shown. AddPage, RemovePage and MovePage edit FPageList and each page's
 * FOwner link. SetTabIndex shows the chosen page and hides the previous one, and SetActivePage,
 * SetNameIndex and ShowControl all lead into it. While loading, SetActivePage only records the
 * page and Loaded replays it later. At design time pages are hidden through a designer flag rather
 * than made invisible.
 */
#include "skin/controls/RdPageNote.h"

#include "platform/rtl/Published.h"
#include "platform/vcl/ControlInternals.h"
#include "skin/controls/RdPageTab.h"

#include <algorithm>

namespace skin {

RTL_IMPLEMENT_CLASS(TRdPageNote)

// clang-format off
RTL_PUBLISHED(TRdPageNote) {
    Property(u"ShowCaption", &TRdPageNote::ShowCaption, &TRdPageNote::SetShowCaption).Default(false);
    Property(u"ActivePage", &TRdPageNote::FActivePage, &TRdPageNote::SetActivePage);
    Property(u"TabIndex", &TRdPageNote::TabIndex, &TRdPageNote::SetTabIndex).Stored(false);
    Property(u"TabCount", &TRdPageNote::TabCount).Stored(false);
}
// clang-format on

TRdPageNote::TRdPageNote(rtl::TComponent* owner) : TRdPanel(owner) {
    // Form streams that hold pages can be read once a page control exists.
    [[maybe_unused]] static const bool registered = [] {
        rtl::RegisterClass(TRdPageTab::StaticClass());
        return true;
    }();
    vcl::TControlStyle& style = vcl::TControlInternals::ControlStyle(this);
    style.Include(vcl::csAcceptsControls);
    style.Include(vcl::csOpaque);
    SetShowCaption(false);
}

TRdPageNote::~TRdPageNote() {
    // Pages whose FOwner is this note are detached so they do not keep a link to a destroyed note.
    FActivePage = nullptr;
    for (TRdPageTab* page : FPageList)
        if (page->FOwner == this)
            page->FOwner = nullptr;
    FPageList.clear();
}

int TRdPageNote::IndexOfPage(const TRdPageTab* page) const {
    const auto it = std::find(FPageList.begin(), FPageList.end(), page);
    return it == FPageList.end() ? -1 : static_cast<int>(it - FPageList.begin());
}

int TRdPageNote::TabIndex() const {
    return FActivePage ? IndexOfPage(FActivePage) : -1;
}

void TRdPageNote::ShowPage(TRdPageTab* page, bool show) {
    if (ComponentState().Contains(rtl::csDesigning)) {
        vcl::TControlState& state = vcl::TControlInternals::ControlState(page);
        if (show)
            state.Exclude(vcl::csDesignerHide);
        else
            state.Include(vcl::csDesignerHide);
        page->Invalidate();
        return;
    }
    page->SetVisible(show);
}

void TRdPageNote::AddPage(TRdPageTab* page) {
    if (IndexOfPage(page) >= 0)
        return;
    // A new page starts hidden; only SetTabIndex shows pages.
    ShowPage(page, false);
    // The page is inserted after the active page. With no active page, next is 0, so a new page
    // goes to the front of a non-empty list; while loading, pages are appended in stream order.
    const std::size_t next = static_cast<std::size_t>(TabIndex() + 1);
    if (ComponentState().Contains(rtl::csLoading) || next >= FPageList.size())
        FPageList.push_back(page);
    else
        FPageList.insert(FPageList.begin() + static_cast<std::ptrdiff_t>(next), page);
    page->FOwner = this;
    // FreeNotification makes sure Notification hears when the page is freed.
    FreeNotification(page);
}

// Removing the active page activates the page that takes its place (the
// first when it was the last); removing another page keeps the active one.
void TRdPageNote::RemovePage(TRdPageTab* page) {
    // With an empty list there is nothing to reorder, so only the links to the page are cleared.
    if (FPageList.empty()) {
        if (page->FOwner == this)
            page->FOwner = nullptr;
        if (FActivePage == page)
            FActivePage = nullptr;
        RemoveFreeNotification(page);
        return;
    }
    const bool wasActive = FActivePage == page;
    if (wasActive)
        FActivePage = nullptr;
    const int position = IndexOfPage(page);
    if (position >= 0) {
        FPageList.erase(FPageList.begin() + position);
        RemoveFreeNotification(page);
    }
    if (FPageList.empty() || (position < 0 && wasActive))
        SetTabIndex(-1);
    else if (position >= 0 && wasActive)
        SetTabIndex(position % TabCount());
    if (page->FOwner == this)
        page->FOwner = nullptr;
}

void TRdPageNote::MovePage(TRdPageTab* page, bool toEnd) {
    const int position = IndexOfPage(page);
    if (position < 0)
        return;
    FPageList.erase(FPageList.begin() + position);
    if (toEnd)
        FPageList.push_back(page);
    else
        FPageList.insert(FPageList.begin(), page);
}

// The new page is shown before the old one is hidden: no frame without a page.
void TRdPageNote::SetTabIndex(int index) {
    if (ComponentState().Contains(rtl::csLoading))
        return;
    // Any index out of range means that no page is active.
    if (index < 0 || index >= TabCount())
        index = -1;
    TRdPageTab* page = index >= 0 ? Pages(index) : nullptr;
    if (page)
        ShowPage(page, true);
    // The chosen page is shown even when it is already active.
    if (page == FActivePage)
        return;
    TRdPageTab* previous = FActivePage;
    FActivePage = page;
    if (previous)
        ShowPage(previous, false);
    // In the designer every other page is hidden as well.
    if (ComponentState().Contains(rtl::csDesigning))
        for (TRdPageTab* other : FPageList)
            if (other != page)
                ShowPage(other, false);
}

void TRdPageNote::SetActivePage(TRdPageTab* page) {
    // During loading the list may still be incomplete, so the page is only recorded here.
    if (ComponentState().Contains(rtl::csLoading)) {
        FActivePage = page;
        if (page)
            FreeNotification(page);
        return;
    }
    SetTabIndex(page ? IndexOfPage(page) : -1);
}

rtl::String TRdPageNote::NameIndex() const {
    return FActivePage ? FActivePage->TabName() : rtl::String();
}

// The first page whose TabName matches becomes active; with no match the active page stays as it
// is.
void TRdPageNote::SetNameIndex(const rtl::String& name) {
    for (int i = 0; i < TabCount(); ++i)
        if (Pages(i)->TabName() == name) {
            SetTabIndex(i);
            return;
        }
}

void TRdPageNote::ShowControl(vcl::TControl* control) {
    auto* page = rtl::ObjectCast<TRdPageTab>(control);
    if (!page)
        return;
    // A page that belongs to another note is passed on to that note.
    if (page->FOwner && page->FOwner != this) {
        page->FOwner->ShowControl(page);
        return;
    }
    if (IndexOfPage(page) >= 0)
        SetActivePage(page);
}

void TRdPageNote::GetChildren(const rtl::TGetChildProc& proc, rtl::TComponent* root) {
    for (int i = 0; i < ControlCount(); ++i) {
        vcl::TControl* child = Controls(i);
        auto* page = rtl::ObjectCast<TRdPageTab>(child);
        // Controls that are not listed pages are reported first, then the listed pages in tab
        // order, so streams keep the tab order.
        if (child->Owner() == root && !(page && IndexOfPage(page) >= 0))
            proc(child);
    }
    for (TRdPageTab* page : FPageList)
        if (page->Parent() == this)
            proc(page);
}

void TRdPageNote::Loaded() {
    inherited::Loaded();
    TRdPageTab* stored = FActivePage;
    // Clearing the active page first makes SetTabIndex see a change, so the stored page is shown
    // and, in the designer, the other pages are hidden.
    FActivePage = nullptr;
    SetActivePage(stored);
}

void TRdPageNote::Notification(rtl::TComponent* component, rtl::TOperation operation) {
    inherited::Notification(component, operation);
    if (operation != rtl::opRemove)
        return;
    // A freed page is removed from the list, which also moves the active page on if that page was
    // active.
    if (auto* page = rtl::ObjectCast<TRdPageTab>(component); page && IndexOfPage(page) >= 0)
        RemovePage(page);
    if (component == FActivePage)
        FActivePage = nullptr;
}

} // namespace skin
