/*
 * Maps font character-set numbers to the names form files use and back, through one 19-entry table
 * searched by the shared IdentToInt and IntToIdent. CharsetTypeInfo registers that pair of
 * converters for TFontCharset, so streaming reads and writes the names.
 */
#include "platform/vcl/Charsets.h"

#include <array>

namespace vcl {

namespace {

constexpr std::array<TIdentMapEntry, 19> CharsetNames{{
    {0, u"ANSI_CHARSET"},      {1, u"DEFAULT_CHARSET"},    {2, u"SYMBOL_CHARSET"},
    {77, u"MAC_CHARSET"},      {128, u"SHIFTJIS_CHARSET"}, {129, u"HANGEUL_CHARSET"},
    {130, u"JOHAB_CHARSET"},   {134, u"GB2312_CHARSET"},   {136, u"CHINESEBIG5_CHARSET"},
    {161, u"GREEK_CHARSET"},   {162, u"TURKISH_CHARSET"},  {163, u"VIETNAMESE_CHARSET"},
    {177, u"HEBREW_CHARSET"},  {178, u"ARABIC_CHARSET"},   {186, u"BALTIC_CHARSET"},
    {204, u"RUSSIAN_CHARSET"}, {222, u"THAI_CHARSET"},     {238, u"EASTEUROPE_CHARSET"},
    {255, u"OEM_CHARSET"},
}};

} // namespace

std::span<const TIdentMapEntry> CharsetIdents() noexcept {
    return CharsetNames;
}

bool IdentToCharset(rtl::StringView ident, std::int32_t& charset) {
    return IdentToInt(ident, charset, CharsetNames);
}

bool CharsetToIdent(std::int32_t charset, rtl::String& ident) {
    return IntToIdent(charset, ident, CharsetNames);
}

const rtl::TTypeInfo* CharsetTypeInfo() {
    // The function-local static registers the map once, on the first call; later calls return the
    // same type info.
    static const rtl::TTypeInfo* const info =
        RegisterIdentMap(rtl::TypeInfoOf<TFontCharset>(), "TFontCharset", &IdentToCharset, &CharsetToIdent);
    return info;
}

} // namespace vcl
