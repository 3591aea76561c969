/*
 * Checks the user-name, version, clock and debug-output calls against what the host system
 * reports. GetUserNameW is compared with the password database entry of the effective user, and
 * RtlGetVersion and GetVersionExW with uname's release. SetSystemVersionOverride replaces both
 * version answers until it is reset with nullopt. UseVirtualClock makes the tick counts and
 * rtl::TClock move only on Sleep and AdvanceVirtualClock, until UseRealClock. Debug output is
 * caught in-process through a hook, and in a child process is shown only when LUMORA_DEBUG_OUTPUT
 * is "1".
 */
#include "platform/win/kernel/SystemInfo.h"

#include "platform/rtl/Clock.h"
#include "platform/rtl/String.h"
#include "platform/win/WinError.h"
#include "platform/win/kernel/Debug.h"
#include "platform/win/kernel/LastError.h"
#include "platform/win/kernel/Time.h"
#include "support/ChildProcess.h"
#include "support/ScopedEnv.h"

#include <cstdio>
#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace win;
using testsupport::RunToEnd;
using testsupport::TScopedEnv;

namespace {

// The size field is set because the version calls refuse a structure whose size field is zero, as
// the wrongSize checks show.
OSVERSIONINFOW EmptyInfo() {
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof(info);
    return info;
}

} // namespace

TEST(GetUserNameW, NamesTheEffectiveUserWithTheSystemsSizeRules) {
    const passwd* entry = ::getpwuid(::geteuid());
    ASSERT_NE(entry, nullptr);
    const rtl::String name = rtl::Utf8ToString(entry->pw_name);
    // The count includes the terminating zero: a six-letter name needs 7.
    const auto needed = static_cast<DWORD>(name.size() + 1);

    WCHAR buffer[256];
    DWORD size = 255;
    ASSERT_TRUE(GetUserNameW(buffer, &size));
    EXPECT_EQ(size, needed) << "the size counts the terminating zero";
    EXPECT_EQ(rtl::String(buffer), name);

    // Both a zero size and one short of needed fail; each writes needed back so the caller can
    // retry. Clearing the last error first shows the error comes from this call.
    for (const DWORD tooSmall : {DWORD(0), needed - 1}) {
        size = tooSmall;
        SetLastError(0);
        EXPECT_FALSE(GetUserNameW(buffer, &size));
        EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
        EXPECT_EQ(size, needed);
    }
    // A null size pointer fails.
    EXPECT_FALSE(GetUserNameW(buffer, nullptr));
}

TEST(RtlGetVersion, ReportsTheRunningKernel) {
    utsname names{};
    ASSERT_EQ(::uname(&names), 0);
    unsigned major = 0;
    unsigned minor = 0;
    // A release such as "6.5.0-generic" yields major 6 and minor 5.
    ASSERT_EQ(std::sscanf(names.release, "%u.%u", &major, &minor), 2);

    OSVERSIONINFOW kernel = EmptyInfo();
    ASSERT_EQ(RtlGetVersion(&kernel), STATUS_SUCCESS);
    EXPECT_EQ(kernel.dwMajorVersion, major);
    EXPECT_EQ(kernel.dwMinorVersion, minor);
    EXPECT_EQ(kernel.dwPlatformId, VER_PLATFORM_WIN32_NT);

    OSVERSIONINFOW runTime = EmptyInfo();
    ASSERT_TRUE(GetVersionExW(&runTime));
    EXPECT_EQ(runTime.dwMajorVersion, major);

    // A zero size field makes both calls fail, and so does a null pointer.
    OSVERSIONINFOW wrongSize{};
    EXPECT_NE(RtlGetVersion(&wrongSize), STATUS_SUCCESS);
    EXPECT_FALSE(GetVersionExW(&wrongSize));
    EXPECT_NE(RtlGetVersion(nullptr), STATUS_SUCCESS);
}

