#pragma once

// TRdCustomLabel: the windowless skinned text label. It draws its caption
// with the skin font through the alpha-aware text output, over an optional
// nine-slice background picture, inside a text border; it wraps words (and
// characters), cuts with a path, end or word ellipsis (also across wrapped
// lines, keeping the lines that fit), changes colour on hover, press and
// disable, sizes itself to its caption, shows the whole caption as hint only
// when it was cut, and focuses another control on its accelerator.
// TRdLabel publishes it.

#include "platform/vcl/Application.h"
#include "platform/vcl/ControlTypes.h"
#include "skin/controls/FlagScope.h"
#include "skin/framework/RdGraphicControl.h"

namespace vcl {
class TCanvas;
class TPicture;
} // namespace vcl

namespace skin {

class TDesignRect;

class TRdCustomLabel : public TRdGraphicControl {
    RTL_CLASS(TRdCustomLabel, TRdGraphicControl)
public:
    explicit TRdCustomLabel(rtl::TComponent* owner);
    ~TRdCustomLabel() override;

    [[nodiscard]] const rtl::String& Caption() const noexcept { return FCaption; }
    virtual void SetCaption(const rtl::String& value);
    // Sizes the label to its caption (AutoSize) or refreshes the results of
    // the last paint with a measuring paint.
    virtual void AdjustBounds();
    // Draws (or, with DT_CALCRECT, measures into rect) the label's text;
    // firstPass is the first measuring round of AdjustBounds.
    virtual void DoDrawText(vcl::TCanvas* canvas, vcl::TRect& rect, win::UINT flags, bool firstPass);
    [[nodiscard]] virtual rtl::String GetLabelText() const { return FCaption; }

    [[nodiscard]] vcl::TAlignment Alignment() const noexcept { return FAlignment; }
    void SetAlignment(vcl::TAlignment value);
    [[nodiscard]] vcl::TTextLayout Layout() const noexcept { return FLayout; }
    void SetLayout(vcl::TTextLayout value);
    [[nodiscard]] bool ShowAccelChar() const noexcept { return FShowAccelChar; }
    void SetShowAccelChar(bool value);
    [[nodiscard]] int GlowSize() const noexcept { return FGlowSize; }
    void SetGlowSize(int value);
    [[nodiscard]] vcl::TEllipsisPosition EllipsisPosition() const noexcept { return FEllipsisPosition; }
    void SetEllipsisPosition(vcl::TEllipsisPosition value);
    [[nodiscard]] bool WordWrap() const noexcept { return FWordWrap; }
    void SetWordWrap(bool value);
    [[nodiscard]] bool WrapChar() const noexcept { return FWrapChar; }
    void SetWrapChar(bool value);
    [[nodiscard]] bool AutoSize() const noexcept { return FAutoSize; }
    virtual void SetAutoSize(bool value);
    [[nodiscard]] bool Transparent() const noexcept { return FTransparent; }
    void SetTransparent(bool value);
    [[nodiscard]] bool AutoShowHint() const noexcept { return FAutoShowHint; }
    void SetAutoShowHint(bool value);
    [[nodiscard]] vcl::TColor FontHoverColor() const noexcept { return FFontHoverColor; }
    void SetFontHoverColor(vcl::TColor value) noexcept { FFontHoverColor = value; }
    [[nodiscard]] vcl::TColor FontDownColor() const noexcept { return FFontDownColor; }
    void SetFontDownColor(vcl::TColor value) noexcept { FFontDownColor = value; }
    [[nodiscard]] vcl::TColor FontDisabledColor() const noexcept { return FFontDisabledColor; }
    void SetFontDisabledColor(vcl::TColor value);
    [[nodiscard]] bool FontAntialiased() const;
    void SetFontAntialiased(bool value);
    [[nodiscard]] vcl::TWinControl* FocusControl() const noexcept { return FFocusControl; }
    void SetFocusControl(vcl::TWinControl* value);
    [[nodiscard]] TDesignRect* TextBorder() const noexcept { return FTextBorder; }
    void SetTextBorder(TDesignRect* value);
    [[nodiscard]] vcl::TPicture* Background() const noexcept { return FBackground; }
    void SetBackground(vcl::TPicture* value);
    [[nodiscard]] TDesignRect* BackgroundOption() const noexcept { return FBackgroundOption; }
    void SetBackgroundOption(TDesignRect* value);

