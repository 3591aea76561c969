/*
 * Keeps one graphic per name in a case-sensitive cache that owns them, and builds each graphic on
 * its first Resolve. A bracketed name becomes an RDG image loaded from the definition list; any
 * other name becomes a PNG loaded from resources, or an empty PNG when loading fails. Refresh
 * reloads the cached objects in place, so pointers already handed out stay valid. Resolve and
 * Refresh hold the cache lock and take the definitions lock inside it, through LoadDefinition.
 */
#include "skin/resources/NamedGraphics.h"

#include "platform/rtl/HashedStringList.h"
#include "platform/rtl/MemoryStream.h"
#include "skin/imaging/PngImage.h"
#include "skin/imaging/RdgImage.h"
#include "skin/imaging/StringValueList.h"
#include "skin/resources/Resource.h"

#include <memory>

namespace skin {

using rtl::String;

namespace {

struct TNamedGraphicsState {
    // Recursive: an image definition being built may resolve the names it links to.
    std::recursive_mutex CacheLock;
    std::unique_ptr<rtl::THashedStringList> Cache;
    std::recursive_mutex DefinitionsLock;
    std::unique_ptr<TStringValueList> Definitions;
};

TNamedGraphicsState& State() {
    // Never freed, so calls made while statics are being destroyed still find the state.
    static auto* state = new TNamedGraphicsState();
    return *state;
}

// "[a]" and "[]" qualify; "[" alone does not, since it has fewer than two characters.
bool IsDefinitionName(const String& name) {
    return name.size() >= 2 && name.front() == u'[' && name.back() == u']';
}

// A PNG picture from the resource called name; nullptr when there are no
// bytes or they are not a picture (a broken skin file draws nothing rather
// than failing every paint that uses it).
std::unique_ptr<TPngImage> LoadPng(const String& name) {
    rtl::TMemoryStream stream;
    TResource::LoadStream(&stream, name);
    // An empty stream means no resource by that name.
    if (stream.Size() == 0)
        return nullptr;
    auto image = std::make_unique<TPngImage>();
    try {
        stream.SetPosition(0);
        image->LoadFromStream(&stream);
    } catch (const rtl::Exception&) {
        return nullptr;
    }
    return image;
}

// An RDG image from the definition called name; empty when there is none.
std::unique_ptr<TRdgImage> LoadDefinition(TNamedGraphicsState& state, const String& name) {
    auto image = std::make_unique<TRdgImage>();
    std::lock_guard guard(state.DefinitionsLock);
    // Without a definition list (not initialized, or finalized) the image stays empty.
    if (!state.Definitions)
        return image;
    const int index = state.Definitions->IndexOf(name);
    if (index >= 0)
        if (auto* values = rtl::ObjectCast<rtl::TStrings>(state.Definitions->Objects(index)))
            image->LoadFromStrings(values, false, true);
    return image;
}

} // namespace

void TNamedGraphics::Initialize() {
    TNamedGraphicsState& state = State();
    {
        std::lock_guard guard(state.CacheLock);
        // Owning list: Finalize's reset frees every graphic handed out.
        state.Cache = std::make_unique<rtl::THashedStringList>(true);
        state.Cache->SetCaseSensitive(true);
    }
    std::lock_guard guard(state.DefinitionsLock);
    state.Definitions = std::make_unique<TStringValueList>(true);
}

void TNamedGraphics::Finalize() {
    TNamedGraphicsState& state = State();
    {
        std::lock_guard guard(state.CacheLock);
        state.Cache.reset();
    }
    std::lock_guard guard(state.DefinitionsLock);
    state.Definitions.reset();
}

TRdGraphic* TNamedGraphics::Resolve(const String& name) {
    TNamedGraphicsState& state = State();
    std::lock_guard guard(state.CacheLock);
    if (!state.Cache)
        return nullptr;
    const int index = state.Cache->IndexOf(name);
    if (index >= 0)
        return static_cast<TRdGraphic*>(state.Cache->Objects(index));
    std::unique_ptr<TRdGraphic> graphic;
    // The cache lock is held across the load and the add, so a second thread asking for the same
    // name waits and then finds the cached object.
    if (IsDefinitionName(name))
        graphic = LoadDefinition(state, name);
    else if (!(graphic = LoadPng(name)))
        graphic = std::make_unique<TPngImage>();
    TRdGraphic* result = graphic.get();
    state.Cache->AddObject(name, graphic.release());
    return result;
}

void TNamedGraphics::Refresh() {
    TNamedGraphicsState& state = State();
    std::lock_guard guard(state.CacheLock);
    if (!state.Cache)
        return;
    // Pictures first: image definitions may be drawn from them.
    for (int i = 0; i < state.Cache->Count(); ++i)
        if (auto* png = rtl::ObjectCast<TPngImage>(state.Cache->Objects(i)))
            if (std::unique_ptr<TPngImage> fresh = LoadPng(state.Cache->Strings(i)))
                png->Assign(fresh.get());
    // A definition that has gone assigns an empty image.
    for (int i = 0; i < state.Cache->Count(); ++i)
        if (auto* rdg = rtl::ObjectCast<TRdgImage>(state.Cache->Objects(i)))
            rdg->Assign(LoadDefinition(state, state.Cache->Strings(i)).get());
}

TStringValueList* TNamedGraphics::Definitions() {
    // Not locked; callers must hold DefinitionsLock() while they use the list.
    return State().Definitions.get();
}

std::unique_lock<std::recursive_mutex> TNamedGraphics::DefinitionsLock() {
    return std::unique_lock(State().DefinitionsLock);
}

} // namespace skin
