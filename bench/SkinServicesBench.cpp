// The costs the redirection services and the named colours add to drawing:
//
// - a call through a patched import entry against the same call through the
//   unpatched entry, both reaching the same export, so the pair differs only
//   in the redirection (goal: patched ≤ 1.05 × unpatched);
// - ColorToRGB of a named colour through the class library's patch point
//   with the registry installed (goal: ≥ 20 million lookups a second on one
//   thread), beside the same lookup in a std::unordered_map under a
//   std::mutex, the plain way to write such a registry.

#include "platform/rtl/StringUtils.h"
#include "platform/vcl/Colors.h"
#include "platform/win/gdi/Gdi.h"
#include "skin/imaging/ColorRegistry.h"
#include "skin/imaging/RdApiHook.h"

#include <mutex>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

constexpr int kCalls = 4096;

void CallGetSysColor(benchmark::State& state) {
    win::DWORD sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < kCalls; ++i)
            sum += win::GetSysColor(i & 15);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}

void Import_Call_Unpatched(benchmark::State& state) {
    win::GetSysColor.Exchange(nullptr);
    CallGetSysColor(state);
}

void Import_Call_Patched(benchmark::State& state) {
    const char* names[] = {"GetSysColor"};
    const win::ImportProc procs[] = {reinterpret_cast<win::ImportProc>(&win::direct::GetSysColor)};
    win::ImportProc saved = nullptr;
    win::ImportProc* slots[] = {&saved};
    if (skin::RdApiHook(skin::RdApiHookVclModule, "user32.dll", names, procs, slots) != 1) {
        state.SkipWithError("GetSysColor was not patched");
        return;
    }
    CallGetSysColor(state);
    win::GetSysColor.Exchange(nullptr);
}

// Skin colours as a loaded skin has them, looked up in turn.
std::vector<vcl::TColor> SkinColours(skin::TColorRegistry& registry) {
    std::vector<vcl::TColor> codes;
    for (int i = 0; i < 200; ++i)
        codes.push_back(registry.AddSkinColor(u"SkinColour" + rtl::IntToStr(i), 0x00010203u * i));
    return codes;
}

void ColorToRGB_NamedColour(benchmark::State& state) {
    skin::CreateColorRegistry();
    skin::MergeVclColor();
    const std::vector<vcl::TColor> codes = SkinColours(*skin::ColorRegistry());
    const auto previous = vcl::ColorToRGBSlot.Exchange(&skin::RccColorToRGB);
    std::size_t next = 0;
    vcl::TColor sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < kCalls; ++i) {
            sum += vcl::ColorToRGB(codes[next]);
            next = next + 1 == codes.size() ? 0 : next + 1;
        }
        benchmark::DoNotOptimize(sum);
    }
    vcl::ColorToRGBSlot.Exchange(previous);
    skin::FreeColorRegistry();
    state.SetItemsProcessed(state.iterations() * kCalls);
}

void Reference_UnorderedMapUnderMutex(benchmark::State& state) {
    std::unordered_map<std::uint32_t, std::uint32_t> map;
    std::vector<std::uint32_t> codes;
    for (std::uint32_t i = 0; i < 200; ++i) {
        const std::uint32_t code = 0xFF000000u | ((i * 2654435761u) & 0xFFFFFFu) | 0x100u;
        map.emplace(code, 0x00010203u * i);
        codes.push_back(code);
    }
    std::mutex lock;
    std::size_t next = 0;
    std::uint32_t sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < kCalls; ++i) {
            {
                std::lock_guard guard(lock);
                const auto it = map.find(codes[next]);
                sum += it == map.end() ? 230u : it->second;
            }
            next = next + 1 == codes.size() ? 0 : next + 1;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}

} // namespace

BENCHMARK(Import_Call_Unpatched);
BENCHMARK(Import_Call_Patched);
BENCHMARK(ColorToRGB_NamedColour);
BENCHMARK(Reference_UnorderedMapUnderMutex);

BENCHMARK_MAIN();
