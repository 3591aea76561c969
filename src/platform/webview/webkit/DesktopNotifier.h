#pragma once

// Desktop notifications through the desktop's notification service, the
// org.freedesktop.Notifications interface on the session bus, which every
// Linux desktop's notification daemon serves (GNOME Shell, Plasma, dunst,
// xfce4-notifyd, ...). Sent without waiting: the GUI thread never blocks on
// the bus. GUI thread only.

#include <functional>
#include <string>

namespace webview {

class TDesktopNotifier {
public:
    // Shows a notification; unreached runs later, from GLib's loop, when no
    // service took it (no session bus, nobody owns the name, an error), so
    // the caller can keep the news somewhere else.
    static void Notify(const std::string& appName, const std::string& summary, const std::string& body,
                       std::function<void()> unreached);
};

} // namespace webview
