#pragma once

// How rdskin fails: one message on stderr and an exit code that tells
// scripts what kind of failure it was (rdimg's codes, and one for a skin
// that loads but has problems).

#include <stdexcept>
#include <string>

namespace rdskin {

enum TExitCode {
    ecOk = 0,
    ecInternal = 1, // out of memory or an unexpected fault
    ecUsage = 2,    // the command line is wrong
    ecFile = 3,     // a file or folder cannot be read
    ecBadInput = 4, // a form file or a name that cannot be used
    ecProblems = 5, // check: the skin has problems (listed on stdout)
};

class TRdskinError : public std::runtime_error {
public:
    TRdskinError(TExitCode code, const std::string& message) : std::runtime_error(message), FCode(code) {}
    [[nodiscard]] TExitCode Code() const noexcept { return FCode; }

private:
    TExitCode FCode;
};

} // namespace rdskin
