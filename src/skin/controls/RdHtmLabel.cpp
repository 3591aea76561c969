/*
 * Implements a label that draws HTML-like markup with clickable links. The Lines string list is
 * joined with <BR> into the caption, and a tag-stripped copy is kept for hints. Painting runs
 * HtmlDrawText in calc-only passes for auto size and vertical layout, and then in a drawing pass.
 * Mouse handling hit-tests links with a calc-only layout at the mouse point and tracks the hovered
 * link id (-1 means no link, -2 means the mouse is outside). It repaints the link's band, switches
 * the cursor, restarts the hint, and fires a link's OnClick when press and release hit the same
 * link. Font changes are passed on to every link item.
 */
#include "skin/controls/RdHtmLabel.h"

#include "platform/rtl/Published.h"
#include "platform/vcl/ApplicationInternals.h"
#include "platform/vcl/Brush.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/ControlCanvas.h"
#include "platform/vcl/CustomHint.h"
#include "platform/vcl/HintInfo.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/Screen.h"
#include "platform/vcl/SizeConstraints.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/Rect.h"
#include "platform/win/user/UserImports.h"
#include "skin/controls/ControlText.h"
#include "skin/controls/HtmlDrawText.h"
#include "skin/controls/HtmlMarkup.h"
#include "skin/controls/RdHtmLabelLink.h"
#include "skin/controls/RdHtmLabelLinks.h"
#include "skin/framework/RdControlCanvas.h"
#include "skin/framework/RdFont.h"
#include "skin/framework/RdSizeConstraints.h"
#include "skin/framework/SkinClass.h"
#include "skin/imaging/DesignRect.h"

#include <algorithm>

