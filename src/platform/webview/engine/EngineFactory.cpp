/*
 * Keeps the process-wide engine factory and environment starter behind one mutex. Readers copy the
 * function under the lock and call the copy after releasing it, so a factory or starter may itself
 * call these functions without blocking on the mutex.
 */
#include "platform/webview/engine/EngineFactory.h"

#include <mutex>

namespace webview {

namespace {

std::mutex gLock;
TEngineFactory gFactory;
TEnvironmentStarter gStarter;

} // namespace

void SetEngineFactory(TEngineFactory factory) {
    const std::lock_guard lock(gLock);
    gFactory = std::move(factory);
}

bool HasEngineFactory() {
    const std::lock_guard lock(gLock);
    return static_cast<bool>(gFactory);
}

std::unique_ptr<TBrowserEngine> CreateBrowserEngine() {
    TEngineFactory factory;
    {
        const std::lock_guard lock(gLock);
        factory = gFactory;
    }
    return factory ? factory() : nullptr;
}

void SetEnvironmentStarter(TEnvironmentStarter starter) {
    const std::lock_guard lock(gLock);
    gStarter = std::move(starter);
}

void StartEngineEnvironment(const rtl::String& userDataFolder, std::function<void(win::HRESULT)> ready) {
    TEnvironmentStarter starter;
    {
        const std::lock_guard lock(gLock);
        starter = gStarter;
    }
    // With no starter installed, ready is called at once on the calling thread with S_OK.
    if (starter)
        starter(userDataFolder, std::move(ready));
    else
        ready(win::S_OK);
}

} // namespace webview
