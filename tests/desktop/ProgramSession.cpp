/*
 * Builds a private session for the program under one temporary root: a bin folder holding a
 * shell-script xdg-open that appends its arguments to a log, plus runtime, data and cache folders.
 * These are put into an environment map with bin first on PATH. Start launches the program with
 * that environment, and Opened and WaitForOpened read back what the script logged.
 */
#include "desktop/ProgramSession.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace desktop_test {

namespace {

// Creates any missing parents and restricts the folder to its owner, returning the path so it can
// be used inline.
std::string MakeFolder(const std::string& path) {
    std::filesystem::create_directories(path);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
}

} // namespace

TProgramSession::TProgramSession() : FRoot("lumora-program") {
    const std::string& root = FRoot.Path();
    const std::string bin = MakeFolder(root + "/bin");
    FOpenerLog = root + "/opened.log";
    // The opener appends its argument as one line; xdg-open takes one.
    const std::string opener = bin + "/xdg-open";
    {
        std::ofstream script(opener);
        script << "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" << FOpenerLog << "'\n";
    }
    // owner_all sets the execute bit, so the PATH lookup finds the script.
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    // An unset PATH falls back to the system folders after bin.
    const char* path = std::getenv("PATH");
    FEnvironment = {
        {"PATH", bin + ":" + (path ? path : "/usr/bin:/bin")},
        {"XDG_RUNTIME_DIR", MakeFolder(root + "/runtime")},
        {"XDG_DATA_HOME", MakeFolder(root + "/data")},
        {"XDG_CACHE_HOME", MakeFolder(root + "/cache")},
    };
}

bool TProgramSession::Built() {
#ifdef LUMORA_E2E_PROGRAM
    return true;
#else
    return false;
#endif
}

std::unique_ptr<TChildProcess> TProgramSession::Start() const {
#ifdef LUMORA_E2E_PROGRAM
    return std::make_unique<TChildProcess>(std::vector<std::string>{LUMORA_E2E_PROGRAM}, FEnvironment);
#else
    return std::make_unique<TChildProcess>(std::vector<std::string>{}, FEnvironment);
#endif
}

std::vector<std::string> TProgramSession::Opened() const {
    std::vector<std::string> lines;
    // Before the opener's first call the log does not exist, so the read fails and the result is
    // empty.
    std::ifstream in(FOpenerLog);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool TProgramSession::WaitForOpened(std::size_t count, std::chrono::milliseconds timeout) const {
    const auto until = std::chrono::steady_clock::now() + timeout;
    // The count is checked before the deadline, so a zero timeout still succeeds when enough lines
    // are present. Each 20 ms poll rereads the whole log.
    while (Opened().size() < count) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

int TProgramSession::Port() {
#ifdef LUMORA_E2E_PORT
    return LUMORA_E2E_PORT;
#else
    return 0;
#endif
}

std::string TProgramSession::StartUrl() {
    return "http://127.0.0.1:" + std::to_string(Port()) + "/";
}

} // namespace desktop_test
