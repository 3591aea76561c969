/*
 * Implements a windowless label that draws its caption over an optional background picture inside
 * a text border, and can size itself to that caption. Property setters store a value and repaint;
 * the ones that change text layout also call AdjustBounds. AdjustBounds measures through
 * DoDrawText with DT_CALCRECT on a memory DC, in MeasureAndSize. It then runs MeasuringPaint, so
 * Paint refreshes FLastTextRect and the Found results without showing anything. FBoundsAdjusting
 * marks these measuring passes: while it is set, AdjustBounds and Resize start no new measuring,
 * and Paint skips the background and OnPaintEnd.
 */
#include "skin/controls/RdCustomLabel.h"

#include "platform/rtl/Published.h"
#include "platform/vcl/Brush.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/ControlCanvas.h"
#include "platform/vcl/ControlInternals.h"
#include "platform/vcl/HintInfo.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/Pen.h"
#include "platform/vcl/Picture.h"
#include "platform/vcl/SizeConstraints.h"
#include "platform/vcl/WinControl.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/Input.h"
#include "skin/controls/ControlText.h"
#include "skin/controls/FlagScope.h"
#include "skin/framework/RdControlCanvas.h"
#include "skin/framework/RdFont.h"
#include "skin/framework/RdSizeConstraints.h"
#include "skin/framework/ShadowGlow.h"
#include "skin/framework/SkinClass.h"
#include "skin/imaging/AlphaCanvas.h"
#include "skin/imaging/AlphaTextOut.h"
#include "skin/imaging/DesignGraphic.h"
#include "skin/imaging/DesignRect.h"

#include <algorithm>
#include <cstdlib>

