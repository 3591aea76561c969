#pragma once

// The user's answers to sites asking for the camera, the microphone and
// notifications, kept in the browser profile folder ("Permissions.ini", one
// section per origin, "camera=allow" and the like) so that each is asked
// once. A profile kept in memory keeps its answers in memory too. GUI
// thread only.

#include "platform/rtl/String.h"
#include "platform/webview/engine/WebAppPolicy.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rtl {
class TMemIniFile;
}

namespace webview {

class TPermissionStore {
public:
    // profileFolder empty: nothing is read or written.
    explicit TPermissionStore(const rtl::String& profileFolder);
    ~TPermissionStore();
    TPermissionStore(const TPermissionStore&) = delete;
    TPermissionStore& operator=(const TPermissionStore&) = delete;

    // The answer for every kind asked for: allowed only when each is; empty
    // while one of them has no answer yet.
    [[nodiscard]] std::optional<bool> Answer(const std::string& origin, unsigned kinds) const;
    // Files the answer for each kind; false when the file could not be
    // written (the answer still holds for this run).
    bool Remember(const std::string& origin, unsigned kinds, bool allow);
    // The origins allowed to show notifications.
    [[nodiscard]] std::vector<std::string> AllowedOrigins(TPermissionKind kind) const;

private:
    rtl::String FFileName;
    std::unique_ptr<rtl::TMemIniFile> FIni;
};

} // namespace webview
