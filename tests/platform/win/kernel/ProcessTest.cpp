/*
 * Tests process-level calls: TerminateProcess going through a settable exit hook or ending the
 * process at once, GetCommandLineW as a child probe sees it, the Windows command-line splitting
 * and quoting pair, GetEnvironmentVariableW's length rules, and the per-thread last error.
 * Behaviour that ends a process is run in a child through RunToEnd, and the test compares that
 * child's exit code and output.
 */
#include "platform/win/kernel/Process.h"

#include "platform/rtl/String.h"
#include "platform/win/WinError.h"
#include "platform/win/kernel/Environment.h"
#include "platform/win/kernel/LastError.h"
#include "support/ChildProcess.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include <thread>

#include <gtest/gtest.h>

using namespace win;
using testsupport::RunToEnd;
using testsupport::TScopedEnv;
using testsupport::TTempDir;

TEST(TerminateProcess, GoesThroughTheExitHookWhenOneIsSet) {
    std::vector<UINT> codes;
    // While the hook is set, calls on the current process only record their codes and return TRUE.
    // The previous hook is put back so later tests get the real exit.
    const TProcessExitHook previous = SetProcessExitHook([&codes](UINT code) { codes.push_back(code); });
    EXPECT_TRUE(TerminateProcess(GetCurrentProcess(), 0));
    EXPECT_TRUE(TerminateProcess(GetCurrentProcess(), 7));
    SetLastError(0);
    // A handle other than the current process fails with ERROR_INVALID_HANDLE without reaching the
    // hook, so codes holds only 0 and 7.
    EXPECT_FALSE(TerminateProcess(reinterpret_cast<HANDLE>(std::uintptr_t(0x1234)), 3));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    SetProcessExitHook(previous);
    EXPECT_EQ(codes, (std::vector<UINT>{0, 7}));
}

TEST(TerminateProcess, EndsAtOnceWithTheCodeAndNoStaticDestructors) {
    for (const int code : {0, 7, 255}) {
        // The probe prints "before" and then terminates. Output of exactly "before\n" shows that
        // nothing printed during static destruction, and the exit code must match even at 255.
        const auto result = RunToEnd({WIN_KERNEL_PROBE, "terminate", std::to_string(code)});
        EXPECT_EQ(result.ExitCode, code);
        EXPECT_EQ(result.Output, "before\n") << "code " << code;
    }
}

TEST(GetCommandLineW, StartsWithTheProgramPathAndKeepsEveryArgument) {
    // The folder and file names hold spaces and non-ASCII text, so the program path must survive
    // quoting. The arguments cover a space, an embedded quote, a trailing backslash, an empty
    // string and a backslash before a quote.
    TTempDir folder("Program Folder \u00FC\u540D");
    const std::string program = folder.Path() + "/probe copy";
    testsupport::CopyFile(WIN_KERNEL_PROBE, program);
    ::chmod(program.c_str(), 0755);
    const std::vector<std::string> arguments = {"a b", "q\"uote", "back\\slash\\", "", "\\\"x"};
    std::vector<std::string> argv = {program, "cmdline"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());

    const auto result = RunToEnd(argv);
    // The probe prints its module path and then one item line per split entry, so the program path
    // appears both as the module and as the first item.
    std::string expected = "module=" + program + "\nitem=" + program + "\nitem=cmdline\n";
    for (const std::string& argument : arguments)
        expected += "item=" + argument + "\n";
    EXPECT_EQ(result.Output, expected);
}

