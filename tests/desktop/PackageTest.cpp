// The program installed as a desktop application: the layout that
// `cmake --install` makes in a prefix, and the Debian package, extracted
// into a root of its own, whose program starts on the desktop against a
// local server with the loader beside the real executable and the class and
// icon its desktop entry names. The Debian tools judge the entry and the
// package as a distribution would.

#include "desktop/ChildProcess.h"
#include "desktop/DesktopSession.h"
#include "desktop/PortTurn.h"
#include "desktop/TestHttpServer.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace desktop_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

#ifndef PACKAGE_TEST_PORT
#define PACKAGE_TEST_PORT 0
#endif

constexpr int IconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};

testsupport::TRunResult Shell(const std::string& command) {
    return testsupport::RunToEnd({"/bin/sh", "-c", command}, testsupport::eoMergeErrors);
}

bool HasTool(const std::string& name) {
    return Shell("command -v " + name + " >/dev/null").ExitCode == 0;
}

// The keys of a desktop entry's main group.
std::map<std::string, std::string> DesktopEntry(const fs::path& file) {
    std::map<std::string, std::string> keys;
    std::ifstream in(file);
    std::string line;
    bool main = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '[')
            main = line == "[Desktop Entry]";
        const auto eq = line.find('=');
        if (main && eq != std::string::npos)
            keys[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return keys;
}

// Width and height from a PNG file's header.
std::pair<int, int> PngSize(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    unsigned char header[24] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    const auto be = [&](int at) {
        return (header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3];
    };
    return {be(16), be(20)};
}

// The installed layout below prefix (a tree that `cmake --install` made, or
// the /usr of an extracted package).
void ExpectLayout(const fs::path& prefix) {
    const fs::path program = prefix / "lib/lumora-ai/lumora-ai";
    const fs::path loader = prefix / "lib/lumora-ai/WebView2Loader.dll";
    ASSERT_TRUE(fs::is_regular_file(program));
    EXPECT_NE(fs::status(program).permissions() & fs::perms::others_exec, fs::perms::none);
    EXPECT_TRUE(fs::is_regular_file(loader)) << "the loader beside the program";
    EXPECT_EQ(fs::status(loader).permissions() & fs::perms::owner_exec, fs::perms::none)
        << "a library to open, not to run";
    const fs::path link = prefix / "bin/lumora-ai";
    ASSERT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), fs::path("../lib/lumora-ai/lumora-ai")) << "relative";
    EXPECT_TRUE(fs::equivalent(link, program));

    const auto entry = DesktopEntry(prefix / "share/applications/lumora-ai.desktop");
    const std::map<std::string, std::string> expected{
        {"Name", "Lumora AI"},        {"Exec", "lumora-ai"},
        {"Icon", "lumora-ai"},        {"Categories", "AudioVideo;Video;"},
        {"StartupNotify", "true"},    {"StartupWMClass", "TfrmLumoraAI"},
        {"SingleMainWindow", "true"}, {"Terminal", "false"},
        {"Type", "Application"}};
    for (const auto& [key, value] : expected)
        EXPECT_EQ(entry.contains(key) ? entry.at(key) : "(none)", value) << key;

    for (const int size : IconSizes) {
        const fs::path icon = prefix / "share/icons/hicolor" /
                              (std::to_string(size) + "x" + std::to_string(size)) / "apps/lumora-ai.png";
        ASSERT_TRUE(fs::is_regular_file(icon)) << icon;
        EXPECT_EQ(PngSize(icon), std::make_pair(size, size)) << icon;
    }
    EXPECT_TRUE(fs::is_regular_file(prefix / "share/metainfo/example.lumora.LumoraAI.metainfo.xml"));
    EXPECT_TRUE(fs::is_regular_file(prefix / "share/man/man1/lumora-ai.1.gz"));
    EXPECT_TRUE(fs::is_regular_file(prefix / "share/doc/lumora-ai/copyright"));
    EXPECT_TRUE(fs::is_regular_file(prefix / "share/doc/lumora-ai/changelog.Debian.gz"));
}

