/*
 * Maps the standard cursor values to their names, for reading and writing form files, and to
 * system cursor resources for display. CursorNames serves CursorIdents, IdentToCursor and
 * CursorToIdent, and CursorTypeInfo registers that pair of converters for TCursor. SystemCursors
 * serves only LoadStandardCursor.
 */
#include "platform/vcl/Cursors.h"

#include "platform/win/user/WinUser.h"

#include <array>

namespace vcl {

namespace {

// Each entry pairs a named constant with its name, crDefault first. crSize shares the value of
// crSizeAll and has no entry of its own, so -22 converts to the name crSizeAll.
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

struct TSystemCursor {
    TCursor Cursor;
    win::WORD Id;
};

// These are the standard cursors that have a system counterpart. crHourGlass and crSQLWait both
// show the wait cursor, while crDefault, crDrag, crNoDrop, crHSplit, crVSplit and crMultiDrag have
// no entry.
constexpr std::array<TSystemCursor, 15> SystemCursors{{
    {crArrow, win::IDC_ARROW},
    {crCross, win::IDC_CROSS},
    {crIBeam, win::IDC_IBEAM},
    {crSizeNESW, win::IDC_SIZENESW},
    {crSizeNS, win::IDC_SIZENS},
    {crSizeNWSE, win::IDC_SIZENWSE},
    {crSizeWE, win::IDC_SIZEWE},
    {crUpArrow, win::IDC_UPARROW},
    {crHourGlass, win::IDC_WAIT},
    {crNo, win::IDC_NO},
    {crAppStart, win::IDC_APPSTARTING},
    {crHelp, win::IDC_HELP},
    {crHandPoint, win::IDC_HAND},
    {crSizeAll, win::IDC_SIZEALL},
    {crSQLWait, win::IDC_WAIT},
}};

} // namespace

win::HCURSOR LoadStandardCursor(TCursor cursor) {
    if (cursor == crNone)
        return nullptr;
    win::WORD id = win::IDC_ARROW;
    // The scan has no break, so the last matching entry wins. A value that is not listed, for
    // example crDrag, keeps IDC_ARROW.
    for (const TSystemCursor& entry : SystemCursors)
        if (entry.Cursor == cursor)
            id = entry.Id;
    return win::LoadCursorW(nullptr, win::MAKEINTATOM(id));
}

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
    // The static is initialized on the first call only, so the map is registered once and every
    // later call returns the same pointer.
    static const rtl::TTypeInfo* const info =
        RegisterIdentMap(rtl::TypeInfoOf<TCursor>(), "TCursor", &IdentToCursor, &CursorToIdent);
    return info;
}

} // namespace vcl
