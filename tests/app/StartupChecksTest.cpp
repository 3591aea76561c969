#include "app/StartupChecks.h"

#include "app/WebView2Helper.h"
#include "platform/webview/engine/EngineFactory.h"
#include "platform/webview/engine/ScriptedEngine.h"
#include "platform/webview/pack/WVLoader.h"
#include "platform/win/kernel/Mutex.h"
#include "platform/win/kernel/Process.h"
#include "platform/win/shell/ShellExecute.h"
#include "platform/win/user/UserTesting.h"
#include "platform/win/user/WinUser.h"
#include "support/ChildProcess.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace app;
using testsupport::RunToEnd;
using testsupport::TChildProcess;
using testsupport::TScopedEnv;
using testsupport::TTempDir;

namespace {

// A user session of the test's own, so that no running program, and no
// other test, shares the instance mutex or the window directory.
struct PrivateSession {
    PrivateSession() { ::chmod(Runtime.Path().c_str(), 0700); }
    TTempDir Runtime;
    TScopedEnv Variable{"XDG_RUNTIME_DIR", Runtime.Path()};
};

// The instance fixture copied into a program folder without the browser
// runtime's loader library.
struct ProgramWithoutRuntime {
    ProgramWithoutRuntime() {
        testsupport::CopyFile(APP_INSTANCE_FIXTURE, Program());
        ::chmod(Program().c_str(), 0755);
    }
    [[nodiscard]] std::string Program() const { return Dir.Path() + "/Lumora AI"; }
    TTempDir Dir;
};

constexpr const char* kNoWindowLine =
    "Lumora AI: already running, but its window is not open (yet); not starting a second copy\n";
constexpr const char* kNoLockLine =
    "Lumora AI: the single-instance lock cannot be created (error 5: its file "
    "or folder is not usable); not starting\n";

std::string LockFile(const PrivateSession& session) {
    return session.Runtime.Path() + "/lumora-objects/Lumora%20AI.lock";
}

void MakePrivateFolder(const std::string& path) {
    std::filesystem::create_directories(path);
    ::chmod(path.c_str(), 0700);
}

TEST(CheckSingleInstance, ALaterStartActivatesTheRunningWindowAndEndsWithCodeZero) {
    const PrivateSession session;
    const ProgramWithoutRuntime later;
    TChildProcess first({APP_INSTANCE_FIXTURE, "first"});
    ASSERT_EQ(first.ReadLine(), "first");

    // Before the main window exists: the later start ends without reaching
    // the runtime check (no message box) and without posting, saying why.
    auto run = RunToEnd({later.Program(), "start"}, testsupport::eoMergeErrors);
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Output, std::string(kNoWindowLine) + "exit 0 boxes=0\n");

    first.Send("window\n");
    ASSERT_EQ(first.ReadLine(), "window");
    run = RunToEnd({later.Program(), "start"}, testsupport::eoMergeErrors);
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Output, "exit 0 boxes=0\n") << "the window comes forward: nothing to say";
    EXPECT_EQ(first.ReadLine(), "activated");

    first.Send("exit\n");
    EXPECT_EQ(first.ReadAll(), "") << "one start, one activation";
    EXPECT_EQ(first.Wait(), 0);

    // With the first instance gone, the next start is the first: it goes on
    // to the runtime check, which its folder fails.
    run = RunToEnd({later.Program(), "start"});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Output, "exit 0 boxes=1\n");
}

// A start that cannot have the lock ends, as if another instance ran, but
// not without a word. (Only the user's own processes can make these: the
// session folder is private.)
TEST(CheckSingleInstance, AStartThatCannotHaveTheLockSaysWhy) {
    struct Row {
        const char* label;
        void (*spoil)(const std::string& lockFile);
    };
    const Row rows[] = {
        {"lock file is a folder", [](const std::string& f) { std::filesystem::create_directory(f); }},
        {"lock file is a link",
         [](const std::string& f) { std::filesystem::create_symlink(f + ".elsewhere", f); }},
    };
    const ProgramWithoutRuntime later;
    for (const Row& row : rows) {
        const PrivateSession session;
        MakePrivateFolder(session.Runtime.Path() + "/lumora-objects");
        row.spoil(LockFile(session));
        const auto run = RunToEnd({later.Program(), "start"}, testsupport::eoMergeErrors);
        EXPECT_EQ(run.ExitCode, 0) << row.label;
        EXPECT_EQ(run.Output, std::string(kNoLockLine) + "exit 0 boxes=0\n") << row.label;
    }
}

