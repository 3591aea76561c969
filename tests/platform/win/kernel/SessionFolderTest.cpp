/*
 * Tests SessionFolder, which picks where per-session objects live. It uses a subfolder of
 * XDG_RUNTIME_DIR when that variable is absolute and the folder is private. Otherwise it uses a
 * host-named folder below XDG_CACHE_HOME or ~/.cache and creates each level with mode 0700. It
 * returns nullopt when the cache folder or the session folder is not the user's own, private
 * directory. MachineLeaf rebuilds the expected fallback name.
 */
#include "platform/win/kernel/SessionFolder.h"

#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include <cctype>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace win;
using testsupport::TScopedEnv;
using testsupport::TTempDir;

namespace {

// A uid other than root's; the refusal test runs only as root, so it can hand folders to this uid.
constexpr uid_t kStranger = 65534;

// Builds the fallback leaf from the prefix, the kind and the host name, with every character other
// than letters, digits, '-' and '.' turned into '_'. For example, host "my box" ends the leaf in
// "my_box".
std::string MachineLeaf(const std::string& kind) {
    char name[256] = {};
    // Passing one byte less than the buffer keeps the last byte zero, so the name stays terminated
    // even if it is truncated.
    EXPECT_EQ(::gethostname(name, sizeof(name) - 1), 0);
    std::string leaf = "lumora-" + kind + "-";
    for (const char* p = name; *p; ++p)
        leaf.push_back(std::isalnum(static_cast<unsigned char>(*p)) || *p == '-' || *p == '.' ? *p : '_');
    return leaf;
}

// lstat does not follow links, and masking with 07777 keeps only permission bits, so results
// compare directly with 0700.
mode_t ModeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

} // namespace

TEST(SessionFolder, IsInThePrivateRuntimeFolderElseBelowTheUsersCache) {
    TTempDir runtime;
    TTempDir home;
    TScopedEnv runtimeDir("XDG_RUNTIME_DIR", runtime.Path());
    TScopedEnv homeDir("HOME", home.Path());
    TScopedEnv cacheHome("XDG_CACHE_HOME", std::nullopt);

    // With a private runtime folder, the result lies inside it and is created with mode 0700.
    EXPECT_EQ(SessionFolder("objects"), runtime.Path() + "/lumora-objects");
    EXPECT_EQ(ModeOf(runtime.Path() + "/lumora-objects"), 0700u);

    // A runtime folder others may enter is no session of ours; ~/.cache is
    // made when missing.
    ::chmod(runtime.Path().c_str(), 0755);
    // Once the runtime folder is chmodded to 0755 it is refused. With XDG_CACHE_HOME unset, the
    // fallback goes under $HOME/.cache, which is created private.
    const std::string fallback = home.Path() + "/.cache/" + MachineLeaf("windows");
    EXPECT_EQ(SessionFolder("windows"), fallback);
    EXPECT_EQ(ModeOf(home.Path() + "/.cache"), 0700u);
    EXPECT_EQ(ModeOf(fallback), 0700u);

    TTempDir cache;
    TScopedEnv cacheSet("XDG_CACHE_HOME", cache.Path());
    // A relative XDG_RUNTIME_DIR is refused as well, and a set XDG_CACHE_HOME replaces ~/.cache.
    TScopedEnv relative("XDG_RUNTIME_DIR", "run/user");
    EXPECT_EQ(SessionFolder("objects"), cache.Path() + "/" + MachineLeaf("objects"));
}

// The fallback is only used where nobody else could have made it: a cache
// folder or a session folder that is not the user's own and private is refused.
TEST(SessionFolder, RefusesFoldersThatAreNotTheUsersOwnAndPrivate) {
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to make folders of another user";
    struct Row {
        const char* label;
        std::function<void(const std::string& cache, const std::string& leaf)> prepare;
    };
    // Each row breaks one rule on a fresh cache folder before the call: the cache is owned by
    // another user or writable by others, or the session folder is another user's, enterable by
    // others, a symlink or a plain file.
    const Row rows[] = {
        {"cache folder of another user",
         [](const std::string& cache, const std::string&) {
             (void)::chown(cache.c_str(), kStranger, kStranger);
         }},
        {"cache folder others may write",
         [](const std::string& cache, const std::string&) { ::chmod(cache.c_str(), 0777); }},
        {"session folder of another user",
         [](const std::string&, const std::string& leaf) {
             std::filesystem::create_directory(leaf);
             ::chmod(leaf.c_str(), 0700);
             (void)::chown(leaf.c_str(), kStranger, kStranger);
         }},
        {"session folder others may enter",
         [](const std::string&, const std::string& leaf) {
             std::filesystem::create_directory(leaf);
             ::chmod(leaf.c_str(), 0711);
         }},
        {"session folder is a link",
         [](const std::string& cache, const std::string& leaf) {
             std::filesystem::create_directory(cache + "/elsewhere");
             ::chmod((cache + "/elsewhere").c_str(), 0700);
             // The link's target is itself private and owned by the user, so the link alone is
             // what gets refused.
             std::filesystem::create_directory_symlink(cache + "/elsewhere", leaf);
         }},
        {"session folder is a file",
         [](const std::string&, const std::string& leaf) { testsupport::WriteTextFile(leaf, ""); }},
    };
    // With no runtime folder, every row must go through the fallback path.
    TScopedEnv runtimeDir("XDG_RUNTIME_DIR", std::nullopt);
    for (const Row& row : rows) {
        TTempDir cache;
        TScopedEnv cacheHome("XDG_CACHE_HOME", cache.Path());
        const std::string leaf = cache.Path() + "/" + MachineLeaf("objects");
        row.prepare(cache.Path(), leaf);
        EXPECT_EQ(SessionFolder("objects"), std::nullopt) << row.label;
    }
}
