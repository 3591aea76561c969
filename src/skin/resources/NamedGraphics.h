#pragma once

// The pictures that RDG images and skins refer to by name, one object per
// name for the life of the process: a skin change gives the same objects
// new content, so every holder sees the new style without being told.
//
// "[name]" is an image definition: an RDG image made from the definition
// list's value list of that name (filled by the skin reload). Any other name
// is a PNG picture read through TResource::LoadStream.

#include "platform/rtl/String.h"

#include <mutex>

namespace skin {

class TRdGraphic;
class TStringValueList;

class TNamedGraphics {
public:
    // Makes the cache and the definition list; Finalize frees them (and
    // every picture handed out). Resolve answers nullptr between the two.
    static void Initialize();
    static void Finalize();

    // The cached picture for name (case-sensitive), made on first request;
    // an empty picture when nothing by that name exists. Two threads asking
    // for one name at once get one object.
    [[nodiscard]] static TRdGraphic* Resolve(const rtl::String& name);
    // Reloads every cached picture in place: PNG pictures from their
    // resource (kept when it has gone), RDG images from their definition.
    static void Refresh();

    // The image definitions ("[name]" -> TRdValueStrings, owned), read and
    // changed only under DefinitionsLock(); nullptr when not initialized.
    [[nodiscard]] static TStringValueList* Definitions();
    [[nodiscard]] static std::unique_lock<std::recursive_mutex> DefinitionsLock();
};

} // namespace skin
