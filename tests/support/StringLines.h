#pragma once

// String lists as plain vectors, so a test compares a whole list at once and
// a failure prints every line.

#include "platform/rtl/Strings.h"

#include <vector>

namespace testsupport {

// The lines of `list`, in order.
inline std::vector<rtl::String> LinesOf(const rtl::TStrings& list) {
    std::vector<rtl::String> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(list.Strings(i));
    return out;
}

// Appends `lines` to `list`.
inline void Fill(rtl::TStrings& list, const std::vector<rtl::String>& lines) {
    for (const rtl::String& line : lines)
        list.Add(line);
}

} // namespace testsupport