namespace skin {

RTL_IMPLEMENT_CLASS(TRdCustomLabel)

// clang-format off
RTL_PUBLISHED(TRdCustomLabel) {
    Property(u"OnPaintImage", &TRdCustomLabel::OnPaintImage, &TRdCustomLabel::OnPaintImage);
    Property(u"OnPaintEnd", &TRdCustomLabel::OnPaintEnd, &TRdCustomLabel::OnPaintEnd);
    // The three Found results are published as read-only and are not stored, since every paint
    // recomputes them.
    Property(u"FoundTextEllipsis", &TRdCustomLabel::FoundTextEllipsis).Stored(false);
    Property(u"FoundTextWordBreak", &TRdCustomLabel::FoundTextWordBreak).Stored(false);
    Property(u"FoundTextDrawLine", &TRdCustomLabel::FoundTextDrawLine).Stored(false);
}
// clang-format on

namespace {

// Indexed by FEllipsisPosition in DoDrawText; entry 0 is not read there, because epNone skips the
// ellipsis branch.
constexpr win::UINT EllipsisFlags[] = {0, win::DT_PATH_ELLIPSIS, win::DT_END_ELLIPSIS,
                                       win::DT_WORD_ELLIPSIS | win::DT_END_ELLIPSIS};
// Mask used to strip every ellipsis flag when measuring the whole wrapped height or the caption on
// one unwrapped line.
constexpr win::UINT AnyEllipsis = win::DT_PATH_ELLIPSIS | win::DT_END_ELLIPSIS | win::DT_WORD_ELLIPSIS;

int RectHeight(const vcl::TRect& r) {
    return r.bottom - r.top;
}

int RectWidth(const vcl::TRect& r) {
    return r.right - r.left;
}

} // namespace

TRdCustomLabel::TRdCustomLabel(rtl::TComponent* owner)
    : TRdGraphicControl(owner), FTextBorder(new TDesignRect), FBackground(new vcl::TPicture),
      FBackgroundOption(new TDesignRect) {
    // csSetCaption is excluded because SetName keeps the caption in step with the name itself;
    // csOpaque starts excluded because FTransparent defaults to true.
    vcl::TControlStyle& style = vcl::TControlInternals::ControlStyle(this);
    style.Exclude(vcl::csSetCaption);
    style.Exclude(vcl::csOpaque);
    style.Include(vcl::csReplicatable);
    FTextBorder->OnChange = rtl::TNotifyEvent(this, &TRdCustomLabel::TextBorderChanged);
    FBackground->OnChange = rtl::TNotifyEvent(this, &TRdCustomLabel::BackgroundChanged);
    FBackgroundOption->OnChange = rtl::TNotifyEvent(this, &TRdCustomLabel::BackgroundChanged);
    // The previous constraints handler is kept so ConstraintsChanged can chain to it as a
    // measuring step.
    FOldConstraintsChange = Constraints()->OnChange;
    Constraints()->OnChange = rtl::TNotifyEvent(this, &TRdCustomLabel::ConstraintsChanged);
    SetBounds(Left(), Top(), 65, 17);
}

TRdCustomLabel::~TRdCustomLabel() {
    // Detached first so that BackgroundChanged, which reads FBackgroundOption, cannot be reached
    // while the owned objects are being freed.
    FBackground->OnChange.Clear();
    delete FBackground;
    delete FBackgroundOption;
    delete FTextBorder;
}

bool TRdCustomLabel::Unloaded() const {
    const rtl::TComponentState state = ComponentState();
    return !state.Contains(rtl::csLoading) && !state.Contains(rtl::csReading);
}

// --- properties

void TRdCustomLabel::SetCaption(const rtl::String& value) {
    // An unchanged caption returns early, so no text-changed round or re-measure happens.
    if (value == FCaption)
        return;
    FCaption = value;
    // The flag is held for the duration of Perform, so CMTextChanged knows the change came from
    // here. It then only re-measures and repaints, instead of calling SetCaption again.
    TFlagScope announced(FCaptionAnnounced);
    Perform(vcl::CM_TEXTCHANGED, 0, vcl::TextChangedByProperty);
}

void TRdCustomLabel::SetAlignment(vcl::TAlignment value) {
    if (FAlignment == value)
        return;
    FAlignment = value;
    Invalidate();
}

void TRdCustomLabel::SetLayout(vcl::TTextLayout value) {
    if (FLayout == value)
        return;
    FLayout = value;
    Invalidate();
}

void TRdCustomLabel::SetShowAccelChar(bool value) {
    if (FShowAccelChar == value)
        return;
    FShowAccelChar = value;
    Invalidate();
}

void TRdCustomLabel::SetGlowSize(int value) {
    if (FGlowSize == value)
        return;
    FGlowSize = value;
    Invalidate();
}

void TRdCustomLabel::SetFontDisabledColor(vcl::TColor value) {
    if (FFontDisabledColor == value)
        return;
    FFontDisabledColor = value;
    Invalidate();
}

void TRdCustomLabel::SetEllipsisPosition(vcl::TEllipsisPosition value) {
    if (FEllipsisPosition == value)
        return;
    FEllipsisPosition = value;
    // Ellipsis, word wrap and character wrap change the measured text, so the bounds are
    // recomputed before the repaint.
    AdjustBounds();
    Invalidate();
}

void TRdCustomLabel::SetWordWrap(bool value) {
    if (FWordWrap == value)
        return;
    FWordWrap = value;
    AdjustBounds();
    Invalidate();
}

void TRdCustomLabel::SetWrapChar(bool value) {
    if (FWrapChar == value)
        return;
    FWrapChar = value;
    AdjustBounds();
    Invalidate();
}

void TRdCustomLabel::SetAutoSize(bool value) {
    if (FAutoSize == value)
        return;
    FAutoSize = value;
    // Turning AutoSize off keeps the current bounds; only turning it on triggers a measure.
    if (value)
        AdjustBounds();
}

void TRdCustomLabel::SetTransparent(bool value) {
    if (FTransparent == value)
        return;
    FTransparent = value;
    UpdateOpaque();
    Invalidate();
}

void TRdCustomLabel::SetAutoShowHint(bool value) {
    if (FAutoShowHint == value)
        return;
    FAutoShowHint = value;
    SetShowHint(true);
}

bool TRdCustomLabel::FontAntialiased() const {
    return Font()->Antialiased();
}

void TRdCustomLabel::SetFontAntialiased(bool value) {
    Font()->SetAntialiased(value);
}

void TRdCustomLabel::SetFocusControl(vcl::TWinControl* value) {
    if (FFocusControl == value)
        return;
    if (FFocusControl)
        RemoveFreeNotification(FFocusControl);
    FFocusControl = value;
    // Registering for free notification lets Notification clear FFocusControl when that control is
    // destroyed.
    if (value)
        FreeNotification(value);
}

void TRdCustomLabel::SetTextBorder(TDesignRect* value) {
    FTextBorder->Assign(value);
}

void TRdCustomLabel::SetBackground(vcl::TPicture* value) {
    FBackground->Assign(value);
}

void TRdCustomLabel::SetBackgroundOption(TDesignRect* value) {
    FBackgroundOption->Assign(value);
}

void TRdCustomLabel::Notification(rtl::TComponent* component, rtl::TOperation operation) {
    inherited::Notification(component, operation);
    if (operation == rtl::opRemove && component == FFocusControl)
        FFocusControl = nullptr;
}

void TRdCustomLabel::SetName(const rtl::String& value) {
    // The test runs before inherited::SetName, so it sees the name the label had before the
    // rename.
    const bool follows = CaptionFollowsName(*this, FCaption);
    inherited::SetName(value);
    if (follows)
        SetCaption(value);
}

// --- change handlers

void TRdCustomLabel::UpdateOpaque() {
    vcl::TControlStyle& style = vcl::TControlInternals::ControlStyle(this);
    // csOpaque is set only when the label fully covers its area: not transparent, colour alpha
    // 255, draw scale at least 100 and draw alpha at least 255. Otherwise the parent has to paint
    // beneath it.
    if (!FTransparent && ColorAlpha(Color()) == 255 && AllSkin()->DrawScale() >= 100 &&
        AllSkin()->DrawAlpha() >= 255)
        style.Include(vcl::csOpaque);
    else
        style.Exclude(vcl::csOpaque);
}

void TRdCustomLabel::BackgroundChanged(rtl::TObject* /*sender*/) {
    // A background option with nothing set gets defaults from the picture: a 90×60 picture gives
    // 30 and 20 as the first two values, and the other two are SameAsFirst.
    if (FBackgroundOption->ChangeEmpty())
        FBackgroundOption->SetValue(FBackground->Width() / 3, FBackground->Height() / 3,
                                    TDesignRect::SameAsFirst, TDesignRect::SameAsFirst);
    // No repaint while the component is loading or reading.
    if (Unloaded())
        Invalidate();
}

void TRdCustomLabel::TextBorderChanged(rtl::TObject* /*sender*/) {
    AdjustBounds();
    Invalidate();
}

// The old handler runs as a measuring step; the edge the text is aligned
// to stays where it was.
void TRdCustomLabel::ConstraintsChanged(rtl::TObject* sender) {
    // The right and bottom edges are recorded before the old handler can resize the control.
    const int right = Left() + Width();
    const int bottom = Top() + Height();
    {
        // While the old handler runs, FBoundsAdjusting is set, so any Resize or AdjustBounds it
        // triggers does not start measuring.
        TFlagScope measuring(FBoundsAdjusting);
        if (FOldConstraintsChange)
            FOldConstraintsChange(sender);
    }
    // For example, a right-aligned label at Left 100 and Width 50 (right edge 150) that shrinks to
    // 40 moves to Left 110.
    if (FAlignment == vcl::taRightJustify)
        SetLeft(right - Width());
    if (FLayout == vcl::tlBottom)
        SetTop(bottom - Height());
    AdjustBounds();
}

void TRdCustomLabel::Loaded() {
    inherited::Loaded();
    AdjustBounds();
}

void TRdCustomLabel::Resize() {
    // Only labels that auto-size, cut with an ellipsis or wrap have results that depend on their
    // size, so only they repaint off-screen on a resize.
    const bool measures = FAutoSize || FEllipsisPosition != vcl::epNone || FWordWrap;
    if (Unloaded() && !FBoundsAdjusting && measures)
        MeasuringPaint();
    inherited::Resize();
}

// --- painting

vcl::TRect TRdCustomLabel::TextArea() const {
    const vcl::TRect client = ClientRect();
    return {client.left + FTextBorder->Left(), client.top + FTextBorder->Top(),
            client.right - FTextBorder->Right(), client.bottom - FTextBorder->Bottom()};
}

win::UINT TRdCustomLabel::BaseFormat() const {
    win::UINT format = win::DT_EXPANDTABS;
    if (FWordWrap)
        format |= win::DT_WORDBREAK;
    if (FAlignment == vcl::taRightJustify)
        format |= win::DT_RIGHT;
    else if (FAlignment == vcl::taCenter)
        format |= win::DT_CENTER;
    if (FWrapChar)
        format |= win::DT_EDITCONTROL;
    return format;
}

int TRdCustomLabel::LineHeight(vcl::TCanvas* canvas) const {
    return TextLineHeight(canvas, Font());
}

vcl::TColor TRdCustomLabel::TextColor() const {
    if (!Enabled())
        return FFontDisabledColor != vcl::clDefault ? FFontDisabledColor : Font()->Color();
    // A clDefault pressed or hover colour falls through to the next state; being disabled takes
    // precedence over both.
    if (FMouseLDown && FFontDownColor != vcl::clDefault)
        return FFontDownColor;
    if (FMouseEnter && FFontHoverColor != vcl::clDefault)
        return FFontHoverColor;
    return Font()->Color();
}

void TRdCustomLabel::Paint() {
    vcl::TCanvas& canvas = *Canvas();
    canvas.SetFont(Font());
    const vcl::TRect client = ClientRect();
    // Measuring paints skip the background, because only the text results matter to them.
    if (!FBoundsAdjusting)
        PaintBackground(canvas, client);
    // The brush set here is what the text drawing sees: solid in Color when the label is opaque,
    // clear otherwise.
    if (!FTransparent && ColorAlpha(Color()) == 255) {
        canvas.Brush()->SetColor(Color());
        canvas.Brush()->SetStyle(vcl::bsSolid);
    } else {
        canvas.Brush()->SetStyle(vcl::bsClear);
    }
    vcl::TRect rect = TextArea();
    win::UINT flags = BaseFormat();
    // Vertical layout, for example: a text area 40 high with measured text 16 high leaves 24 free;
    // tlBottom shifts the rectangle down 24, tlCenter down 12.
    if (FLayout != vcl::tlTop) {
        vcl::TRect measured = rect;
        DoDrawText(&canvas, measured, flags | win::DT_CALCRECT | win::DT_NOCLIP, false);
        const int free = rect.bottom - measured.bottom;
        const int shift = FLayout == vcl::tlBottom ? free : free / 2;
        rect.top += shift;
        rect.bottom += shift;
    }
    if (FWrapChar && FEllipsisPosition == vcl::epNone)
        flags |= win::DT_NOCLIP;
    // Reset before drawing, because DoDrawText sets each of them again only on the paths that
    // decide it, so no stale value from an earlier paint survives.
    FFoundTextEllipsis = false;
    FFoundTextWordBreak = false;
    if (Font()->ShadowGlow()->Enabled())
        flags |= DT_ALPHAGLOW;
    DoDrawText(&canvas, rect, flags, false);
    // OnPaintEnd fires only for visible paints, not for measuring ones.
    if (!FBoundsAdjusting && OnPaintEnd)
        OnPaintEnd(this);
}

void TRdCustomLabel::PaintBackground(vcl::TCanvas& canvas, const vcl::TRect& client) {
    if (!FTransparent) {
        if (Color() != vcl::clNone) {
            canvas.Brush()->SetColor(Color());
            canvas.Brush()->SetStyle(vcl::bsSolid);
            canvas.FillRect(client);
        }
    } else if (ComponentState().Contains(rtl::csDesigning) && !FBackground->Graphic()) {
        canvas.Pen()->SetStyle(vcl::psDash);
        canvas.Pen()->SetMode(vcl::pmNot);
        canvas.Brush()->SetStyle(vcl::bsClear);
        canvas.Rectangle(client);
    }
    // The picture is drawn over any colour fill, laid out by FBackgroundOption.
    if (vcl::TGraphic* graphic = FBackground->Graphic())
        DrawDesignGraphic(&canvas, graphic, client, FBackgroundOption, nullptr);
    if (OnPaintImage)
        OnPaintImage(this);
}

void TRdCustomLabel::DoDrawText(vcl::TCanvas* canvas, vcl::TRect& rect, win::UINT flags, bool firstPass) {
    const rtl::String caption = GetLabelText();
    rtl::String text = caption;
    const bool measuring = (flags & win::DT_CALCRECT) != 0;
    // When measuring, an empty caption, or a lone "&" that would be consumed as an accelerator
    // prefix, gets a trailing space so the result keeps the height of one line.
    if (measuring && (text.empty() || (FShowAccelChar && text == u"&")))
        text += u' ';
    // Reached only when drawing, since measuring added a space: a zero-height rectangle at the top
    // is recorded, with no lines.
    if (text.empty()) {
        FLastTextRect = {rect.left, rect.top, rect.right, rect.top};
        FFoundTextDrawLine = 0;
        return;
    }
    // Without ShowAccelChar, ampersands are drawn literally.
    if (!FShowAccelChar)
        flags |= win::DT_NOPREFIX;
    const int lineHeight = LineHeight(canvas);
    bool tentative = false;
    // The ellipsis is left out of the first measuring round of AdjustBounds. The caption is first
    // measured whole, and the ellipsis applies only when a second round is needed.
    if (!firstPass && FEllipsisPosition != vcl::epNone) {
        if (!measuring) {
            // Drawing presumes a cut here; the flag is settled at the end by comparing the drawn
            // string with the caption.
            FFoundTextEllipsis = true;
            tentative = true;
        }
        flags &= ~win::DT_EXPANDTABS;
        flags |= EllipsisFlags[FEllipsisPosition];
        if (FWordWrap &&
            (FEllipsisPosition == vcl::epEndEllipsis || FEllipsisPosition == vcl::epWordEllipsis)) {
            // Drawing lays out only the lines inside the rectangle, so the
            // wrapped text's whole height is measured.
            vcl::TRect whole = rect;
            rtl::String probe = text;
            DrawCanvasText(canvas, probe, whole,
                           (flags | win::DT_CALCRECT) & ~(win::DT_NOCLIP | AnyEllipsis));
            // For example, with lineHeight 16, a text area 40 high and wrapped text 64 high, lines
            // is 2 and the rectangle ends at top + 32, so the third line is dropped.
            if (RectHeight(whole) > RectHeight(rect)) {
                // The max keeps at least one line, even when the text area is shorter than a line.
                const int lines = std::max(1, RectHeight(rect) / lineHeight);
                rect.bottom = rect.top + lines * lineHeight;
                if (!FWrapChar) {
                    // Off-screen, into a rectangle one pixel shorter than the
                    // lines: the last line shows partly and carries the cut.
                    vcl::TRect cut{rect.left, rect.top + 10000, rect.right, rect.bottom + 10000 - 1};
                    // DT_MODIFYSTRING writes the cut text back into text, so the later draw or
                    // measure uses the shortened string.
                    DrawCanvasText(canvas, text, cut,
                                   (flags & ~(win::DT_CALCRECT | win::DT_NOCLIP)) | win::DT_MODIFYSTRING);
                }
                if (measuring) {
                    DrawCanvasText(canvas, text, rect, flags);
                    // Measuring returns a height of whole lines, so AutoSize sizes the label to
                    // exactly the lines kept.
                    rect.bottom = rect.top + lines * lineHeight;
                    FFoundTextDrawLine = lines;
                    return;
                }
            }
        }
    }
    canvas->Font()->SetColor(TextColor());
    const vcl::TRect area = rect;
    // What was drawn, to tell whether the text was cut.
    const win::UINT drawFlags = measuring || !(flags & AnyEllipsis) ? flags : flags | win::DT_MODIFYSTRING;
    const int height = DrawCanvasText(canvas, text, rect, drawFlags);
    // A right-aligned measure is repeated without DT_RIGHT, and that rectangle is kept when the
    // height matches, so the measured rectangle does not depend on right alignment.
    if (measuring && (flags & win::DT_RIGHT)) {
        vcl::TRect unaligned = area;
        rtl::String again = text;
        if (DrawCanvasText(canvas, again, unaligned, flags & ~win::DT_RIGHT) == height)
            rect = unaligned;
    }
    // For example, a height of 48 with lineHeight 16 gives 3 lines; a zero lineHeight gives 0
    // rather than dividing by zero.
    FFoundTextDrawLine = lineHeight > 0 ? height / lineHeight : 0;
    if (measuring)
        return;
    // The drawn text, possibly shortened, is measured again to find the rectangle it actually
    // took. Its height is clamped to what was drawn, and it is placed by alignment: an area from
    // 10 to 110 with centred text 40 wide gives left 40 and right 80.
    vcl::TRect real = area;
    rtl::String drawn = text;
    DrawCanvasText(canvas, drawn, real, (flags | win::DT_CALCRECT) & ~win::DT_MODIFYSTRING);
    real.bottom = std::min<int>(real.bottom, real.top + height);
    const int width = RectWidth(real);
    if (FAlignment == vcl::taRightJustify)
        real.left = area.right - width;
    else if (FAlignment == vcl::taCenter)
        real.left = area.left + (RectWidth(area) - width) / 2;
    real.right = real.left + width;
    FLastTextRect = real;
    if (tentative)
        FFoundTextEllipsis = text != caption;
    if (FWordWrap) {
        vcl::TRect oneLine = area;
        rtl::String plain = caption;
        DrawCanvasText(canvas, plain, oneLine,
                       (flags | win::DT_CALCRECT) &
                           ~(win::DT_WORDBREAK | AnyEllipsis | win::DT_MODIFYSTRING));
        // A word break is found when the caption measured on one unwrapped line is shorter than
        // the drawn rectangle, for example 16 against 32.
        FFoundTextWordBreak = RectHeight(oneLine) < RectHeight(FLastTextRect);
    }
}

void TRdCustomLabel::MeasuringPaint() {
    TMeasureDC dc;
    TFlagScope measuring(FBoundsAdjusting);
    vcl::PaintWithCanvas(*Canvas(), dc.Handle(), [&] { Paint(); });
}

// One measuring round of AdjustBounds: the caption measured in the client
// rectangle less the borders, the bounds set to it.
bool TRdCustomLabel::MeasureAndSize(win::HDC dc, bool firstPass) {
    // The right edge is saved so a right-aligned label can be re-anchored to it after SetBounds.
    const int right = Left() + Width();
    const int bw = FTextBorder->Left() + FTextBorder->Right();
    const int bh = FTextBorder->Top() + FTextBorder->Bottom();
    vcl::TRect rect = TextArea();
    vcl::PaintWithCanvas(*Canvas(), dc, [&] {
        Canvas()->SetFont(Font());
        DoDrawText(Canvas(), rect, BaseFormat() | win::DT_CALCRECT, firstPass);
    });
    const vcl::TSizeConstraints& limits = *Constraints();
    // Each size is the text plus the borders, then bounded by the constraints that are set: text
    // 80 wide with borders 4 and 4 under a MaxWidth of 70 gives 70.
    int width = RectWidth(rect) + bw;
    if (limits.MinWidth() > 0)
        width = std::max(width, limits.MinWidth());
    if (limits.MaxWidth() > 0)
        width = std::min(width, limits.MaxWidth());
    int height = RectHeight(rect) + bh;
    if (limits.MinHeight() > 0)
        height = std::max(height, limits.MinHeight());
    if (limits.MaxHeight() > 0)
        height = std::min(height, limits.MaxHeight());
    int left = Left();
    if (FAlignment == vcl::taRightJustify) {
        // When MinWidth equals MaxWidth, the width cannot change, so Left is left alone.
        const bool fixedWidth = limits.MinWidth() > 0 && limits.MinWidth() == limits.MaxWidth();
        if (!fixedWidth)
            left += Width() - width;
    }
    int top = Top();
    // Layout anchors the vertical position: tlCenter keeps the middle and tlBottom keeps the
    // bottom edge. Height 30 shrinking to 20 under tlCenter moves Top down 5.
    if (FLayout == vcl::tlCenter)
        top += (Height() - height) / 2;
    else if (FLayout == vcl::tlBottom)
        top += Height() - height;
    SetBounds(left, top, width, height);
    // Re-anchors to the saved right edge, using the width SetBounds actually applied.
    if (FAlignment == vcl::taRightJustify)
        SetLeft(right - Width());
    const vcl::TRect now = ClientRect();
    // Settled when the client area less the borders matches the measured text exactly. A mismatch
    // means the size was changed on the way, so with an ellipsis AdjustBounds measures again with
    // the ellipsis applied.
    return RectWidth(now) - bw == RectWidth(rect) && RectHeight(now) - bh == RectHeight(rect);
}

void TRdCustomLabel::AdjustBounds() {
    const rtl::TComponentState state = ComponentState();
    // Ignored while a measuring pass runs, during destruction or while streaming; Loaded calls it
    // once streaming ends.
    if (FBoundsAdjusting || state.Contains(rtl::csDestroying) || !Unloaded())
        return;
    const bool ellipsis = FEllipsisPosition != vcl::epNone;
    if (!FAutoSize && !ellipsis && !FWordWrap)
        return;
    // Without AutoSize the bounds stay as they are; only the paint results are refreshed.
    if (!FAutoSize) {
        MeasuringPaint();
        return;
    }
    // One memory DC is shared by both measuring rounds.
    TMeasureDC dc;
    {
        TFlagScope measuring(FBoundsAdjusting);
        const int right = Left() + Width();
        // With a MaxWidth, the label first widens to it, so wrapping is measured against the
        // widest allowed line.
        if (Constraints()->MaxWidth() > 0) {
            SetWidth(Constraints()->MaxWidth());
            if (FAlignment == vcl::taRightJustify)
                SetLeft(right - Width());
        }
        const bool settled = MeasureAndSize(dc.Handle(), true);
        if (ellipsis && !settled)
            MeasureAndSize(dc.Handle(), false);
    }
    // Runs after the scope ends, so this paint refreshes the Found results and LastTextRect at the
    // final size.
    if (ellipsis || FWordWrap)
        MeasuringPaint();
}

// --- messages

void TRdCustomLabel::MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) {
    // The colour is compared before and after, so only a visible change repaints.
    const vcl::TColor before = TextColor();
    if (button == vcl::mbLeft)
        FMouseLDown = true;
    inherited::MouseDown(button, shift, x, y);
    if (TextColor() != before)
        Invalidate();
}