namespace skin {

RTL_IMPLEMENT_CLASS(TRdHtmLabel)

// clang-format off
RTL_PUBLISHED(TRdHtmLabel) {
    // These two are results of the last layout, not settings, so they are published read-only and
    // never stored.
    Property(u"FoundTextOutOfRect", &TRdHtmLabel::FoundTextOutOfRect).Stored(false);
    Property(u"PlainText", &TRdHtmLabel::PlainText).Stored(false);
    Property(u"AutoShowHint", &TRdHtmLabel::AutoShowHint, &TRdHtmLabel::SetAutoShowHint).Default(false);
    Property(u"OnShowHint", &TRdHtmLabel::OnShowHint, &TRdHtmLabel::OnShowHint);
    Property(u"AutoSize", &TRdHtmLabel::AutoSize, &TRdHtmLabel::SetAutoSize).Default(false);
    Property(u"WordWrap", &TRdHtmLabel::WordWrap, &TRdHtmLabel::SetWordWrap).Default(true);
    Property(u"WrapChar", &TRdHtmLabel::WrapChar, &TRdHtmLabel::SetWrapChar).Default(false);
    Property(u"Lines", &TRdHtmLabel::Lines, &TRdHtmLabel::SetLines);
    Property(u"LineSpacing", &TRdHtmLabel::LineSpacing, &TRdHtmLabel::SetLineSpacing).Default(0);
    // Written to the stream only when there is at least one link item.
    Property(u"LinkItems", &TRdHtmLabel::LinkItems, &TRdHtmLabel::SetLinkItems).Stored(&TRdHtmLabel::IsLinkItemsStored);
}
// clang-format on

namespace {

// A left of -1 marks "no rectangle"; RepaintLink then invalidates the whole label.
constexpr vcl::TRect NoLinkRect{-1, -1, -1, -1};
// Sizing stops after this many measurements: a wrap width and the size
// constraints can make two sizes follow each other for ever.
constexpr int MaxSizingPasses = 4;
// How far the layout rectangle reaches beyond the label while sizing.
constexpr int SizingExtent = 65535;

THtmlEllipsis HtmlEllipsisOf(vcl::TEllipsisPosition position) {
    // Any other position, such as no ellipsis, maps to heNone.
    switch (position) {
    case vcl::epPathEllipsis:
        return hePathEllipsis;
    case vcl::epEndEllipsis:
        return heEndEllipsis;
    case vcl::epWordEllipsis:
        return heWordEllipsis;
    default:
        return heNone;
    }
}

bool IsEmpty(const vcl::TRect& r) {
    // A rectangle of zero or negative width or height counts as empty, including an inverted one.
    return r.right <= r.left || r.bottom <= r.top;
}

} // namespace

TRdHtmLabel::TRdHtmLabel(rtl::TComponent* owner)
    : TRdLabel(owner), FLines(new rtl::TStringList), FLinkItems(new TRdHtmLabelLinks(this)) {
    // This calls the base setter directly, so the override's Invalidate is not run during
    // construction.
    inherited::SetAutoSize(false);
    SetWordWrap(true);
    SetWrapChar(false);
    // From here on, every change to Lines rebuilds the caption through LinesChanged.
    FLines->SetOnChange(rtl::TNotifyEvent(this, &TRdHtmLabel::LinesChanged));
}

TRdHtmLabel::~TRdHtmLabel() {
    // Item fonts and line changes must not lay out a label that is going.
    Destroying();
    delete FLinkItems;
    delete FLines;
}

// --- properties

void TRdHtmLabel::SetCaption(const rtl::String& value) {
    // The text goes through Lines, and its change handler rebuilds Caption, so line breaks in
    // value become <BR> there.
    if (value != Caption())
        FLines->SetText(value);
}

void TRdHtmLabel::SetLines(rtl::TStrings* value) {
    // A null source clears the lines and therefore the caption.
    if (value)
        FLines->SetText(value->Text());
    else
        FLines->Clear();
}

void TRdHtmLabel::SetLineSpacing(int value) {
    if (FLineSpacing == value)
        return;
    FLineSpacing = value;
    const rtl::TComponent* owner = Owner();
    // While the owner is loading or reading, bounds are not recomputed, because the other streamed
    // properties may still change the result; the repaint is always requested.
    const bool ownerLoading = owner && (owner->ComponentState().Contains(rtl::csLoading) ||
                                        owner->ComponentState().Contains(rtl::csReading));
    if (!ownerLoading)
        AdjustBounds();
    Invalidate();
}

void TRdHtmLabel::SetLinkItems(TRdHtmLabelLinks* value) {
    // Items are copied from value; the label keeps its own collection.
    FLinkItems->Assign(value);
}

bool TRdHtmLabel::IsLinkItemsStored() const {
    return FLinkItems->Count() > 0;
}

void TRdHtmLabel::SetAutoSize(bool value) {
    inherited::SetAutoSize(value);
    Invalidate();
}

void TRdHtmLabel::LinesChanged(rtl::TObject* /*sender*/) {
    rtl::String caption;
    // Example: the lines "Hello" and "<b>World</b>" give the caption "Hello<BR><b>World</b>", and
    // the plain text has the tags removed.
    for (int i = 0; i < FLines->Count(); ++i) {
        if (i > 0)
            caption += u"<BR>";
        caption += FLines->Strings(i);
    }
    FPlainText = HtmlStripTags(caption);
    // The base setter is called so the caption is not fed back into Lines, which would run this
    // handler again.
    TRdCustomLabel::SetCaption(caption);
}

// --- layout

THtmlDrawParams TRdHtmLabel::DrawParams(int hoverLink) const {
    THtmlDrawParams params;
    params.Alignment = Alignment();
    params.ShowPrefix = ShowAccelChar();
    params.XPos = FMouseX;
    params.YPos = FMouseY;
    // The renderer draws this link in its hover font. The mouse point set above is what a
    // hit-testing pass looks for.
    params.HoverLink = hoverLink;
    params.WordWrap = WordWrap();
    params.WrapChar = WrapChar();
    params.LineSpacing = FLineSpacing;
    params.Ellipsis = HtmlEllipsisOf(EllipsisPosition());
    return params;
}

// Where markup is measured for auto size: nothing may be cut, so the
// rectangle reaches far down and, when lines are never wrapped, far right;
// a wrapping label wraps at its current width.
vcl::TRect TRdHtmLabel::SizingRect() const {
    vcl::TRect rect = TextArea();
    rect.bottom += SizingExtent;
    if (!WordWrap())
        rect.right += SizingExtent;
    return rect;
}

// The markup's block placed by Layout inside the label; the hit test uses
// the same placement as painting, so links are found where they show.
void TRdHtmLabel::PlaceVertically(vcl::TRect& rect, int ySize) const {
    const TDesignRect& border = *TextBorder();
    // Example: Height 100, border top and bottom 2 each, and a block 40 high; centring moves top
    // down by (100-4-40)/2 = 28.
    if (Layout() == vcl::tlCenter)
        rect.top += (Height() - border.Top() - border.Bottom() - ySize) / 2;
    else if (Layout() == vcl::tlBottom)
        rect.top = Height() - ySize - border.Bottom();
}

// Returns whether the size really changed, and Paint keeps re-measuring while it does. Width
// follows the markup unless the label is aligned to the top or bottom, where the parent fixes it;
// height is handled the same way for left and right alignment.
bool TRdHtmLabel::SizeTo(const THtmlDrawResult& measured) {
    const TDesignRect& border = *TextBorder();
    const vcl::TAlign align = Align();
    int width = align == vcl::alTop || align == vcl::alBottom
                    ? Width()
                    : measured.XSize + border.Left() + border.Right();
    int height = align == vcl::alLeft || align == vcl::alRight
                     ? Height()
                     : measured.YSize + border.Top() + border.Bottom();
    const int oldWidth = Width();
    const int oldHeight = Height();
    const bool right = Alignment() == vcl::taRightJustify;
    // A left-justified, top-laid-out label grows from its top-left corner, so no edge has to be
    // kept.
    if (!right && Layout() == vcl::tlTop) {
        SetBounds(Left(), Top(), width, height);
        return Width() != oldWidth || Height() != oldHeight;
    }
    // Constraints are applied before the anchor is worked out, so the kept edge is computed from
    // the final size.
    const vcl::TSizeConstraints& limits = *Constraints();
    if (limits.MaxWidth() > 0)
        width = std::min(width, limits.MaxWidth());
    if (limits.MinWidth() > 0)
        width = std::max(width, limits.MinWidth());
    if (limits.MaxHeight() > 0)
        height = std::min(height, limits.MaxHeight());
    if (limits.MinHeight() > 0)
        height = std::max(height, limits.MinHeight());
    const int oldRight = Left() + Width();
    const int oldBottom = Top() + Height();
    // A right-justified label keeps its right edge. Example: right edge 200 and new width 120 put
    // left at 80.
    const int left = right ? oldRight - width : Left();
    int top = Top();
    if (Layout() == vcl::tlCenter)
        top += (oldHeight - height) / 2;
    else if (Layout() == vcl::tlBottom)
        top = oldBottom - height;
    SetBounds(left, top, width, height);
    // SetBounds may still adjust the size, so the kept edges are pinned again from the actual
    // Width and Height.
    if (right)
        SetLeft(oldRight - Width());
    if (Layout() == vcl::tlBottom)
        SetTop(oldBottom - Height());
    return Width() != oldWidth || Height() != oldHeight;
}

void TRdHtmLabel::Paint() {
    if (IsEmpty(ClientRect()))
        return;
    vcl::TCanvas& canvas = *Canvas();
    canvas.Brush()->SetStyle(vcl::bsClear);
    canvas.SetFont(Font());
    // A measuring paint leaves the background alone; only its layout results are wanted.
    if (!Measuring())
        PaintBackground(canvas, ClientRect());
    const bool sizing = Measuring() && AutoSize();
    vcl::TRect rect = sizing ? SizingRect() : TextArea();
    const rtl::String& markup = Caption();
    // Sizes need no mouse point: without one the renderer skips the
    // hit-testing pass of each line.
    THtmlDrawParams measuring = DrawParams(FMouseHoverLinkId);
    measuring.CalcOnly = true;
    measuring.XPos = measuring.YPos = -1;
    THtmlDrawResult measured;
    // The measuring pass is needed only for auto size or a centred or bottom layout. Otherwise
    // measured stays zero and PlaceVertically leaves a top layout unchanged.
    if (AutoSize() || Layout() != vcl::tlTop) {
        HtmlDrawText(&canvas, FLinkItems, markup, rect, measuring, measured);
        SetFoundTextDrawLine(measured.Lines);
    }
    canvas.Brush()->SetStyle(vcl::bsClear);
    canvas.SetFont(Font());
    canvas.Font()->SetColor(TextColor());
    if (sizing && measured.XSize > 0 && measured.YSize > 0) {
        vcl::TPoint previous{-1, -1};
        // Each size change re-measures at the new width. The loop stops when the size stays the
        // same, when it repeats the previous pass, or after MaxSizingPasses passes.
        for (int pass = 0; pass < MaxSizingPasses && SizeTo(measured); ++pass) {
            if (previous.x == Width() && previous.y == Height())
                break;
            previous = {Width(), Height()};
            rect = SizingRect();
            measured = {};
            HtmlDrawText(&canvas, FLinkItems, markup, rect, measuring, measured);
        }
        // The text is then drawn in exactly the measured block, not in the far-reaching sizing
        // rectangle.
        rect.right = rect.left + measured.XSize;
        rect.bottom = rect.top + measured.YSize;
    }
    PlaceVertically(rect, measured.YSize);
    // A measuring paint only wants the results, which a layout without
    // painting gives alike.
    THtmlDrawParams params = DrawParams(FMouseHoverLinkId);
    params.CalcOnly = Measuring();
    THtmlDrawResult result;
    HtmlDrawText(&canvas, FLinkItems, markup, rect, params, result);
    // This feeds the label's automatic hint in CMHintShow.
    FFoundTextOutOfRect = result.OutOfRect;
    SetFoundTextDrawLine(result.Lines);
    if (!Measuring() && OnPaintEnd)
        OnPaintEnd(this);
}

void TRdHtmLabel::AdjustBounds() {
    // Runs only while Unloaded() holds and no measurement is in progress. MeasuringScope marks the
    // measurement, so the paint triggered by MeasuringPaint takes the sizing path and any
    // AdjustBounds reached from inside it returns at once.
    if (!Unloaded() || Measuring() || ComponentState().Contains(rtl::csDestroying))
        return;
    const auto measuring = MeasuringScope();
    // With auto size and a maximum width, the label first widens to that maximum, so wrapping is
    // measured at the widest allowed width. A right-justified label keeps its right edge.
    if (AutoSize() && Constraints()->MaxWidth() > 0) {
        const int right = Left() + Width();
        SetWidth(Constraints()->MaxWidth());
        if (Alignment() == vcl::taRightJustify)
            SetLeft(right - Width());
    }
    MeasuringPaint();
}

void TRdHtmLabel::CalcHtmlSize(int& htmlWidth, int& htmlHeight, int maxWidth) {
    TMeasureDC dc;
    // Without a measuring device context the outputs are left as the caller passed them.
    if (!dc.Handle())
        return;
    THtmlDrawParams params = DrawParams(-1);
    params.XPos = params.YPos = -1;
    params.CalcOnly = true;
    THtmlDrawResult result;
    vcl::PaintWithCanvas(*Canvas(), dc.Handle(), [&] {
        Canvas()->SetFont(Font());
        HtmlDrawText(Canvas(), FLinkItems, Caption(), vcl::TRect{0, 0, maxWidth, 4096}, params, result);
    });
    htmlWidth = result.XSize;
    htmlHeight = result.YSize;
}

// --- links under the mouse

rtl::String TRdHtmLabel::GetLinkAtPos(int x, int y, vcl::TRect& linkRect, int& linkIndex) {
    // The outputs are reset first, so every early return reports no link.
    linkRect = NoLinkRect;
    linkIndex = -1;
    TMeasureDC dc;
    if (IsEmpty(ClientRect()) || !dc.Handle())
        return {};
    vcl::TRect rect = TextArea();
    // Links are measured in their normal fonts: no link is hovered.
    THtmlDrawParams params = DrawParams(-1);
    params.CalcOnly = true;
    THtmlDrawResult result;
    vcl::PaintWithCanvas(*Canvas(), dc.Handle(), [&] {
        Canvas()->SetFont(Font());
        // A centred or bottom layout is measured and placed first, so the hit test uses the same
        // position as painting.
        if (Layout() != vcl::tlTop) {
            THtmlDrawParams sizes = params;
            sizes.XPos = sizes.YPos = -1;
            THtmlDrawResult measured;
            HtmlDrawText(Canvas(), FLinkItems, Caption(), rect, sizes, measured);
            PlaceVertically(rect, measured.YSize);
        }
        params.XPos = x;
        params.YPos = y;
        HtmlDrawText(Canvas(), FLinkItems, Caption(), rect, params, result);
    });
    if (result.MouseLink < 0)
        return {};
    linkIndex = result.MouseLink;
    linkRect = result.MouseLinkRect;
    // A link's title is preferred over its anchor value.
    return result.Title.empty() ? result.AnchorVal : result.Title;
}

// Repaints the band of a link across the label, on the parent window; the
// whole label for a link without a rectangle. A link whose hover font
// follows its font looks the same hovered, and so does one without an item.
void TRdHtmLabel::RepaintLink(int index, const vcl::TRect& linkRect) {
    const TRdHtmLabelLink* item = FLinkItems->Find(index);
    if (!item || item->FontHover()->ParentFont())
        return;
    if (linkRect.left == -1) {
        Invalidate();
        return;
    }
    // A hidden label is repainted only at design time, and only once its parent window has a
    // handle.
    const bool shown = Visible() || ComponentState().Contains(rtl::csDesigning);
    vcl::TWinControl* window = WindowParent();
    if (!shown || !window || !window->HandleAllocated())
        return;
    // The band spans the label's full width between the link's top and bottom.
    const vcl::TRect band{0, linkRect.top, ClientWidth(), linkRect.bottom};
    // Only the band of the draw buffer is painted again, unless all of it
    // is due anyway.
    TRdSkinClass& skin = *AllSkin();
    // A nonzero DrawBufferTk is cleared and the buffer rectangle becomes the band. Otherwise the
    // band is merged into a pending non-empty rectangle, and an empty one stays empty.
    if (skin.DrawBufferTk() != 0) {
        skin.SetDrawBufferTk(0);
        skin.DrawBufferRect() = band;
    } else if (!win::IsRectEmpty(&skin.DrawBufferRect())) {
        win::UnionRect(&skin.DrawBufferRect(), &skin.DrawBufferRect(), &band);
    }
    const vcl::TPoint origin = ClientToParent({0, 0}, window);
    vcl::TRect onWindow = band;
    win::OffsetRect(&onWindow, origin.x, origin.y);
    // When the label or its window is opaque, the background is not erased before repainting.
    const bool opaque =
        ControlStyle().Contains(vcl::csOpaque) || window->ControlStyle().Contains(vcl::csOpaque);
    win::imports::InvalidateRect(window->Handle(), &onWindow, !opaque);
}

void TRdHtmLabel::HideShownHint() {
    if (auto* hint = rtl::ObjectCast<vcl::TCustomHint>(CustomHint()))
        hint->HideHint();
    else
        vcl::Application->CancelHint();
}

// The hint system takes the label as newly entered and asks it for its
// hint again, now for the link under the mouse.
void TRdHtmLabel::RestartHint(int x, int y) {
    // Clearing the mouse control makes the application treat the label as newly entered. The low
    // word of pos holds x and the high word holds y, so x=10 and y=20 give 0x0014000A.
    vcl::TApplicationInternals::SetMouseControl(vcl::Application, nullptr);
    const auto pos = static_cast<win::LPARAM>((static_cast<std::uint32_t>(y & 0xFFFF) << 16) |
                                              static_cast<std::uint32_t>(x & 0xFFFF));
    rtl::TMessage message{win::WM_MOUSEMOVE, 0, pos, 0};
    vcl::Application->HintMouseMessage(this, message);
}

void TRdHtmLabel::SaveCursor() {
    FCursor_Default = vcl::Screen->Cursor();
}

void TRdHtmLabel::RestoreCursor(vcl::TCursor to) {
    // Works only once a cursor has been saved; the saved value is then dropped.
    if (!FCursor_Default)
        return;
    vcl::Screen->SetCursor(to);
    FCursor_Default.reset();
}

void TRdHtmLabel::MouseMove(vcl::TShiftState shift, int x, int y) {
    // Every new position costs a layout; the same one costs nothing.
    if (x == FMouseX && y == FMouseY)
        return;
    FMouseX = x;
    FMouseY = y;
    // While the mouse is outside (-2), links are not tracked until CM_MOUSEENTER sets the id back
    // to -1.
    if (FMouseHoverLinkId == -2) {
        inherited::MouseMove(shift, x, y);
        return;
    }
    const int oldIndex = FMouseHoverLinkId;
    const vcl::TRect oldRect = FMouseHoverLinkRect;
    vcl::TRect linkRect;
    GetLinkAtPos(x, y, linkRect, FMouseHoverLinkId);
    // The stored rectangle changes only with the link, so RepaintLink gets the old link's
    // rectangle below.
    if (FMouseHoverLinkId != oldIndex)
        FMouseHoverLinkRect = linkRect;
    inherited::MouseMove(shift, x, y);
    if (FMouseHoverLinkId == oldIndex)
        return;
    // The link left behind is repainted in its normal font.
    if (oldIndex != -1)
        RepaintLink(oldIndex, oldRect);
    FollowHover(x, y, oldIndex);
}

// Cursor and hint after the hovered link changed from oldIndex.
void TRdHtmLabel::FollowHover(int x, int y, int oldIndex) {
    const TRdHtmLabelLink* oldItem = FLinkItems->Find(oldIndex);
    const bool oldHint = oldItem && !oldItem->LinkHint().empty();
    // When no link is under the mouse, the cursor saved on entering a link comes back, an old
    // link's hint is hidden, and the label's own hint is asked for again.
    if (FMouseHoverLinkId == -1) {
        if (FCursor_Default)
            RestoreCursor(*FCursor_Default);
        if (oldHint && ShowHint())
            HideShownHint();
        RestartHint(x, y);
        return;
    }
    if (oldIndex == -1)
        SaveCursor();
    if (const TRdHtmLabelLink* item = FLinkItems->Find(FMouseHoverLinkId)) {
        // The cursor is the link's own, or the label's cursor when the link keeps crDefault.
        vcl::Screen->SetCursor(item->Cursor() != vcl::crDefault ? item->Cursor() : Cursor());
        const bool cut = item->FoundTextEllipsis();
        const bool wantsHint = !item->Hint().empty() || AutoShowHint() || (cut && item->AutoShowHint());
        if (wantsHint && ShowHint()) {
            // An automatic hint for uncut text hides only a previous link's hint. A hint of its
            // own, cut text, or a move from another link hides the shown hint before restarting
            // it.
            if (item->AutoShowHint() && !cut) {
                if (oldHint)
                    HideShownHint();
            } else if (!item->Hint().empty() ||
                       (!item->LinkPlainText().empty() && cut && item->AutoShowHint()) || oldIndex != -1) {
                HideShownHint();
            }
            RestartHint(x, y);
        }
    }
    // The newly hovered link is repainted in its hover font.
    RepaintLink(FMouseHoverLinkId, FMouseHoverLinkRect);
}

void TRdHtmLabel::MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) {
    FMouseX = x;
    FMouseY = y;
    // Only a left press records the link it landed on; MouseUp compares it with the release.
    if (button == vcl::mbLeft) {
        vcl::TRect linkRect;
        GetLinkAtPos(x, y, linkRect, FMouseDownLinkId);
    }
    inherited::MouseDown(button, shift, x, y);
}

