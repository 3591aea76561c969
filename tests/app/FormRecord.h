#pragma once

// A form resource as the form file wrote it: every component with its class,
// its parent in the stream and its properties, each value as text (strings
// unquoted, everything else in the form notation: 10, alTop, [akTop, akRight],
// True, binary as hex).

#include <map>
#include <string>

namespace apptest {

struct TComponentRecord {
    std::string Class;
    std::string Parent;
    std::map<std::string, std::string> Properties;
};
using TFormRecord = std::map<std::string, TComponentRecord>;

// The RCDATA resource of that name in this program.
[[nodiscard]] TFormRecord ReadFormResource(const char16_t* resource);

} // namespace apptest
