/*
 * Exercises TResource across its four jobs: turning a resource path into a lookup key and a file
 * under the program folder, serving bytes from a file or a registered package, listing a resource
 * folder, and tracking which style packages are registered. A package is written as a text file of
 * "key=value" lines and handed to Register; the tests then read back through LoadStream, Size,
 * Enum, StyleName and the folder's Registered listing. Register, Unregister and SetFileFallback
 * are static, so each test undoes what it registered or switched before it ends.
 */
#include "skin/resources/Resource.h"

#include "ProgramFolder.h"
#include "platform/rtl/MemoryStream.h"
#include "platform/rtl/StringUtils.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

using resourcetest::ProgramFolder;
using resourcetest::W;
using rtl::String;
using skin::TResource;

namespace {

// Copies the whole resource that LoadStream put into the memory stream; a resource that cannot be
// found comes back as an empty string, as the tests below rely on.
std::string Load(const String& path) {
    rtl::TMemoryStream stream;
    TResource::LoadStream(&stream, path);
    return std::string(static_cast<const char*>(stream.Memory()), static_cast<std::size_t>(stream.Size()));
}

} // namespace

// Each row gives an input path, whether a style package is registered, the expected key and the
// expected file relative to the folder root: backslashes become forward slashes, a leading slash
// stays in the key but not in the file, and a relative path gains the ":/dark/" prefix only while
// the dark style is registered, whereas a ":/public/" path keeps its key.
TEST(Resource, PathMapping) {
    ProgramFolder folder(true);
    const String root = W(folder / "");
    const struct {
        const char16_t* path;
        bool withStyle;
        const char16_t* key;
        const char16_t* file;
    } rows[] = {
        {u":/public/main.ini", false, u":/public/main.ini", u"public/main.ini"},
        {u":\\public\\main.ini", false, u":/public/main.ini", u"public/main.ini"},
        {u"img/a.png", false, u"img/a.png", u"img/a.png"},
        {u"/img/a.png", false, u"/img/a.png", u"img/a.png"},
        {u"img/a.png", true, u":/dark/img/a.png", u"dark/img/a.png"},
        {u":/public/a.png", true, u":/public/a.png", u"public/a.png"},
        {u"img\\a.png", true, u":/dark/img/a.png", u"dark/img/a.png"},
    };
    // The package must exist: registering a missing one falls back to classic, as the style test
    // shows, and the prefix would then not be ":/dark/".
    folder.Write("dark.rcc", "");
    for (const auto& row : rows) {
        // Registered and unregistered per row, so rows without a style see none.
        if (row.withStyle)
            TResource::Register(W(folder / "dark.rcc"), false);
        String key, file;
        ASSERT_TRUE(TResource::MapPath(row.path, key, file)) << rtl::StringToUtf8(row.path);
        EXPECT_EQ(key, row.key) << rtl::StringToUtf8(row.path);
        EXPECT_EQ(file, root + row.file) << rtl::StringToUtf8(row.path);
        if (row.withStyle)
            TResource::Unregister(W(folder / "dark.rcc"));
    }
    // Any ".." step, with either separator, and the empty path make MapPath fail.
    for (const char16_t* refused : {u"../secret.ini", u":/public/../../etc/passwd", u"a\\..\\b", u""}) {
        String key, file;
        EXPECT_FALSE(TResource::MapPath(refused, key, file)) << rtl::StringToUtf8(refused);
    }
}

TEST(Resource, FilesWinOverTheLibraryWhichServesTheRest) {
    ProgramFolder folder(true);
    folder.Write("public.rcc", ":/public/main.ini=from the package\n:/public/only.ini=package only\n");
    TResource::Register(W(folder / "public.rcc"), false);
    folder.Write("public/main.ini", "from the file");
    // The loose file wins over the package entry of the same key.
    EXPECT_EQ(Load(u":/public/main.ini"), "from the file");
    EXPECT_EQ(Load(u":/public/only.ini"), "package only");
    EXPECT_EQ(Load(u":/public/none.ini"), "");
    // Size measures the package copy: "package only" has 12 characters, and main.ini gives 16, the
    // length of "from the package", not the 13 of "from the file".
    EXPECT_EQ(TResource::Size(u":/public/only.ini"), 12u);
    EXPECT_EQ(TResource::Size(u":/public/main.ini"), 16u); // the package's copy: files are not consulted
    folder.Write("public/fileonly.ini", "x");
    // An entry found only as a file has size 0.
    EXPECT_EQ(TResource::Size(u":/public/fileonly.ini"), 0u);
    // With the fallback off only the package is read; the switch is static, so it is turned back
    // on for the tests that follow.
    TResource::SetFileFallback(false);
    EXPECT_EQ(Load(u":/public/main.ini"), "from the package");
    TResource::SetFileFallback(true);

    // Neither a FIFO nor a folder in a file's place is read, or waited on.
    ASSERT_EQ(::mkfifo((folder / "public/fifo.ini").c_str(), 0644), 0);
    EXPECT_EQ(Load(u":/public/fifo.ini"), "");
    // Unregistering by the bare name "public" drops the package, so its package-only entry loads
    // empty afterwards.
    TResource::Unregister(u"public");
    EXPECT_EQ(Load(u":/public/only.ini"), "");
}

