#pragma once

// A skin INI file read line by line with the safe INI file's rules (lines
// trimmed, ";" comments, "[name]" sections, name=value lines trimmed on both
// sides of the first "="), keeping where each section and value stands, so
// that rdskin can say "file:line: what is wrong".

#include "platform/rtl/String.h"

#include <string>
#include <vector>

namespace rdskin {

struct TProblem {
    std::string File;
    int Line = 0;
    std::string Message;
};

struct TSkinLine {
    int Line = 0;
    rtl::String Name;
    rtl::String Value;
};

struct TSkinSection {
    std::string File;
    int Line = 0;
    rtl::String Name;
    rtl::String ClassName; // the "class" value, empty without one
    std::vector<TSkinLine> Lines;
};

// Reads a resource (":/public/main.ini") as the skin reload would, through
// the resource layer. Lines the reload ignores or cannot use are problems:
// text outside a section, a line without "=", a section or a name repeated
// (lookups only ever find the first). A missing file gives no sections.
std::vector<TSkinSection> ScanSkinFile(const rtl::String& resource, const std::string& shownName,
                                       std::vector<TProblem>& problems);

} // namespace rdskin
