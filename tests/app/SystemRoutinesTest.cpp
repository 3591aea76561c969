/*
 * Tests the app's system routines against scripted platform state: a shell execute hook, a system
 * version override, seeded registry keys and the process environment. Covers special folder
 * fallbacks, the login name, the once-filled real OS version, the Wow64 query, the version-gated
 * uninstall check, the browser path, URL opening with its retries, and forcing a window into the
 * foreground. The fixture clears every cache, hook, override and seed both before and after each
 * test, because the version and uninstall answers are cached per process and would otherwise carry
 * over from one test to the next.
 */
#include "app/SystemRoutines.h"

#include "platform/rtl/String.h"
#include "platform/win/kernel/Process.h"
#include "platform/win/kernel/SystemInfo.h"
#include "platform/win/kernel/Time.h"
#include "platform/win/registry/Registry.h"
#include "platform/win/registry/RegistrySeed.h"
#include "platform/win/shell/ShellExecute.h"
#include "platform/win/shell/SpecialFolders.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/Message.h"
#include "platform/win/user/SystemInfo.h"
#include "platform/win/user/UserTesting.h"
#include "platform/win/user/Window.h"
#include "platform/win/user/WindowPos.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include <cstdlib>
#include <pwd.h>
#include <stdexcept>
#include <sys/utsname.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace app;
using testsupport::TScopedEnv;
using testsupport::TTempDir;

namespace {

// Prefix under HKEY_LOCAL_MACHINE; the tests append a product key name to it to seed an installed
// product's uninstall entry.
constexpr const char16_t* kUninstall = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
// GetIEPath reads the default value (empty value name) of this key as the browser's location.
constexpr const char16_t* kIEAppPath =
    u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\IEXPLORE.EXE";

class SystemRoutinesTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }

    // Clears the routine caches as well as the inputs: a cached version or uninstall answer would
    // otherwise ignore whatever the next test seeds.
    static void Reset() {
        ResetSystemRoutineCaches();
        win::SetSystemVersionOverride(std::nullopt);
        win::SetShellExecuteHook({});
        win::RegClearSeeds();
    }

    // Sets the same major.0.build as both the real value and the run-time fallback. The caches are
    // cleared first because GetRealOSVersion fills only once per process, so without the reset the
    // new override would have no effect.
    static void PresentSystem(win::DWORD major, win::DWORD build) {
        ResetSystemRoutineCaches();
        win::SetSystemVersionOverride(
            win::TSystemVersionOverride{win::TOsVersion{major, 0, build}, {major, 0, build}});
    }
};

// Home folder of the effective user from the password database, or empty if there is no entry. The
// fixed-path fallbacks follow this, not HOME: the "profile fixed path" row sets HOME to /h and
// still expects this folder.
std::string MyHome() {
    const passwd* me = ::getpwuid(::geteuid());
    return me ? me->pw_dir : "";
}

// Records every shell call and answers each with the next scripted value;
// a value of -1 raises instead.
struct ScriptedShell {
    // The hook captures this object, so it must stay alive and in place while calls can arrive;
    // the destructor removes the hook again.
    explicit ScriptedShell(std::vector<win::INT_PTR> answers) : FAnswers(std::move(answers)) {
        win::SetShellExecuteHook([this](const win::TShellExecuteCall& call) -> std::optional<win::INT_PTR> {
            Calls.push_back(call);
            // When the script runs out, every later call is answered with 42.
            const win::INT_PTR answer = FAnswers.empty() ? 42 : FAnswers.front();
            if (!FAnswers.empty())
                FAnswers.erase(FAnswers.begin());
            // Any negative answer raises, not only -1, so a test can see how OpenURL copes when
            // the shell throws.
            if (answer < 0)
                throw std::runtime_error("shell failure");
            return answer;
        });
    }
    ~ScriptedShell() { win::SetShellExecuteHook({}); }
    std::vector<win::TShellExecuteCall> Calls;

private:
    std::vector<win::INT_PTR> FAnswers;
};

} // namespace