TEST(Resource, WithoutTheLibraryOnlyFilesAreServed) {
    // With the constructor flag false, as the expectations show, registration has no effect on
    // Size and only loose files are served.
    ProgramFolder folder(false);
    folder.Write("public/main.ini", "file");
    folder.Write("public.rcc", ":/public/x=1\n");
    TResource::Register(W(folder / "public.rcc"), false);
    EXPECT_EQ(Load(u":/public/main.ini"), "file");
    EXPECT_EQ(TResource::Size(u":/public/x"), 0u);
    String dirs, files;
    TResource::Enum(u":/public/", dirs, files);
    // Names come back joined, each followed by '|'.
    EXPECT_EQ(files, u"main.ini|");
}

TEST(Resource, ListingsMergeTheLibraryAndTheFolderSorted) {
    ProgramFolder folder(true);
    folder.Write("public.rcc", ":/public/b.ini=1\n:/public/img/x.png=2\n");
    TResource::Register(W(folder / "public.rcc"), false);
    folder.Write("public/B.INI", "");
    folder.Write("public/a.ini", "");
    folder.Write("public/c|d.ini", "");
    folder.Write("public/Img/y.png", "");
    folder.Write("public/zz/z.png", "");
    String dirs, files;
    TResource::Enum(u":/public/", dirs, files);
    // Package names come first, then folder names not already present ignoring case: B.INI is
    // dropped as a repeat of b.ini, and "c|d.ini" is left out because it holds the separator.
    EXPECT_EQ(files, u"b.ini|a.ini|");
    // The folder's Img merges with the package's img; zz comes from the folder alone.
    EXPECT_EQ(dirs, u"img|zz|");
    // A listing path that climbs out with ".." yields no files.
    TResource::Enum(u":/../", dirs, files);
    EXPECT_EQ(files, u"");
}

TEST(Resource, StyleRegistrationUsesTheOtherExtensionOrClassic) {
    ProgramFolder folder(true);
    folder.Write("Skins/dark.dll", ":/dark/a.ini=dark\n");
    // Only dark.dll exists, so asking for dark.rcc registers the file with the other extension and
    // names the style after it.
    TResource::Register(W(folder / "Skins/dark.rcc"), false);
    EXPECT_EQ(TResource::StyleName(), u"dark");
    EXPECT_EQ(folder.Registered(), W(folder / "Skins/dark.dll") + u"|");
    EXPECT_EQ(Load(u"a.ini"), "dark");

    // The same package again, by its other extension, does nothing.
    TResource::Register(W(folder / "Skins/dark.dll"), false);
    EXPECT_EQ(folder.Registered(), W(folder / "Skins/dark.dll") + u"|");

    // Names are used as written: this file system tells case apart.
    TResource::Register(W(folder / "Skins/Missing.RCC"), false);
    EXPECT_EQ(TResource::StyleName(), u"classic");
    EXPECT_EQ(folder.Registered(), W(folder / "Skins/classic.rcc") + u"|");

    // The true flag adds a package without changing the style and appends it to the list.
    TResource::Register(W(folder / "Skins/extra.rcc"), true);
    EXPECT_EQ(TResource::StyleName(), u"classic");
    EXPECT_EQ(folder.Registered(),
              W(folder / "Skins/classic.rcc") + u"|" + W(folder / "Skins/extra.rcc") + u"|");
    // Compared ignoring case, unregistered as registered.
    TResource::Unregister(W(folder / "Skins/EXTRA.RCC"));
    EXPECT_EQ(folder.Registered(), W(folder / "Skins/classic.rcc") + u"|");
    // Dropping the style package leaves no style name and nothing registered.
    TResource::Unregister(W(folder / "Skins/Classic.rcc"));
    EXPECT_EQ(TResource::StyleName(), u"");
    EXPECT_EQ(folder.Registered(), u"");
}

// The fixture library is loaded from outside the program folder, yet its package entries stay
// unreadable; it is freed at the end.
TEST(Resource, ALibraryOutsideTheProgramFolderIsNeverLoaded) {
    ProgramFolder folder(false);
    // The library exists, and is even loaded, but elsewhere.
    win::HMODULE elsewhere = win::LoadLibraryW(W(SKIN_WEBRES_FIXTURE).c_str());
    ASSERT_NE(elsewhere, nullptr);
    folder.Write("public.rcc", ":/public/x=1\n");
    TResource::Register(W(folder / "public.rcc"), false);
    EXPECT_EQ(TResource::Size(u":/public/x"), 0u);
    win::FreeLibrary(elsewhere);
}
