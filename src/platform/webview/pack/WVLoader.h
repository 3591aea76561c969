#pragma once

// The process-wide loader of the browser runtime: one per process, made by
// the program at start-up and found by every browser that uses the default
// environment. StartWebView2 only asks for the environment; the engine is
// loaded and the profile prepared from the message loop, after the first
// window's first frame, so that the window shows without waiting for the
// engine. Initialized turns true then. GUI thread only.

#include "platform/rtl/Component.h"
#include "platform/rtl/MethodEvent.h"
#include "platform/win/WinTypes.h"

#include <memory>

namespace webview {

class TEngineEventQueue;

class TWVLoader : public rtl::TComponent {
    RTL_CLASS(TWVLoader, rtl::TComponent)
public:
    explicit TWVLoader(rtl::TComponent* AOwner);
    ~TWVLoader() override;

    // Where the browsers keep their profile; empty for one in memory only.
    // Read when the environment starts; a later change does not move it.
    [[nodiscard]] const rtl::String& UserDataFolder() const noexcept { return FUserDataFolder; }
    void SetUserDataFolder(const rtl::String& Value) { FUserDataFolder = Value; }

    // Asks for the environment. False when it was asked for already or no
    // engine is installed; the outcome comes later (Initialized,
    // OnEnvironmentCreated, OnInitializationError).
    bool StartWebView2();

    [[nodiscard]] bool Initialized() const noexcept { return FInitialized; }
    // Why the environment could not be made; S_OK while none failed.
    [[nodiscard]] win::HRESULT InitializationError() const noexcept { return FInitializationError; }

    rtl::TNotifyEvent OnEnvironmentCreated;
    rtl::TMethodEvent<void(rtl::TObject* Sender, win::HRESULT aErrorCode)> OnInitializationError;

private:
    void EnvironmentReady(win::HRESULT result);

    rtl::String FUserDataFolder;
    bool FStarted = false;
    bool FInitialized = false;
    win::HRESULT FInitializationError = 0;
    std::unique_ptr<TEngineEventQueue> FQueue;
    // Cut when the loader goes, so a late answer finds nobody.
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

// The loader the program made; browsers with the default environment use it.
extern TWVLoader* GlobalWebView2Loader;

} // namespace webview
