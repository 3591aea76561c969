#include "platform/vcl/Cursors.h"

#include <array>

namespace vcl {

namespace {

constexpr std::array<TIdentMapEntry, 22> CursorNames{{
    {crDefault, u"crDefault"},
    {crArrow, u"crArrow"},
    {crCross, u"crCross"},
    {crIBeam, u"crIBeam"},
    {crSizeNESW, u"crSizeNESW"},
    {crSizeNS, u"crSizeNS"},
    {crSizeNWSE, u"crSizeNWSE"},
    {crSizeWE, u"crSizeWE"},
    {crUpArrow, u"crUpArrow"},
    {crHourGlass, u"crHourGlass"},
    {crDrag, u"crDrag"},
    {crNoDrop, u"crNoDrop"},
    {crHSplit, u"crHSplit"},
    {crVSplit, u"crVSplit"},
    {crMultiDrag, u"crMultiDrag"},
    {crSQLWait, u"crSQLWait"},
    {crNo, u"crNo"},
    {crAppStart, u"crAppStart"},
    {crHelp, u"crHelp"},
    {crHandPoint, u"crHandPoint"},
    {crSizeAll, u"crSizeAll"},
    {crNone, u"crNone"},
}};

} // namespace

std::span<const TIdentMapEntry> CursorIdents() noexcept {
    return CursorNames;
}

bool IdentToCursor(rtl::StringView ident, std::int32_t& cursor) {
    return IdentToInt(ident, cursor, CursorNames);
}

bool CursorToIdent(std::int32_t cursor, rtl::String& ident) {
    return IntToIdent(cursor, ident, CursorNames);
}

const rtl::TTypeInfo* CursorTypeInfo() {
    static const rtl::TTypeInfo* const info =
        RegisterIdentMap(rtl::TypeInfoOf<TCursor>(), "TCursor", &IdentToCursor, &CursorToIdent);
    return info;
}

} // namespace vcl
