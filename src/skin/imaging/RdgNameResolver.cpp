#include "skin/imaging/RdgNameResolver.h"

#include <atomic>

namespace skin {

namespace {

std::atomic<TRdgNameResolver> Resolver{nullptr};

} // namespace

TRdgNameResolver SetRdgNameResolver(TRdgNameResolver Value) noexcept {
    return Resolver.exchange(Value);
}

TRdgNameResolver RdgNameResolver() noexcept {
    return Resolver.load();
}

TRdGraphic* ResolveRdgName(const rtl::String& Name) {
    TRdgNameResolver resolver = Resolver.load();
    return resolver && !Name.empty() ? resolver(Name) : nullptr;
}

} // namespace skin
