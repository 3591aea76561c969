#pragma once

// The Western European Windows code page (1252): one byte per character,
// Latin-1 except for the printable characters at 0x80..0x9F. It is how
// text written by Windows programs without a byte-order mark usually
// arrives; the five bytes it leaves undefined decode to the C1 control of
// the same value, so every byte sequence decodes and encodes back unchanged.
// Characters it cannot encode become '?'.

#include "platform/rtl/Encoding.h"

namespace rtl {

class TWindows1252Encoding : public TEncoding {
    RTL_CLASS(TWindows1252Encoding, TEncoding)
public:
    [[nodiscard]] TBytes GetPreamble() const override { return {}; }
    [[nodiscard]] TBytes GetBytes(StringView s) const override;
    [[nodiscard]] String GetString(std::span<const std::uint8_t> bytes) const override;
    [[nodiscard]] int CodePage() const noexcept override { return 1252; }
    [[nodiscard]] String EncodingName() const override { return u"Western European (Windows)"; }

    // The process-wide instance; freeing it does nothing.
    static TWindows1252Encoding* Instance();
    void Free() override {}
};

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates
// or code points above U+10FFFF).
[[nodiscard]] bool IsValidUtf8(std::span<const std::uint8_t> bytes) noexcept;

} // namespace rtl
