#pragma once

// TRdSkinHint: the look and behaviour of skinned hints (background and
// arrow pictures, fonts, paddings, alpha and fade, size limits, pauses,
// placement mode and events). Controls bind to it through their CustomHint
// (TUseSkinHint.h keeps the binding); it also shows hints on demand in a
// window of its own.

#include "platform/rtl/MethodEvent.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/ControlTypes.h"
#include "platform/vcl/CustomHint.h"
#include "skin/controls/HintPlacement.h"

#include <vector>

namespace vcl {
class TPicture;
} // namespace vcl

namespace skin {

class TRdFont;
class TRdSkinClass;
class TRdSkinHintArrowOption;
class TRdSkinHintBkgOption;
class TRdSkinHintButtonOption;
class TRdSkinHintWindow;
class TRdSkinHint;

RTL_ENUM(TFontDrawQuality, fdqDefault, fdqNonAntialiased, fdqAntialiased, fdqClearType)

using TRdOnBeforeActive =
    rtl::TMethodEvent<void(TRdSkinHint* sender, vcl::TControl* control, TRdSkinHintWindow* hintWindow,
                           bool& wasHint, int& showHintPause, int& hidePause)>;
using TRdOnBeforeCalcHint =
    rtl::TMethodEvent<void(TRdSkinHint* sender, vcl::TControl* control, TRdSkinHintWindow* hintWindow,
                           int& maxWidth, int& maxHeight, rtl::String& hintStr)>;
using TRdOnCalcPosHint = rtl::TMethodEvent<void(
    TRdSkinHint* sender, rtl::TComponent* control, TRdSkinHintWindow* hintWindow, int& posType, int& controlX,
    int& controlY, int& controlWidth, int& controlHeight, rtl::String& hintStr)>;

class TRdSkinHint : public vcl::TCustomHint {
    RTL_CLASS(TRdSkinHint, vcl::TCustomHint)
public:
    explicit TRdSkinHint(rtl::TComponent* owner);
    ~TRdSkinHint() override;

    // Shows hint for a screen rectangle in CustomHintWnd; a negative
    // hidePause takes HintHidePause, and a pause other than 0 hides the hint
    // on keys, clicks and commands elsewhere.
    void ShowHint(const vcl::TRect& controlScreenRect, const rtl::String& hint, void* customPtr = nullptr,
                  int hidePause = -1, vcl::TControl* textControl = nullptr);
    // The same for a control's rectangle on the screen; nothing for none.
    void ShowHint(vcl::TControl* control, const rtl::String& hint, void* customPtr = nullptr,
                  int hidePause = -1, vcl::TControl* textControl = nullptr);
    // The text control is the content; the hint text only names it.
    void ShowHintControl(vcl::TControl* control, vcl::TControl* textControl, void* customPtr = nullptr,
                         int hidePause = -1);
    void HideHint();
    void CancelHint();

    [[nodiscard]] TRdSkinHintWindow* CustomHintWnd() const noexcept { return FCustomHintWnd; }

    // Fires OnBeforeCalcHint.
    virtual void DoBeforeCalcHint(vcl::TControl* control, TRdSkinHintWindow* hintWindow, int& maxWidth,
                                  int& maxHeight, rtl::String& hintStr);
    // Forces the window's FixFormPos, narrows a platform label's anchor to
    // its text, then fires OnCalcPosHint.
    virtual void DoCalcPosHint(vcl::TControl* control, TRdSkinHintWindow* hintWindow, int& posType,
                               int& controlX, int& controlY, int& controlWidth, int& controlHeight,
                               rtl::String& hintStr);

    void SetHintSize(vcl::TCustomHintWindow* window) override;
    void PaintHint(vcl::TCustomHintWindow* window) override;

