#pragma once

// Colour conversion of the class library. ColorToRGB, IdentToColor,
// ColorToIdent and GetColorValues are patch points: the skin library
// replaces them process-wide with routines that also know named skin
// colours, and restores the originals at shutdown.

#include "platform/rtl/RoutineSlot.h"
#include "platform/vcl/GraphicsTypes.h"
#include "platform/vcl/IdentMap.h"

#include <functional>
#include <span>
#include <type_traits>

namespace vcl {

// One name of the standard colour table: an identifier table like the
// cursors' and charsets', looked up with IdentToInt and IntToIdent.
using TColorIdent = TIdentMapEntry;
static_assert(std::is_same_v<decltype(TColorIdent::Value), TColor>);

// The class library's 52 standard colour names: the sixteen basic colours,
// four extra ones, then the system colours with clNone and clDefault.
[[nodiscard]] std::span<const TColorIdent> StandardColors() noexcept;

// Receives one colour name after another.
using TGetStrProc = std::function<void(const String& name)>;

// Standard colour names compare without (ASCII) case.
[[nodiscard]] bool OriginalIdentToColor(StringView ident, std::int32_t& color);
[[nodiscard]] bool OriginalColorToIdent(std::int32_t color, String& ident);
// Calls proc with every standard colour name, in table order.
void OriginalGetColorValues(const TGetStrProc& proc);

// A system colour (negative value) becomes GetSysColor of its low byte;
// every other value is returned as it is, high byte included.
[[nodiscard]] TColor OriginalColorToRGB(TColor color);

// The routine ColorToRGB calls ("ColorToRGB").
extern rtl::TRoutineSlot<TColor(TColor color)> ColorToRGBSlot;

[[nodiscard]] inline TColor ColorToRGB(TColor color) {
    return ColorToRGBSlot(color);
}

// The routines IdentToColor, ColorToIdent and GetColorValues call; the skin
// library adds its named colours through them.
extern rtl::TRoutineSlot<bool(StringView ident, std::int32_t& color)> IdentToColorSlot;
extern rtl::TRoutineSlot<bool(std::int32_t color, String& ident)> ColorToIdentSlot;
extern rtl::TRoutineSlot<void(const TGetStrProc& proc)> GetColorValuesSlot;

[[nodiscard]] inline bool IdentToColor(StringView ident, std::int32_t& color) {
    return IdentToColorSlot(ident, color);
}
[[nodiscard]] inline bool ColorToIdent(std::int32_t color, String& ident) {
    return ColorToIdentSlot(color, ident);
}
inline void GetColorValues(const TGetStrProc& proc) {
    GetColorValuesSlot(proc);
}

// "TColor": an Integer written by name where IdentToColor and ColorToIdent
// know one (the skin library's names too, once it replaced them). Every
// published colour property uses it.
[[nodiscard]] const rtl::TTypeInfo* ColorTypeInfo();

// The COLORREF a GDI call takes for a colour: ColorToRGB's value, high byte
// included. GDI draws with the low 24 bits and keeps the whole value in the
// object's description, where the alpha-aware drawing reads translucency
// (and clNone) back.
[[nodiscard]] inline win::COLORREF ColorToColorRef(TColor color) {
    return static_cast<win::COLORREF>(ColorToRGB(color));
}

} // namespace vcl