// The shell's answer comes from the XDG-style variable. An answer of three characters is used, a
// two-character one falls back, and so does a failed call. The fallback is the Windows-style
// variable, trimmed, or the fixed path if that variable is blank or unset. Example: "/a" is too
// short, so " \t/env/local \r\n" is used, trimmed to "/env/local".
TEST_F(SystemRoutinesTest, GetSpecialFolderFallsBackOnShortOrFailedShellAnswers) {
    using EnvList = std::vector<std::pair<const char*, std::optional<std::string>>>;
    // A path of 301 characters; the rows treat it as a shell call that fails.
    const std::string tooLong = "/" + std::string(300, 'x');
    struct Row {
        const char* label;
        int folderId;
        EnvList env;
        std::string expected;
    };
    // The program files ids read no variable: ProgramFiles is set to "/ignored" and "/opt" is
    // still returned. An unknown id whose call fails gives an empty string even though
    // LOCALAPPDATA is set.
    const Row rows[] = {
        {"shell answer used", 28, {{"XDG_DATA_HOME", "/data/home"}, {"LOCALAPPDATA", "/env"}}, "/data/home"},
        {"three characters are an answer", 28, {{"XDG_DATA_HOME", "/ab"}, {"LOCALAPPDATA", "/env"}}, "/ab"},
        {"two characters fall back, trimmed",
         28,
         {{"XDG_DATA_HOME", "/a"}, {"LOCALAPPDATA", " \t/env/local \r\n"}},
         "/env/local"},
        {"failed shell: the variable wins over the fixed path",
         28,
         {{"XDG_DATA_HOME", tooLong}, {"LOCALAPPDATA", "/env/local"}},
         "/env/local"},
        {"failed shell, blank variable: the fixed path",
         28,
         {{"XDG_DATA_HOME", tooLong}, {"LOCALAPPDATA", "  "}},
         MyHome() + "/.local/share"},
        {"failed shell, no variable: the fixed path",
         26,
         {{"XDG_CONFIG_HOME", tooLong}, {"APPDATA", std::nullopt}},
         MyHome() + "/.config"},
        {"roaming data variable", 26, {{"XDG_CONFIG_HOME", "/c"}, {"APPDATA", "/roaming"}}, "/roaming"},
        {"profile variable", 40, {{"HOME", "/h"}, {"USERPROFILE", "/profile"}}, "/profile"},
        {"profile fixed path", 40, {{"HOME", "/h"}, {"USERPROFILE", std::nullopt}}, MyHome()},
        {"common data variable",
         35,
         {{"XDG_DATA_DIRS", "/d"}, {"ProgramData", "/programdata"}},
         "/programdata"},
        {"common data fixed path",
         35,
         {{"XDG_DATA_DIRS", "/d"}, {"ProgramData", std::nullopt}},
         "/usr/local/share"},
        {"program files", 38, {{"ProgramFiles", "/ignored"}}, "/opt"},
        {"common program files", 43, {}, "/usr/local/lib"},
        {"unknown id whose call fails", 0x7F, {{"LOCALAPPDATA", "/env"}}, ""},
    };
    for (const Row& row : rows) {
        // Held through unique_ptr and dropped at the end of each iteration, so every variable is
        // restored before the next row sets its own.
        std::vector<std::unique_ptr<TScopedEnv>> env;
        for (const auto& [name, value] : row.env)
            env.push_back(std::make_unique<TScopedEnv>(name, value));
        EXPECT_EQ(rtl::StringToUtf8(GetSpecialFolder(nullptr, row.folderId)), row.expected) << row.label;
    }
}

TEST_F(SystemRoutinesTest, GetCurrentUserNameIsTheLoginName) {
    const passwd* me = ::getpwuid(::geteuid());
    ASSERT_NE(me, nullptr);
    // Compared with the password-database name for the effective uid, not with any environment
    // variable.
    EXPECT_EQ(GetCurrentUserName(), rtl::Utf8ToString(me->pw_name));
}

