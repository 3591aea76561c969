#pragma once

// The private folders of the user's session, where the named kernel objects
// and the window directory live.
//
// A session is the user's runtime folder ($XDG_RUNTIME_DIR, when it names an
// absolute folder of this user that nobody else can enter). Without one the
// folders go below the user's own cache folder ($XDG_CACHE_HOME, else
// ~/.cache), as GLib places its runtime files then, named after the machine,
// because a home folder may be shared by machines whose processes cannot
// see each other. A fixed name in the shared temporary folder would not do:
// any other user could create it first and so stop every start.

#include <optional>
#include <string>
#include <string_view>

namespace win {

// The session's folder for things of one kind ("objects", "windows"), made
// with mode 0700 when missing; nullopt when no private folder can be had.
[[nodiscard]] std::optional<std::string> SessionFolder(std::string_view kind);

// A real folder (not a link) of this user with no group or other permissions.
[[nodiscard]] bool IsPrivateFolder(const std::string& path);

// Makes the folder (mode 0700) when it is missing, then tests it as above.
[[nodiscard]] bool EnsurePrivateFolder(const std::string& path);

} // namespace win
