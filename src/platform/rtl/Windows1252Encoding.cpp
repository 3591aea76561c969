/*
 * Converts between UTF-16 text and the single-byte code page 1252, and checks whether bytes are
 * well-formed UTF-8. Encoding and decoding share one 32-entry table for bytes 0x80..0x9F; every
 * other byte equals its UTF-16 code unit. The encoding is one process-wide instance whose Free
 * does nothing.
 */
#include "platform/rtl/Windows1252Encoding.h"

namespace rtl {

RTL_IMPLEMENT_CLASS(TWindows1252Encoding)

namespace {

// 0x80..0x9F; the undefined bytes map to themselves.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

std::uint8_t EncodeChar(char16_t c) noexcept {
    // ASCII and 0xA0..0xFF pass straight through. Any other unit is searched for in the table, and
    // a unit that is not found becomes '?'.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<std::uint8_t>(c);
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] == c)
            return static_cast<std::uint8_t>(0x80 + i);
    return '?';
}

} // namespace

TBytes TWindows1252Encoding::GetBytes(StringView s) const {
    TBytes bytes;
    bytes.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char16_t c = s[i];
        // A surrogate pair is one character, and one '?'.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF)
            ++i;
        bytes.push_back(EncodeChar(c));
    }
    return bytes;
}

String TWindows1252Encoding::GetString(std::span<const std::uint8_t> bytes) const {
    // Decoding gives one code unit per byte, so the text is sized up front.
    String text(bytes.size(), u'\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::uint8_t b = bytes[i];
        text[i] = b >= 0x80 && b < 0xA0 ? kHighControls[b - 0x80] : static_cast<char16_t>(b);
    }
    return text;
}

TWindows1252Encoding* TWindows1252Encoding::Instance() {
    // Created once and never deleted, so the pointer stays valid through static destruction.
    static auto* instance = new TWindows1252Encoding();
    return instance;
}

bool IsValidUtf8(std::span<const std::uint8_t> bytes) noexcept {
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        const std::uint8_t b = bytes[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        std::size_t length;
        std::uint8_t lo = 0x80, hi = 0xBF; // the range of the second byte
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            if (b == 0xE0)
                lo = 0xA0; // overlong
            else if (b == 0xED)
                hi = 0x9F; // surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            if (b == 0xF0)
                lo = 0x90; // overlong
            else if (b == 0xF4)
                hi = 0x8F; // above U+10FFFF
        } else {
            // This rejects lead bytes 0x80..0xC1 and 0xF5..0xFF. Continuation bytes cannot start a
            // sequence, and C0 or C1 could only begin overlong forms.
            return false;
        }
        // The length test comes first, so no byte past the end is read. E0 80 80 fails here
        // because 0x80 is below 0xA0, and ED A0 80 fails because 0xA0 is above 0x9F.
        if (n - i < length || bytes[i + 1] < lo || bytes[i + 1] > hi)
            return false;
        for (std::size_t k = 2; k < length; ++k)
            if ((bytes[i + k] & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

} // namespace rtl
