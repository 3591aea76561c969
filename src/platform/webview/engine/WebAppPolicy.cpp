/*
 * Splits an address's authority by hand into scheme, host and port; the host and origin functions
 * read that result, an empty host meaning none, and the window and permission rules compare it
 * with the application's host.
 */
#include "platform/webview/engine/WebAppPolicy.h"

#include <algorithm>
#include <cctype>

namespace webview {

namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// All fields stay empty when the address names no host; Bracketed lets OriginOfUrl put the
// brackets back.
struct TAuthority {
    std::string Scheme;
    std::string Host;
    std::string Port; // empty when not given
    bool Bracketed = false;
};

// An IPv6 literal (inside brackets) is hexadecimal digits, colons and dots;
// a name holds none of the characters that delimit an authority, nor
// spaces or controls. Anything else names no host.
bool ValidHost(std::string_view host, bool bracketed) {
    return std::all_of(
        host.begin(), host.end(),
        [bracketed](unsigned char c) {
            if (bracketed)
                return std::isxdigit(c) || c == ':' || c == '.';
            return c > 0x20 && c != 0x7F && c != ':' && c != '[' && c != ']' && c != '\\';
        });
}

// scheme "://" [user "@"] host [":" port] — only hierarchical addresses
// name a host; "about:", "data:" and "blob:" do not.
TAuthority AuthorityOf(std::string_view url) {
    TAuthority a;
    // The first "://" ends the scheme; none, or one at the very start, gives the empty result.
    const std::size_t colon = url.find("://");
    if (colon == std::string_view::npos || colon == 0)
        return a;
    const std::string_view scheme = url.substr(0, colon);
    if (!std::all_of(scheme.begin(), scheme.end(),
                     [](unsigned char c) { return std::isalnum(c) || c == '+' || c == '-' || c == '.'; }))
        return a;
    std::string_view rest = url.substr(colon + 3);
    // The authority ends at the first '/', '?' or '#'; with none, npos makes substr keep the rest
    // whole.
    rest = rest.substr(0, rest.find_first_of("/?#"));
    // The last '@' ends the user part, so "u@v@host" keeps only "host".
    if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos)
        rest = rest.substr(at + 1);
    std::string_view host = rest;
    std::string_view port;
    const bool bracketed = !rest.empty() && rest.front() == '[';
    if (bracketed) {
        const std::size_t close = rest.find(']');
        if (close == std::string_view::npos)
            return a;
        host = rest.substr(1, close - 1);
        // A port is read only when ':' follows ']' at once: "[::1]x" gives host "::1" and no port.
        if (close + 1 < rest.size() && rest[close + 1] == ':')
            port = rest.substr(close + 2);
    } else if (const std::size_t p = rest.rfind(':'); p != std::string_view::npos) {
        host = rest.substr(0, p);
        port = rest.substr(p + 1);
    }
    // An empty port passes, as all_of is true on nothing; "80a" rejects the whole address.
    const bool digits =
        std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); });
    if (host.empty() || !ValidHost(host, bracketed) || !digits)
        return a;
    a.Bracketed = bracketed;
    a.Scheme = Lower(scheme);
    a.Host = Lower(host);
    a.Port = std::string(port);
    return a;
}

} // namespace

std::string HostOfUrl(std::string_view url) {
    return AuthorityOf(url).Host;
}

std::string OriginOfUrl(std::string_view url) {
    const TAuthority a = AuthorityOf(url);
    if (a.Host.empty())
        return {};
    std::string origin = a.Scheme + "://" + (a.Bracketed ? "[" + a.Host + "]" : a.Host);
    if (!a.Port.empty())
        origin += ":" + a.Port;
    return origin;
}

TNewWindowPlace NewWindowPlaceOf(std::string_view url, std::string_view openerUrl, std::string_view appHost) {
    // A blank window takes its opener's host, so one the application opens empty stays a child
    // window.
    const bool hasAddress = !url.empty() && url != "about:blank";
    const std::string host = HostOfUrl(hasAddress ? url : openerUrl);
    if (!appHost.empty() && host == appHost)
        return nwpChildWindow;
    const std::string scheme = Lower(url.substr(0, url.find(':')));
    const bool leaves = hasAddress && (scheme == "http" || scheme == "https" || scheme == "mailto");
    return leaves && url.find(':') != std::string_view::npos ? nwpExternalBrowser : nwpRefused;
}

bool MayAskPermission(unsigned kinds, std::string_view requestUrl, std::string_view appHost) {
    // pkOther anywhere in the mix refuses the whole request, and an empty appHost refuses every
    // request.
    if (kinds == 0 || (kinds & pkOther) != 0 || appHost.empty())
        return false;
    return HostOfUrl(requestUrl) == appHost;
}

// Only single kinds have names; a combination such as camera and microphone together matches no
// case and gives "other".
const char* PermissionName(TPermissionKind kind) {
    switch (kind) {
    case pkCamera:
        return "camera";
    case pkMicrophone:
        return "microphone";
    case pkNotifications:
        return "notifications";
    case pkOther:
        break;
    }
    return "other";
}

} // namespace webview
