// The desktop end to end: the smoke program (window system on the GTK
// desktop, WebKitGTK engine) under Xvfb, checked from the screen's pixels and
// from the engine events it prints.

#include "desktop/ChildProcess.h"
#include "desktop/DesktopSession.h"
#include "desktop/ScreenGrab.h"
#include "desktop/TestHttpServer.h"
#include "support/TempDir.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

namespace desktop_test {
namespace {

using namespace std::chrono_literals;

constexpr int kLeft = 40;
constexpr int kTop = 30;
constexpr std::uint32_t kBorder = 0xA0A0A0;
constexpr std::uint32_t kTitle = 0xF2F3F3;
constexpr std::uint32_t kPage = 0x2060C0;
constexpr std::uint32_t kRoot = 0x000000;

// A fresh folder (mkdtemp), removed with its contents.
struct TScratchFolder {
    explicit TScratchFolder(std::string pattern) : Path(std::move(pattern)) {
        if (!mkdtemp(Path.data()))
            throw std::runtime_error("mkdtemp failed");
    }
    ~TScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(Path, ignored);
    }
    TScratchFolder(const TScratchFolder&) = delete;
    TScratchFolder& operator=(const TScratchFolder&) = delete;
    std::string Path;
};

const char* const kPageHtml = "<!DOCTYPE html><html><head><style>html,body{margin:0;height:100%;"
                              "background:#2060c0}</style></head><body></body></html>";

std::vector<std::string> SmokeArgs(const std::string& url) {
    return {SmokeProgram(), "--at", std::to_string(kLeft) + "," + std::to_string(kTop), url};
}

TEST(SmokeProgram, ShowsTitleBarBorderAndPageWhereTheyBelong) {
    REQUIRE_DESKTOP();
    TTestHttpServer server;
    ASSERT_TRUE(server.Running());
    server.AddPage("/", kPageHtml);
    TChildProcess smoke(SmokeArgs(server.Url("/")));
    ASSERT_TRUE(smoke.Started());
    const auto completed = smoke.WaitForLine("navigation-completed", 20s);
    ASSERT_TRUE(completed) << "no navigation completed; output so far: "
                           << testing::PrintToString(smoke.Lines());
    EXPECT_EQ(FieldOf(*completed, "success"), 1) << *completed;
    EXPECT_EQ(FieldOf(*completed, "http"), 200) << *completed;

    // The page shows a moment after it has loaded.
    TScreenShot shot;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    do {
        std::this_thread::sleep_for(50ms);
        shot = GrabScreen();
    } while (shot.At(kLeft + 720, kTop + 500) != kPage && std::chrono::steady_clock::now() < deadline);
    const std::string saved = SaveArtifact(shot, "smoke-window");
    EXPECT_FALSE(saved.empty());

    const TScreenSpot spots[] = {
        {"outside the window", kLeft - 5, kTop - 5, kRoot},
        {"left border", kLeft, kTop + 480, kBorder},
        {"top border", kLeft + 720, kTop, kBorder},
        {"right border", kLeft + 1439, kTop + 480, kBorder},
        {"bottom border", kLeft + 720, kTop + 959, kBorder},
        {"title bar, first row", kLeft + 700, kTop + 1, kTitle},
        {"title bar, last row", kLeft + 700, kTop + 46, kTitle},
        {"title bar, left end", kLeft + 1, kTop + 20, kTitle},
        {"page, first row", kLeft + 700, kTop + 47, kPage},
        {"page, first column", kLeft + 1, kTop + 500, kPage},
        {"page, last column", kLeft + 1438, kTop + 500, kPage},
        {"page, last row", kLeft + 700, kTop + 958, kPage},
        {"right of the window", kLeft + 1440, kTop + 500, kRoot},
    };
    for (const TScreenSpot& s : spots)
        EXPECT_EQ(ColorText(shot.At(s.X, s.Y)), ColorText(s.Color))
            << s.Name << " at " << s.X << "," << s.Y << " (screenshot: " << saved << ")";
}

// Where the engine's hardware rendering cannot show anything (no GPU this
// user can open, as under Xvfb here), it renders in software by itself and
// says so once on standard error; the page shows.
TEST(SmokeProgram, FallsBackToSoftwareRenderingWhereNoGpuCanBeOpenedAndSaysSo) {
    REQUIRE_DESKTOP();
    bool renderNode = false;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error))
        renderNode = renderNode || (entry.path().filename().string().starts_with("renderD") &&
                                    ::access(entry.path().c_str(), R_OK | W_OK) == 0);
    if (renderNode)
        GTEST_SKIP() << "this machine has a GPU render node; the fallback is not taken";
    TTestHttpServer server;
    ASSERT_TRUE(server.Running());
    server.AddPage("/", kPageHtml);
    std::vector<std::string> args = SmokeArgs(server.Url("/"));
    // Standard error joined to the output the test reads.
    args.insert(args.begin(), {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1"});
    // Empty, as if never set: earlier tests of this process may have set them.
    TChildProcess smoke(args,
                        {{"WEBKIT_DISABLE_DMABUF_RENDERER", ""}, {"WEBKIT_DISABLE_COMPOSITING_MODE", ""}});
    ASSERT_TRUE(smoke.Started());
    ASSERT_TRUE(smoke.WaitForLine("navigation-completed", 20s)) << testing::PrintToString(smoke.Lines());
    const std::vector<std::string> lines = smoke.Lines();
    EXPECT_EQ(std::count_if(
                  lines.begin(), lines.end(),
                  [](const std::string& l) { return l.find("renders in software") != std::string::npos; }),
              1)
        << testing::PrintToString(lines);
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (ScreenPixel(kLeft + 720, kTop + 500) != kPage && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(50ms);
    EXPECT_EQ(ColorText(ScreenPixel(kLeft + 720, kTop + 500)), ColorText(kPage)) << "a blank window";
}

// With a library preloaded into the process the engine is loaded without
// binding its libraries to each other first, so that what is preloaded still
// interposes; the browser works the same.
TEST(SmokeProgram, LoadsThePageWithALibraryPreloaded) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer runtime must be the first library loaded and refuses LD_PRELOAD";
#endif
    REQUIRE_DESKTOP();
    TTestHttpServer server;
    ASSERT_TRUE(server.Running());
    server.AddPage("/", kPageHtml);
    TChildProcess smoke(SmokeArgs(server.Url("/")), {{"LD_PRELOAD", "libz.so.1"}});
    ASSERT_TRUE(smoke.Started());
    const auto completed = smoke.WaitForLine("navigation-completed", 20s);
    ASSERT_TRUE(completed) << testing::PrintToString(smoke.Lines());
    EXPECT_EQ(FieldOf(*completed, "success"), 1) << *completed;
    EXPECT_EQ(FieldOf(*completed, "http"), 200) << *completed;
}

// The fresh browser profile of a run goes with it, even when it is killed.
TEST(SmokeProgram, LeavesNoBrowserProfileBehind) {
    REQUIRE_DESKTOP();
    TTestHttpServer server;
    ASSERT_TRUE(server.Running());
    server.AddPage("/", kPageHtml);
    const TScratchFolder temp("/tmp/lumora-smoke-temp-XXXXXX");
    {
        TChildProcess smoke(SmokeArgs(server.Url("/")), {{"TMPDIR", temp.Path}});
        ASSERT_TRUE(smoke.WaitForLine("navigation-completed", 20s)) << testing::PrintToString(smoke.Lines());
        ASSERT_FALSE(std::filesystem::is_empty(temp.Path)) << "the profile is made in the temporary folder";
        smoke.Kill();
    }
    bool empty = false;
    for (int i = 0; i < 100 && !empty; ++i) {
        std::this_thread::sleep_for(50ms);
        empty = std::filesystem::is_empty(temp.Path);
    }
    EXPECT_TRUE(empty) << "left behind in " << temp.Path;
}

TEST(SmokeProgram, ReportsTheErrorPageForAClosedPort) {
    REQUIRE_DESKTOP();
    const int port = ClosedLocalPort();
    ASSERT_NE(port, 0);
    TChildProcess smoke(SmokeArgs("http://127.0.0.1:" + std::to_string(port) + "/"));
    ASSERT_TRUE(smoke.Started());
    const auto starting = smoke.WaitForLine("navigation-starting", 20s);
    ASSERT_TRUE(starting) << testing::PrintToString(smoke.Lines());
    const auto errorPage = smoke.WaitForLine("content-loading", 20s);
    const auto completed = smoke.WaitForLine("navigation-completed", 20s);
    ASSERT_TRUE(errorPage && completed) << testing::PrintToString(smoke.Lines());
    EXPECT_EQ(FieldOf(*errorPage, "error-page"), 1) << *errorPage;
    EXPECT_EQ(FieldOf(*completed, "success"), 0) << *completed;
    EXPECT_EQ(FieldOf(*completed, "status"), 12) << "cannot connect: " << *completed;
    // How long it took is recorded, not judged: the machine's load decides it.
    const long long waitedUs = *FieldOf(*errorPage, "t_us") - *FieldOf(*starting, "t_us");
    RecordProperty("error_page_after_ms", std::to_string(waitedUs / 1000));

    // The error page's own loading afterwards is not a second navigation, and
    // never a success.
    std::this_thread::sleep_for(500ms);
    for (const std::string& line : smoke.Lines()) {
        EXPECT_EQ(line.find("success=1"), std::string::npos) << line;
        EXPECT_EQ(line.find("id=2"), std::string::npos) << line;
    }
}

TEST(SmokeProgram, ANavigationThePageBeginsIsReportedWithItsOwnAddress) {
    REQUIRE_DESKTOP();
    TTestHttpServer server;
    ASSERT_TRUE(server.Running());
    server.AddPage("/", "<!DOCTYPE html><script>addEventListener('load', function () {"
                        " location.href = '/next'; });</script>");
    server.AddPage("/next", kPageHtml);
    TChildProcess smoke(SmokeArgs(server.Url("/")));
    const auto second = smoke.WaitForLine("navigation-starting id=2", 20s);
    ASSERT_TRUE(second) << testing::PrintToString(smoke.Lines());
    EXPECT_NE(second->find(" uri=" + server.Url("/next") + " "), std::string::npos) << *second;
    const auto completed = smoke.WaitForLine("navigation-completed id=2", 20s);
    ASSERT_TRUE(completed) << testing::PrintToString(smoke.Lines());
    EXPECT_EQ(FieldOf(*completed, "success"), 1) << *completed;
}

TEST(SmokeProgram, APostedMessageFromAnotherProcessReachesTheWindow) {
    REQUIRE_DESKTOP();
    TTestHttpServer server;
    ASSERT_TRUE(server.Running());
    server.AddPage("/", kPageHtml);
    // A session of their own: smoke programs that other tests ended (killed,
    // so their windows were never taken off the directory) are not in it.
    const testsupport::TTempDir session;
    const std::string& folder = session.Path();
    TChildProcess smoke(SmokeArgs(server.Url("/")), {{"XDG_RUNTIME_DIR", folder}});
    ASSERT_TRUE(smoke.WaitForLine("navigation-starting", 20s)) << testing::PrintToString(smoke.Lines());
    TChildProcess poster(
        {FixtureProgram("post-activate"), "LumoraDesktopSmoke", "Lumora Desktop Smoke", "1125"},
        {{"LUMORA_HEADLESS", "1"}, {"XDG_RUNTIME_DIR", folder}});
    const std::optional<int> exit = poster.Wait(10s);
    ASSERT_TRUE(exit);
    if (*exit == 10)
        GTEST_SKIP() << "FindWindowW in another process found no window: the window system does not publish "
                        "its windows across processes yet";
    ASSERT_EQ(*exit, 0);
    EXPECT_TRUE(smoke.WaitForLine("activate-message", 20s)) << testing::PrintToString(smoke.Lines());
    smoke.Kill();
}

} // namespace
} // namespace desktop_test
