#pragma once

// A deadlock must fail the run, not hang it: a watchdog ends the process
// (exit code 3, with a line on standard error) when the scope it guards has
// not finished within its limit.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace testsupport {

class TWatchdog {
public:
    TWatchdog(const char* what, std::chrono::seconds limit)
        : FThread([this, what, limit] {
              std::unique_lock lock(FLock);
              if (!FDone.wait_for(lock, limit, [this] { return FFinished; })) {
                  std::fprintf(stderr, "deadlock: %s did not finish within %lld s\n", what,
                               static_cast<long long>(limit.count()));
                  std::_Exit(3);
              }
          }) {}
    ~TWatchdog() {
        {
            std::lock_guard lock(FLock);
            FFinished = true;
        }
        FDone.notify_all();
        FThread.join();
    }
    TWatchdog(const TWatchdog&) = delete;
    TWatchdog& operator=(const TWatchdog&) = delete;

private:
    std::mutex FLock;
    std::condition_variable FDone;
    bool FFinished = false;
    std::thread FThread;
};

} // namespace testsupport
