#pragma once

// The program as a user starts it, for the end-to-end tests: the build made
// for the loopback address the tests serve (http://127.0.0.1:PORT/), in a
// session of its own — a private XDG_RUNTIME_DIR (its single-instance lock
// and window directory), private XDG_DATA_HOME and XDG_CACHE_HOME (its
// browser profile) — with a recording opener first on PATH in the place of
// the desktop's xdg-open, so what the program opens in the user's browser
// is seen and nothing is opened.

#include "desktop/ChildProcess.h"
#include "support/TempDir.h"

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace desktop_test {

class TProgramSession {
public:
    TProgramSession();

    // Whether this build made the program for the loopback address.
    [[nodiscard]] static bool Built();

    // Starts the program (again: the session's folders stay).
    [[nodiscard]] std::unique_ptr<TChildProcess> Start() const;

    // The addresses handed to the opener so far, one per call.
    [[nodiscard]] std::vector<std::string> Opened() const;
    // Waits until the opener was called count times; false when it was not.
    [[nodiscard]] bool WaitForOpened(std::size_t count, std::chrono::milliseconds timeout) const;

    // The loopback port of the program's start address.
    [[nodiscard]] static int Port();
    [[nodiscard]] static std::string StartUrl();

private:
    testsupport::TTempDir FRoot;
    std::string FOpenerLog;
    std::map<std::string, std::string> FEnvironment;
};

} // namespace desktop_test
