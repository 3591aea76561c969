#pragma once

// The separators and date/time patterns that number and date conversion
// read. Conversions take them as an argument instead of from process-wide
// state, so a form reader on one thread and a user-facing format on another
// never see each other's separator.

#include "platform/rtl/String.h"

namespace rtl {

struct TFormatSettings {
    char16_t DecimalSeparator = u'.';
    char16_t ThousandSeparator = u',';
    char16_t DateSeparator = u'/';
    char16_t TimeSeparator = u':';
    String ShortDateFormat = u"MM/dd/yyyy";
    String LongTimeFormat = u"HH:mm:ss";
};

// The culture-independent settings that streamed data (forms, skins, INI
// values meant for machines) is written and read with.
[[nodiscard]] inline TFormatSettings InvariantFormatSettings() {
    return TFormatSettings{};
}

} // namespace rtl