TEST(CheckSingleInstance, AWriteLockHeldByAnotherProcessDelaysAStartOnlyForTheBound) {
    const PrivateSession session;
    const ProgramWithoutRuntime later;
    MakePrivateFolder(session.Runtime.Path() + "/lumora-objects");
    TChildProcess holder({WIN_KERNEL_PROBE, "writelock", LockFile(session)});
    ASSERT_EQ(holder.ReadLine(), "locked");
    const auto start = std::chrono::steady_clock::now();
    const auto run = RunToEnd({later.Program(), "start"}, testsupport::eoMergeErrors);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Output, std::string(kNoWindowLine) + "exit 0 boxes=0\n") << "counted as running";
    EXPECT_LT(took, std::chrono::milliseconds(win::kMutexCreatorWaitMs + 1500));
}

// Silent peers of the running program's window socket (a misbehaving
// process of the same user) must not delay or drop a later start's
// activation.
TEST(CheckSingleInstance, SilentConnectionsDoNotHoldUpTheActivation) {
    const PrivateSession session;
    const ProgramWithoutRuntime later;
    TChildProcess first({APP_INSTANCE_FIXTURE, "first"});
    ASSERT_EQ(first.ReadLine(), "first");
    first.Send("window\n");
    ASSERT_EQ(first.ReadLine(), "window");
    const std::string socket =
        session.Runtime.Path() + "/lumora-windows/" + std::to_string(first.Pid()) + ".sock";
    std::vector<int> silent;
    for (int i = 0; i < 32; ++i) {
        silent.push_back(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socket.c_str(), sizeof(address.sun_path) - 1);
        ASSERT_EQ(::connect(silent.back(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0)
            << "connection " << i;
    }
    const auto run = RunToEnd({later.Program(), "start"}, testsupport::eoMergeErrors);
    EXPECT_EQ(run.Output, "exit 0 boxes=0\n");
    EXPECT_EQ(first.ReadLine(std::chrono::seconds(1)), "activated");
    for (int fd : silent)
        ::close(fd);
}

// Without a runtime folder the session's folders fall back to the user's
// own cache folder, which no other user can create first. The old fixed
// names in the shared temporary folder, squatted by another user, change
// nothing.
TEST(CheckSingleInstance, AnotherUsersSquatDoesNotStopAStart) {
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    TTempDir home;
    const TScopedEnv homeDir("HOME", home.Path());
    const TScopedEnv cache("XDG_CACHE_HOME", std::nullopt);
    const TScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);
    const std::string uid = std::to_string(::getuid());
    const std::vector<std::string> squats = {"/tmp/lumora-objects-" + uid, "/tmp/lumora-windows-" + uid};
    std::vector<std::string> made; // removed again: they are not the test's to keep
    for (const std::string& path : squats)
        if (!std::filesystem::exists(std::filesystem::symlink_status(path)))
            made.push_back(path);
    const pid_t stranger = ::fork();
    if (stranger == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(10);
        int code = 0;
        for (const std::string& path : squats)
            if (::mkdir(path.c_str(), 0777) == 0)
                ::chmod(path.c_str(), 0777);
        // Where the fallback is now: nothing of a stranger's gets in.
        if (::mkdir((home.Path() + "/.cache").c_str(), 0777) == 0 || errno != EACCES)
            code = 11;
        ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(stranger, &status, 0), stranger);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    const ProgramWithoutRuntime later;
    {
        TChildProcess first({APP_INSTANCE_FIXTURE, "first"});
        EXPECT_EQ(first.ReadLine(), "first");
        first.Send("window\n");
        EXPECT_EQ(first.ReadLine(), "window");
        const auto run = RunToEnd({later.Program(), "start"}, testsupport::eoMergeErrors);
        EXPECT_EQ(run.Output, "exit 0 boxes=0\n");
        EXPECT_EQ(first.ReadLine(), "activated");
    }
    for (const std::string& path : made)
        std::filesystem::remove_all(path);
}

// With no display the runtime's message box is seen by no one: the real
// program says why on standard error, opens nothing and ends with code 0.
TEST(CheckWebView2Runtime, WithoutADisplayTheProgramSaysWhyOnStandardError) {
    const PrivateSession session;
    TTempDir folder;
    const std::string program = folder.Path() + "/lumora-ai";
    testsupport::CopyFile(LUMORA_PROGRAM, program);
    ::chmod(program.c_str(), 0755);
    const std::string opened = folder.Path() + "/opened";
    testsupport::WriteTextFile(folder.Path() + "/xdg-open", "#!/bin/sh\necho \"$@\" >> '" + opened + "'\n",
                               true);
    const TScopedEnv path("PATH", folder.Path() + ":/usr/bin:/bin");
    const TScopedEnv display("DISPLAY", std::nullopt);
    const TScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
    const TScopedEnv headless("LUMORA_HEADLESS", std::nullopt);
    const auto run = RunToEnd({program}, testsupport::eoMergeErrors);
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Output,
              "Lumora AI: the browser runtime (WebKitGTK 4.1) is not installed, and no display is "
              "open to show the message; not starting\n");
    EXPECT_FALSE(std::filesystem::exists(opened));
}