TEST(SplitCommandLine, FollowsTheWindowsRules) {
    struct Row {
        const char16_t* line;
        std::vector<rtl::String> items;
    };
    // In arguments, two backslashes before a quote become one and the quote toggles quoting, so
    // the text a\\"b c" gives a\b c. Three backslashes before a quote give one backslash plus a
    // literal quote, and backslashes not before a quote stay. Inside quotes, "" gives one quote,
    // and an empty line yields one empty item.
    const Row rows[] = {
        {u"", {u""}},
        {u"prog", {u"prog"}},
        {u"\"C:\\Program Files\\x.exe\" a", {u"C:\\Program Files\\x.exe", u"a"}},
        {u"C:\\dir\\x.exe  a\tb  ", {u"C:\\dir\\x.exe", u"a", u"b"}},
        // The program name has no escapes: backslashes before its quote stay.
        {u"\"C:\\dir\\\" rest", {u"C:\\dir\\", u"rest"}},
        {u"p \"a b\" c", {u"p", u"a b", u"c"}},
        {u"p a\\\\\\b", {u"p", u"a\\\\\\b"}},
        {u"p a\\\\\"b c\"", {u"p", u"a\\b c"}},
        {u"p a\\\\\\\"b", {u"p", u"a\\\"b"}},
        {u"p \"\"", {u"p", u""}},
        {u"p \"a\"\"b\"", {u"p", u"a\"b"}},
        {u"p \"unterminated arg", {u"p", u"unterminated arg"}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(SplitCommandLine(row.line), row.items) << rtl::StringToUtf8(row.line);
}

TEST(QuoteCommandLineArgument, RoundTripsThroughSplitting) {
    const rtl::String arguments[] = {u"",   u"plain", u"two words", u"tab\there", u"\"",
                                     u"\\", u"a\\",   u"a\\\"b",    u"end\\\\",   u"\"quoted\" \\\\\""};
    for (const rtl::String& argument : arguments) {
        // Quoting and then splitting must return the exact argument as the second of exactly two
        // items, including the empty, quote-only and trailing-backslash cases.
        const auto items = SplitCommandLine(u"prog " + QuoteCommandLineArgument(argument));
        ASSERT_EQ(items.size(), 2u) << rtl::StringToUtf8(argument);
        EXPECT_EQ(items[1], argument);
    }
}

TEST(GetEnvironmentVariableW, ReportsLengthsAsTheSystemDoes) {
    TScopedEnv value("LUMORA_TEST_VALUE", "h\u00E9llo");
    TScopedEnv empty("LUMORA_TEST_EMPTY", "");
    TScopedEnv missing("LUMORA_TEST_MISSING", std::nullopt);
    struct Row {
        const char16_t* name;
        DWORD size;
        DWORD result;
        const char16_t* text; // nullptr: the buffer is left alone
        DWORD error;
    };
    // Sizes count characters including the terminator. The 5-character value fits in 6 and returns
    // 5. With 5 or 0 the call returns 6, the size needed, and leaves the buffer alone. An empty
    // value returns 0 with ERROR_SUCCESS, which only the last error tells apart from a missing
    // variable.
    const Row rows[] = {
        {u"LUMORA_TEST_VALUE", 6, 5, u"h\u00E9llo", ERROR_SUCCESS},
        {u"LUMORA_TEST_VALUE", 5, 6, nullptr, ERROR_SUCCESS},
        {u"LUMORA_TEST_VALUE", 0, 6, nullptr, ERROR_SUCCESS},
        {u"LUMORA_TEST_EMPTY", 4, 0, u"", ERROR_SUCCESS},
        {u"LUMORA_TEST_MISSING", 4, 0, nullptr, ERROR_ENVVAR_NOT_FOUND},
        {u"", 4, 0, nullptr, ERROR_ENVVAR_NOT_FOUND},
    };
    for (const Row& row : rows) {
        // Pre-filled with "##" so rows that must not write can check that the buffer is unchanged.
        // SetLastError(0) makes the error check see only this call.
        WCHAR buffer[16] = {u'#', u'#', 0};
        SetLastError(0);
        EXPECT_EQ(GetEnvironmentVariableW(row.name, buffer, row.size), row.result)
            << rtl::StringToUtf8(row.name);
        EXPECT_EQ(rtl::String(buffer), row.text ? row.text : u"##") << rtl::StringToUtf8(row.name);
        EXPECT_EQ(GetLastError(), row.error) << rtl::StringToUtf8(row.name);
    }
}

TEST(GetLastError, IsKeptPerThread) {
    SetLastError(5);
    DWORD seenByThread = 99;
    // A new thread starts with 0, and its SetLastError(7) must not reach the main thread's 5.
    std::thread other([&seenByThread] {
        seenByThread = GetLastError();
        SetLastError(7);
    });
    other.join();
    EXPECT_EQ(seenByThread, 0u);
    EXPECT_EQ(GetLastError(), 5u);
}