void TRdHtmLabel::MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) {
    FMouseX = x;
    FMouseY = y;
    inherited::MouseUp(button, shift, x, y);
    const int down = FMouseDownLinkId;
    // Both ids are cleared before the click handler runs, so a handler that re-enters mouse
    // handling starts clean.
    const bool same = down == FMouseUpLinkId;
    FMouseDownLinkId = -1;
    FMouseUpLinkId = -1;
    if (button != vcl::mbLeft || !same)
        return;
    if (TRdHtmLabelLink* item = FLinkItems->Find(down); item && item->OnClick)
        item->OnClick(item);
}

// --- messages

void TRdHtmLabel::CMHintShow(rtl::TMessage& message) {
    vcl::THintInfo* info = vcl::TCMHintShow<vcl::THintInfo>(message).HintInfo();
    if (!info)
        return;
    if (const TRdHtmLabelLink* item = FLinkItems->Find(FMouseHoverLinkId)) {
        const bool cut = item->FoundTextEllipsis();
        // A link's own hint shows unless the link is set to auto-hint and its text is not cut.
        // Without its own hint, a cut link with AutoShowHint shows its plain text instead.
        const bool ownHint = !item->Hint().empty() && (!item->AutoShowHint() || cut);
        const bool textHint =
            item->Hint().empty() && item->AutoShowHint() && !item->LinkPlainText().empty() && cut;
        if (ownHint || textHint) {
            info->HintStr = ownHint ? item->Hint() : item->LinkPlainText();
            // Leaving the link's box asks for the hint again.
            if (!IsEmpty(FMouseHoverLinkRect))
                info->CursorRect = FMouseHoverLinkRect;
            FireShowHint(OnShowHint, message, *info);
            return;
        }
    }
    // Otherwise the label's own hint applies, with automatic hinting for text cut off by the
    // label.
    if (AutoShowHint())
        ApplyAutoShowHint(*info, FFoundTextOutOfRect, Hint(), FPlainText);
    FireShowHint(OnShowHint, message, *info);
}

