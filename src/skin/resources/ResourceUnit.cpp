/*
 * Brings the resource unit up and down; shut-down undoes start-up's steps, clearing the resolver
 * before the cache it points into is freed.
 */
#include "skin/resources/ResourceUnit.h"

#include "skin/imaging/RdgNameResolver.h"
#include "skin/resources/NamedGraphics.h"
#include "skin/resources/Resource.h"

#include <cfenv>

namespace skin {

void InitializeResourceUnit() {
    fedisableexcept(FE_INVALID);
    TNamedGraphics::Initialize();
    TResource::Reset();
    (void)TResource::ProgramFolder();
    TResource::SetFileFallback(true);
    SetRdgNameResolver(&TNamedGraphics::Resolve);
}

void FinalizeResourceUnit() {
    // A resolver installed by other code since start-up is left in place.
    if (RdgNameResolver() == &TNamedGraphics::Resolve)
        SetRdgNameResolver(nullptr);
    TNamedGraphics::Finalize();
    TResource::Reset();
}

} // namespace skin
