#pragma once

// Table tests whose rows are test cases of their own: a failure names the
// row, and `--gtest_filter='*/<row name>'` runs that row alone. A row type
// has a `const char* Name` (words; anything but letters and digits becomes
// '_'), and the table is instantiated with
//
//   INSTANTIATE_TEST_SUITE_P(Rows, TSomeTest, testing::ValuesIn(kRows), testsupport::RowName<TRow>);
//
// and a `PrintTo(const TRow&, std::ostream*)` beside the row type that
// prints the name, so gtest does not print the row as bytes.

#include <string>

#include <gtest/gtest.h>

namespace testsupport {

template <typename Row>
std::string RowName(const testing::TestParamInfo<Row>& info) {
    std::string name;
    for (const char* p = info.param.Name; *p; ++p) {
        const char c = *p;
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        name += plain ? c : '_';
    }
    return name.empty() ? std::to_string(info.index) : name;
}

} // namespace testsupport
