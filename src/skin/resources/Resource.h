#pragma once

// One namespace of named resources (skin INI files, pictures, image
// definitions) served from two places: plain files below the program's
// folder, which win, and packages registered with the optional external
// web-resource library (WebResLibrary.h).
//
// A path starting with ":" is absolute (":/public/main.ini"); any other is
// relative to the current style. "\" in a path is read as "/". A path with
// a ".." component is refused, so no resource reaches outside the program's
// folder. Package paths are used as written (the file system is
// case-sensitive) and compared ignoring case.

#include "platform/rtl/String.h"

#include <cstdint>

namespace rtl {
class TStream;
}

namespace vcl {
class TPicture;
}

namespace skin {

class TRdGraphic;

class TResource {
public:
    // The folder of the program's executable, with a trailing "/", taken
    // on first use.
    [[nodiscard]] static rtl::String ProgramFolder();
    // Serves files and the library from another folder (tools that load a
    // skin folder as the program would, and tests). Forgets the library and
    // every registration.
    static void SetProgramFolder(const rtl::String& folder);
    // Files below the program folder are served (on by default).
    static void SetFileFallback(bool enabled);

    // The library key and the file tried first for a resource path; false
    // for a path that is refused.
    [[nodiscard]] static bool MapPath(const rtl::String& path, rtl::String& key, rtl::String& file);

    // Registers a package. "public" (or the registered public package) is
    // the public package; without multiLoad any other package becomes the
    // current style, falling back to "classic" in the same folder when
    // neither the package, its other extension (".rcc"/".dll") nor a folder
    // of its name exists; with multiLoad it is an additional package.
    static void Register(const rtl::String& path, bool multiLoad);
    static void Unregister(const rtl::String& pathName);
    // The current style's name, empty when none.
    [[nodiscard]] static rtl::String StyleName();
    // Changes whenever a package is registered or unregistered, or the
    // program folder is set or reset.
    [[nodiscard]] static std::uint64_t RegistrationStamp();

    // The names below a resource folder, each followed by "|": the
    // library's, then the program folder's entries it lacks (ignoring
    // case), sorted; names holding "|" are left out.
    static void Enum(const rtl::String& folder, rtl::String& dirs, rtl::String& files);
    // The size of a resource in the registered packages; files are not
    // consulted; 0 without a library.
    [[nodiscard]] static std::uint32_t Size(const rtl::String& path);
    // Copies a resource into the stream from position 0 (not truncated): a
    // regular file below the program folder first, else the packages'
    // copy. A missing, refused or oversized resource leaves the stream
    // unchanged.
    static void LoadStream(rtl::TStream* stream, const rtl::String& path);
    // Loads a picture resource into picture, by the picture format its
    // extension is registered for (EInvalidGraphic "Unknown picture file
    // extension (.%s)" when there is none). A missing or unreadable
    // resource leaves picture unchanged.
    static void Load(vcl::TPicture* picture, const rtl::String& path);
    // Without convertBgr the colour code of clName; with it, the registered
    // value of that code, or clDefault when nothing is registered for it.
    [[nodiscard]] static std::int32_t GetColor(const rtl::String& clName, std::int32_t clDefault,
                                               bool convertBgr);

    // The named-graphic cache (NamedGraphics.h): one picture per name,
    // refreshed in place when the skin changes.
    [[nodiscard]] static TRdGraphic* ResolveNamedGraphic(const rtl::String& name);
    static void RefreshNamedGraphics();

    // Rebuilds the skin data from the INI files of the public package and of
    // the current style: the skin value registry, the skin colours and the
    // image definitions, each replaced whole; then every cached picture is
    // refreshed in place. Registering a new style calls it.
    static void ReloadCache();

    // Forgets the library, the packages, the style and the program folder
    // (taken again on next use); the file fallback is on again.
    static void Reset();
};

} // namespace skin
