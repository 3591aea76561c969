#pragma once

// Software rendering where the engine's hardware rendering would leave the
// window blank. Checked once per process before the first view: the GPU
// this user can open and its driver (RenderingChoice.h). A renderer that
// dies before it ever showed a page while rendering with the GPU turns it
// off as well. Either way the program says so once on standard error, and
// nobody has to set the engine's environment variables by hand.

#include "platform/webview/webkit/WebKitLibrary.h"

namespace webview {

// Applies the machine's choice (once) and then the process's current one
// to settings.
void ApplyRenderingChoice(const TWebKitApi& api, WebKitSettings* settings);
// Whether a renderer death is the GPU's doing and hardware rendering is
// turned off now: the caller reloads. False when it rendered in software
// already.
[[nodiscard]] bool FallBackToSoftware(const TWebKitApi& api, WebKitSettings* settings, const char* reason);

} // namespace webview
