#pragma once

// TRdImageButton: the library's windowless all-purpose button. It shows a
// picture per state (normal, hover, down, disabled, selected, expanded),
// drawn by nine-slice margins and cross-faded on hover; an optional icon
// with its own states and click; an optional image check box; a caption
// with alignment, margins, offsets, word wrap, a line limit, ellipses and a
// hint for cut text; per-state text colours; and a click mask taken from a
// range picture, through which clicks reach what lies below.

#include "platform/vcl/Application.h"
#include "platform/vcl/ControlTypes.h"
#include "skin/framework/RdGraphicControl.h"

#include <cstdint>

namespace vcl {
class TCanvas;
class TGraphic;
class TPicture;
} // namespace vcl

namespace skin {

class TDesignRect;
class TPngImage;
class TRdFont;
class TRdTimer;

RTL_ENUM(TImageButtonState, ibsNormal, ibsDown, ibsDisabled, ibsSelected)
RTL_ENUM(TIconState, isNormal, isDown, isHover, isDisabled, isSelected)
// The button's hover animation and its phase (TRdImageButton::TAniEffect
// and TAniState; enumerations declared in a class get no type information).
RTL_ENUM(TAniEffect, ibeNone, ibeSingle, ibeDouble)
RTL_ENUM(TAniState, ibaNone, ibaMouseEnter, ibaMouseLeave)

class TRdImageButton : public TRdGraphicControl {
    RTL_CLASS(TRdImageButton, TRdGraphicControl)
public:
    using TAniEffect = skin::TAniEffect;
    using TAniState = skin::TAniState;

    explicit TRdImageButton(rtl::TComponent* owner);
    ~TRdImageButton() override;

    void Invalidate() override;
    [[nodiscard]] vcl::TRect IconRect();
    [[nodiscard]] vcl::TRect CheckBoxRect();

    // --- state
    [[nodiscard]] bool IsMouseOver() const noexcept { return FIsMouseOver; }
    void SetIsMouseOver(bool value);
    [[nodiscard]] TImageButtonState ButtonState() const noexcept { return FButtonState; }
    void SetButtonState(TImageButtonState value);
    [[nodiscard]] TIconState IconState() const noexcept { return FIconState; }
    void SetIconState(TIconState value);
    [[nodiscard]] bool IsCheckBoxOver() const noexcept { return FIsCheckBoxOver; }
    [[nodiscard]] bool IsIconOver() const noexcept { return FIsIconOver; }
    [[nodiscard]] std::uint8_t AniAlpha() const noexcept { return FAniAlpha; }
    [[nodiscard]] TAniState AniState() const noexcept { return FAniState; }
    [[nodiscard]] TRdTimer* AniTimer() const noexcept { return FAniTimer; }

    // --- pictures
    [[nodiscard]] vcl::TPicture* ImageNormal() const noexcept { return FImageNormal; }
    [[nodiscard]] vcl::TPicture* ImageOver() const noexcept { return FImageOver; }
    [[nodiscard]] vcl::TPicture* ImageDown() const noexcept { return FImageDown; }
    [[nodiscard]] vcl::TPicture* ImageDisabled() const noexcept { return FImageDisabled; }
    [[nodiscard]] vcl::TPicture* ImageSelected() const noexcept { return FImageSelected; }
    [[nodiscard]] vcl::TPicture* ImageRange() const noexcept { return FImageRange; }
    [[nodiscard]] vcl::TPicture* ExpandImage() const noexcept { return FExpandImage; }
    [[nodiscard]] TDesignRect* ImageOption() const noexcept { return FImageOption; }
    void SetImageOption(TDesignRect* value);
    // Index 0..4: Up normal, hover, down, disable, selected; 5..9 the Dn set.
    [[nodiscard]] vcl::TPicture* IconPicture(int index) const noexcept { return FIcons[index]; }
    // Index: unchecked, unchecked hover, unchecked greyed, checked, checked
    // hover, checked greyed, half, half hover, half greyed.
    [[nodiscard]] vcl::TPicture* CheckBoxPicture(int index) const noexcept { return FCheckBoxImages[index]; }
    // Published access by index: the state pictures (normal, over, down,
    // disabled, selected, range, expand), the icons and the check box
    // pictures in the orders above; setting copies with Assign.
    [[nodiscard]] vcl::TPicture* GetImage(int index) const;
    void SetImage(int index, vcl::TPicture* value);
    [[nodiscard]] vcl::TPicture* GetIcon(int index) const { return FIcons[index]; }
    void SetIcon(int index, vcl::TPicture* value);
    [[nodiscard]] vcl::TPicture* GetCheckBoxImage(int index) const { return FCheckBoxImages[index]; }
    void SetCheckBoxImage(int index, vcl::TPicture* value);

