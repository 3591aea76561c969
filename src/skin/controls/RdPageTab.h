#pragma once

// TRdPageTab: a page of a TRdPageNote, itself a skinned panel. Its page
// control (the published "Owner", distinct from the component owner) keeps
// it in its list; setting the page's parent to a page control joins it.

#include "skin/framework/RdPanel.h"

namespace skin {

class TRdPageNote;

class TRdPageTab : public TRdPanel {
    RTL_CLASS(TRdPageTab, TRdPanel)
public:
    using TRdPanel::TRdPanel;
    ~TRdPageTab() override;

    [[nodiscard]] TRdPageNote* PageNote() const noexcept { return FOwner; }
    void SetOwner(TRdPageNote* value);
    [[nodiscard]] const rtl::String& TabName() const noexcept { return FTabName; }
    void SetTabName(const rtl::String& value) { FTabName = value; }
    // The page's position in its page control's list, -1 without one.
    [[nodiscard]] int Index() const;

    void SetParent(vcl::TWinControl* parent) override;
    void SetZOrder(bool topMost) override;

protected:
    void Loaded() override;
    void Notification(rtl::TComponent* component, rtl::TOperation operation) override;

private:
    friend class TRdPageNote;
    TRdPageNote* FOwner = nullptr;
    rtl::String FTabName;
};

} // namespace skin
