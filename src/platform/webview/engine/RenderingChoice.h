#pragma once

// Whether the browser engine may render with the GPU. Where it cannot (no
// GPU the user may open, or a driver that cannot share DMA-BUF buffers
// with the engine's compositor), hardware rendering shows a blank window;
// software rendering always shows the page. Decided once, before the first
// view, from what the machine offers; the user's own choice, made with the
// engine's environment variables, is kept.

#include <string>

namespace webview {

struct TGpuFacts {
    bool UserChose = false;     // the engine's rendering variables are set already
    bool HasRenderNode = false; // a DRM render node this user can open
    std::string Driver;         // the render node's kernel driver ("i915", "amdgpu", "nvidia")
};

struct TRenderingChoice {
    bool Software = false;
    std::string Reason; // why software, for the line on standard error
};

[[nodiscard]] TRenderingChoice ChooseRendering(const TGpuFacts& facts);

} // namespace webview