    // --- caption
    [[nodiscard]] const rtl::String& Caption() const noexcept { return FCaption; }
    void SetCaption(const rtl::String& value);
    vcl::TAlignment ButtonCaptionAlignment = vcl::taCenter;
    vcl::TVerticalAlignment TextAlignY = vcl::taVerticalCenter;
    vcl::TAlignment TextWarpAlign = vcl::taLeftJustify;
    int TextOffset = 20;
    int TextTopOffset = 0;
    int TextLeftMargin = 0;
    int TextRightMargin = 0;
    int TextTopMargin = 0;
    int TextBottomMargin = 0;
    int TextMaxLine = 0;
    bool WordWrap = false;
    bool EllipsisByHeight = true;
    bool AutoHideText = false;
    bool ShowAccelChar = false;
    [[nodiscard]] bool AutoSize() const noexcept { return FAutoSize; }
    void SetAutoSize(bool value);
    [[nodiscard]] bool AutoSizeByText() const noexcept { return FAutoSizeByText; }
    void SetAutoSizeByText(bool value);
    [[nodiscard]] bool AutoShowHint() const noexcept { return FAutoShowHint; }
    void SetAutoShowHint(bool value);
    // The font's Antialiased.
    [[nodiscard]] bool FontAntialiased() const;
    void SetFontAntialiased(bool value);
    // Runs the auto size step (and a measuring paint) after a change of the
    // layout fields above.
    void LayoutChanged();
    // Stores a layout value and runs LayoutChanged when it differs.
    template <typename T>
    void ChangeLayout(T& field, T value) {
        if (field == value)
            return;
        field = value;
        LayoutChanged();
    }
    // Published access to the layout integers and switches by index.
    [[nodiscard]] int GetLayoutInt(int index) const;
    void SetLayoutInt(int index, int value);
    [[nodiscard]] bool GetLayoutBool(int index) const;
    void SetLayoutBool(int index, bool value);
    [[nodiscard]] vcl::TAlignment GetLayoutAlign(int index) const;
    void SetLayoutAlign(int index, vcl::TAlignment value);
    [[nodiscard]] vcl::TVerticalAlignment GetLayoutAlignY(int index) const;
    void SetLayoutAlignY(int index, vcl::TVerticalAlignment value);
    void SetCheckBoxAlignYByFontLine(vcl::TTextLayout value);

    // --- sub-captions: stored for skins and forms that carry them; this
    // class draws neither. Their fonts follow the form's font broadcast.
    rtl::String SubCaption;
    rtl::String SubCaptionData;
    int SubCaptionOffset = 50;
    [[nodiscard]] TRdFont* SubCaptionFont() const noexcept { return FSubCaptionFont; }
    void SetSubCaptionFont(TRdFont* value);
    [[nodiscard]] TRdFont* SubCaptionDataFont() const noexcept { return FSubCaptionDataFont; }
    void SetSubCaptionDataFont(TRdFont* value);