TEST_F(SystemRoutinesTest, GetRealOSVersionReadsTheSystemOnceWithTheRunTimeValuesAsFallback) {
    // The real value carries build 0x20000 + 19045. Only the low 16 bits are kept, so the 0x20000
    // part drops off and 19045 remains. The run-time fallback 6.2.9200 is not used because a real
    // value exists.
    win::SetSystemVersionOverride(
        win::TSystemVersionOverride{win::TOsVersion{10, 0, 0x20000 + 19045}, {6, 2, 9200}});
    const TRealOSVersion& version = GetRealOSVersion();
    EXPECT_EQ(version.Major, 10u);
    EXPECT_EQ(version.Build, 19045u) << "only the low 16 bits";

    // A new override without a cache reset changes nothing: the same object comes back, still
    // reporting major 10.
    win::SetSystemVersionOverride(win::TSystemVersionOverride{win::TOsVersion{5, 1, 2600}, {5, 1, 2600}});
    EXPECT_EQ(GetRealOSVersion().Major, 10u) << "filled once per process";
    EXPECT_EQ(&GetRealOSVersion(), &version);

    ResetSystemRoutineCaches();
    // No real value, so all three fields come from the run-time values: 6.1.7601.
    win::SetSystemVersionOverride(win::TSystemVersionOverride{std::nullopt, {6, 1, 7601}});
    EXPECT_EQ(GetRealOSVersion().Major, 6u);
    EXPECT_EQ(GetRealOSVersion().Minor, 1u);
    EXPECT_EQ(GetRealOSVersion().Build, 7601u);

    ResetSystemRoutineCaches();
    win::SetSystemVersionOverride(std::nullopt);
    utsname names{};
    ASSERT_EQ(::uname(&names), 0);
    // With no override the running system is read, and Major must equal the leading number of the
    // kernel release; for example, a release of "6.1.0-18" gives 6.
    EXPECT_EQ(GetRealOSVersion().Major, static_cast<win::DWORD>(std::atoi(names.release)));
}

TEST_F(SystemRoutinesTest, A64BitProcessIsNotUnderWow64) {
    bool isWow = true;
    // The return value says whether the query succeeded; the flag holds the answer, which is false
    // in a 64-bit process.
    EXPECT_TRUE(IsWow64(win::GetCurrentProcess(), isWow));
    EXPECT_FALSE(isWow);
    isWow = true;
    // 0x1234 is not a process handle, so the query fails. The flag is still reset to false rather
    // than keeping the caller's true.
    EXPECT_FALSE(IsWow64(reinterpret_cast<win::HANDLE>(std::uintptr_t(0x1234)), isWow)) << "the query fails";
    EXPECT_FALSE(isWow);
    EXPECT_FALSE(IsCurrentProcessWow64());
}

// The registry is only looked at from major 10, build 10586 on. Below that the answer is false and
// no key is opened, which RegOpenCount shows. Key names must match exactly: a name that only
// resembles a listed one does not count.
TEST_F(SystemRoutinesTest, HasListedUninstallEntryLooksOnlyOnNewEnoughSystems) {
    struct Row {
        const char* label;
        win::DWORD major;
        win::DWORD build;
        const char16_t* seeded; // nullptr: nothing
        bool expected;
        bool touchesRegistry;
    };
    const Row rows[] = {
        {"new enough, first key", 10, 10586, u"360TotalSecurity", true, true},
        {"new enough, last key", 10, 19045, u"iSafe", true, true},
        {"a similar name is not listed", 10, 19045, u"MPC Player", false, true},
        {"nothing installed", 10, 19045, nullptr, false, true},
        {"build too old", 10, 10585, u"MPC", false, false},
        {"system too old", 6, 9600, u"MPC", false, false},
    };
    for (const Row& row : rows) {
        win::RegClearSeeds();
        if (row.seeded)
            win::RegSeedKey(win::HKEY_LOCAL_MACHINE, rtl::String(kUninstall) + row.seeded);
        PresentSystem(row.major, row.build);
        // The open count is compared after the call to tell whether the registry was touched at
        // all.
        const std::uint64_t opensBefore = win::RegOpenCount();
        EXPECT_EQ(HasListedUninstallEntry(), row.expected) << row.label;
        EXPECT_EQ(win::RegOpenCount() != opensBefore, row.touchesRegistry) << row.label;
    }
}

TEST_F(SystemRoutinesTest, GetIEPathPrefersTheProgramFolderThenTheRegistry) {
    // With no App Paths entry, a fixed guess under /opt is returned. Once the default value is
    // seeded, that value replaces the guess.
    EXPECT_EQ(GetIEPath(), u"/opt/Internet Explorer/iexplore.exe")
        << "the guess stands without a registry entry";
    win::RegSeedStringValue(win::HKEY_LOCAL_MACHINE, kIEAppPath, u"", u"/usr/bin/some-browser");
    EXPECT_EQ(GetIEPath(), u"/usr/bin/some-browser");
}

