#pragma once

// Which engine the browser component gets: the program installs the real
// one at start-up when a display is in use; tests install the scripted one.

#include "platform/webview/engine/BrowserEngine.h"

#include <functional>
#include <memory>

namespace webview {

using TEngineFactory = std::function<std::unique_ptr<TBrowserEngine>()>;

// An empty factory leaves no engine installed.
void SetEngineFactory(TEngineFactory factory);
[[nodiscard]] bool HasEngineFactory();
// A new engine; nullptr when none is installed or it cannot make one.
[[nodiscard]] std::unique_ptr<TBrowserEngine> CreateBrowserEngine();

// Prepares what the browsers of one profile need before the first is made
// (the real engine: its library loaded and the profile's context made).
// Called on the GUI thread; calls ready once, on the same thread, possibly
// later from its message loop, with S_OK or why it failed.
using TEnvironmentStarter =
    std::function<void(const rtl::String& userDataFolder, std::function<void(win::HRESULT)> ready)>;
// An empty starter: environments need no preparation (the scripted engine).
void SetEnvironmentStarter(TEnvironmentStarter starter);
void StartEngineEnvironment(const rtl::String& userDataFolder, std::function<void(win::HRESULT)> ready);

} // namespace webview