    // --- text colours (clDefault: no override)
    vcl::TColor FontHoverColor = vcl::clDefault;
    vcl::TColor FontDownColor = vcl::clDefault;
    vcl::TColor FontDisabledColor = vcl::cl3DDkShadow;
    vcl::TColor FontSelectedColor = vcl::clDefault;
    vcl::TColor FontCheckedColor = vcl::clDefault;

    // --- icon
    bool IconVisible = true;
    vcl::TAlignment IconAlign = vcl::taRightJustify;
    vcl::TVerticalAlignment IconAlignY = vcl::taVerticalCenter;
    bool IconAlignByText = false;
    bool IconAlignYByText = false;
    int IconOffset = 10;
    int IconOffsetY = 0;
    bool IconLockBySelected = true;
    bool IconFullClick = false;
    rtl::String IconHint;
    // The cursor over the icon and over the check box (0: the button's own).
    vcl::TCursor IconCursor = 0;
    vcl::TCursor CheckBoxCursor = 0;
    rtl::TNotifyEvent IconOnClick;
    [[nodiscard]] bool Expand() const noexcept { return FExpand; }
    void SetExpand(bool value);

    // --- check box
    [[nodiscard]] bool ShowCheckBox() const noexcept { return FShowCheckBox; }
    void SetShowCheckBox(bool value);
    [[nodiscard]] bool Checked() const noexcept { return FCheckState == vcl::cbChecked; }
    void SetChecked(bool value) { SetCheckState(value ? vcl::cbChecked : vcl::cbUnchecked); }
    [[nodiscard]] vcl::TCheckBoxState CheckState() const noexcept { return FCheckState; }
    void SetCheckState(vcl::TCheckBoxState value);
    bool CheckBoxFullClick = true;
    vcl::TAlignment CheckBoxAlignX = vcl::taLeftJustify;
    bool CheckBoxAlignXByText = false;
    vcl::TVerticalAlignment CheckBoxAlignY = vcl::taVerticalCenter;
    // With CheckBoxAlignYByFont the box sits on a line of the caption's
    // first line of text: its top line (tlTop), the middle between top and
    // base line (tlCenter) or its base line (tlBottom).
    bool CheckBoxAlignYByFont = false;
    vcl::TTextLayout CheckBoxAlignYByFontLine = vcl::tlBottom;
    int CheckBoxOffset = 10;
    int CheckBoxOffsetY = 0;
    rtl::String CheckBoxHint;
    rtl::TNotifyEvent CheckBoxBeforeClick;
    rtl::TNotifyEvent CheckBoxOnClick;

    TAniEffect HoverEffect = ibeNone;

    // --- results of the last paint
    [[nodiscard]] const vcl::TRect& LastTextRect() const noexcept { return FLastTextRect; }
    [[nodiscard]] bool FoundTextEllipsis() const noexcept { return FFoundTextEllipsis; }
    [[nodiscard]] bool FoundTextWordBreak() const noexcept { return FFoundTextWordBreak; }
    [[nodiscard]] int FoundTextDrawLine() const noexcept { return FFoundTextDrawLine; }
    [[nodiscard]] bool Measuring() const noexcept { return FBoundsAdjusting; }

    void Dispatch(rtl::TMessage& message) override;
    void SetName(const rtl::String& value) override;

    vcl::TShowHintEvent OnShowHint;
    rtl::TNotifyEvent OnCheckedChanged;
    rtl::TNotifyEvent OnCaptionChanged;
    rtl::TNotifyEvent OnPaintImage;
    rtl::TNotifyEvent OnPaintEnd;

protected:
    void Paint() override;
    void Loaded() override;
    void Resize() override;
    void Click() override;
    void DblClick() override {}
    void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
    void MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
    void MouseMove(vcl::TShiftState shift, int x, int y) override;

private:
    // --- painting (RdImageButtonPaint.cpp)
    [[nodiscard]] vcl::TGraphic* StateGraphic() const;
    [[nodiscard]] vcl::TColor StateTextColor() const;
    [[nodiscard]] vcl::TGraphic* IconGraphic() const;
    [[nodiscard]] vcl::TGraphic* CheckBoxGraphic() const;
    [[nodiscard]] vcl::TRect PlaceIcon(bool layoutPass);
    void DrawStatePicture(vcl::TCanvas& canvas, const vcl::TRect& client);
    void DrawCrossFade(vcl::TCanvas& canvas, const vcl::TRect& client);
    void UpdateRangeMask();
    void LayOutCaption(vcl::TCanvas& canvas);
    void DrawIcon(vcl::TCanvas& canvas);
    void DrawGreyedIcon(vcl::TCanvas& canvas, vcl::TGraphic* icon, const vcl::TRect& rect);
    [[nodiscard]] bool InRange(int x, int y);

