// The safe INI file against GLib's GKeyFile doing the same work in one run:
// parsing a 1 MB file of 20,000 keys, writing 100,000 keys into one section
// (at two sizes, so the time per write shows whether it stays constant),
// and saving a 20,000-key INI safely (temporary file, flush, rename). Each
// library reads and writes its own file format: GKeyFile UTF-8, the safe INI
// UTF-16 (it also parses the UTF-8 file, to compare the same bytes).

#include "BenchTempFolder.h"
#include "platform/rtl/StringUtils.h"
#include "skin/resources/SafeIniFile.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <glib.h>
#include <string>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>

using rtl::String;
using skin::TSafeIniFile;

namespace {

// The item count of the parse and save benchmarks; its last key, Key19999, is the one ParseOurs
// checks for.
constexpr int kParseKeys = 20000;
// A section header opens every 100 keys: 20000 / 100 gives Section0 to Section199, and Key19999
// falls in Section199 because 19999 / 100 is 199.
constexpr int kKeysPerSection = 100;

// 200 sections of 100 keys with values of about 40 characters: 1 MB.
std::string IniText() {
    std::string text;
    for (int k = 0; k < kParseKeys; ++k) {
        if (k % kKeysPerSection == 0)
            text += "[Section" + std::to_string(k / kKeysPerSection) + "]\n";
        // Each value differs by key: for k = 2 the line reads Key2=value number 15838 of the
        // benchmark file.
        text += "Key" + std::to_string(k) + "=value number " + std::to_string(k * 7919) +
                " of the benchmark file\n";
    }
    return text;
}

const std::string& Folder() {
    return BenchTempFolder();
}

const std::string& Utf8File() {
    // A function-local static, so the file is written once, on the first call, and every later
    // call returns the same path.
    static const std::string path = [] {
        std::string p = Folder() + "/utf8.ini";
        // Binary mode keeps each line ending to one byte. The temporary stream closes at the end
        // of the statement, so the file is complete before the path is returned.
        std::ofstream(p, std::ios::binary) << IniText();
        return p;
    }();
    return path;
}

const std::string& Utf16File() {
    static const std::string path = [] {
        std::string p = Folder() + "/utf16.ini";
        // The UTF-16 file is made by loading the UTF-8 file and saving it again, so both parse
        // benchmarks read the same keys; calling Utf8File here creates that file first if needed.
        TSafeIniFile source(rtl::Utf8ToString(Utf8File()));
        source.SaveToFile(rtl::Utf8ToString(p));
        return p;
    }();
    return path;
}

void ParseOurs(benchmark::State& state, const std::string& path) {
    // Converted once, outside the timed loop, so only loading is measured.
    const String name = rtl::Utf8ToString(path);
    TSafeIniFile ini;
    for (auto _ : state) {
        ini.LoadFromFile(name);
        benchmark::DoNotOptimize(ini.LoadSaveFile_LastError);
    }
    // Checked after timing: an empty result for the last key means the load failed or stopped
    // short, and the run is marked as an error instead of being reported.
    if (ini.ReadString(u"Section199", u"Key19999", {}).empty())
        state.SkipWithError("the file did not load");
    state.SetItemsProcessed(state.iterations() * kParseKeys);
}

void Parse_SafeIni_Utf16(benchmark::State& state) {
    ParseOurs(state, Utf16File());
}
BENCHMARK(Parse_SafeIni_Utf16)->Unit(benchmark::kMillisecond);

void Parse_SafeIni_Utf8(benchmark::State& state) {
    ParseOurs(state, Utf8File());
}
BENCHMARK(Parse_SafeIni_Utf8)->Unit(benchmark::kMillisecond);

void Parse_GKeyFile(benchmark::State& state) {
    const std::string& path = Utf8File();
    for (auto _ : state) {
        // Created and freed in each iteration, so GKeyFile's time includes allocation and
        // teardown, which ParseOurs spends only once.
        GKeyFile* file = g_key_file_new();
        // A null GError drops the failure details; a failure marks the run, but the loop goes on.
        if (!g_key_file_load_from_file(file, path.c_str(), G_KEY_FILE_NONE, nullptr))
            state.SkipWithError("GKeyFile did not load the file");
        g_key_file_free(file);
    }
    state.SetItemsProcessed(state.iterations() * kParseKeys);
}
BENCHMARK(Parse_GKeyFile)->Unit(benchmark::kMillisecond);

void Write_SafeIni(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::vector<String> keys, values;
    // Keys and values are built before timing, so string formatting is not measured.
    for (int i = 0; i < count; ++i) {
        keys.push_back(u"Key" + rtl::IntToStr(i));
        values.push_back(u"value " + rtl::IntToStr(i));
    }
    for (auto _ : state) {
        // A fresh file in each iteration, so every iteration writes count new keys into an empty
        // section.
        TSafeIniFile ini;
        for (int i = 0; i < count; ++i)
            ini.WriteString(u"Section", keys[static_cast<std::size_t>(i)],
                            values[static_cast<std::size_t>(i)]);
        benchmark::DoNotOptimize(ini.IniChanged());
    }
    state.SetItemsProcessed(state.iterations() * count);
    // With Complexity(oN) the library fits time against this count; if each write costs the same,
    // the 100000 run takes about ten times the 10000 run.
    state.SetComplexityN(count);
}
BENCHMARK(Write_SafeIni)->Arg(10000)->Arg(100000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

void Write_GKeyFile(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::vector<std::string> keys, values;
    for (int i = 0; i < count; ++i) {
        keys.push_back("Key" + std::to_string(i));
        values.push_back("value " + std::to_string(i));
    }
    for (auto _ : state) {
        GKeyFile* file = g_key_file_new();
        for (int i = 0; i < count; ++i)
            g_key_file_set_string(file, "Section", keys[static_cast<std::size_t>(i)].c_str(),
                                  values[static_cast<std::size_t>(i)].c_str());
        g_key_file_free(file);
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.SetComplexityN(count);
}
BENCHMARK(Write_GKeyFile)->Arg(10000)->Arg(100000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// Both replace an existing file, so GLib flushes its temporary file too.
void Save_SafeIni(benchmark::State& state) {
    TSafeIniFile ini(rtl::Utf8ToString(Utf16File()));
    const String target = rtl::Utf8ToString(Folder() + "/save-ours.ini");
    // This untimed first save creates the target, so every timed save replaces an existing file.
    ini.SaveToFile(target);
    for (auto _ : state) {
        ini.SaveToFile(target);
        // A nonzero LastError after a save marks the run as an error.
        if (ini.LoadSaveFile_LastError)
            state.SkipWithError("the save failed");
    }
    state.SetItemsProcessed(state.iterations() * kParseKeys);
}
BENCHMARK(Save_SafeIni)->Unit(benchmark::kMillisecond);

void Save_GKeyFile(benchmark::State& state) {
    GKeyFile* file = g_key_file_new();
    g_key_file_load_from_file(file, Utf8File().c_str(), G_KEY_FILE_NONE, nullptr);
    const std::string target = Folder() + "/save-gkeyfile.ini";
    // Untimed, like the first save in Save_SafeIni.
    g_key_file_save_to_file(file, target.c_str(), nullptr);
    for (auto _ : state)
        if (!g_key_file_save_to_file(file, target.c_str(), nullptr))
            state.SkipWithError("the save failed");
    g_key_file_free(file);
    state.SetItemsProcessed(state.iterations() * kParseKeys);
}
BENCHMARK(Save_GKeyFile)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
