#pragma once

// What the web application may do beyond showing its pages, decided by
// where a request comes from. The web application is the host of its start
// address: its pages may open windows of the program and ask the user for
// the camera, the microphone and notifications; every other site is a
// stranger, whose windows open in the user's own browser and whose
// requests are denied without asking.

#include <string>
#include <string_view>

namespace webview {

// The host of an absolute address, in lower case, without brackets, user
// or port ("http://User@Example.COM:8080/x" gives "example.com"); empty when
// the address has none (about:blank, data:, a relative path).
[[nodiscard]] std::string HostOfUrl(std::string_view url);
// scheme://host[:port] in lower case, as a site's permissions are filed;
// empty when the address has no host.
[[nodiscard]] std::string OriginOfUrl(std::string_view url);

enum TNewWindowPlace {
    nwpChildWindow,     // a window of the program, with the page in it
    nwpExternalBrowser, // the user's own browser
    nwpRefused          // an address no browser should be handed (file:, javascript:, ...)
};

// Where a window a page opens goes. One without an address yet (a script
// fills it or sends it somewhere next) is the opener's own business, as
// login pop-ups are; it is a child window when the opener is the web
// application. Only web and mail addresses leave the program.
[[nodiscard]] TNewWindowPlace NewWindowPlaceOf(std::string_view url, std::string_view openerUrl,
                                               std::string_view appHost);

// Kinds of access a page may ask for, combinable.
enum TPermissionKind : unsigned {
    pkCamera = 1,
    pkMicrophone = 2,
    pkNotifications = 4,
    pkOther = 8 // geolocation, pointer lock, clipboard, storage access, ...
};

// Whether the user is to be asked at all: only the web application may
// ask, and only for the camera, the microphone and notifications.
[[nodiscard]] bool MayAskPermission(unsigned kinds, std::string_view requestUrl, std::string_view appHost);

// The name a kind is filed under ("camera", "microphone", "notifications").
[[nodiscard]] const char* PermissionName(TPermissionKind kind);

} // namespace webview
