/*
 * Checks that the Windows-1252 encoding maps all 256 bytes to characters and back, keeping the
 * undefined bytes as C1 controls, and that characters outside the code page encode as '?'. Also
 * checks that IsValidUtf8 accepts well-formed sequences and rejects overlong, surrogate,
 * out-of-range, truncated and misplaced bytes.
 */
#include "platform/rtl/Windows1252Encoding.h"

#include <gtest/gtest.h>

using namespace rtl;

TEST(Windows1252Encoding, EveryByteRoundTripsAndTheHighControlsArePrintable) {
    TBytes all(256);
    for (int i = 0; i < 256; ++i)
        all[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    TWindows1252Encoding* encoding = TWindows1252Encoding::Instance();
    const String text = encoding->GetString(all);
    EXPECT_EQ(text[0x80], u'\u20AC');
    EXPECT_EQ(text[0x92], u'\u2019');
    EXPECT_EQ(text[0x81], u'\u0081'); // undefined: kept as the control
    EXPECT_EQ(text[0xE9], u'\u00E9');
    EXPECT_EQ(encoding->GetBytes(text), all);
    // A supplementary character, two units in the string, still yields a single '?'.
    EXPECT_EQ(encoding->GetBytes(u"\u4E2D\U0001F600"), (TBytes{'?', '?'}));
}

TEST(Windows1252Encoding, Utf8Validation) {
    const struct {
        TBytes bytes;
        bool valid;
    } rows[] = {
        {{}, true},
        {{'a', 0xC3, 0xA9}, true},
        {{0xF0, 0x9F, 0x98, 0x80}, true},
        {{0xEF, 0xBB, 0xBF}, true},
        {{0xE9}, false},             // Latin-1 é
        {{0xC0, 0xAF}, false},       // overlong
        {{0xE0, 0x80, 0xAF}, false}, // overlong
        {{0xED, 0xA0, 0x80}, false}, // surrogate
        {{0xF4, 0x90, 0x80, 0x80}, false},
        {{0xC3}, false},             // truncated
        {{0xE2, 0x82}, false},       // truncated
        {{0x80}, false},             // stray continuation
        {{0xE2, 0x28, 0xA1}, false}, // bad continuation
    };
    for (const auto& row : rows)
        EXPECT_EQ(IsValidUtf8(row.bytes), row.valid) << testing::PrintToString(row.bytes);
}
