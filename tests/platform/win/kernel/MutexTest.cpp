/*
 * Checks the emulated named mutex: CreateMutexW and OpenMutexW resolve names in a per-session
 * namespace chosen from XDG_RUNTIME_DIR, and the fixture points that variable at a fresh temporary
 * folder so each test starts with no names. Most tests create and close handles directly through
 * Create, which also captures the last error. The remaining tests start the kernel probe program
 * in child processes to check that names are shared across processes, that a creation race yields
 * one creator, and that a lock file held elsewhere only delays calls for a bounded time.
 */
#include "platform/win/kernel/Mutex.h"

#include "platform/win/WinError.h"
#include "platform/win/kernel/KernelObject.h"
#include "platform/win/kernel/LastError.h"
#include "support/ChildProcess.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <chrono>
#include <memory>

#include <gtest/gtest.h>

using namespace win;
using testsupport::TChildProcess;
using testsupport::TScopedEnv;
using testsupport::TTempDir;

namespace {

class MutexTest : public ::testing::Test {
protected:
    TTempDir FSession;
    // Declared after FSession so the folder exists before the variable names it. Members are
    // destroyed in reverse order, so the variable is restored before the folder is removed.
    TScopedEnv FRuntimeDir{"XDG_RUNTIME_DIR", FSession.Path()};
};

// Pairs the handle with the last error read straight after the call, so ERROR_ALREADY_EXISTS is
// captured before any later call can overwrite it.
struct Created {
    HANDLE Handle;
    DWORD Error;
};

Created Create(const char16_t* name) {
    // Preloads a value the tests never expect, so reading ERROR_SUCCESS afterwards proves the
    // create itself wrote the last error rather than leaving a stale one.
    SetLastError(12345);
    // Asks for initial ownership. A create of a name that already exists still returns a handle
    // but reports ERROR_ALREADY_EXISTS.
    HANDLE handle = CreateMutexW(nullptr, 1, name);
    return {handle, GetLastError()};
}

// A probe that has created the named mutex and holds it until its input closes.
std::unique_ptr<TChildProcess> StartHolder(const std::string& name, std::string& verdict) {
    // The probe waits for "go" on its input before creating and answers with one line, "first" or
    // "second". value_or turns a closed pipe into a verdict that fails the caller's check.
    auto probe = std::make_unique<TChildProcess>(std::vector<std::string>{WIN_KERNEL_PROBE, "mutex", name});
    probe->Send("go\n");
    verdict = probe->ReadLine().value_or("no answer");
    return probe;
}

} // namespace

// The name lives as long as any handle does. After the creator's handle and the opened one are
// closed, the second create's handle still keeps it, so a third create finds it. Only after every
// handle is closed does OpenMutexW fail.
TEST_F(MutexTest, ExistsWhileAnyHandleIsOpen) {
    const Created first = Create(u"Lumora AI");
    ASSERT_NE(first.Handle, nullptr);
    EXPECT_EQ(first.Error, ERROR_SUCCESS);

    const Created second = Create(u"Lumora AI");
    ASSERT_NE(second.Handle, nullptr);
    EXPECT_EQ(second.Error, ERROR_ALREADY_EXISTS);
    HANDLE opened = OpenMutexW(READ_CONTROL, 0, u"Lumora AI");
    ASSERT_NE(opened, nullptr);

    EXPECT_TRUE(CloseHandle(first.Handle));
    EXPECT_TRUE(CloseHandle(opened));
    const Created probe = Create(u"Lumora AI");
    EXPECT_EQ(probe.Error, ERROR_ALREADY_EXISTS) << "the second handle still holds it";

    EXPECT_TRUE(CloseHandle(probe.Handle));
    EXPECT_TRUE(CloseHandle(second.Handle));
    EXPECT_EQ(OpenMutexW(READ_CONTROL, 0, u"Lumora AI"), nullptr);
}

