/*
 * Holds one process-wide resolver in an atomic pointer, so installing, reading and resolving can
 * each happen from any thread; no resolver or an empty name gives nullptr.
 */
#include "skin/imaging/RdgNameResolver.h"

#include <atomic>

namespace skin {

namespace {

std::atomic<TRdgNameResolver> Installed{nullptr};

} // namespace

TRdgNameResolver SetRdgNameResolver(TRdgNameResolver Resolver) noexcept {
    return Installed.exchange(Resolver);
}

TRdgNameResolver RdgNameResolver() noexcept {
    return Installed.load();
}

TRdGraphic* ResolveRdgName(const rtl::String& Name) {
    TRdgNameResolver resolver = Installed.load();
    return resolver && !Name.empty() ? resolver(Name) : nullptr;
}

} // namespace skin
