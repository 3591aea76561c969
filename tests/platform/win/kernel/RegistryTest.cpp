/*
 * Tests the emulated registry that is built from seeds. Each test starts from the fixture's seeds:
 * two string values under an App Paths key, a REG_DWORD value and a key that exists only for the
 * current user. Tests open keys with RegOpenKeyExW, read values with RegQueryValueExW and exercise
 * the vcl TRegistry wrapper. Clearing seeds while a key is open shows how live handles behave once
 * their key is gone.
 */
#include "platform/vcl/Registry.h"

#include "platform/rtl/String.h"
#include "platform/win/WinError.h"
#include "platform/win/registry/Registry.h"
#include "platform/win/registry/RegistrySeed.h"

#include <gtest/gtest.h>

using namespace win;

namespace {

constexpr const char16_t* kAppPaths = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths";

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clearing first drops anything an earlier test seeded, so each test sees exactly these
        // keys. TearDown clears again on the way out.
        RegClearSeeds();
        RegSeedStringValue(HKEY_LOCAL_MACHINE, rtl::String(kAppPaths) + u"\\IEXPLORE.EXE", u"",
                           u"/opt/ie/iexplore");
        RegSeedStringValue(HKEY_LOCAL_MACHINE, rtl::String(kAppPaths) + u"\\IEXPLORE.EXE", u"Path",
                           u"/opt/ie");
        // Raw bytes stored with type REG_DWORD, which TRegistry::ReadString must refuse later.
        RegSeedValue(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Numbers", u"Count", REG_DWORD, {7, 0, 0, 0});
        // Seeded only under HKEY_CURRENT_USER, so opening the same path from HKEY_LOCAL_MACHINE
        // must fail.
        RegSeedKey(HKEY_CURRENT_USER, u"SOFTWARE\\Only User");
    }
    void TearDown() override { RegClearSeeds(); }
};

// Reads the unnamed default value, passing the buffer size in bytes. Any error becomes "<failed>"
// and any non-string type becomes "<not a string>", so callers compare a single string.
rtl::String ReadDefault(HKEY key) {
    char16_t text[64] = {};
    DWORD size = sizeof(text);
    DWORD type = REG_NONE;
    if (RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(text), &size) !=
        ERROR_SUCCESS)
        return u"<failed>";
    return type == REG_SZ ? rtl::String(text) : u"<not a string>";
}

} // namespace