void TRdHtmLabel::CMMouseLeave(rtl::TMessage& message) {
    FMouseX = -1;
    FMouseY = -1;
    FMouseDownLinkId = -1;
    FMouseUpLinkId = -1;
    if (FMouseHoverLinkId >= 0) {
        const int index = FMouseHoverLinkId;
        // Setting -2 marks the mouse as outside before repainting, so the link is drawn in its
        // normal font.
        FMouseHoverLinkId = -2;
        RepaintLink(index, FMouseHoverLinkRect);
        FMouseHoverLinkRect = NoLinkRect;
    }
    RestoreCursor(vcl::crDefault);
    inherited::Dispatch(message);
}

void TRdHtmLabel::FollowLabelFont() {
    for (int i = 0; i < FLinkItems->Count(); ++i)
        FLinkItems->Items(i)->FollowLabelFont();
}

void TRdHtmLabel::ReadState(rtl::TReader* reader) {
    inherited::ReadState(reader);
    // After streaming, the link fonts that follow the label's font take it over.
    FollowLabelFont();
}

void TRdHtmLabel::Dispatch(rtl::TMessage& message) {
    switch (message.Msg) {
    case win::WM_LBUTTONUP: {
        const vcl::TWMMouse mouse(message);
        vcl::TRect linkRect;
        // The release link is found before the inherited dispatch reaches MouseUp. A release on
        // another link clears the press, so no click fires.
        GetLinkAtPos(mouse.XPos(), mouse.YPos(), linkRect, FMouseUpLinkId);
        if (FMouseUpLinkId != FMouseDownLinkId)
            FMouseDownLinkId = -1;
        inherited::Dispatch(message);
        break;
    }
    case vcl::CM_FONTCHANGED:
        FollowLabelFont();
        inherited::Dispatch(message);
        break;
    case vcl::CM_HINTSHOW:
        CMHintShow(message);
        break;
    case vcl::CM_MOUSEENTER:
        // Only an entry message with LParam 0 ends the outside state and resumes link tracking.
        if (message.LParam == 0 && FMouseHoverLinkId == -2)
            FMouseHoverLinkId = -1;
        inherited::Dispatch(message);
        break;
    case vcl::CM_MOUSELEAVE:
        if (message.LParam == 0)
            CMMouseLeave(message);
        else
            inherited::Dispatch(message);
        break;
    case CM_RDFONTCHANGE: {
        // NOLINTNEXTLINE(performance-no-int-to-ptr): the broadcast carries its parameters' address.
        auto* params = reinterpret_cast<TCNFontChangeParams*>(message.LParam);
        for (int i = 0; params && i < FLinkItems->Count(); ++i) {
            FLinkItems->Items(i)->Font()->UpdateFromParams(*params);
            FLinkItems->Items(i)->FontHover()->UpdateFromParams(*params);
        }
        inherited::Dispatch(message);
        break;
    }
    default:
        inherited::Dispatch(message);
    }
}

} // namespace skin
