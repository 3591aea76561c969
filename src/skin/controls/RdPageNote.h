#pragma once

// TRdPageNote: a page control without tabs. A skinned panel that owns an
// ordered list of pages (TRdPageTab) and shows exactly one of them, the
// active page, hiding the others; code switches pages through ActivePage,
// TabIndex or NameIndex.

#include "skin/framework/RdPanel.h"

#include <vector>

namespace skin {

class TRdPageTab;

class TRdPageNote : public TRdPanel {
    RTL_CLASS(TRdPageNote, TRdPanel)
public:
    explicit TRdPageNote(rtl::TComponent* owner);
    ~TRdPageNote() override;

    [[nodiscard]] TRdPageTab* ActivePage() const noexcept { return FActivePage; }
    // While loading only stores the page; applied in Loaded.
    void SetActivePage(TRdPageTab* page);
    // -1 when no page is active.
    [[nodiscard]] int TabIndex() const;
    // Outside 0..TabCount-1 deactivates every page. Ignored while loading.
    void SetTabIndex(int index);
    [[nodiscard]] int TabCount() const noexcept { return static_cast<int>(FPageList.size()); }
    [[nodiscard]] TRdPageTab* Pages(int index) const { return FPageList.at(static_cast<std::size_t>(index)); }
    [[nodiscard]] int IndexOfPage(const TRdPageTab* page) const;
    // The active page's TabName; setting activates the first page of that
    // name (case-sensitive), an unknown name changes nothing.
    [[nodiscard]] rtl::String NameIndex() const;
    void SetNameIndex(const rtl::String& name);
    // Activates a page of this control, or forwards to the page's own one.
    virtual void ShowControl(vcl::TControl* control);

    void GetChildren(const rtl::TGetChildProc& proc, rtl::TComponent* root) override;

protected:
    void Loaded() override;
    void Notification(rtl::TComponent* component, rtl::TOperation operation) override;

private:
    friend class TRdPageTab;
    void AddPage(TRdPageTab* page);
    void RemovePage(TRdPageTab* page);
    void MovePage(TRdPageTab* page, bool toEnd);
    // At design time the designer's visibility, at run time Visible.
    void ShowPage(TRdPageTab* page, bool show);

    std::vector<TRdPageTab*> FPageList;
    TRdPageTab* FActivePage = nullptr;
};

} // namespace skin
