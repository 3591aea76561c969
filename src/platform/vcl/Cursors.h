#pragma once

// Cursors as the class library names them: a 16-bit index into the
// screen's cursor table, the standard ones negative. TCursor properties are
// published with CursorTypeInfo(), so form files and skins write
// "crHandPoint" instead of -21.

#include "platform/vcl/IdentMap.h"
#include "platform/win/WinTypes.h"

#include <cstdint>
#include <span>

namespace vcl {

using TCursor = std::int16_t;

inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crNone = -1;
inline constexpr TCursor crArrow = -2;
inline constexpr TCursor crCross = -3;
inline constexpr TCursor crIBeam = -4;
inline constexpr TCursor crSizeNESW = -6;
inline constexpr TCursor crSizeNS = -7;
inline constexpr TCursor crSizeNWSE = -8;
inline constexpr TCursor crSizeWE = -9;
inline constexpr TCursor crUpArrow = -10;
inline constexpr TCursor crHourGlass = -11;
inline constexpr TCursor crDrag = -12;
inline constexpr TCursor crNoDrop = -13;
inline constexpr TCursor crHSplit = -14;
inline constexpr TCursor crVSplit = -15;
inline constexpr TCursor crMultiDrag = -16;
inline constexpr TCursor crSQLWait = -17;
inline constexpr TCursor crNo = -18;
inline constexpr TCursor crAppStart = -19;
inline constexpr TCursor crHelp = -20;
inline constexpr TCursor crHandPoint = -21;
inline constexpr TCursor crSizeAll = -22;
inline constexpr TCursor crSize = crSizeAll;

// The standard cursors by name, crDefault first.
[[nodiscard]] std::span<const TIdentMapEntry> CursorIdents() noexcept;

// Names compare without (ASCII) case; false for an unknown name or value.
[[nodiscard]] bool IdentToCursor(rtl::StringView ident, std::int32_t& cursor);
[[nodiscard]] bool CursorToIdent(std::int32_t cursor, rtl::String& ident);

// The system cursor that shows a standard cursor (the arrow for crDefault
// and for cursors the system lacks; none for crNone).
[[nodiscard]] win::HCURSOR LoadStandardCursor(TCursor cursor);

// "TCursor": a SmallInt written by name where it has one.
[[nodiscard]] const rtl::TTypeInfo* CursorTypeInfo();

} // namespace vcl