TEST(Package, InstallsIntoAPrefixAndNowhereElse) {
    const testsupport::TTempDir temp;
    const fs::path prefix = fs::path(temp.Path()) / "prefix";
    const fs::path build = LUMORA_BINARY_DIR;
    const auto install = testsupport::RunToEnd(
        {LUMORA_CMAKE, "--install", build.string(), "--prefix", prefix.string()}, testsupport::eoMergeErrors);
    ASSERT_EQ(install.ExitCode, 0) << install.Output;
    ExpectLayout(prefix);

    // Everything installed lies below the prefix.
    std::ifstream manifest(build / "install_manifest.txt");
    std::string path;
    int files = 0;
    while (std::getline(manifest, path)) {
        ++files;
        EXPECT_EQ(path.rfind(prefix.string() + "/", 0), 0u) << path;
    }
    EXPECT_GT(files, 10);
    // The link is made by a script, so the manifest does not list it; the
    // prefix holds nothing but what the manifest and the link account for.
    int found = 0;
    for (const auto& e : fs::recursive_directory_iterator(prefix))
        found += e.is_directory() ? 0 : 1;
    EXPECT_EQ(found, files + 1);

    const fs::path entry = prefix / "share/applications/lumora-ai.desktop";
    if (HasTool("desktop-file-validate")) {
        // Debian 12's validator knows the entry format up to 1.4; the key
        // that says the program has one main window came with 1.5.
        const auto validate = Shell("desktop-file-validate '" + entry.string() + "'");
        EXPECT_EQ(validate.Output, entry.string() +
                                       ": error: file contains key \"SingleMainWindow\" in group \"Desktop "
                                       "Entry\", but keys extending the format should start with \"X-\"\n");
    }
    if (HasTool("appstreamcli")) {
        const auto validate =
            Shell("appstreamcli validate --no-net '" +
                  (prefix / "share/metainfo/example.lumora.LumoraAI.metainfo.xml").string() + "'");
        EXPECT_EQ(validate.ExitCode, 0) << validate.Output;
    }
}

// A viewable window of the X server whose WM_CLASS has that class and whose
// _NET_WM_PID is pid; 0 when there is none.
::Window FindWindow(Display* d, ::Window under, const std::string& className, int pid) {
    XClassHint hint{};
    if (XGetClassHint(d, under, &hint)) {
        const bool match = hint.res_class && className == hint.res_class;
        XFree(hint.res_name);
        XFree(hint.res_class);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        long owner = -1;
        if (XGetWindowProperty(d, under, XInternAtom(d, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL,
                               &type, &format, &count, &after, &data) == Success &&
            data) {
            if (count == 1)
                owner = *reinterpret_cast<long*>(data);
            XFree(data);
        }
        if (match && owner == pid)
            return under;
    }
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    ::Window found = 0;
    if (XQueryTree(d, under, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found; ++i)
            found = FindWindow(d, children[i], className, pid);
        XFree(children);
    }
    return found;
}

std::string ClassName(Display* d, ::Window w, std::string& name) {
    XClassHint hint{};
    std::string cls;
    if (XGetClassHint(d, w, &hint)) {
        name = hint.res_name ? hint.res_name : "";
        cls = hint.res_class ? hint.res_class : "";
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    return cls;
}

// The side x side image of _NET_WM_ICON as ARGB values; empty when absent.
std::vector<unsigned long> WindowIcon(Display* d, ::Window w, int side) {
    std::vector<unsigned long> pixels;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_ICON", False), 0, 1 << 22, False, XA_CARDINAL, &type,
                           &format, &count, &after, &data) != Success ||
        !data)
        return pixels;
    // Format 32 properties come as longs: width, height, then the pixels.
    const auto* v = reinterpret_cast<const unsigned long*>(data);
    for (unsigned long i = 0; i + 2 <= count;) {
        const unsigned long width = v[i];
        const unsigned long height = v[i + 1];
        if (width == static_cast<unsigned long>(side) && height == width && i + 2 + width * height <= count) {
            pixels.assign(v + i + 2, v + i + 2 + width * height);
            break;
        }
        i += 2 + width * height;
    }
    XFree(data);
    return pixels;
}

// How many pixels of the icon file differ from the window's icon by more
// than rounding (colour compared where the pixel is mostly opaque).
int IconDifferences(const fs::path& file, const std::vector<unsigned long>& icon, int side) {
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(file.c_str(), nullptr);
    if (!pixbuf)
        return -1;
    int differences = 0;
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
    const int step = alpha ? 4 : 3;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const guchar* p = pixels + std::ptrdiff_t{y} * stride + std::ptrdiff_t{x} * step;
            const unsigned long argb = icon[std::size_t(y) * std::size_t(side) + std::size_t(x)];
            const int a = alpha ? p[3] : 255;
            const int channels[4][2] = {{a, int(argb >> 24 & 0xFF)},
                                        {p[0], int(argb >> 16 & 0xFF)},
                                        {p[1], int(argb >> 8 & 0xFF)},
                                        {p[2], int(argb & 0xFF)}};
            for (int c = 0; c < 4; ++c)
                if ((c == 0 || a >= 128) && std::abs(channels[c][0] - channels[c][1]) > 2) {
                    ++differences;
                    break;
                }
        }
    g_object_unref(pixbuf);
    return differences;
}

