/*
 * Decides once per process whether the engine renders in software and keeps the answer in
 * gSoftware. ProbeGpu gathers the facts that ChooseRendering weighs, and TurnSoftwareOn exports
 * the engine's variables and reports the reason. ApplyRenderingChoice then gives each new view's
 * settings the policy, while FallBackToSoftware can still turn software on once, later, when a
 * renderer dies.
 */
#include "platform/webview/webkit/RenderingFallback.h"

#include "platform/webview/engine/RenderingChoice.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace webview {

namespace {

// The engine's own switches: the first keeps its UI process from sharing
// GPU buffers with the renderer, the second keeps new renderers from
// compositing with the GPU.
constexpr const char* kRenderingVariables[] = {"WEBKIT_DISABLE_DMABUF_RENDERER",
                                               "WEBKIT_DISABLE_COMPOSITING_MODE"};

bool gSoftware = false;

bool IsSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

TGpuFacts ProbeGpu() {
    TGpuFacts facts;
    for (const char* variable : kRenderingVariables)
        facts.UserChose = facts.UserChose || IsSet(variable);
    facts.UserChose = facts.UserChose || IsSet("LIBGL_ALWAYS_SOFTWARE");
    std::error_code error;
    // With the error_code overload, a missing or unreadable /dev/dri just gives an empty loop, so
    // HasRenderNode stays false.
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
        const std::string name = entry.path().filename().string();
        // rfind at position 0 tests for the renderD prefix; only a node this process can both read
        // and write counts, and the loop stops at the first one.
        if (name.rfind("renderD", 0) != 0 || ::access(entry.path().c_str(), R_OK | W_OK) != 0)
            continue;
        facts.HasRenderNode = true;
        const std::filesystem::path driver =
            std::filesystem::read_symlink("/sys/class/drm/" + name + "/device/driver", error);
        if (!error)
            facts.Driver = driver.filename().string();
        break;
    }
    return facts;
}

void TurnSoftwareOn(const char* reason) {
    gSoftware = true;
    for (const char* variable : kRenderingVariables)
        ::setenv(variable, "1", 1);
    std::fprintf(stderr, "The browser renders in software: %s.\n", reason);
}

} // namespace

void ApplyRenderingChoice(const TWebKitApi& api, WebKitSettings* settings) {
    // The static's initialiser runs only once, so the probe and the message come before the first
    // view and never again.
    static const bool decided = [] {
        const TRenderingChoice choice = ChooseRendering(ProbeGpu());
        if (choice.Software)
            TurnSoftwareOn(choice.Reason.c_str());
        return true;
    }();
    (void)decided;
    if (gSoftware)
        api.SettingsSetHardwareAccelerationPolicy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

bool FallBackToSoftware(const TWebKitApi& api, WebKitSettings* settings, const char* reason) {
    if (gSoftware)
        return false;
    TurnSoftwareOn(reason);
    api.SettingsSetHardwareAccelerationPolicy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    return true;
}

} // namespace webview