class CheckWebView2RuntimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        win::ResetWindowManager();
        // The check loads the loader library from the program's folder: this
        // test program's folder has none, so the runtime counts as missing.
        const auto folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
        ASSERT_FALSE(std::filesystem::exists(folder / "WebView2Loader.dll"));
        ASSERT_FALSE(IsWebView2RuntimeInstalled());
        win::SetProcessExitHook([this](win::UINT code) { FExitCodes.push_back(code); });
        win::SetShellExecuteHook([this](const win::TShellExecuteCall& call) -> std::optional<win::INT_PTR> {
            FShellCalls.push_back(call);
            return 42;
        });
    }
    void TearDown() override {
        win::SetProcessExitHook({});
        win::SetShellExecuteHook({});
        win::ResetWindowManager();
    }

    std::vector<win::UINT> FExitCodes;
    std::vector<win::TShellExecuteCall> FShellCalls;
};

TEST_F(CheckWebView2RuntimeTest, AMissingRuntimeIsExplainedAndOkOpensTheDownloadPage) {
    struct Row {
        const char* label;
        display::TMessageBoxAnswer answer;
        bool opensPage;
    };
    for (const Row row : {Row{"OK", display::mbaOk, true}, Row{"Cancel", display::mbaCancel, false}}) {
        FExitCodes.clear();
        FShellCalls.clear();
        win::ResetWindowManager();
        win::HeadlessDisplay().SetMessageBoxAnswer(row.answer);

        CheckWebView2Runtime();

        const auto& boxes = win::HeadlessDisplay().MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u) << row.label;
        EXPECT_EQ(boxes[0].Owner, 0u) << "no owner window";
        EXPECT_EQ(boxes[0].Caption, u"Lumora AI");
        EXPECT_EQ(boxes[0].Text, u"The WebKitGTK 4.1 web engine is required for Lumora AI.\r\n"
                                 u"Please click \"OK\" to see how to install it. (Debian 12 and later "
                                 u"supported)");
        EXPECT_EQ(boxes[0].Buttons, display::mbbOkCancel);
        EXPECT_EQ(boxes[0].Icon, display::mbiWarning);
        ASSERT_EQ(FShellCalls.size(), row.opensPage ? 1u : 0u) << row.label;
        if (row.opensPage) {
            const win::TShellExecuteCall& call = FShellCalls[0];
            EXPECT_EQ(call.Owner, nullptr);
            EXPECT_EQ(call.Operation, u"open");
            EXPECT_EQ(call.File, LUMORA_RUNTIME_URL);
            EXPECT_EQ(call.Parameters, std::nullopt);
            EXPECT_EQ(call.Directory, std::nullopt);
            EXPECT_EQ(call.ShowCmd, 1);
        }
        EXPECT_EQ(FExitCodes, std::vector<win::UINT>{0}) << row.label;
    }
}

} // namespace

TEST(CreateWebView2Loader, MakesOneLoaderWithItsProfileInTheProgramsFolderAndStartsIt) {
    win::ResetWindowManager();
    webview::SetEngineFactory([] { return std::make_unique<webview::TScriptedEngine>(); });
    const TScopedEnv data("XDG_DATA_HOME", "/var/data home");
    CreateWebView2Loader();
    webview::TWVLoader* loader = webview::GlobalWebView2Loader;
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->UserDataFolder(), u"/var/data home/Lumora AI/BrowserCache");
    EXPECT_EQ(loader->Owner(), nullptr);
    CreateWebView2Loader();
    EXPECT_EQ(webview::GlobalWebView2Loader, loader) << "a second loader was made";
    // Started: it initialises once the message loop runs.
    EXPECT_FALSE(loader->Initialized());
    win::MSG msg{};
    while (win::PeekMessageW(&msg, nullptr, 0, 0, win::PM_REMOVE))
        win::DispatchMessageW(&msg);
    EXPECT_TRUE(loader->Initialized());
    delete loader;
    webview::SetEngineFactory({});
    win::ResetWindowManager();
}