    // --- results of the last paint
    [[nodiscard]] const vcl::TRect& LastTextRect() const noexcept { return FLastTextRect; }
    [[nodiscard]] bool FoundTextEllipsis() const noexcept { return FFoundTextEllipsis; }
    [[nodiscard]] bool FoundTextWordBreak() const noexcept { return FFoundTextWordBreak; }
    [[nodiscard]] int FoundTextDrawLine() const noexcept { return FFoundTextDrawLine; }
    // The height of one line: the canvas's height of "`ghj_", else the
    // font's cell height, else |Height| + 3.
    [[nodiscard]] int LineHeight(vcl::TCanvas* canvas) const;
    // True while a measuring pass runs.
    [[nodiscard]] bool Measuring() const noexcept { return FBoundsAdjusting; }
    [[nodiscard]] bool IsMouseOver() const noexcept { return FMouseEnter; }
    [[nodiscard]] bool IsMouseDown() const noexcept { return FMouseLDown; }

    void SetName(const rtl::String& value) override;
    void Dispatch(rtl::TMessage& message) override;

    vcl::TShowHintEvent OnShowHint;
    rtl::TNotifyEvent OnPaintEnd;
    rtl::TNotifyEvent OnPaintImage;

protected:
    void Paint() override;
    void Loaded() override;
    void Notification(rtl::TComponent* component, rtl::TOperation operation) override;
    void Resize() override;
    void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
    void MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
    // The client rectangle inside the text border.
    [[nodiscard]] vcl::TRect TextArea() const;
    // DT_WORDBREAK, DT_EXPANDTABS, the alignment and DT_EDITCONTROL.
    [[nodiscard]] win::UINT BaseFormat() const;
    // Runs Paint onto a memory DC with measuring set: the Found results and
    // LastTextRect are refreshed, nothing is shown.
    void MeasuringPaint();
    // Marks a measuring pass for a scope, for labels that measure by a paint
    // of their own.
    [[nodiscard]] TFlagScope MeasuringScope() { return TFlagScope(FBoundsAdjusting); }
    // What Paint draws under the text: Color when not transparent (nothing
    // for clNone), the design-time frame, the background picture, then
    // OnPaintImage.
    void PaintBackground(vcl::TCanvas& canvas, const vcl::TRect& client);
    // The text colour of the state: disabled, pressed, hovered, else the font's.
    [[nodiscard]] vcl::TColor TextColor() const;
    void SetFoundTextDrawLine(int value) noexcept { FFoundTextDrawLine = value; }
    // Neither loading nor reading.
    [[nodiscard]] bool Unloaded() const;

private:
    void UpdateOpaque();
    void BackgroundChanged(rtl::TObject* sender);
    void TextBorderChanged(rtl::TObject* sender);
    void ConstraintsChanged(rtl::TObject* sender);
    void CMTextChanged(rtl::TMessage& message);
    void CMHintShow(rtl::TMessage& message);
    void CMDialogChar(rtl::TMessage& message);
    void MouseEntered();
    void MouseLeft();
    bool MeasureAndSize(win::HDC dc, bool firstPass);

    vcl::TWinControl* FFocusControl = nullptr;
    vcl::TAlignment FAlignment = vcl::taLeftJustify;
    int FGlowSize = 0;
    vcl::TTextLayout FLayout = vcl::tlTop;
    bool FShowAccelChar = false;
    vcl::TEllipsisPosition FEllipsisPosition = vcl::epNone;
    TDesignRect* FTextBorder;
    vcl::TPicture* FBackground;
    TDesignRect* FBackgroundOption;
    vcl::TColor FFontHoverColor = vcl::clDefault;
    vcl::TColor FFontDisabledColor = vcl::clGrayText;
    vcl::TColor FFontDownColor = vcl::clDefault;
    bool FAutoShowHint = false;
    bool FTransparent = true;
    rtl::String FCaption;
    rtl::TNotifyEvent FOldConstraintsChange;
    bool FAutoSize = true;
    bool FWordWrap = false;
    bool FWrapChar = true;
    bool FBoundsAdjusting = false;
    bool FMouseEnter = false;
    bool FMouseLDown = false;
    // Set while SetCaption announces its own change.
    bool FCaptionAnnounced = false;
    vcl::TRect FLastTextRect{};
    bool FFoundTextWordBreak = false;
    bool FFoundTextEllipsis = false;
    int FFoundTextDrawLine = 0;
};

} // namespace skin