TEST(RtlGetVersion, TestsCanPresentAnotherSystem) {
    // The first version answers RtlGetVersion and the second GetVersionExW, as the checks that
    // follow show.
    SetSystemVersionOverride(TSystemVersionOverride{TOsVersion{10, 0, 19045}, TOsVersion{6, 2, 9200}});
    OSVERSIONINFOW kernel = EmptyInfo();
    OSVERSIONINFOW runTime = EmptyInfo();
    EXPECT_EQ(RtlGetVersion(&kernel), STATUS_SUCCESS);
    EXPECT_TRUE(GetVersionExW(&runTime));
    EXPECT_EQ(kernel.dwBuildNumber, 19045u);
    EXPECT_EQ(runTime.dwMajorVersion, 6u);
    EXPECT_EQ(runTime.dwBuildNumber, 9200u);

    // With no kernel version given, RtlGetVersion fails; the override is process-wide, so it is
    // cleared to bring the real answer back for later tests.
    SetSystemVersionOverride(TSystemVersionOverride{std::nullopt, TOsVersion{6, 1, 7601}});
    EXPECT_EQ(RtlGetVersion(&kernel), STATUS_UNSUCCESSFUL);
    SetSystemVersionOverride(std::nullopt);
    EXPECT_EQ(RtlGetVersion(&kernel), STATUS_SUCCESS);
}

TEST(VirtualClock, MovesOnlyWithSleepAndAdvance) {
    UseVirtualClock(1000);
    EXPECT_EQ(GetTickCount64(), 1000u);
    // Sleep moves the virtual clock without waiting: 1000 + 250 + 5 = 1255.
    Sleep(250);
    AdvanceVirtualClock(5);
    EXPECT_EQ(GetTickCount64(), 1255u);
    // 0xFFFFFFFF + 5 is 2^32 + 4, whose low 32 bits are 4.
    UseVirtualClock(0xFFFFFFFFull + 5);
    EXPECT_EQ(GetTickCount(), 4u) << "the 32-bit count wraps";
    EXPECT_EQ(rtl::TClock::Now(), GetTickCount64()) << "one clock for the whole process";
    // Back on the real clock, Sleep must wait at least 20 real milliseconds.
    UseRealClock();
    const ULONGLONG before = GetTickCount64();
    Sleep(20);
    EXPECT_GE(GetTickCount64(), before + 20);
}

TEST(OutputDebugStringW, ReachesTheHookInsteadOfTheDeveloper) {
    std::vector<rtl::String> seen;
    // The previous hook is restored afterwards, so other tests see the output path unchanged.
    const TDebugOutputHook previous =
        SetDebugOutputHook([&seen](rtl::StringView text) { seen.emplace_back(text); });
    OutputDebugStringW(u"Rd_Hook: BadReadPtr");
    // A null string reaches the hook as an empty one.
    OutputDebugStringW(nullptr);
    SetDebugOutputHook(previous);
    EXPECT_EQ(seen, (std::vector<rtl::String>{u"Rd_Hook: BadReadPtr", u""}));
}

TEST(OutputDebugStringW, IsVisibleToADeveloperWhoAsksAndSilentOtherwise) {
    struct Row {
        std::optional<std::string> setting;
        const char* expected;
    };
    // Unset and "0" print nothing; "1" prints the text with a "[debug] " prefix and a newline.
    // Each row runs a child process whose merged output is captured.
    const Row rows[] = {{std::nullopt, ""}, {"0", ""}, {"1", "[debug] RdApiHook err1:\n"}};
    for (const Row& row : rows) {
        TScopedEnv setting("LUMORA_DEBUG_OUTPUT", row.setting);
        const auto result =
            RunToEnd({WIN_KERNEL_PROBE, "debug", "RdApiHook err1:"}, testsupport::eoMergeErrors);
        EXPECT_EQ(result.ExitCode, 0);
        EXPECT_EQ(result.Output, row.expected) << row.setting.value_or("unset");
    }
}