void TRdCustomLabel::MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) {
    const vcl::TColor before = TextColor();
    if (button == vcl::mbLeft) {
        FMouseLDown = false;
        // A left release outside the control's bounds also clears hover, so the hover colour does
        // not remain.
        if (x < 0 || y < 0 || x >= Width() || y >= Height())
            FMouseEnter = false;
    }
    inherited::MouseUp(button, shift, x, y);
    if (TextColor() != before)
        Invalidate();
}

void TRdCustomLabel::MouseEntered() {
    const vcl::TColor before = TextColor();
    FMouseEnter = true;
    if (TextColor() != before)
        Invalidate();
}

void TRdCustomLabel::MouseLeft() {
    const vcl::TColor before = TextColor();
    FMouseEnter = false;
    FMouseLDown = false;
    if (TextColor() != before)
        Invalidate();
}

void TRdCustomLabel::CMTextChanged(rtl::TMessage& message) {
    // The change came from SetCaption, so the caption is already stored; only the size and the
    // picture need updating.
    if (FCaptionAnnounced) {
        AdjustBounds();
        Invalidate();
        return;
    }
    static_cast<void>(message);
    // A text change made elsewhere is routed through SetCaption, which stores it and announces it
    // again with the flag set.
    SetCaption(Text());
}

void TRdCustomLabel::CMHintShow(rtl::TMessage& message) {
    vcl::THintInfo* info = vcl::TCMHintShow<vcl::THintInfo>(message).HintInfo();
    // ApplyAutoShowHint is told whether the last paint cut the text, alongside the hint and the
    // full caption.
    if (FAutoShowHint && info)
        ApplyAutoShowHint(*info, FFoundTextEllipsis, Hint(), FCaption);
    inherited::Dispatch(message);
    // OnShowHint is fired after the inherited handling, so it sees the hint info as that handling
    // left it.
    if (info)
        FireShowHint(OnShowHint, message, *info);
}

