#pragma once

// rdskin dump: a form file read headless as the program reads its forms,
// and the current values of each of its skinned components.

#include <ostream>
#include <string>

namespace rdskin {

// Compiles the text form file (pictures "{@file.png}" from pictureDir, by
// default the form's folder),
// reads it into an empty form without binding its event handlers, and
// writes CurrentValues of the form and of every component with a skin
// class, sections separated by a blank line. Raises TRdskinError.
void DumpForm(const std::string& fileName, const std::string& pictureDir, std::ostream& out);

} // namespace rdskin
