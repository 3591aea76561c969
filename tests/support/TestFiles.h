#pragma once

// Whole files read and written in one call, and waiting for a file to appear.

#include <chrono>
#include <string>

namespace testsupport {

void WriteTextFile(const std::string& path, const std::string& text, bool executable = false);
[[nodiscard]] std::string ReadTextFile(const std::string& path);
void CopyFile(const std::string& from, const std::string& to);
// Polls until the file exists or the time is up; false on time-out.
bool WaitForFile(const std::string& path, std::chrono::milliseconds timeout = std::chrono::seconds(20));

} // namespace testsupport
