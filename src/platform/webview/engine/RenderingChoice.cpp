#include "platform/webview/engine/RenderingChoice.h"

namespace webview {

TRenderingChoice ChooseRendering(const TGpuFacts& facts) {
    if (facts.UserChose)
        return {};
    if (!facts.HasRenderNode)
        return {true, "no GPU render node can be opened"};
    // The proprietary NVIDIA driver gives the engine's DMA-BUF renderer
    // nothing to show (a blank window) on the driver versions Debian ships.
    if (facts.Driver == "nvidia")
        return {true, "the nvidia driver cannot share DMA-BUF buffers with the browser"};
    return {};
}

} // namespace webview