    // --- published
    TRdOnBeforeActive OnBeforeActive;
    vcl::TShowHintEvent OnActiveHint;
    TRdOnBeforeCalcHint OnBeforeCalcHint;
    TRdOnCalcPosHint OnCalcPosHint;
    rtl::TNotifyEvent OnLinkClick;
    vcl::TCursor LinkCursor = vcl::crHandPoint;
    bool Active = true;
    [[nodiscard]] TRdFont* Font() const noexcept { return FDefaultFont; }
    void SetFont(TRdFont* value);
    [[nodiscard]] TFontDrawQuality FontQuality() const;
    void SetFontQuality(TFontDrawQuality value);
    [[nodiscard]] TRdFont* FontTitle() const noexcept { return FFontTitle; }
    void SetFontTitle(TRdFont* value);
    [[nodiscard]] TRdFont* FontLink() const noexcept { return FFontLink; }
    void SetFontLink(TRdFont* value);
    [[nodiscard]] TRdFont* ButtonFont() const noexcept { return FButtonFont; }
    void SetButtonFont(TRdFont* value);
    bool AlphaBlend = true;
    std::uint8_t AlphaBlendValue = 255;
    bool AlphaBlendAnimation = true;
    std::uint32_t AlphaBlendAnimationInterval = 30;
    std::uint8_t AlphaBlendAnimationTimes = 10;
    [[nodiscard]] TRdSkinHintBkgOption* BackgroundOption() const noexcept { return FBackgroundOption; }
    void SetBackgroundOption(TRdSkinHintBkgOption* value);
    [[nodiscard]] TRdSkinHintButtonOption* ButtonOption() const noexcept { return FButtonOption; }
    void SetButtonOption(TRdSkinHintButtonOption* value);
    [[nodiscard]] TRdSkinHintArrowOption* ArrowOption() const noexcept { return FArrowOption; }
    void SetArrowOption(TRdSkinHintArrowOption* value);
    // Index 100 to 102: the button pictures; 200 to 203: the arrows up,
    // down, left, right; anything else: the background.
    [[nodiscard]] vcl::TPicture* Picture(int index) const;
    void SetPicture(int index, vcl::TPicture* value);
    [[nodiscard]] vcl::TPicture* BackgroundImage() const noexcept { return FBackgroundImage; }
    [[nodiscard]] int MaxWidth() const noexcept { return FMaxWidth; }
    void SetMaxWidth(int value);
    [[nodiscard]] int MaxHeight() const noexcept { return FMaxHeight; }
    void SetMaxHeight(int value);
    vcl::TAlignment TextAlign = vcl::taLeftJustify;
    [[nodiscard]] int TextX() const noexcept { return FTextX; }
    void SetTextX(int value);
    [[nodiscard]] int TextY() const noexcept { return FTextY; }
    void SetTextY(int value);
    int HintHidePause;
    [[nodiscard]] int HintPause() const noexcept { return Delay(); }
    void SetHintPause(int value);
    int HintShortPause = -1;
    TRdHintPosition HintPosition = HP_Center;
    vcl::TColor HintColor = 0xFFFFFF;
    [[nodiscard]] vcl::TControl* TextControl() const noexcept { return FTextControl; }
    void SetTextControl(vcl::TControl* value);
    [[nodiscard]] TRdSkinClass* AllSkin() const noexcept { return FAllSkin; }
    void SetAllSkin(TRdSkinClass* value);

    // Controls given this hint while loading or designing.
    [[nodiscard]] const std::vector<vcl::TControl*>& ControlList() const noexcept { return FControlList; }
    void AddLoadingControl(vcl::TControl* control);
    void RemoveLoadingControl(vcl::TControl* control);

protected:
    void Loaded() override;
    void Notification(rtl::TComponent* component, rtl::TOperation operation) override;
    void Dispatch(rtl::TMessage& message) override;

private:
    void FontChanged(rtl::TObject* sender);
    void BackgroundOptionChanged(rtl::TObject* sender);

    TRdFont* FDefaultFont = nullptr;
    TRdFont* FFontTitle = nullptr;
    TRdFont* FFontLink = nullptr;
    TRdFont* FButtonFont = nullptr;
    TRdSkinHintBkgOption* FBackgroundOption = nullptr;
    TRdSkinHintButtonOption* FButtonOption = nullptr;
    TRdSkinHintArrowOption* FArrowOption = nullptr;
    vcl::TPicture* FButton = nullptr;
    vcl::TPicture* FButtonHot = nullptr;
    vcl::TPicture* FButtonPress = nullptr;
    vcl::TPicture* FBackgroundImage = nullptr;
    vcl::TPicture* FArrowImageUp = nullptr;
    vcl::TPicture* FArrowImageDown = nullptr;
    vcl::TPicture* FArrowImageLeft = nullptr;
    vcl::TPicture* FArrowImageRight = nullptr;
    int FMaxWidth = 300;
    int FMaxHeight = 600;
    int FTextX = 16;
    int FTextY = 16;
    vcl::TControl* FTextControl = nullptr;
    TRdSkinClass* FAllSkin = nullptr;
    std::vector<vcl::TControl*> FControlList;
    TRdSkinHintWindow* FCustomHintWnd = nullptr;
};

} // namespace skin
