#pragma once

// TRdHtmLabel: the skinned label whose text is mini-HTML markup, laid out
// and painted by HtmlDrawText. Its lines are joined with "<BR>"; the n-th
// anchor of the markup is link n and uses item n of LinkItems when there is
// one (fonts, hover font, cursor, hint, click). It sizes itself to the
// laid-out markup, measures markup for a given width (CalcHtmlSize), and
// repaints only the bands of the links the mouse leaves and enters. Skinned
// hints show their text in one.

#include "platform/rtl/StringList.h"
#include "skin/controls/RdLabel.h"

#include <optional>

namespace skin {

class TRdHtmLabelLink;
class TRdHtmLabelLinks;
struct THtmlDrawParams;
struct THtmlDrawResult;

class TRdHtmLabel : public TRdLabel {
    RTL_CLASS(TRdHtmLabel, TRdLabel)
public:
    explicit TRdHtmLabel(rtl::TComponent* owner);
    ~TRdHtmLabel() override;

    void SetCaption(const rtl::String& value) override;
    void AdjustBounds() override;
    void SetAutoSize(bool value) override;

    [[nodiscard]] rtl::TStrings* Lines() const noexcept { return FLines; }
    void SetLines(rtl::TStrings* value);
    [[nodiscard]] int LineSpacing() const noexcept { return FLineSpacing; }
    void SetLineSpacing(int value);
    [[nodiscard]] TRdHtmLabelLinks* LinkItems() const noexcept { return FLinkItems; }
    void SetLinkItems(TRdHtmLabelLinks* value);
    // The markup without tags, line breaks as CR LF; entities stay as written.
    [[nodiscard]] const rtl::String& PlainText() const noexcept { return FPlainText; }
    [[nodiscard]] bool FoundTextOutOfRect() const noexcept { return FFoundTextOutOfRect; }

    [[nodiscard]] int MouseDownLinkId() const noexcept { return FMouseDownLinkId; }
    // -1: no link; -2: the mouse is not inside the label.
    [[nodiscard]] int MouseHoverLinkId() const noexcept { return FMouseHoverLinkId; }
    [[nodiscard]] const vcl::TRect& MouseHoverLinkRect() const noexcept { return FMouseHoverLinkRect; }

    // The widest line and the height of the markup laid out maxWidth wide
    // (text border not included); unchanged when no DC can be made.
    void CalcHtmlSize(int& htmlWidth, int& htmlHeight, int maxWidth);

    void Dispatch(rtl::TMessage& message) override;

protected:
    void Paint() override;
    void ReadState(rtl::TReader* reader) override;
    void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
    void MouseMove(vcl::TShiftState shift, int x, int y) override;
    void MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;

private:
    [[nodiscard]] bool IsLinkItemsStored() const;
    void LinesChanged(rtl::TObject* sender);
    [[nodiscard]] vcl::TRect SizingRect() const;
    [[nodiscard]] THtmlDrawParams DrawParams(int hoverLink) const;
    void PlaceVertically(vcl::TRect& rect, int ySize) const;
    // Sizes the label to a measured layout; false when nothing changed.
    bool SizeTo(const THtmlDrawResult& measured);
    // The anchor under a point, measured as painted: its TITLE, else HREF.
    rtl::String GetLinkAtPos(int x, int y, vcl::TRect& linkRect, int& linkIndex);
    void RepaintLink(int index, const vcl::TRect& linkRect);
    void HideShownHint();
    void RestartHint(int x, int y);
    void FollowHover(int x, int y, int oldIndex);
    void SaveCursor();
    void RestoreCursor(vcl::TCursor to);
    void FollowLabelFont();
    void CMHintShow(rtl::TMessage& message);
    void CMMouseLeave(rtl::TMessage& message);

    rtl::TStringList* FLines;
    int FLineSpacing = 0;
    TRdHtmLabelLinks* FLinkItems;
    rtl::String FPlainText;
    vcl::TRect FMouseHoverLinkRect{};
    int FMouseDownLinkId = -1;
    int FMouseUpLinkId = -1;
    int FMouseHoverLinkId = -2;
    int FMouseX = -1;
    int FMouseY = -1;
    // The screen cursor of before the first link was entered.
    std::optional<vcl::TCursor> FCursor_Default;
    bool FFoundTextOutOfRect = false;
};

} // namespace skin