    // --- behaviour (RdImageButton.cpp)
    void PictureChanged(rtl::TObject* sender);
    void IconChanged(rtl::TObject* sender);
    void CheckBoxChanged(rtl::TObject* sender);
    void ConstraintsChanged(rtl::TObject* sender);
    void AniTimerTick(rtl::TObject* sender);
    void StartAnimation(TAniState state);
    void StopAnimation();
    [[nodiscard]] bool CanAnimate() const;
    void ToggleCheckBox();
    void AdjustSize();
    void MeasuringPaint();
    void EnabledChanged();
    void MouseEntered();
    void MouseLeft();
    void CMHitTest(rtl::TMessage& message);
    void CMHintShow(rtl::TMessage& message);
    void FontChangeBroadcast(rtl::TMessage& message);
    [[nodiscard]] int CheckBoxTop(int height, const vcl::TRect& client);
    // The size AutoSizeByText gives for the caption measured at text.
    [[nodiscard]] vcl::TPoint SizeByText(const vcl::TRect& text) const;
    [[nodiscard]] bool OnSeparateIcon(int x, int y);
    // Switches to a part's cursor on entering it and back on leaving.
    void FollowPartCursor(bool over, vcl::TCursor partCursor, int& lastCursor);
    [[nodiscard]] bool Unloaded() const;

    bool FIsMouseOver = false;
    TImageButtonState FButtonState = ibsNormal;
    TImageButtonState FButtonState_BeforeDisable = ibsNormal;
    TIconState FIconState = isNormal;
    TIconState FMouseEnterIconState = isNormal;
    std::uint8_t FAniAlpha = 0;
    TAniState FAniState = ibaNone;
    TRdTimer* FAniTimer = nullptr;
    TPngImage* FMemImageRange = nullptr;
    vcl::TRect FLastTextRect{};
    vcl::TRect FLastCheckBoxRect{-1, -1, -1, -1};
    bool FBoundsAdjusting = false;
    bool FIsCheckBoxOver = false;
    bool FIsIconOver = false;
    bool FDblClickPending = false;
    bool FOverBoxPart = false;
    rtl::TNotifyEvent FOldConstraintsChange;
    int FIcon_LastCursor = -1;
    int FCheck_LastCursor = -1;
    bool FPressedButton = false;

    vcl::TPicture* FImageNormal;
    vcl::TPicture* FImageOver;
    vcl::TPicture* FImageDown;
    vcl::TPicture* FImageDisabled;
    vcl::TPicture* FImageSelected;
    vcl::TPicture* FImageRange;
    vcl::TPicture* FExpandImage;
    TDesignRect* FImageOption;
    vcl::TPicture* FIcons[10];
    vcl::TPicture* FCheckBoxImages[9];
    TRdFont* FSubCaptionFont;
    TRdFont* FSubCaptionDataFont;

    rtl::String FCaption;
    bool FAutoSize = false;
    bool FAutoSizeByText = false;
    bool FAutoShowHint = false;
    bool FExpand = false;
    bool FShowCheckBox = false;
    vcl::TCheckBoxState FCheckState = vcl::cbUnchecked;
    bool FFoundTextEllipsis = false;
    bool FFoundTextWordBreak = false;
    int FFoundTextDrawLine = 0;
};

} // namespace skin
