// libFuzzer target for rdimg's command line: the input, split at NUL bytes
// into at most 64 arguments, goes through the option parser. A line it
// cannot accept must be refused with the usage error; besides crashes and
// undefined behaviour it traps when
// - anything else escapes the parser;
// - an accepted line carries an opacity or alpha outside 0 to 255, a size
//   that is not positive, or a negative area or radius;
// - help for the command it names cannot be given.

#include "rdimg/RdimgError.h"
#include "rdimg/RdimgOptions.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

void CheckAccepted(const rdimg::TRdimgOptions& options) {
    Check(options.Opacity >= 0 && options.Opacity <= 255);
    Check(options.Alpha >= 0 && options.Alpha <= 255);
    Check(!options.Size || (options.Size->A > 0 && options.Size->B > 0));
    Check(!options.Area || (options.Area->A >= 0 && options.Area->B >= 0));
    Check(!options.Radius || *options.Radius >= 0);
    Check(!rdimg::RdimgHelp(options.Command).empty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] != 0) {
            args.back() += static_cast<char>(data[i]);
        } else {
            if (args.size() == 64)
                break;
            args.emplace_back();
        }
    }
    try {
        CheckAccepted(rdimg::ParseRdimgArgs(args));
    } catch (const rdimg::TRdimgError& e) {
        Check(e.Code() == rdimg::ecUsage);
    }
    return 0;
}
