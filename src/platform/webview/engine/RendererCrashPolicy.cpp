/*
 * A crash reloads and notes the time; another within kRepeatWindowMs gives up and clears the note,
 * so the one after reloads.
 */
#include "platform/webview/engine/RendererCrashPolicy.h"

namespace webview {

TCrashAction TRendererCrashPolicy::OnCrash(std::uint64_t nowMs) {
    if (FReloadedAt && nowMs - *FReloadedAt < kRepeatWindowMs) {
        FReloadedAt.reset();
        return caShowErrorPage;
    }
    FReloadedAt = nowMs;
    return caReload;
}

} // namespace webview
