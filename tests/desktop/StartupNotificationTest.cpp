// A launcher that started the program shows a busy cursor until the
// program's first window maps or the program says its start is over (the
// X start-up notification protocol: a "remove" message on the root window
// naming the DESKTOP_STARTUP_ID it was given). A start that ends before any
// window shows must say so, or the desktop keeps waiting.

#include "desktop/ChildProcess.h"
#include "desktop/DesktopSession.h"
#include "support/ChildProcess.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <poll.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace desktop_test {
namespace {

using namespace std::chrono_literals;

// Collects the start-up notification messages broadcast on the root window:
// each is split into 20-byte client messages, the first of type
// _NET_STARTUP_INFO_BEGIN, and ends with a zero byte.
class TStartupMessages {
public:
    TStartupMessages() : FDisplay(XOpenDisplay(nullptr)) {
        if (!FDisplay)
            return;
        FBegin = XInternAtom(FDisplay, "_NET_STARTUP_INFO_BEGIN", False);
        FMore = XInternAtom(FDisplay, "_NET_STARTUP_INFO", False);
        XSelectInput(FDisplay, DefaultRootWindow(FDisplay), PropertyChangeMask);
        XSync(FDisplay, False);
    }
    ~TStartupMessages() {
        if (FDisplay)
            XCloseDisplay(FDisplay);
    }
    TStartupMessages(const TStartupMessages&) = delete;
    TStartupMessages& operator=(const TStartupMessages&) = delete;

    [[nodiscard]] bool Open() const noexcept { return FDisplay != nullptr; }

    // Waits for a whole message containing text; the messages seen so far
    // stay in Seen().
    bool WaitFor(const std::string& text, std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            while (XPending(FDisplay) > 0) {
                XEvent e{};
                XNextEvent(FDisplay, &e);
                if (e.type == ClientMessage && e.xclient.format == 8)
                    Take(e.xclient);
            }
            for (const std::string& m : FSeen)
                if (m.find(text) != std::string::npos)
                    return true;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            pollfd p{ConnectionNumber(FDisplay), POLLIN, 0};
            ::poll(&p, 1, static_cast<int>(left.count()));
        }
    }
    [[nodiscard]] const std::vector<std::string>& Seen() const noexcept { return FSeen; }

private:
    void Take(const XClientMessageEvent& m) {
        if (m.message_type != FBegin && m.message_type != FMore)
            return;
        std::string& part = FPartial[m.window];
        if (m.message_type == FBegin)
            part.clear();
        for (int i = 0; i < 20; ++i) {
            if (m.data.b[i] == 0) {
                FSeen.push_back(part);
                FPartial.erase(m.window);
                return;
            }
            part.push_back(m.data.b[i]);
        }
    }

    Display* FDisplay;
    Atom FBegin = None;
    Atom FMore = None;
    std::map<Window, std::string> FPartial;
    std::vector<std::string> FSeen;
};

TEST(StartupNotification, TheLaunchersWaitEndsWhenTheMainWindowShowsOrTheStartEnds) {
    REQUIRE_DESKTOP();
    struct TCase {
        const char* Name;
        bool AnotherRuns; // a first instance holds the single-instance lock
    };
    const TCase cases[] = {
        {"a second start, which ends before any window", true},
        {"a first start, whose main window shows", false},
    };
    int n = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const testsupport::TTempDir session;
        const testsupport::TScopedEnv sessionFolder("XDG_RUNTIME_DIR", session.Path());
        const testsupport::TTempDir data;
        const testsupport::TScopedEnv dataFolder("XDG_DATA_HOME", data.Path());
        // Holds the lock while its standard input stays open.
        std::unique_ptr<testsupport::TChildProcess> first;
        if (c.AnotherRuns) {
            first = std::make_unique<testsupport::TChildProcess>(
                std::vector<std::string>{APP_INSTANCE_FIXTURE, "first"});
            ASSERT_EQ(first->ReadLine(), std::optional<std::string>("first"));
        }
        TStartupMessages messages;
        ASSERT_TRUE(messages.Open());
        const std::string id = "lumora-test-" + std::to_string(++n) + "_TIME0";
        TChildProcess program({LUMORA_PROGRAM}, {{"DESKTOP_STARTUP_ID", id}}, true);
        ASSERT_TRUE(program.Started());
        const std::optional<int> ended = c.AnotherRuns ? program.Wait(20s) : std::nullopt;
        EXPECT_TRUE(messages.WaitFor("remove: ID=\"" + id + "\"", 20s))
            << "messages seen: " << testing::PrintToString(messages.Seen());
        // A second start ends with code 0; a first one is still running.
        EXPECT_EQ(c.AnotherRuns ? ended : program.Wait(0ms),
                  c.AnotherRuns ? std::optional<int>(0) : std::nullopt);
    }
}

} // namespace
} // namespace desktop_test
