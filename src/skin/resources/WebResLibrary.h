#pragma once

// The optional external web-resource library (WebResApi.h), loaded once,
// only from the program's folder by its full path: a library of that name
// elsewhere on the system's search path is never picked up. Without it
// every call is a no-op: nothing registers, listings and data are empty.

#include "platform/rtl/Encoding.h"
#include "platform/rtl/String.h"

#include <cstdint>

namespace skin {

class TWebResLibrary {
public:
    // Loads "webres64.dll", else "webres.dll", from the folder (with its
    // trailing "/") on first use; true when a library is loaded.
    static bool Load(const rtl::String& programFolder);
    // Forgets the library (freeing it when this unit loaded it); the next
    // Load tries again.
    static void Unload();
    [[nodiscard]] static bool Loaded();

    static bool Register(const rtl::String& packagePath);
    static bool Unregister(const rtl::String& packagePath);
    // 0 when absent or without a library.
    [[nodiscard]] static std::uint32_t Size(const rtl::String& key);
    // The resource's bytes, at most `limit` of them; false when absent.
    [[nodiscard]] static bool Data(const rtl::String& key, std::uint32_t limit, rtl::TBytes& bytes);
    // The names below a folder key, each followed by "|".
    static void Enum(const rtl::String& folderKey, rtl::String& dirs, rtl::String& files);
};

} // namespace skin
