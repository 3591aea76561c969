#pragma once

// The end-to-end start address's port belongs to the build, and ctest may
// run the tests that serve it side by side: each takes its turn through a
// lock file named after the port (the start-up benchmark takes it too).

#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace desktop_test {

class TPortTurn {
public:
    explicit TPortTurn(int port) {
        const std::string path = "/tmp/lumora-e2e-" + std::to_string(port) + ".lock";
        FFd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (FFd >= 0)
            flock(FFd, LOCK_EX);
    }
    ~TPortTurn() {
        if (FFd >= 0)
            close(FFd);
    }
    TPortTurn(const TPortTurn&) = delete;
    TPortTurn& operator=(const TPortTurn&) = delete;

private:
    int FFd = -1;
};

} // namespace desktop_test
