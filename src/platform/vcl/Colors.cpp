/*
 * Implements the colour patch points: each public conversion calls a TRoutineSlot whose starting
 * routine is one of the Original functions here. OriginalColorToRGB resolves system colours
 * through GetSysColor, and the identifier routines search the 52-entry standard colour table with
 * IdentToInt and IntToIdent. The TColor type info is registered once with wrappers that call
 * through the slots.
 */
#include "platform/vcl/Colors.h"

#include "platform/rtl/StringUtils.h"
#include "platform/vcl/IdentMap.h"
#include "platform/win/gdi/Gdi.h"

#include <array>

namespace vcl {

RTL_IMPLEMENT_CLASS(EInvalidGraphic)
RTL_IMPLEMENT_CLASS(EInvalidGraphicOperation)

TColor OriginalColorToRGB(TColor color) {
    // A negative TColor is a system colour indexed by its low byte: a value whose low byte is 5
    // becomes GetSysColor(5), the other bytes dropped.
    if (color < 0)
        return static_cast<TColor>(win::GetSysColor(color & 0xFF));
    return color;
}

// Starts with OriginalColorToRGB; ColorToRGB calls whatever routine the slot holds at the time of
// the call.
rtl::TRoutineSlot<TColor(TColor color)> ColorToRGBSlot{"ColorToRGB", &OriginalColorToRGB};

namespace {

// The order here is the order OriginalGetColorValues reports names in.
constexpr std::array<TColorIdent, 52> ColorIdents{{
    {clBlack, u"clBlack"},
    {clMaroon, u"clMaroon"},
    {clGreen, u"clGreen"},
    {clOlive, u"clOlive"},
    {clNavy, u"clNavy"},
    {clPurple, u"clPurple"},
    {clTeal, u"clTeal"},
    {clGray, u"clGray"},
    {clSilver, u"clSilver"},
    {clRed, u"clRed"},
    {clLime, u"clLime"},
    {clYellow, u"clYellow"},
    {clBlue, u"clBlue"},
    {clFuchsia, u"clFuchsia"},
    {clAqua, u"clAqua"},
    {clWhite, u"clWhite"},
    {clMoneyGreen, u"clMoneyGreen"},
    {clSkyBlue, u"clSkyBlue"},
    {clCream, u"clCream"},
    {clMedGray, u"clMedGray"},
    {clActiveBorder, u"clActiveBorder"},
    {clActiveCaption, u"clActiveCaption"},
    {clAppWorkSpace, u"clAppWorkSpace"},
    {clBackground, u"clBackground"},
    {clBtnFace, u"clBtnFace"},
    {clBtnHighlight, u"clBtnHighlight"},
    {clBtnShadow, u"clBtnShadow"},
    {clBtnText, u"clBtnText"},
    {clCaptionText, u"clCaptionText"},
    {clDefault, u"clDefault"},
    {clGradientActiveCaption, u"clGradientActiveCaption"},
    {clGradientInactiveCaption, u"clGradientInactiveCaption"},
    {clGrayText, u"clGrayText"},
    {clHighlight, u"clHighlight"},
    {clHighlightText, u"clHighlightText"},
    {clHotLight, u"clHotLight"},
    {clInactiveBorder, u"clInactiveBorder"},
    {clInactiveCaption, u"clInactiveCaption"},
    {clInactiveCaptionText, u"clInactiveCaptionText"},
    {clInfoBk, u"clInfoBk"},
    {clInfoText, u"clInfoText"},
    {clMenu, u"clMenu"},
    {clMenuBar, u"clMenuBar"},
    {clMenuHighlight, u"clMenuHighlight"},
    {clMenuText, u"clMenuText"},
    {clNone, u"clNone"},
    {clScrollBar, u"clScrollBar"},
    {cl3DDkShadow, u"cl3DDkShadow"},
    {cl3DLight, u"cl3DLight"},
    {clWindow, u"clWindow"},
    {clWindowFrame, u"clWindowFrame"},
    {clWindowText, u"clWindowText"},
}};

} // namespace

std::span<const TColorIdent> StandardColors() noexcept {
    return ColorIdents;
}

bool OriginalIdentToColor(StringView ident, std::int32_t& color) {
    return IdentToInt(ident, color, ColorIdents);
}

bool OriginalColorToIdent(std::int32_t color, String& ident) {
    return IntToIdent(color, ident, ColorIdents);
}

void OriginalGetColorValues(const TGetStrProc& proc) {
    // Passes each entry's Name to proc, in table order.
    for (const TColorIdent& entry : ColorIdents)
        proc(entry.Name);
}

// Each slot starts with its Original routine; the inline wrappers always call through the slot, so
// a replacement applies to every later call.
rtl::TRoutineSlot<bool(StringView ident, std::int32_t& color)> IdentToColorSlot{"IdentToColor",
                                                                                &OriginalIdentToColor};
rtl::TRoutineSlot<bool(std::int32_t color, String& ident)> ColorToIdentSlot{"ColorToIdent",
                                                                            &OriginalColorToIdent};
rtl::TRoutineSlot<void(const TGetStrProc& proc)> GetColorValuesSlot{"GetColorValues",
                                                                    &OriginalGetColorValues};

namespace {

// Through the patch points, so that a replacement's names are read and written.
bool StreamIdentToColor(StringView ident, std::int32_t& color) {
    return IdentToColor(ident, color);
}

bool StreamColorToIdent(std::int32_t color, String& ident) {
    return ColorToIdent(color, ident);
}

} // namespace

const rtl::TTypeInfo* ColorTypeInfo() {
    // Registered once, on the first call, with the slot-calling wrappers instead of the Original
    // routines, so replacements made after registration still apply.
    static const rtl::TTypeInfo* const info =
        RegisterIdentMap(rtl::TypeInfoOf<TColor>(), "TColor", &StreamIdentToColor, &StreamColorToIdent);
    return info;
}

} // namespace vcl