// Only SE_ERR_NOASSOC and SE_ERR_FNF lead to a second call, which passes the browser path as the
// file and the URL as the parameters. The retry's answer is returned even when it fails too.
// Answers above 32 mean success, so 33 ends the call like 42 does.
TEST_F(SystemRoutinesTest, OpenURLRetriesWithTheBrowserPathOnlyWhenItHelps) {
    const rtl::String url = u"https://www.lumora.example/";
    const rtl::String iePath = GetIEPath();
    struct Row {
        const char* label;
        std::vector<win::INT_PTR> answers;
        win::INT_PTR result;
        bool retried;
    };
    const Row rows[] = {
        {"success", {42}, 42, false},
        {"no association: retried", {win::SE_ERR_NOASSOC, 42}, 42, true},
        {"file not found: retried", {win::SE_ERR_FNF, 33}, 33, true},
        {"retry fails too", {win::SE_ERR_NOASSOC, win::SE_ERR_FNF}, win::SE_ERR_FNF, true},
        {"DDE failure: not retried", {win::SE_ERR_DDEFAIL}, win::SE_ERR_DDEFAIL, false},
        {"33 is success", {33}, 33, false},
    };
    for (const Row& row : rows) {
        ScriptedShell shell(row.answers);
        EXPECT_EQ(OpenURL(url), row.result) << row.label;
        ASSERT_EQ(shell.Calls.size(), row.retried ? 2u : 1u) << row.label;
        const win::TShellExecuteCall& first = shell.Calls[0];
        EXPECT_EQ(first.File, url) << row.label;
        EXPECT_EQ(first.Operation, rtl::String(u"open")) << row.label;
        // OpenURL's default empty parameters and folder reach the shell as null, not as empty
        // strings.
        EXPECT_EQ(first.Parameters, std::nullopt) << "empty parameters become null";
        EXPECT_EQ(first.Directory, std::nullopt) << "an empty folder becomes null";
        EXPECT_EQ(first.ShowCmd, 1);
        if (row.retried) {
            EXPECT_EQ(shell.Calls[1].File, iePath) << row.label;
            EXPECT_EQ(shell.Calls[1].Parameters, url) << row.label;
        }
    }
}

// With a listed product installed on a new enough system, the shell's association is skipped: the
// browser name is called directly with the URL as its parameter. The caller's parameters are
// dropped, while the folder is kept.
TEST_F(SystemRoutinesTest, OpenURLGoesStraightToTheBrowserWhenAListedProductIsInstalled) {
    win::RegSeedKey(win::HKEY_LOCAL_MACHINE, rtl::String(kUninstall) + u"MPC");
    PresentSystem(10, 10586);
    ScriptedShell shell({42});
    EXPECT_EQ(OpenURL(u"https://x.example/", 1, nullptr, u"open", u"ignored params", u"/tmp"), 42);
    ASSERT_EQ(shell.Calls.size(), 1u);
    EXPECT_EQ(shell.Calls[0].File, u"IExplore.EXE");
    EXPECT_EQ(shell.Calls[0].Parameters, rtl::String(u"https://x.example/"));
    EXPECT_EQ(shell.Calls[0].Directory, rtl::String(u"/tmp"));
}

TEST_F(SystemRoutinesTest, OpenURLFallsBackToTheBrowserNameWhenTheShellRaises) {
    // The first call raises, and the second goes to the browser name with the URL as its
    // parameter. When both raise, OpenURL returns 0 instead of letting the exception out.
    ScriptedShell shell({-1, 42});
    EXPECT_EQ(OpenURL(u"https://x.example/"), 42);
    ASSERT_EQ(shell.Calls.size(), 2u);
    EXPECT_EQ(shell.Calls[1].File, u"IExplore.EXE");
    EXPECT_EQ(shell.Calls[1].Parameters, rtl::String(u"https://x.example/"));

    ScriptedShell failing({-1, -1});
    EXPECT_EQ(OpenURL(u"https://x.example/"), 0) << "nothing escapes";
}

