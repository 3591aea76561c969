#pragma once

// Font character sets as the class library names them. TFontCharset
// properties are published with CharsetTypeInfo(), so form files write
// "DEFAULT_CHARSET" instead of 1.

#include "platform/vcl/GraphicsTypes.h"
#include "platform/vcl/IdentMap.h"

namespace vcl {

[[nodiscard]] std::span<const TIdentMapEntry> CharsetIdents() noexcept;
[[nodiscard]] bool IdentToCharset(rtl::StringView ident, std::int32_t& charset);
[[nodiscard]] bool CharsetToIdent(std::int32_t charset, rtl::String& ident);

// "TFontCharset": a Byte written by name where it has one.
[[nodiscard]] const rtl::TTypeInfo* CharsetTypeInfo();

} // namespace vcl
