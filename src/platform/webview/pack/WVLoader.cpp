/*
 * Starts the browser runtime's environment without blocking. StartWebView2 makes an event queue
 * and schedules the engine start through it. The engine's answer is posted back through the same
 * queue, so EnvironmentReady stores the outcome and raises exactly one of the two events from the
 * message loop. The shared FAlive flag, cut by the destructor, keeps a late answer from reaching a
 * destroyed loader.
 */
#include "platform/webview/pack/WVLoader.h"

#include "platform/rtl/Published.h"
#include "platform/webview/engine/EngineEventQueue.h"
#include "platform/webview/engine/EngineFactory.h"
#include "platform/win/WinError.h"

namespace webview {

// Set by the program; the destructor clears it only when it still names that loader.
TWVLoader* GlobalWebView2Loader = nullptr;

RTL_IMPLEMENT_CLASS(TWVLoader)

RTL_PUBLISHED(TWVLoader) {
    Property(u"UserDataFolder", &TWVLoader::FUserDataFolder, &TWVLoader::SetUserDataFolder);
    Property(u"OnEnvironmentCreated", &TWVLoader::OnEnvironmentCreated, &TWVLoader::OnEnvironmentCreated);
    Property(u"OnInitializationError", &TWVLoader::OnInitializationError, &TWVLoader::OnInitializationError);
}

TWVLoader::TWVLoader(rtl::TComponent* AOwner) : TComponent(AOwner) {}

// The flag is cut first, so an engine answer still on its way posts nothing to this loader.
TWVLoader::~TWVLoader() {
    *FAlive = false;
    if (GlobalWebView2Loader == this)
        GlobalWebView2Loader = nullptr;
}

bool TWVLoader::StartWebView2() {
    // A second call returns false, and so does a process with no engine factory.
    if (FStarted || !HasEngineFactory())
        return false;
    // The queue's own event handler ignores events; it is used here only to schedule work with
    // After.
    FQueue = std::make_unique<TEngineEventQueue>([](const TEngineEvent&) {});
    if (!FQueue->IsValid())
        return false;
    // Set only after the queue proved valid, so a failed queue lets a later call try again.
    FStarted = true;
    // From the message loop: the program goes on building its window first.
    FQueue->After(0, [this, alive = FAlive] {
        StartEngineEnvironment(FUserDataFolder, [this, alive](win::HRESULT result) {
            // The answer is posted again through the queue, so the events always fire from the
            // message loop and never inside the engine's callback.
            if (*alive)
                FQueue->After(0, [this, result] { EnvironmentReady(result); });
        });
    });
    return true;
}

void TWVLoader::EnvironmentReady(win::HRESULT result) {
    FInitialized = win::SUCCEEDED(result);
    // For example, a failing result leaves Initialized false and InitializationError holding that
    // code.
    FInitializationError = FInitialized ? win::S_OK : result;
    if (FInitialized) {
        if (OnEnvironmentCreated.Assigned())
            OnEnvironmentCreated(this);
    } else if (OnInitializationError.Assigned()) {
        OnInitializationError(this, result);
    }
}

} // namespace webview
