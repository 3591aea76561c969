#pragma once

// The reference the hashed string lists are checked against: the linear
// lookups of a plain list (lowest index first), and a random run of every
// kind of change with a lookup after each.

#include "platform/rtl/StringList.h"
#include "platform/rtl/StringUtils.h"

#include <functional>
#include <random>

#include <gtest/gtest.h>

namespace testsupport {

inline int ScanIndexOf(const rtl::TStrings& list, const rtl::String& s, bool caseSensitive) {
    for (int i = 0; i < list.Count(); ++i)
        if (caseSensitive ? list.Strings(i) == s : rtl::AnsiSameText(list.Strings(i), s))
            return i;
    return -1;
}

inline int ScanIndexOfName(const rtl::TStrings& list, const rtl::String& name, bool caseSensitive) {
    for (int i = 0; i < list.Count(); ++i) {
        const rtl::String line = list.Strings(i);
        const std::size_t sep = line.find(u'=');
        if (sep == rtl::String::npos)
            continue;
        const rtl::String part = line.substr(0, sep);
        if (caseSensitive ? part == name : rtl::AnsiSameText(part, name))
            return i;
    }
    return -1;
}

// Applies `steps` random changes (chosen by `change` from a random word and
// a random number) and checks both lookups against the scans after each.
inline void RunHashedListOracle(rtl::TStringList& list, int steps,
                                const std::function<void(unsigned, const rtl::String&)>& change) {
    std::mt19937 random(7);
    auto word = [&] {
        static constexpr char16_t kAlphabet[] = u"aAbB=";
        rtl::String s;
        for (int n = 1 + static_cast<int>(random() % 4); n > 0; --n)
            s += kAlphabet[random() % 5];
        return s;
    };
    for (int step = 0; step < steps; ++step) {
        change(static_cast<unsigned>(random()), word());
        const rtl::String probe = word();
        ASSERT_EQ(list.IndexOf(probe), ScanIndexOf(list, probe, list.CaseSensitive())) << step;
        ASSERT_EQ(list.IndexOfName(probe), ScanIndexOfName(list, probe, list.CaseSensitive())) << step;
    }
}

} // namespace testsupport