void TRdCustomLabel::CMDialogChar(rtl::TMessage& message) {
    const auto key = static_cast<char16_t>(message.WParam);
    // Anything that is not this label's own enabled accelerator with a focus target goes to the
    // default handling.
    if (!FFocusControl || !Enabled() || !FShowAccelChar || !IsAccelerator(key, FCaption)) {
        inherited::Dispatch(message);
        return;
    }
    if (CanTakeFocus(FFocusControl))
        win::SetFocus(FFocusControl->Handle());
    // Result 1 marks the character as handled, even when the focus control cannot take focus.
    message.Result = 1;
}

void TRdCustomLabel::Dispatch(rtl::TMessage& message) {
    switch (message.Msg) {
    case vcl::CM_TEXTCHANGED:
        CMTextChanged(message);
        break;
    case vcl::CM_HINTSHOW:
        CMHintShow(message);
        break;
    case vcl::CM_DIALOGCHAR:
        CMDialogChar(message);
        break;
    case vcl::CM_MOUSEENTER:
        inherited::Dispatch(message);
        if (message.LParam == 0)
            MouseEntered();
        break;
    case vcl::CM_MOUSELEAVE:
        inherited::Dispatch(message);
        if (message.LParam == 0)
            MouseLeft();
        break;
    case vcl::CM_FONTCHANGED:
        inherited::Dispatch(message);
        // A font change alters the text metrics, so the bounds are re-measured.
        AdjustBounds();
        break;
    case vcl::CM_COLORCHANGED:
        inherited::Dispatch(message);
        // A colour change can change whether the label counts as opaque.
        UpdateOpaque();
        break;
    default:
        inherited::Dispatch(message);
    }
}

} // namespace skin
