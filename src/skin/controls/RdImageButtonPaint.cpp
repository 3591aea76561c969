// TRdImageButton: painting. The state picture (or the hover cross-fade),
// the click mask, the caption with its layout rules, the icon and the check
// box.

#include "platform/pixel/PixelMath.h"
#include "platform/vcl/Brush.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Pen.h"
#include "platform/vcl/Picture.h"
#include "platform/win/gdi/Gdi.h"
#include "skin/controls/ControlText.h"
#include "skin/controls/RdImageButton.h"
#include "skin/framework/RdControlCanvas.h"
#include "skin/framework/RdFont.h"
#include "skin/framework/ShadowGlow.h"
#include "skin/imaging/AlphaTextOut.h"
#include "skin/imaging/DesignGraphic.h"
#include "skin/imaging/DesignRect.h"
#include "skin/imaging/PngImage.h"
#include "skin/imaging/PngImageCanvas.h"
#include "skin/imaging/RdGraphic.h"

#include <algorithm>

namespace skin {

namespace {

// A picture whose graphic has zero width counts as empty, so every state lookup below falls
// through to its next choice.
bool Filled(const vcl::TPicture* picture) {
    return picture->Graphic() && picture->Width() > 0;
}

int RectW(const vcl::TRect& r) {
    return r.right - r.left;
}

int RectH(const vcl::TRect& r) {
    return r.bottom - r.top;
}

vcl::TRect Bounds(int left, int top, int width, int height) {
    return {left, top, left + width, top + height};
}

// The alpha is clamped before it is narrowed to a byte, so 300 gives 255 and -5 gives 0 instead of
// wrapping. AC_SRC_ALPHA makes each pixel's own alpha count as well.
win::BLENDFUNCTION Opacity(int alpha) {
    return {win::AC_SRC_OVER, 0, static_cast<win::BYTE>(std::clamp(alpha, 0, 255)), win::AC_SRC_ALPHA};
}

// Left justification needs no flag because DT_LEFT is zero.
win::UINT AlignFlag(vcl::TAlignment alignment) {
    return alignment == vcl::taRightJustify ? win::DT_RIGHT : alignment == vcl::taCenter ? win::DT_CENTER : 0;
}

// A library picture without margins draws itself: the canvas's stretch draw
// would first select its font, pen and brush, which a picture never uses.
// The pixels are the same.
void DrawPicture(vcl::TCanvas& canvas, vcl::TGraphic* graphic, const vcl::TRect& rect,
                 const TDesignRect* option) {
    if (rtl::ObjectCast<TRdGraphic>(graphic) && (!option || option->Empty())) {
        canvas.RequiredState({vcl::csHandleValid});
        graphic->Draw(&canvas, rect);
        return;
    }
    DrawDesignGraphic(&canvas, graphic, rect, option, nullptr);
}

} // namespace

// --- pictures by state

vcl::TGraphic* TRdImageButton::StateGraphic() const {
    // The pressed picture applies only while the pointer is still over the button. Hover is
    // ignored when the control is disabled or selected, so a selected button under the pointer
    // shows its selected picture. The last fallback may be null, and callers check for that.
    if (FButtonState == ibsDown && FIsMouseOver && Filled(FImageDown))
        return FImageDown->Graphic();
    if (FIsMouseOver && Filled(FImageOver) && Enabled() && FButtonState != ibsSelected)
        return FImageOver->Graphic();
    if (FButtonState == ibsDisabled && Filled(FImageDisabled))
        return FImageDisabled->Graphic();
    if (FButtonState == ibsSelected && Filled(FImageSelected))
        return FImageSelected->Graphic();
    if (FExpand && Filled(FExpandImage))
        return FExpandImage->Graphic();
    return FImageNormal->Graphic();
}

vcl::TColor TRdImageButton::StateTextColor() const {
    // clDefault marks a colour as unset, so each state falls through to the font's own colour.
    const auto set = [](vcl::TColor c) { return c != vcl::clDefault; };
    switch (FButtonState) {
    // In the normal state the hover colour wins over the checked colour.
    case ibsNormal:
        if (FIsMouseOver && set(FontHoverColor))
            return FontHoverColor;
        if (Checked() && set(FontCheckedColor))
            return FontCheckedColor;
        break;
    case ibsDown:
        if (set(FontDownColor))
            return FontDownColor;
        break;
    case ibsDisabled:
        if (set(FontDisabledColor))
            return FontDisabledColor;
        break;
    case ibsSelected:
        // A selected button prefers its selected colour, then its checked colour.
        if (set(FontSelectedColor))
            return FontSelectedColor;
        if (Checked() && set(FontCheckedColor))
            return FontCheckedColor;
        break;
    }
    return Font()->Color();
}

// The Up icons while expanded, else the Dn icons; the state's icon, with
// the set's normal icon standing in for an empty one.
vcl::TGraphic* TRdImageButton::IconGraphic() const {
    // FIcons holds two sets of five icons: 0..4 while expanded and 5..9 otherwise. Within a set
    // the order is normal, hover, down, disabled, selected. For example, a collapsed button under
    // the pointer uses FIcons[6], or FIcons[5] when that slot is empty.
    const int set = FExpand ? 0 : 5;
    int index = 0;
    // A disabled control takes the disabled slot whatever FIconState holds.
    if (!Enabled()) {
        index = 3;
    } else {
        switch (FIconState) {
        case isHover:
            index = 1;
            break;
        case isDown:
            index = 2;
            break;
        case isDisabled:
            index = 3;
            break;
        case isSelected:
            index = 4;
            break;
        default:
            index = 0;
        }
    }
    if (Filled(FIcons[set + index]))
        return FIcons[set + index]->Graphic();
    return Filled(FIcons[set]) ? FIcons[set]->Graphic() : nullptr;
}

vcl::TGraphic* TRdImageButton::CheckBoxGraphic() const {
    // FCheckBoxImages holds three groups of three: unchecked from 0, checked from 3 and grayed
    // from 6, each ordered normal, hover, disabled. A grayed, disabled box uses slot 8 if it is
    // filled, else slot 6.
    const int base = FCheckState == vcl::cbChecked ? 3 : FCheckState == vcl::cbGrayed ? 6 : 0;
    int index = base;
    if (!Enabled() && Filled(FCheckBoxImages[base + 2]))
        index = base + 2;
    else if (Enabled() && FIsCheckBoxOver && Filled(FCheckBoxImages[base + 1]))
        index = base + 1;
    // Null when even the group's normal image is empty, and Paint then draws no box.
    return Filled(FCheckBoxImages[index]) ? FCheckBoxImages[index]->Graphic() : nullptr;
}

// --- places

vcl::TRect TRdImageButton::IconRect() {
    // This is not the layout pass, so the by-text alignments place the icon against FLastTextRect
    // from the latest caption layout.
    return PlaceIcon(false);
}

vcl::TRect TRdImageButton::PlaceIcon(bool layoutPass) {
    vcl::TGraphic* icon = IconGraphic();
    if (!IconVisible || !icon)
        return {};
    const int w = icon->Width();
    const int h = icon->Height();
    const vcl::TRect client = ClientRect();
    // LayOutCaption calls this with layoutPass set before the text is placed, when FLastTextRect
    // is not yet current, so both axes then use the client rect.
    const bool byTextY = IconAlignYByText && !layoutPass;
    const vcl::TRect& vertical = byTextY ? FLastTextRect : client;
    int top = 0;
    if (IconAlignY == vcl::taAlignTop)
        top = vertical.top + IconOffsetY;
    else if (IconAlignY == vcl::taAlignBottom)
        top = vertical.bottom - h - IconOffsetY;
    else
        top = vertical.top + (RectH(vertical) - h) / 2 + IconOffsetY;
    int left = 0;
    if (IconAlignByText && !layoutPass) {
        if (IconAlign == vcl::taLeftJustify)
            left = FLastTextRect.left - IconOffset - w;
        else if (IconAlign == vcl::taRightJustify)
            left = FLastTextRect.right + IconOffset;
        else
            left = FLastTextRect.left + (RectW(FLastTextRect) - w) / 2;
    } else if (IconAlign == vcl::taLeftJustify) {
        left = client.left + IconOffset;
    } else if (IconAlign == vcl::taRightJustify) {
        left = client.right - w - IconOffset;
    } else {
        left = client.left + (RectW(client) - w) / 2 + IconOffset;
    }
    return Bounds(left, top, w, h);
}

vcl::TRect TRdImageButton::CheckBoxRect() {
    // The stored rect is returned as it is unless both its left and right are -1; only then is it
    // recomputed.
    if (FLastCheckBoxRect.left != -1 || FLastCheckBoxRect.right != -1)
        return FLastCheckBoxRect;
    // The size comes from the unchecked normal image, whatever the current check state is.
    if (!Filled(FCheckBoxImages[0]))
        return {};
    const int w = FCheckBoxImages[0]->Width();
    const int h = FCheckBoxImages[0]->Height();
    const vcl::TRect client = ClientRect();
    const vcl::TRect& horizontal = CheckBoxAlignXByText ? FLastTextRect : client;
    int left = 0;
    if (CheckBoxAlignXByText) {
        if (CheckBoxAlignX == vcl::taLeftJustify)
            left = horizontal.left - CheckBoxOffset - w;
        else if (CheckBoxAlignX == vcl::taRightJustify)
            left = horizontal.right + CheckBoxOffset;
        else
            left = horizontal.left + (RectW(horizontal) - w) / 2;
    } else if (CheckBoxAlignX == vcl::taLeftJustify) {
        left = client.left + CheckBoxOffset;
    } else if (CheckBoxAlignX == vcl::taRightJustify) {
        left = client.right - w - CheckBoxOffset;
    } else {
        left = client.left + (RectW(client) - w) / 2 + CheckBoxOffset;
    }
    // A by-text placement is fixed by FLastTextRect at the moment the rect is first computed.
    FLastCheckBoxRect = Bounds(left, CheckBoxTop(h, client), w, h);
    return FLastCheckBoxRect;
}

int TRdImageButton::CheckBoxTop(int height, const vcl::TRect& client) {
    if (CheckBoxAlignYByFont) {
        // The lines of the caption's first line of text, from the font's
        // metrics: the top line below the internal leading, the base line
        // above the descent.
        TRdFont* font = Font();
        const int topLine = FLastTextRect.top + font->FontTopLine();
        const int baseLine = FLastTextRect.top + font->FontHeight() - font->FontBaseLine();
        if (CheckBoxAlignYByFontLine == vcl::tlTop)
            return topLine + CheckBoxOffsetY;
        if (CheckBoxAlignYByFontLine == vcl::tlCenter)
            return (topLine + baseLine - height) / 2 + CheckBoxOffsetY;
        return baseLine - height + CheckBoxOffsetY;
    }
    if (CheckBoxAlignY == vcl::taAlignTop)
        return client.top + CheckBoxOffsetY;
    if (CheckBoxAlignY == vcl::taAlignBottom)
        return client.bottom - height - CheckBoxOffsetY;
    return client.top + (RectH(client) - height) / 2 + CheckBoxOffsetY;
}

// --- painting

void TRdImageButton::DrawCrossFade(vcl::TCanvas& canvas, const vcl::TRect& client) {
    vcl::TGraphic* normal = FImageNormal->Graphic();
    vcl::TGraphic* over = FImageOver->Graphic();
    // On mouse enter the over picture goes down first and the normal picture is blended on top at
    // 255 - FAniAlpha; on the way out the roles swap. The first picture is drawn opaque unless the
    // effect is ibeDouble.
    vcl::TGraphic* first = FAniState == ibaMouseEnter ? over : normal;
    vcl::TGraphic* second = FAniState == ibaMouseEnter ? normal : over;
    const int firstAlpha = HoverEffect == ibeDouble ? FAniAlpha : 255;
    DrawGraphicAlpha(Opacity(firstAlpha), &canvas, first, client, FImageOption, nullptr);
    DrawGraphicAlpha(Opacity(255 - FAniAlpha), &canvas, second, client, FImageOption, nullptr);
}

void TRdImageButton::DrawStatePicture(vcl::TCanvas& canvas, const vcl::TRect& client) {
    // At design time a button with no normal picture gets a dashed, inverted outline so that it
    // stays visible.
    if (ComponentState().Contains(rtl::csDesigning) && !Filled(FImageNormal)) {
        canvas.Pen()->SetStyle(vcl::psDash);
        canvas.Pen()->SetMode(vcl::pmNot);
        canvas.Brush()->SetStyle(vcl::bsClear);
        canvas.Rectangle(client);
    }
    // The designer never animates; it always shows the picture chosen for the state.
    const bool animating = FAniState != ibaNone && !ComponentState().Contains(rtl::csDesigning);
    if (animating)
        DrawCrossFade(canvas, client);
    else if (vcl::TGraphic* graphic = StateGraphic(); graphic && graphic->Width() > 0)
        DrawPicture(canvas, graphic, client, FImageOption);
    // The click mask is rebuilt after painting, and only outside the designer.
    if (!ComponentState().Contains(rtl::csDesigning))
        UpdateRangeMask();
    // This event fires after the picture and before the caption, icon and check box are drawn.
    if (OnPaintImage)
        OnPaintImage(this);
}

// The mask follows the control's size when the range picture is drawn by
// its margins: black where the picture leaves nothing.
void TRdImageButton::UpdateRangeMask() {
    vcl::TGraphic* range = FImageRange->Graphic();
    // A mask is made only when there is a range picture and the image option has margins.
    if (!range || FImageOption->Empty())
        return;
    // The mask is rebuilt only when the control's size changes; the same size keeps the existing
    // mask.
    if (FMemImageRange->Width() == Width() && FMemImageRange->Height() == Height())
        return;
    // The 1-pixel floor keeps the image valid when the control has zero width or height.
    FMemImageRange->MakeBlank(COLOR_RGB, 8, std::max(1, Width()), std::max(1, Height()), true, false);
    vcl::TCanvas* mask = FMemImageRange->Canvas();
    mask->Brush()->SetColor(static_cast<vcl::TColor>(0));
    mask->Brush()->SetStyle(vcl::bsSolid);
    // The mask is cleared to black first, so any area the range picture does not cover stays
    // black.
    mask->FillRect(vcl::TRect{0, 0, Width(), Height()});
    DrawDesignGraphic(mask, range, ClientRect(), FImageOption, nullptr);
}

void TRdImageButton::DrawIcon(vcl::TCanvas& canvas) {
    vcl::TGraphic* icon = IconGraphic();
    if (!IconVisible || !icon)
        return;
    // IconGraphic has already fallen back to the normal icon when the disabled slot (set + 3) is
    // empty; that case is greyed here.
    const int set = FExpand ? 0 : 5;
    if (!Enabled() && !Filled(FIcons[set + 3]))
        DrawGreyedIcon(canvas, icon, IconRect());
    else
        DrawPicture(canvas, icon, IconRect(), nullptr);
}

// A disabled button without a disabled icon greys its normal one: drawn
// into a premultiplied scratch picture whose colour channels then take the
// grey of the picture routines (alpha kept), as a 32-bit bitmap is greyed.
void TRdImageButton::DrawGreyedIcon(vcl::TCanvas& canvas, vcl::TGraphic* icon, const vcl::TRect& rect) {
    const int w = RectW(rect);
    const int h = RectH(rect);
    // An empty rect draws nothing and creates no scratch picture.
    if (w <= 0 || h <= 0)
        return;
    TPngImage* grey = TPngImage::CreateBlank(COLOR_RGBALPHA, 8, w, h, true, false, true);
    try {
        grey->AlphaMode = pamPremultiplied;
        DrawPicture(*grey->Canvas(), icon, vcl::TRect{0, 0, w, h}, nullptr);
        for (int y = 0; y < h; ++y) {
            auto* row = static_cast<std::uint32_t*>(grey->Scanline(y));
            // Each 32-bit pixel of the row is passed through GreyArgb32 in place.
            std::transform(row, row + w, row, pixel::GreyArgb32);
        }
        DrawPicture(canvas, grey, rect, nullptr);
    } catch (...) {
        grey->Free();
        throw;
    }
    grey->Free();
}

void TRdImageButton::Paint() {
    vcl::TCanvas& canvas = *Canvas();
    // Only a caption uses the font: a title button without one skips the
    // copy and the new font handle it would make.
    if (!FCaption.empty()) {
        // The state colour is applied to the canvas font before any caption layout measures or
        // draws text.
        canvas.SetFont(Font());
        canvas.Font()->SetColor(StateTextColor());
    }
    const vcl::TRect client = ClientRect();
    // While bounds are being adjusted the picture is skipped, but the caption is still laid out so
    // that FLastTextRect stays current; painting then stops before the icon and check box.
    if (!FBoundsAdjusting)
        DrawStatePicture(canvas, client);
    // The caption is laid out before the icon and check box, which may place themselves against
    // FLastTextRect.
    LayOutCaption(canvas);
    if (FBoundsAdjusting)
        return;
    DrawIcon(canvas);
    if (FShowCheckBox)
        if (vcl::TGraphic* box = CheckBoxGraphic())
            DrawPicture(canvas, box, CheckBoxRect(), nullptr);
    if (OnPaintEnd)
        OnPaintEnd(this);
}

// The caption's layout, in a pinned order: the area and its limits, the
// measure (cut to TextMaxLine), the placement, the cut of the width, the
// re-measure of a wrapped caption, the vertical push, then the loop that
// keeps only the lines that fit.
void TRdImageButton::LayOutCaption(vcl::TCanvas& canvas) {
    // The found-text flags are reset on every pass, including an empty caption.
    FFoundTextEllipsis = false;
    FFoundTextWordBreak = false;
    FFoundTextDrawLine = 0;
    const vcl::TRect client = ClientRect();
    if (FCaption.empty()) {
        // An empty caption leaves a zero-size text rect at the client's top-left, which gives
        // by-text icons and check boxes a place to anchor.
        FLastTextRect = {client.left, client.top, client.left, client.top};
        return;
    }
    win::UINT flags = ShowAccelChar ? 0 : win::DT_NOPREFIX;
    if (Font()->ShadowGlow()->Enabled())
        flags |= DT_ALPHAGLOW;
    flags |= WordWrap ? win::DT_WORDBREAK | win::DT_NOCLIP | win::DT_EDITCONTROL
                      : win::DT_SINGLELINE | win::DT_NOCLIP;
    canvas.Brush()->SetStyle(vcl::bsClear);

    vcl::TRect area = client;
    // TextOffset insets only the side the caption is aligned to.
    if (ButtonCaptionAlignment == vcl::taLeftJustify)
        area.left += TextOffset;
    else if (ButtonCaptionAlignment == vcl::taRightJustify)
        area.right -= TextOffset;
    // The icon is placed against the client here. Example: a left icon spanning 4..20 with
    // TextOffset 6 and a left-aligned caption gives area.left = max(6, 26) = 26.
    const vcl::TRect icon = PlaceIcon(true);
    if (RectW(icon) > 0 && RectH(icon) > 0) {
        if (IconAlign == vcl::taLeftJustify)
            area.left = std::max<int>(
                area.left, icon.right + (ButtonCaptionAlignment == vcl::taLeftJustify ? TextOffset : 0));
        else if (IconAlign == vcl::taRightJustify)
            area.right = std::min<int>(
                area.right, icon.left - (ButtonCaptionAlignment == vcl::taRightJustify ? TextOffset : 0));
    }
    const int limitLeft = std::max<int>(client.left + TextLeftMargin, area.left);
    const int limitRight = std::min<int>(client.right - TextRightMargin, area.right);
    // A negative top or bottom margin lets the text reach beyond the client edge and ignores the
    // area on that side.
    const int limitTop =
        TextTopMargin < 0 ? client.top + TextTopMargin : std::max<int>(client.top + TextTopMargin, area.top);
    const int limitBottom = TextBottomMargin < 0
                                ? client.bottom - TextBottomMargin
                                : std::min<int>(client.bottom - TextBottomMargin, area.bottom);
    const int lineHeight = TextLineHeight(&canvas, Font());
    const win::UINT alignFlags = AlignFlag(TextWarpAlign);

    rtl::String text = FCaption;
    bool cut = false;
    // DT_CALCRECT measures a copy of the text, so measuring never changes the text.
    const auto measure = [&](int width) {
        vcl::TRect r{0, 0, std::max(0, width), 0};
        rtl::String copy = text;
        DrawCanvasText(&canvas, copy, r, flags | alignFlags | win::DT_CALCRECT);
        return r;
    };
    // Cuts the text to `lines` lines ending in an ellipsis, drawn off-screen.
    const auto cutToLines = [&](int lines, int width) {
        // The text is cut inside a rect placed far off-screen and exactly `lines` lines high, with
        // clipping on, so DT_END_ELLIPSIS and DT_MODIFYSTRING write the shortened text back into
        // `text`.
        vcl::TRect r{0, 10000, std::max(0, width), 10000 + lines * lineHeight};
        const rtl::String before = text;
        DrawCanvasText(&canvas, text, r,
                       ((flags | alignFlags) & ~win::DT_NOCLIP) | win::DT_MODIFYSTRING |
                           win::DT_END_ELLIPSIS);
        cut = cut || text != before;
    };

    int availableWidth = limitRight - limitLeft;
    vcl::TRect block = measure(availableWidth);
    // Example: TextMaxLine 2 with 16-pixel lines and a block 48 high cuts the text to two lines,
    // and the block is then re-measured.
    if (TextMaxLine > 0 && RectH(block) > TextMaxLine * lineHeight) {
        cutToLines(TextMaxLine, availableWidth);
        block = measure(availableWidth);
    }
    int w = RectW(block);
    int h = RectH(block);
    int x = ButtonCaptionAlignment == vcl::taLeftJustify    ? limitLeft
            : ButtonCaptionAlignment == vcl::taRightJustify ? limitRight - w
                                                            : limitLeft + (limitRight - limitLeft - w) / 2;
    // TextTopOffset moves the text away from the edge it is aligned to, and at the bottom it lifts
    // the text.
    int y = TextAlignY == vcl::taAlignTop      ? limitTop + TextTopOffset
            : TextAlignY == vcl::taAlignBottom ? limitBottom - h - TextTopOffset
                                               : limitTop + (limitBottom - limitTop - h) / 2 + TextTopOffset;
    // Wider than the limits: cut on the right, then on the left.
    if (x + w > limitRight)
        w = limitRight - x;
    if (x < limitLeft) {
        w -= limitLeft - x;
        x = limitLeft;
    }
    // A narrower wrapped block can need more lines, so its height is measured again at the new
    // width.
    if (WordWrap && w != RectW(block))
        h = RectH(measure(w));
    // Higher than the limits: pushed down to the top, or up to the bottom.
    if (y < limitTop)
        y = limitTop;
    else if (y + h > limitBottom)
        y = std::max(limitTop, limitBottom - h);
    // A single line that still overflows is shortened to the height left, never below 0.
    if (!WordWrap && y + h > limitBottom)
        h = std::max(0, limitBottom - y);
    // The text is cut to the number of lines that fit between y and limitBottom, with at least one
    // line. The loop stops once that count repeats. Example: y 10, limitBottom 50 and 16-pixel
    // lines give 2 lines.
    if (WordWrap && EllipsisByHeight) {
        int limit = 0;
        while (h > limitBottom - y) {
            const int lines = std::max(1, (limitBottom - y) / lineHeight);
            if (lines == limit)
                break;
            limit = lines;
            cutToLines(lines, w);
            h = RectH(measure(w));
        }
    }
    vcl::TRect rect{x, y, x + w, y + h};
    FFoundTextEllipsis = cut;
    // A single line wider than the limits counts as ellipsised even though the text was not cut;
    // DT_END_ELLIPSIS shortens it when it is drawn.
    if (!WordWrap && RectW(block) > limitRight - limitLeft)
        FFoundTextEllipsis = true;

    // The caption hides when it cannot fit even its first character followed by "...". The
    // empty-caption return above keeps front() valid here.
    const bool hidden = AutoHideText && w < canvas.TextWidth(rtl::String(1, FCaption.front()) + u"...");
    int drawn = 0;
    if (!hidden) {
        win::UINT drawFlags = (flags | alignFlags | win::DT_END_ELLIPSIS) & ~win::DT_NOCLIP;
        if (!FFoundTextEllipsis)
            drawFlags |= win::DT_NOCLIP;
        const win::HDC dc = canvas.Handle();
        // Saving and restoring the DC confines the clip exclusion to this one draw.
        const int saved = win::SaveDC(dc);
        // A wrapped caption without height ellipsis has the band below limitBottom excluded, so
        // lines that overflow are clipped there.
        if (WordWrap && !EllipsisByHeight)
            win::ExcludeClipRect(dc, rect.left - 10000, limitBottom, rect.right + 10000,
                                 limitBottom + 100000);
        vcl::TRect drawRect = rect;
        rtl::String copy = text;
        drawn = DrawCanvasText(&canvas, copy, drawRect, drawFlags);
        win::RestoreDC(dc, saved);
    }
    // The value DrawCanvasText returns, divided by the line height, gives the line count; a hidden
    // caption or a zero line height gives 0.
    FFoundTextDrawLine = lineHeight > 0 ? drawn / lineHeight : 0;
    // This compares the measured block with the client height; it does not record whether a break
    // occurred.
    FFoundTextWordBreak = RectH(block) > RectH(client);
    FLastTextRect = rect;
}

} // namespace skin
