#pragma once

// TRdHtmLabelLinks: the link items of an HTML label (its LinkItems). Item n
// serves the n-th anchor of the markup; the collection is what the renderer
// reads the items through. Adding, removing, moving or changing items lays
// the label out again.

#include "platform/rtl/Collection.h"
#include "skin/controls/HtmlDrawText.h"

namespace skin {

class TRdHtmLabel;
class TRdHtmLabelLink;

class TRdHtmLabelLinks : public rtl::TCollection, public THtmlLinkItems {
    RTL_CLASS(TRdHtmLabelLinks, rtl::TCollection)
public:
    explicit TRdHtmLabelLinks(TRdHtmLabel* owner);

    TRdHtmLabelLink* Add();
    [[nodiscard]] TRdHtmLabel* Owner() const noexcept { return FOwner; }
    [[nodiscard]] TRdHtmLabelLink* Items(int index) const;
    void SetItems(int index, TRdHtmLabelLink* value);
    // The item of a link index, nullptr outside the list.
    [[nodiscard]] TRdHtmLabelLink* Find(int index) const;

    [[nodiscard]] rtl::TPersistent* GetOwner() const override;

    // --- THtmlLinkItems
    [[nodiscard]] int LinkCount() const override { return Count(); }
    [[nodiscard]] TItem LinkItem(int index) const override;
    void SetLinkPlainText(int index, const rtl::String& text) override;
    void SetLinkTextEllipsis(int index, bool cut) override;

protected:
    void Update(rtl::TCollectionItem* item) override;

private:
    TRdHtmLabel* FOwner;
};

} // namespace skin
