#pragma once

// A program's process tree read from /proc: the helper processes it started
// (a browser engine's web and network processes) and whether they are still
// there after it ended.

#include <string>
#include <vector>

namespace desktop_test {

struct TProcessEntry {
    int Pid = 0;
    std::string Name;                  // comm
    unsigned long long StartTicks = 0; // start time: a reused pid is another process
};

// pid's descendants (children, their children, ...), not pid itself.
[[nodiscard]] std::vector<TProcessEntry> Descendants(int pid);
// Whether the process still runs (and is not a zombie waiting to be reaped).
[[nodiscard]] bool StillRunning(const TProcessEntry& process);

} // namespace desktop_test