TEST_F(MutexTest, OpenFailsOnceTheLastHandleIsClosed) {
    // Opening reports ERROR_FILE_NOT_FOUND both before any create and after the only handle is
    // closed. The create that follows starts a fresh object and reports ERROR_SUCCESS.
    EXPECT_EQ(OpenMutexW(READ_CONTROL, 0, u"gone"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    const Created created = Create(u"gone");
    ASSERT_NE(created.Handle, nullptr);
    ASSERT_TRUE(CloseHandle(created.Handle));
    EXPECT_EQ(OpenMutexW(READ_CONTROL, 0, u"gone"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    const Created again = Create(u"gone");
    EXPECT_EQ(again.Error, ERROR_SUCCESS);
    CloseHandle(again.Handle);
}

TEST_F(MutexTest, NamesAreExactAndLocalPrefixNamesTheSession) {
    struct Row {
        const char* label;
        const char16_t* createFirst;
        const char16_t* createSecond;
        DWORD secondError;
    };
    // Each row keeps both handles until the row ends, so the second create sees the first. Names
    // compare case-sensitively, and "Local\" names the same object as the bare name. The lock file
    // encodes names, for example a space becomes %20, so "p/q" and "p%2Fq" must stay distinct
    // names.
    const Row rows[] = {
        {"same name", u"a", u"a", ERROR_ALREADY_EXISTS},
        {"case matters", u"abc", u"ABC", ERROR_SUCCESS},
        {"Local prefix", u"Local\\x", u"x", ERROR_ALREADY_EXISTS},
        {"slash is a plain character", u"p/q", u"p%2Fq", ERROR_SUCCESS},
        {"non-ASCII", u"\u00FC\u540D", u"\u00FC\u540D", ERROR_ALREADY_EXISTS},
    };
    for (const Row& row : rows) {
        const Created first = Create(row.createFirst);
        const Created second = Create(row.createSecond);
        ASSERT_NE(first.Handle, nullptr) << row.label;
        ASSERT_NE(second.Handle, nullptr) << row.label;
        EXPECT_EQ(first.Error, ERROR_SUCCESS) << row.label;
        EXPECT_EQ(second.Error, row.secondError) << row.label;
        CloseHandle(first.Handle);
        CloseHandle(second.Handle);
    }
}

TEST_F(MutexTest, RefusesBadNamesAndHandles) {
    // A 300-character name fails with ERROR_FILENAME_EXCED_RANGE. An empty name fails with
    // ERROR_INVALID_NAME, unlike nullptr, which makes an unnamed mutex.
    const std::u16string tooLong(300, u'n');
    EXPECT_EQ(CreateMutexW(nullptr, 1, tooLong.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
    EXPECT_EQ(CreateMutexW(nullptr, 1, u""), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
    EXPECT_EQ(OpenMutexW(READ_CONTROL, 0, nullptr), nullptr);

    HANDLE unnamed = CreateMutexW(nullptr, 1, nullptr);
    ASSERT_NE(unnamed, nullptr);
    EXPECT_TRUE(CloseHandle(unnamed));
    // A closed handle, nullptr and a value this test never received must all fail with
    // ERROR_INVALID_HANDLE. SetLastError(0) ensures the error seen comes from this close.
    for (HANDLE bad : {unnamed, static_cast<HANDLE>(nullptr), reinterpret_cast<HANDLE>(0x1234)}) {
        SetLastError(0);
        EXPECT_FALSE(CloseHandle(bad));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    }
}

TEST_F(MutexTest, SessionsHaveTheirOwnNamespace) {
    // Holding "session" in the fixture's namespace while a second runtime folder is active makes
    // the ERROR_SUCCESS there show that the two namespaces are separate.
    const Created here = Create(u"session");
    TTempDir otherSession;
    {
        TScopedEnv other("XDG_RUNTIME_DIR", otherSession.Path());
        const Created there = Create(u"session");
        EXPECT_EQ(there.Error, ERROR_SUCCESS);
        CloseHandle(there.Handle);
    }
    // Without a usable runtime folder (unset or relative) the private
    // per-user fallback folder is the namespace.
    {
        TTempDir cache;
        TScopedEnv cacheHome("XDG_CACHE_HOME", cache.Path());
        TScopedEnv unset("XDG_RUNTIME_DIR", std::nullopt);
        const Created fallback = Create(u"session-fallback-namespace");
        ASSERT_NE(fallback.Handle, nullptr);
        EXPECT_EQ(fallback.Error, ERROR_SUCCESS);
        // An unset variable and a relative one both fall back to the same folder under
        // XDG_CACHE_HOME, so this create finds the name the unset case made.
        TScopedEnv relative("XDG_RUNTIME_DIR", "relative/run");
        const Created same = Create(u"session-fallback-namespace");
        EXPECT_EQ(same.Error, ERROR_ALREADY_EXISTS);
        CloseHandle(same.Handle);
        CloseHandle(fallback.Handle);
    }
    CloseHandle(here.Handle);
}

TEST_F(MutexTest, OfTwoProcessesStartedTogetherExactlyOneIsFirst) {
    // A new name each round keeps a round from seeing leftovers. Both probes get "go" before
    // either reply is read, so their creates can overlap.
    for (int round = 0; round < 20; ++round) {
        const std::string name = "race " + std::to_string(round);
        TChildProcess a({WIN_KERNEL_PROBE, "mutex", name});
        TChildProcess b({WIN_KERNEL_PROBE, "mutex", name});
        a.Send("go\n");
        b.Send("go\n");
        const std::string verdictA = a.ReadLine().value_or("no answer");
        const std::string verdictB = b.ReadLine().value_or("no answer");
        EXPECT_TRUE((verdictA == "first" && verdictB == "second") ||
                    (verdictA == "second" && verdictB == "first"))
            << "round " << round << ": " << verdictA << " / " << verdictB;
        // Closing input makes each probe release the mutex and exit, and exit code 0 is expected.
        a.CloseInput();
        b.CloseInput();
        EXPECT_EQ(a.Wait(), 0);
        EXPECT_EQ(b.Wait(), 0);
    }
}

// A write lock on the lock file is held only by a creator between its test
// and its conversion; one held longer (by a stranger, or a creator stopped at
// that moment) must not make every later call wait for it.
TEST_F(MutexTest, AWriteLockHeldElsewhereDelaysCallsOnlyForTheBound) {
    // The lock file sits in the session's objects folder under the encoded name, so the space
    // becomes %20.
    const std::string lockFile = FSession.Path() + "/lumora-objects/Lumora%20AI.lock";
    const Created before = Create(u"Lumora AI"); // makes the folder and the file
    ASSERT_EQ(before.Error, ERROR_SUCCESS);
    CloseHandle(before.Handle);
    // The probe prints "locked" only once it holds the write lock, so timing starts after the lock
    // is certainly held.
    TChildProcess holder({WIN_KERNEL_PROBE, "writelock", lockFile});
    ASSERT_EQ(holder.ReadLine(), "locked");

    // Each call may wait up to kMutexCreatorWaitMs for a creator to convert, plus one second of
    // slack. For example, a 500 ms wait gives a 1500 ms limit, and a call that waited for the
    // holder itself would exceed it.
    const auto limit = std::chrono::milliseconds(kMutexCreatorWaitMs + 1000);
    auto start = std::chrono::steady_clock::now();
    HANDLE opened = OpenMutexW(READ_CONTROL, 0, u"Lumora AI");
    EXPECT_LT(std::chrono::steady_clock::now() - start, limit);
    EXPECT_NE(opened, nullptr) << "a held lock means the mutex exists";
    start = std::chrono::steady_clock::now();
    const Created created = Create(u"Lumora AI");
    EXPECT_LT(std::chrono::steady_clock::now() - start, limit);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kMutexCreatorWaitMs))
        << "it waited for a creator's conversion first";
    ASSERT_NE(created.Handle, nullptr);
    EXPECT_EQ(created.Error, ERROR_ALREADY_EXISTS);
    CloseHandle(opened);
    CloseHandle(created.Handle);

    holder.CloseInput();
    EXPECT_EQ(holder.Wait(), 0);
    const Created after = Create(u"Lumora AI");
    EXPECT_EQ(after.Error, ERROR_SUCCESS) << "the handles that timed out hold nothing";
    CloseHandle(after.Handle);
}

TEST_F(MutexTest, AKilledHolderDoesNotBlockTheNextStart) {
    std::string verdict;
    auto holder = StartHolder("Lumora AI", verdict);
    ASSERT_EQ(verdict, "first");
    HANDLE seen = OpenMutexW(READ_CONTROL, 0, u"Lumora AI");
    EXPECT_NE(seen, nullptr) << "another process's mutex is visible here";
    CloseHandle(seen);

    // Kill ends the holder without it closing its handle, yet the next open already fails. The
    // second StartHolder then reports "first" again.
    holder->Kill();
    EXPECT_EQ(OpenMutexW(READ_CONTROL, 0, u"Lumora AI"), nullptr);
    auto next = StartHolder("Lumora AI", verdict);
    EXPECT_EQ(verdict, "first");
}
