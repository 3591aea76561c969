#include "platform/webview/engine/ScriptedEngine.h"

namespace webview {

void TScriptedEngine::ScriptCreation(win::HRESULT result, unsigned delayMs) {
    FCreateResult = result;
    FCreateDelayMs = delayMs;
}

// Creation always completes later, from the message loop, as a real
// browser's does.
win::HRESULT TScriptedEngine::DoCreate(win::HWND /*host*/, const TEngineOptions& options) {
    FOptions = options;
    RunLater(FCreateDelayMs, [this] { ReportCreated(FCreateResult); });
    return win::S_FALSE;
}

void TScriptedEngine::DoApplySettings(const TEngineSettings& /*settings*/) {
    ++FSettingsApplied;
}

bool TScriptedEngine::DoNavigate(const rtl::String& uri) {
    FNavigations.push_back(uri);
    const auto it = FScripts.find(uri);
    const TScriptedNavigation navigation = it == FScripts.end() ? FDefault : it->second;
    // The load the engine would begin is what the tracker hears first.
    Tracker().Started(uri);
    if (navigation.Result == srNever)
        return true;
    const TNavigationId id = Tracker().Current();
    RunLater(navigation.DelayMs, [this, id, navigation] { Finish(id, navigation); });
    return true;
}

// The same load signals the real engine gives, so that a superseded or
// finished navigation is judged by the same rules.
void TScriptedEngine::Finish(TNavigationId id, const TScriptedNavigation& navigation) {
    if (Tracker().Current() != id)
        return;
    bool showsErrorPage = navigation.Result == srErrorPage;
    if (showsErrorPage) {
        Tracker().Failed(navigation.Status, true);
    } else {
        Tracker().Committed(navigation.HttpStatusCode);
        if (Tracker().HoldsErrorAnswer())
            showsErrorPage = Tracker().ErrorAnswerBody(navigation.EmptyBody);
    }
    Tracker().Finished();
    if (!showsErrorPage)
        return;
    Tracker().Started(Source()); // the error page's own load
    Tracker().Committed();
    Tracker().Finished();
}

void TScriptedEngine::SimulatePermissionRequest(const std::string& url, unsigned kinds) {
    AskPermission(
        url, kinds, [this](bool allow) { FPermissionAnswers.push_back(allow); });
}

// The same load signals as the real engine: a reload is a load of the
// page's own, an error page one that the tracker swallows.
void TScriptedEngine::DoRecoverRenderer(TCrashAction /*action*/) {
    Tracker().Started(Source());
    Tracker().Committed(200);
    Tracker().Finished();
}

void TScriptedEngine::DoPlace(const TViewPlacement& /*placement*/) {
    ++FPlacementsApplied;
}

} // namespace webview