// The package for the end-to-end tests' address, extracted: its program
// shows the web application's start page from a local server.
TEST(Package, TheExtractedPackageRunsWithTheIconAndClassOfItsEntry) {
    REQUIRE_DESKTOP();
    if (PACKAGE_TEST_PORT == 0)
        GTEST_SKIP() << "the build has no end-to-end program (lumora-ai-e2e) to package";
    const testsupport::TTempDir temp;
    const fs::path out = fs::path(temp.Path()) / "out";
    const auto pack = testsupport::RunToEnd({LUMORA_CPACK, "--config",
                                             std::string(LUMORA_BINARY_DIR) + "/CPackConfig.cmake", "-B",
                                             out.string(), "-D", "CPACK_COMPONENTS_ALL=program-test;files"},
                                            testsupport::eoMergeErrors);
    ASSERT_EQ(pack.ExitCode, 0) << pack.Output;
    fs::path deb;
    for (const auto& e : fs::directory_iterator(out))
        if (e.path().extension() == ".deb")
            deb = e.path();
    ASSERT_FALSE(deb.empty()) << pack.Output;

    const std::string depends = Shell("dpkg-deb -f '" + deb.string() + "' Depends").Output;
    for (const char* needed : {"libwebkit2gtk-4.1-0", "fonts-lato", "xdg-utils", "gstreamer1.0-plugins-good",
                               "gstreamer1.0-libav", "libgtk-3-0"})
        EXPECT_NE(depends.find(needed), std::string::npos) << needed << " in " << depends;
    if (HasTool("lintian")) {
        // Tags explained in the package's override file are not shown.
        const auto lint =
            Shell("lintian '" + deb.string() + "' 2>&1 | grep -v 'running with root privileges'");
        EXPECT_EQ(lint.Output, "") << "lintian";
    }

    const fs::path root = fs::canonical(temp.Path()) / "root";
    ASSERT_EQ(Shell("dpkg-deb -x '" + deb.string() + "' '" + root.string() + "'").ExitCode, 0);
    ExpectLayout(root / "usr");

    const TPortTurn turn(PACKAGE_TEST_PORT);
    TTestHttpServer server(PACKAGE_TEST_PORT);
    ASSERT_TRUE(server.Running()) << "port " << PACKAGE_TEST_PORT;
    server.AddPage("/", "<!DOCTYPE html><title>Start</title><p>The start page</p>");
    const fs::path home = fs::path(temp.Path()) / "home";
    fs::create_directories(home / "runtime");
    fs::permissions(home / "runtime", fs::perms::owner_all);
    TChildProcess program({(root / "usr/bin/lumora-ai").string()},
                          {{"HOME", home.string()},
                           {"XDG_RUNTIME_DIR", (home / "runtime").string()},
                           {"XDG_DATA_HOME", (home / "data").string()},
                           {"XDG_CACHE_HOME", (home / "cache").string()},
                           {"XDG_CONFIG_HOME", (home / "config").string()}},
                          true);
    ASSERT_TRUE(program.Started());
    EXPECT_TRUE(server.WaitForRequests("/", 1, 30s).has_value()) << "the start page was asked for";

    const auto entry = DesktopEntry(root / "usr/share/applications/lumora-ai.desktop");
    Display* d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    ::Window window = 0;
    for (int i = 0; i < 300 && !window; ++i) {
        window = FindWindow(d, DefaultRootWindow(d), entry.at("StartupWMClass"), program.Pid());
        if (!window)
            std::this_thread::sleep_for(100ms);
    }
    ASSERT_NE(window, 0u) << "a window of class " << entry.at("StartupWMClass");
    std::string name;
    EXPECT_EQ(ClassName(d, window, name), entry.at("StartupWMClass"));
    EXPECT_EQ(name, "lumora-ai") << "the program's name, through the link";
    const std::vector<unsigned long> icon = WindowIcon(d, window, 48);
    ASSERT_EQ(icon.size(), 48u * 48u) << "a 48-pixel icon on the window";
    EXPECT_EQ(
        IconDifferences(root / "usr/share/icons/hicolor/48x48/apps" / (entry.at("Icon") + ".png"), icon, 48),
        0)
        << "the window shows the icon the entry names";
    XCloseDisplay(d);

    // The loader it runs with is the one beside the real executable.
    std::ifstream maps("/proc/" + std::to_string(program.Pid()) + "/maps");
    const std::string mapped((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
    EXPECT_NE(mapped.find((root / "usr/lib/lumora-ai/WebView2Loader.dll").string()), std::string::npos);
    program.Kill();
}

} // namespace
} // namespace desktop_test
