#pragma once

// rdskin check and values: a skin folder loaded as the program loads it.

#include "SkinFileScan.h"

#include <ostream>
#include <string>
#include <vector>

namespace rdskin {

// Loads the program folder dir (its "public" folder and, for each style
// given or else each other folder, that style) as the program would and
// returns what is wrong: INI lines the reload ignores, parents that are no
// skin class, colours that do not parse or whose references never resolve,
// image definitions whose picture is missing or unreadable, control classes
// the library does not have, and values that name no property or do not
// read. Sorted by file and line.
std::vector<TProblem> CheckSkinFolder(const std::string& dir, const std::vector<std::string>& styles);

// The values of skinClass under ownerClass, its own and inherited ones, one
// name=value a line; false when there is no such skin class.
bool PrintSkinValues(const std::string& dir, const std::string& style, const std::string& ownerClass,
                     const std::string& skinClass, std::ostream& out);

} // namespace rdskin
