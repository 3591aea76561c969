// A full skin reload against GLib's GKeyFile parsing the same files in one
// run: a 12-file skin set (the public main.ini and five more public files,
// the style's main.ini, four more style files and its colour tables), with
// skin classes that the later files override key by key, parents, colours
// with references and image definitions. The reload also merges, links
// parents, parses and resolves colours, flattens image definitions and
// publishes everything; the goal is at most 3 x the bare parse.

#include "BenchTempFolder.h"
#include "platform/rtl/StringUtils.h"
#include "skin/imaging/ImagingUnit.h"
#include "skin/resources/Resource.h"
#include "skin/resources/ResourceUnit.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <glib.h>
#include <string>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

constexpr int kSections = 40;
constexpr int kKeys = 15;

// Skin classes of one file; "variant" changes the values so that merges
// replace lines instead of finding them equal.
std::string SkinFile(int variant) {
    std::string text;
    for (int s = 0; s < kSections; ++s) {
        const std::string owner = s % 4 == 0 ? "image" : "TRdControl" + std::to_string(s % 3);
        text += "[skin" + std::to_string(s) + "]\nclass=" + owner + "\n";
        if (s > 0)
            text += "parent=skin" + std::to_string(s - 1) + "\n";
        for (int k = 0; k < kKeys; ++k)
            text += "Key" + std::to_string((k + variant) % (kKeys + 3)) + "=value " +
                    std::to_string(variant) + " of " + std::to_string(s * 31 + k) + "\n";
    }
    return text;
}

std::string ColorFile() {
    std::string text = "[validate]\ntype=RGB\n";
    for (int t = 0; t < 10; ++t) {
        text += "[Table" + std::to_string(t) + "]\n";
        for (int k = 0; k < 30; ++k) {
            if (k % 5 == 4)
                text += "Ref" + std::to_string(k) + "=[Table" + std::to_string(t) + ".C" +
                        std::to_string(k - 1) + "]\n";
            else
                text += "C" + std::to_string(k) + "=" + std::to_string(k * 8) + ",128," +
                        std::to_string(255 - k) + "\n";
        }
    }
    return text;
}

// The program folder with the skin set.
const std::string& Folder() {
    return BenchTempFolder();
}

const std::vector<std::string>& SkinSet() {
    static const std::vector<std::string> files = [] {
        std::vector<std::string> paths;
        const auto write = [&](const std::string& leaf, const std::string& text) {
            const std::string path = Folder() + "/" + leaf;
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            std::ofstream(path, std::ios::binary) << text;
            paths.push_back(path);
        };
        write("public/main.ini", SkinFile(0));
        for (int i = 1; i <= 5; ++i)
            write("public/more" + std::to_string(i) + ".ini", SkinFile(i));
        write("dark/main.ini", SkinFile(6));
        for (int i = 7; i <= 10; ++i)
            write("dark/more" + std::to_string(i) + ".ini", SkinFile(i));
        write("dark/color_setting.ini", ColorFile());
        return paths;
    }();
    return files;
}

void Reload_Full(benchmark::State& state) {
    SkinSet();
    skin::InitializeImagingUnit();
    skin::InitializeResourceUnit();
    skin::TResource::SetProgramFolder(rtl::Utf8ToString(Folder() + "/"));
    skin::TResource::Register(rtl::Utf8ToString(Folder() + "/dark.rcc"), false);
    if (skin::TResource::StyleName() != u"dark")
        state.SkipWithError("the style did not register");
    for (auto _ : state)
        skin::TResource::ReloadCache();
    skin::FinalizeResourceUnit();
    skin::FinalizeImagingUnit();
}
BENCHMARK(Reload_Full)->Unit(benchmark::kMillisecond);

void Parse_GKeyFile(benchmark::State& state) {
    const std::vector<std::string>& files = SkinSet();
    for (auto _ : state) {
        for (const std::string& path : files) {
            GKeyFile* file = g_key_file_new();
            if (!g_key_file_load_from_file(file, path.c_str(), G_KEY_FILE_NONE, nullptr))
                state.SkipWithError("GKeyFile did not load a file");
            g_key_file_free(file);
        }
    }
}
BENCHMARK(Parse_GKeyFile)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
