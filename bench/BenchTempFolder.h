#pragma once

// A folder of its own below /tmp for a benchmark's files, removed at exit.
// The name outlives every static destructor, so the exit handler never sees
// a destroyed one.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

inline const std::string& BenchTempFolder() {
    static const std::string& folder = *[] {
        char pattern[] = "/tmp/lumora-bench-XXXXXX";
        if (!::mkdtemp(pattern))
            std::abort();
        auto* path = new std::string(pattern);
        std::atexit([] { std::filesystem::remove_all(BenchTempFolder()); });
        return path;
    }();
    return folder;
}