TEST_F(RegistryTest, OpensSeededKeysIgnoringCase) {
    struct Row {
        HKEY root;
        const char16_t* path;
        LSTATUS expected;
    };
    // Paths match ignoring case and may end in a backslash. SOFTWARE\Microsoft opens although only
    // deeper keys were seeded. Unseeded paths give ERROR_FILE_NOT_FOUND, a leading backslash gives
    // ERROR_BAD_PATHNAME and an unknown root gives ERROR_INVALID_HANDLE.
    const Row rows[] = {
        {HKEY_LOCAL_MACHINE, u"software\\microsoft\\windows\\currentversion\\app paths\\iexplore.exe",
         ERROR_SUCCESS},
        {HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\", ERROR_SUCCESS},
        {HKEY_LOCAL_MACHINE, u"SOFTWARE\\Only User", ERROR_FILE_NOT_FOUND},
        {HKEY_CURRENT_USER, u"SOFTWARE\\Only User", ERROR_SUCCESS},
        {HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\MPC",
         ERROR_FILE_NOT_FOUND},
        {HKEY_LOCAL_MACHINE, u"\\SOFTWARE", ERROR_BAD_PATHNAME},
        {reinterpret_cast<HKEY>(std::uintptr_t(0x52000004)), u"SOFTWARE", ERROR_INVALID_HANDLE},
    };
    for (const Row& row : rows) {
        HKEY key = nullptr;
        EXPECT_EQ(RegOpenKeyExW(row.root, row.path, 0, KEY_READ, &key), row.expected)
            << rtl::StringToUtf8(row.path);
        // A failed open must leave key as nullptr, and only successful opens are closed.
        EXPECT_EQ(key != nullptr, row.expected == ERROR_SUCCESS);
        if (!key)
            continue;
        EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    }
}

TEST_F(RegistryTest, ReadsValuesWithTheSystemsSizeRules) {
    HKEY apps = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kAppPaths, 0, KEY_READ, &apps), ERROR_SUCCESS);
    HKEY ie = nullptr;
    // The subkey is found relative to apps, with case again ignored.
    ASSERT_EQ(RegOpenKeyExW(apps, u"IExplore.exe", 0, KEY_READ, &ie), ERROR_SUCCESS)
        << "relative to an open key";
    EXPECT_EQ(ReadDefault(ie), u"/opt/ie/iexplore");

    // sizeof a char16_t literal includes the terminator: 16 characters plus one, times 2, is 34
    // bytes.
    const DWORD needed = sizeof(u"/opt/ie/iexplore");
    DWORD size = 0;
    // A null data pointer asks only for the size. An empty name and nullptr both mean the default
    // value.
    EXPECT_EQ(RegQueryValueExW(ie, u"", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, needed) << "with the terminating zero";
    BYTE small[4];
    size = sizeof(small);
    // A 4-byte buffer is too small, so the call returns ERROR_MORE_DATA and still reports the full
    // 34 bytes.
    EXPECT_EQ(RegQueryValueExW(ie, nullptr, nullptr, nullptr, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, needed);
    EXPECT_EQ(RegQueryValueExW(ie, u"PATH", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExW(ie, u"Missing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    // App Paths has no default value of its own, so the read fails.
    EXPECT_EQ(ReadDefault(apps), u"<failed>");

    EXPECT_EQ(RegCloseKey(ie), ERROR_SUCCESS);
    // Closing twice, or using a handle after close, gives ERROR_INVALID_HANDLE.
    EXPECT_EQ(RegCloseKey(ie), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueExW(ie, nullptr, nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
    RegClearSeeds();
    // apps is still open, but clearing the seeds removed its key. Queries now give
    // ERROR_KEY_DELETED, while closing the handle still succeeds.
    EXPECT_EQ(RegQueryValueExW(apps, nullptr, nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
    EXPECT_EQ(RegCloseKey(apps), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS) << "root keys stay";
}

TEST_F(RegistryTest, CountsEveryOpen) {
    // Failed opens count too: one hit and one miss raise the count by 2.
    const std::uint64_t before = RegOpenCount();
    HKEY key = nullptr;
    RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE", 0, KEY_READ, &key);
    RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"NOWHERE", 0, KEY_READ, &key);
    EXPECT_EQ(RegOpenCount(), before + 2);
}

TEST_F(RegistryTest, TRegistryOpensAbsoluteAndRelativeKeys) {
    vcl::TRegistry registry;
    // A new TRegistry starts at HKEY_CURRENT_USER. A path with a leading backslash opens from the
    // root and the backslash is dropped from CurrentPath. A path without one is appended to the
    // open key's path.
    EXPECT_EQ(registry.RootKey(), HKEY_CURRENT_USER);
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(registry.OpenKeyReadOnly(u"\\SOFTWARE\\Microsoft"));
    EXPECT_EQ(registry.CurrentPath(), u"SOFTWARE\\Microsoft");
    ASSERT_TRUE(registry.OpenKeyReadOnly(u"Windows\\CurrentVersion\\App Paths\\IEXPLORE.EXE"));
    EXPECT_EQ(registry.CurrentPath(),
              u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\IEXPLORE.EXE");
    EXPECT_EQ(registry.ReadString(u""), u"/opt/ie/iexplore");
    EXPECT_EQ(registry.ReadString(u"path"), u"/opt/ie");
    EXPECT_EQ(registry.ReadString(u"Missing"), u"");
    EXPECT_TRUE(registry.ValueExists(u"Path"));
    EXPECT_FALSE(registry.ValueExists(u"Missing"));

    EXPECT_FALSE(registry.OpenKeyReadOnly(u"SOFTWARE"))
        << "relative to the open key, which has no such child";
    EXPECT_NE(registry.CurrentKey(), nullptr) << "a failed open keeps the open key";
    ASSERT_TRUE(registry.OpenKeyReadOnly(u"\\SOFTWARE\\Numbers"));
    // Reading the REG_DWORD value as text throws ERegistryException naming the value, and
    // ADD_FAILURE catches a read that returns instead.
    try {
        (void)registry.ReadString(u"Count");
        ADD_FAILURE() << "a number read as text must raise";
    } catch (const vcl::ERegistryException& e) {
        EXPECT_EQ(e.Message(), u"Invalid data type for 'Count'");
    }
    // Changing the root closes the open key and empties the path.
    registry.SetRootKey(HKEY_CURRENT_USER);
    EXPECT_EQ(registry.CurrentKey(), nullptr);
    EXPECT_EQ(registry.CurrentPath(), u"");
}
