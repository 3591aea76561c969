#pragma once

// Named skin colours. Every colour name has a code in the range of the class
// library's system colours ($FFxxxxxx); the registry maps codes to their RGB
// values. Skins refer to colours by name and get a code at once; the value
// arrives when the skin resources register the colour, and until then the
// code resolves to a conspicuous red. The four colour routines of the class
// library are replaced by the Rcc* routines below while the imaging unit is
// started, so every control resolves named colours.

#include "platform/rtl/Object.h"
#include "platform/vcl/Colors.h"
#include "skin/imaging/PointerHash.h"
#include "skin/imaging/StringValueList.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace skin {

struct TRccColorItem {
    rtl::String Ident;
    // Index of the name in the colour-name list, or one of the two below.
    std::int32_t NameIndex = 0;
    std::uint32_t BGR = 0;
    vcl::TColor Color = 0;
    // Chains the items kept while the registry is rebuilt.
    TRccColorItem* Next = nullptr;
};

// NameIndex of a standard colour of the class library.
constexpr std::int32_t RccStandardColor = -1;
// NameIndex of a name that no skin has given a value yet.
constexpr std::int32_t RccPlaceholder = -2;
// The value of a placeholder: pure red ($0000E6), easy to spot on screen.
constexpr std::uint32_t RccPlaceholderBGR = 230;

// The code of a colour text. A text that is an integer (decimal with an
// optional sign, or hexadecimal after "$" or "0x", within 32 bits) is that
// number. Any other text is a name: $FF000000 or the low 24 bits of the
// CRC-32 of its lower-cased UTF-16LE bytes. When those bits fall below 256
// the code would read as a system colour, so bit 23 is set instead.
struct TColorCode {
    vcl::TColor Code = 0;
    bool IsNumber = false;
};
[[nodiscard]] TColorCode ColorCodeOf(rtl::StringView text);

// True for $FF0000nn, which GetSysColor resolves.
[[nodiscard]] constexpr bool IsSystemColorCode(vcl::TColor color) noexcept {
    const auto value = static_cast<std::uint32_t>(color);
    return value >= 0xFF000000u && (value & 0xFFFFFFu) < 256;
}

// One colour of a skin: Name with the value BGR (low byte red), or, when
// IsReference, the value of the colour whose code is Reference.
struct TSkinColor {
    rtl::String Name;
    std::uint32_t BGR = 0;
    bool IsReference = false;
    vcl::TColor Reference = 0;
};

// The registry: a 512-bucket hash from code to item, and the list of the
// skin's colour names. Every call takes the registry's lock for its lookup
// or update only; drawing threads resolve colours concurrently.
class TColorRegistry : public rtl::TObject {
    RTL_CLASS(TColorRegistry, rtl::TObject)
public:
    TColorRegistry();
    ~TColorRegistry() override;

    [[nodiscard]] vcl::TColor ColorToRGB(vcl::TColor color) const;
    bool IdentToColor(rtl::StringView ident, std::int32_t& color);
    [[nodiscard]] bool ColorToIdent(std::int32_t color, rtl::String& ident) const;
    void GetColorValues(const vcl::TGetStrProc& proc) const;
    [[nodiscard]] vcl::TColor ColorOfName(rtl::StringView name, vcl::TColor defaultColor) const;
    // The value registered under code (low byte red); false for a code
    // nothing or only a placeholder holds.
    [[nodiscard]] bool RegisteredValue(vcl::TColor code, std::uint32_t& value) const;

    // Rebuilds the registry: skin colours and placeholders become
    // placeholders under their old codes (their values come back when the
    // skin registers them again), and the standard colours are entered anew,
    // under the code of their name and under their value.
    void MergeVclColor();

    // Registers a skin colour: its name joins the colour-name list and its
    // value replaces whatever item holds its code. Returns the code.
    vcl::TColor AddSkinColor(rtl::StringView name, std::uint32_t bgr);

    // Replaces the skin's colours under one hold of the lock, so drawing
    // threads see the old colours or the new ones, never a mix: the
    // registry is rebuilt (MergeVclColor), the name list emptied, the
    // values entered in order, then the references resolved in passes
    // (last to first) until a pass resolves nothing. Only a real value
    // resolves a reference: a placeholder left by an earlier skin or by a
    // control's lookup would turn the answer red depending on history.
    // Unresolved references are dropped.
    void ReplaceSkinColors(const std::vector<TSkinColor>& colors);

    [[nodiscard]] std::int32_t Count() const;

private:
    void DisposeItem(rtl::TObject* sender, THashItem* item);
    // Enters the item under code, freeing any item that held it.
    void Enter(vcl::TColor code, TRccColorItem* item);
    [[nodiscard]] TRccColorItem* Find(vcl::TColor code) const;
    void EnterStandardColors();
    void MergeVclColorLocked();
    void EnterSkinColor(const rtl::String& name, std::uint32_t bgr);
    [[nodiscard]] bool ResolvedValue(vcl::TColor code, std::uint32_t& value) const;

    mutable std::mutex FLock;
    TPointerHash FItems{512};
    TStringValueList FNames;
    // While MergeVclColor empties the table, items to keep are chained here
    // instead of being freed.
    bool FCollecting = false;
    TRccColorItem* FCollected = nullptr;
};

// Writes the "warning non-color" messages to the debugger output when on.
inline std::atomic<bool> RccColorWarnings{false};

// The process's registry, between the imaging unit's start-up and shut-down;
// nullptr outside.
[[nodiscard]] TColorRegistry* ColorRegistry() noexcept;
void CreateColorRegistry();
void FreeColorRegistry();

// The replacements of the class library's colour routines, over the
// process's registry (the class library's own routines when there is none).
[[nodiscard]] vcl::TColor RccColorToRGB(vcl::TColor color);
[[nodiscard]] bool RccIdentToColor(rtl::StringView ident, std::int32_t& color);
[[nodiscard]] bool RccColorToIdent(std::int32_t color, rtl::String& ident);
void RccGetColorValues(const vcl::TGetStrProc& proc);

// The code of name when a value is registered for it, else defaultColor.
[[nodiscard]] vcl::TColor ColorOfName(rtl::StringView name, vcl::TColor defaultColor);
void MergeVclColor();

} // namespace skin
