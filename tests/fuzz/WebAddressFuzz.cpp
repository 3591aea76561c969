// libFuzzer target for the addresses pages hand the browser: the input,
// split at the first two newlines into an address, its opener's address and
// the web application's host, goes through the host and origin readers and
// the rules on new windows and permissions. Besides crashes and undefined
// behaviour it traps when
// - a host holds an upper-case ASCII letter or a character that ends an
//   authority ("/", "?", "#", "@");
// - an address has an origin without a host or a host without an origin,
//   or its origin does not give back its host;
// - an address on the web application's host does not open in the program
//   or may not ask for the camera, or one whose host differs may.

#include "platform/webview/engine/WebAppPolicy.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void Fail() {
    __builtin_trap();
}

std::string_view NextLine(std::string_view& rest) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    return line;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    const std::string_view url = NextLine(rest);
    const std::string_view opener = NextLine(rest);
    const std::string_view appHost = rest;

    const std::string host = webview::HostOfUrl(url);
    const std::string origin = webview::OriginOfUrl(url);
    for (char c : host)
        if ((c >= 'A' && c <= 'Z') || c == '/' || c == '?' || c == '#' || c == '@')
            Fail();
    if (host.empty() != origin.empty())
        Fail();
    if (!origin.empty() && webview::HostOfUrl(origin) != host)
        Fail();

    const bool hasAddress = !url.empty() && url != "about:blank";
    if (hasAddress && !host.empty() &&
        webview::NewWindowPlaceOf(url, opener, host) != webview::nwpChildWindow)
        Fail();
    if (webview::MayAskPermission(webview::pkCamera, url, host) != !host.empty())
        Fail();
    if (!appHost.empty() && webview::MayAskPermission(webview::pkCamera, url, appHost) != (host == appHost))
        Fail();
    return 0;
}
