/*
 * Whole-file text read, write and copy helpers for tests, plus a polling wait for a file to
 * appear, all taking paths as strings.
 */
#include "support/TestFiles.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

void WriteTextFile(const std::string& path, const std::string& text, bool executable) {
    {
        // The inner scope closes the stream, so the text is flushed before chmod sets the mode.
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << text;
    }
    ::chmod(path.c_str(), executable ? 0755 : 0644);
}

std::string ReadTextFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void CopyFile(const std::string& from, const std::string& to) {
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

bool WaitForFile(const std::string& path, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The deadline is checked only after a failed access, so a file that is already present
    // returns true even with a zero timeout; the loop polls every 10 ms.
    while (::access(path.c_str(), F_OK) != 0) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace testsupport
