/*
 * Reads /proc to list a process's descendants and to tell whether one still runs. Descendants
 * scans every /proc process once, groups each under its parent, then walks down from the given pid
 * with a stack. StillRunning rereads one stat and compares start times.
 */
#include "desktop/ProcessTree.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

namespace desktop_test {

namespace {

struct TStat {
    std::string Name;
    char State = '?';
    int Parent = 0;
    unsigned long long StartTicks = 0;
};

// /proc/PID/stat: "pid (comm) state ppid ... starttime" (field 22); comm
// may hold spaces and parentheses, so it ends at the last ')'.
std::optional<TStat> ReadStat(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line))
        return std::nullopt;
    const std::size_t open = line.find('(');
    const std::size_t close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return std::nullopt;
    TStat stat;
    stat.Name = line.substr(open + 1, close - open - 1);
    // close + 2 skips the ')' and the space after it, so State and Parent come next.
    std::istringstream rest(line.substr(close + 2));
    rest >> stat.State >> stat.Parent;
    std::string field;
    // Skips fields 5 to 21, so the next read is starttime, field 22.
    for (int i = 5; i < 22 && rest >> field; ++i) {
    }
    rest >> stat.StartTicks;
    return stat;
}

} // namespace

std::vector<TProcessEntry> Descendants(int pid) {
    std::map<int, std::vector<std::pair<int, TStat>>> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        // Only all-digit names are processes.
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const int child = std::stoi(name);
        // A process that ends between listing and reading is left out.
        if (const auto stat = ReadStat(child))
            children[stat->Parent].emplace_back(child, *stat);
    }
    std::vector<TProcessEntry> out;
    std::vector<int> pending{pid};
    while (!pending.empty()) {
        const int parent = pending.back();
        pending.pop_back();
        for (const auto& [child, stat] : children[parent]) {
            out.push_back({child, stat.Name, stat.StartTicks});
            pending.push_back(child);
        }
    }
    return out;
}

bool StillRunning(const TProcessEntry& process) {
    const auto stat = ReadStat(process.Pid);
    // A vanished process, a reused pid, a zombie or a dead process all count as not running.
    return stat && stat->StartTicks == process.StartTicks && stat->State != 'Z' && stat->State != 'X';
}

} // namespace desktop_test
