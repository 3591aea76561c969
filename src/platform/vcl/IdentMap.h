#pragma once

// Identifier tables: the names of integer constants (colours, cursors,
// charsets) that form files and skins write instead of numbers.

#include "platform/rtl/String.h"
#include "platform/rtl/TypeInfo.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace vcl {

struct TIdentMapEntry {
    std::int32_t Value;
    const char16_t* Name;
};

// Names compare without (ASCII) case; the first entry of a value names it.
[[nodiscard]] bool IdentToInt(rtl::StringView ident, std::int32_t& value,
                              std::span<const TIdentMapEntry> map);
[[nodiscard]] bool IntToIdent(std::int32_t value, rtl::String& ident, std::span<const TIdentMapEntry> map);

// A named copy of an integer type whose values the streams translate
// through the two routines; call once per type.
[[nodiscard]] const rtl::TTypeInfo* RegisterIdentMap(const rtl::TTypeInfo* base, std::string_view name,
                                                     rtl::TIdentToInt identToInt,
                                                     rtl::TIntToIdent intToIdent);

} // namespace vcl
