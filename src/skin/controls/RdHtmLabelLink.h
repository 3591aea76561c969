#pragma once

// TRdHtmLabelLink: one link of an HTML label, used by the n-th anchor of the
// label's markup. It gives the link its fonts (normal and hovered), its
// background, its line limits, its cursor, its hint and its click event;
// the renderer writes back the link's plain text and whether it was cut.

#include "platform/rtl/Collection.h"
#include "platform/rtl/MethodEvent.h"
#include "platform/vcl/Cursors.h"
#include "platform/vcl/GraphicsTypes.h"

namespace skin {

class TRdFont;
class TRdHtmLabel;
class TRdHtmLabelLinks;

class TRdHtmLabelLink : public rtl::TCollectionItem {
    RTL_CLASS(TRdHtmLabelLink, rtl::TCollectionItem)
public:
    // collection must be a TRdHtmLabelLinks with a label (EInvalidCast
    // otherwise): the fonts follow that label's font.
    explicit TRdHtmLabelLink(rtl::TCollection* collection);
    ~TRdHtmLabelLink() override;

    void Assign(rtl::TPersistent* source) override;

    [[nodiscard]] TRdHtmLabelLinks* Links() const;
    [[nodiscard]] TRdHtmLabel* Owner() const;

    [[nodiscard]] const rtl::String& Name() const noexcept { return FName; }
    void SetName(const rtl::String& value) { FName = value; }
    [[nodiscard]] const rtl::String& Caption() const noexcept { return FCaption; }
    void SetCaption(const rtl::String& value);
    [[nodiscard]] const rtl::String& Hint() const noexcept { return FHint; }
    void SetHint(const rtl::String& value) { FHint = value; }
    [[nodiscard]] vcl::TCursor Cursor() const noexcept { return FCursor; }
    void SetCursor(vcl::TCursor value) noexcept { FCursor = value; }
    [[nodiscard]] vcl::TColor ColorBg() const noexcept { return FColorBg; }
    void SetColorBg(vcl::TColor value);
    [[nodiscard]] TRdFont* Font() const noexcept { return FFont; }
    void SetFont(TRdFont* value);
    [[nodiscard]] TRdFont* FontHover() const noexcept { return FFontHover; }
    void SetFontHover(TRdFont* value);
    [[nodiscard]] int MaxLine() const noexcept { return FMaxLine; }
    void SetMaxLine(int value);
    [[nodiscard]] int LineSpace() const noexcept { return FLineSpace; }
    void SetLineSpace(int value);
    [[nodiscard]] bool FixedWidth() const noexcept { return FFixedWidth; }
    void SetFixedWidth(bool value);
    [[nodiscard]] bool AutoShowHint() const noexcept { return FAutoShowHint; }
    void SetAutoShowHint(bool value) noexcept { FAutoShowHint = value; }

    // --- written by the renderer in the last layout
    [[nodiscard]] bool FoundTextEllipsis() const noexcept { return FoundLinkTextEllipsis; }
    [[nodiscard]] const rtl::String& LinkPlainText() const noexcept { return FLinkPlainText; }

    // The hint the link shows: Hint; with AutoShowHint none while the text
    // was not cut, and the plain text when it was cut and Hint is empty.
    [[nodiscard]] rtl::String LinkHint() const;
    // Takes the label's font again after it changed; an underline the item
    // was made with survives unless Style was set explicitly.
    void FollowLabelFont();

    rtl::TNotifyEvent OnClick;

private:
    friend class TRdHtmLabelLinks;

    void FontChanged(rtl::TObject* sender);
    void FontStored(TRdFont* sender, int propertyIndex, bool& allowStored);
    // The label lays out again, unless it is loading or reading.
    void Relayout(bool measure) const;

    rtl::String FName;
    TRdFont* FFont = nullptr;
    vcl::TCursor FCursor = vcl::crDefault;
    vcl::TColor FColorBg = vcl::clNone;
    TRdFont* FFontHover = nullptr;
    rtl::String FHint;
    rtl::String FCaption;
    int FMaxLine = -1;
    bool FAutoShowHint = false;
    int FLineSpace = -9999;
    bool FFixedWidth = false;
    bool FoundLinkTextEllipsis = false;
    rtl::String FLinkPlainText;
};

} // namespace skin
