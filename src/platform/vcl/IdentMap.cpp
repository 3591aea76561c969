/*
 * Linear-scan lookups in identifier tables, where the first match wins in each direction, plus
 * registration of a named integer type whose stream conversion goes through a pair of such
 * routines.
 */
#include "platform/vcl/IdentMap.h"

#include "platform/rtl/StringUtils.h"

namespace vcl {

bool IdentToInt(rtl::StringView ident, std::int32_t& value, std::span<const TIdentMapEntry> map) {
    for (const TIdentMapEntry& entry : map) {
        if (rtl::SameText(ident, entry.Name)) {
            // When the lookup fails, the out parameter is left untouched, so a caller can preset a
            // default in it. IntToIdent behaves the same way.
            value = entry.Value;
            return true;
        }
    }
    return false;
}

bool IntToIdent(std::int32_t value, rtl::String& ident, std::span<const TIdentMapEntry> map) {
    for (const TIdentMapEntry& entry : map) {
        if (entry.Value == value) {
            ident = entry.Name;
            return true;
        }
    }
    return false;
}

const rtl::TTypeInfo* RegisterIdentMap(const rtl::TTypeInfo* base, std::string_view name,
                                       rtl::TIdentToInt identToInt, rtl::TIntToIdent intToIdent) {
    // Lives as long as the program: property lists point at it.
    const auto* named = new rtl::TTypeInfo(rtl::NamedTypeInfo(base, name));
    // Each call allocates a new type info that is never freed.
    rtl::RegisterIntegerConsts(named, identToInt, intToIdent);
    return named;
}

} // namespace vcl
