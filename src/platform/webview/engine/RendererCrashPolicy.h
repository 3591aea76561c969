#pragma once

// What to do when the process that renders the pages dies. A renderer that
// dies once (a page that ran out of memory, a killed process) is started
// again by reloading the page; one that dies again soon after would die in
// a loop, so the error page is shown instead and the user decides.

#include <cstdint>
#include <optional>

namespace webview {

enum TCrashAction {
    caReload,       // load the page again in a new process
    caShowErrorPage // give up until the user asks again
};

class TRendererCrashPolicy {
public:
    // A second death within this time of the reload gives up.
    static constexpr std::uint64_t kRepeatWindowMs = 60'000;

    [[nodiscard]] TCrashAction OnCrash(std::uint64_t nowMs);
    // The user asked for a page again: the next death reloads once more.
    void Reset() noexcept { FReloadedAt.reset(); }

private:
    std::optional<std::uint64_t> FReloadedAt;
};

} // namespace webview