TEST_F(SystemRoutinesTest, OpenURLReachesTheDesktopsOpenerOrTheRegisteredBrowser) {
    TTempDir bin;
    TTempDir work;
    const std::string record = work.Path() + "/record";
    // Runs without PATH: only shell built-ins and absolute paths.
    const char* recorder = "#!/bin/sh\nprintf '%s %s\\n' \"${0##*/}\" \"$1\" > \"$RECORD.tmp\"\n"
                           "/bin/mv \"$RECORD.tmp\" \"$RECORD\"\n";
    testsupport::WriteTextFile(bin.Path() + "/xdg-open", recorder, true);
    testsupport::WriteTextFile(work.Path() + "/browser", recorder, true);
    TScopedEnv recordEnv("RECORD", record);
    {
        // The fake xdg-open is put first on PATH so the desktop opener is found there.
        TScopedEnv path("PATH", bin.Path() + ":" + std::getenv("PATH"));
        EXPECT_GT(OpenURL(u"https://app.lumora.example/"), 32);
        // The opener may finish after OpenURL returns, hence the wait for the record.
        ASSERT_TRUE(testsupport::WaitForFile(record));
        EXPECT_EQ(testsupport::ReadTextFile(record), "xdg-open https://app.lumora.example/\n");
        ::unlink(record.c_str());
    }
    // Without an opener the shell answers SE_ERR_NOASSOC and the address goes to the browser.
    TTempDir emptyBin;
    // PATH holds only an empty folder, so no opener is found and the retry goes to the browser
    // registered under App Paths.
    TScopedEnv path("PATH", emptyBin.Path());
    win::RegSeedStringValue(win::HKEY_LOCAL_MACHINE, kIEAppPath, u"",
                            rtl::Utf8ToString(work.Path() + "/browser"));
    EXPECT_GT(OpenURL(u"https://app.lumora.example/"), 32);
    ASSERT_TRUE(testsupport::WaitForFile(record));
    EXPECT_EQ(testsupport::ReadTextFile(record), "browser https://app.lumora.example/\n");
}

// The window is minimised and another application holds the foreground. The routine must always
// restore and show the window. It takes the foreground on version 6+ and 5.x but not on 4, and
// must leave the foreground lock time-out as it found it.
TEST_F(SystemRoutinesTest, ForceForegroundWindowRestoresAMinimisedWindowAndTakesTheForeground) {
    struct Row {
        const char* label;
        win::TOsVersion version;
        bool foreground;
    };
    const Row rows[] = {
        {"version 6 and later: an empty input lifts the foreground lock", {6, 1, 7601}, true},
        {"older NT: the lock time-out is lifted for a moment", {5, 1, 2600}, true},
        {"NT 4: the lock stands", {4, 0, 1381}, false},
    };
    // A virtual clock starting at 1000000, so time the routine reads does not come from the real
    // clock.
    win::UseVirtualClock(1000000);
    for (const Row& row : rows) {
        // Caches are cleared per row, since the version is read only once.
        ResetSystemRoutineCaches();
        win::SetSystemVersionOverride(win::TSystemVersionOverride{row.version, row.version});
        win::ResetWindowManager();
        win::WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = &win::DefWindowProcW;
        wc.lpszClassName = u"TfrmLumoraAI";
        ASSERT_NE(win::RegisterClassExW(&wc), 0);
        const win::HWND window =
            win::CreateWindowExW(0, u"TfrmLumoraAI", u"Lumora AI", win::WS_OVERLAPPEDWINDOW, 0, 0, 300, 200,
                                 nullptr, nullptr, nullptr, nullptr);
        win::ShowWindow(window, win::SW_SHOWMINIMIZED);
        // Another application takes the foreground; nothing of ours has had input since.
        win::HeadlessDisplay().SimulateActivation(0);
        win::MSG msg{};
        // Messages are pumped so the simulated activation is processed before the foreground is
        // checked.
        while (win::PeekMessageW(&msg, nullptr, 0, 0, win::PM_REMOVE))
            win::DispatchMessageW(&msg);
        ASSERT_EQ(win::GetForegroundWindow(), nullptr) << row.label;
        // Read before the call; the older-NT path lifts the time-out only for a moment and must
        // put back this exact value.
        win::DWORD lockBefore = 0;
        win::SystemParametersInfoW(win::SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &lockBefore, 0);

        EXPECT_EQ(ForceForegroundWindow(window), row.foreground) << row.label;

        EXPECT_FALSE(win::IsIconic(window)) << row.label;
        EXPECT_TRUE(win::IsWindowVisible(window)) << row.label;
        EXPECT_EQ(win::GetForegroundWindow() == window, row.foreground) << row.label;
        win::DWORD lockAfter = 0;
        win::SystemParametersInfoW(win::SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &lockAfter, 0);
        EXPECT_EQ(lockAfter, lockBefore) << row.label;
    }
    // Leaves no windows or virtual clock behind for later tests.
    win::ResetWindowManager();
    win::UseRealClock();
}
