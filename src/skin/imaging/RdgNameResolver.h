#pragma once

// The process-wide slot through which RDG images turn a picture name into
// a picture. The resource unit installs its named-graphic cache here at
// start-up; tests and tools install their own. The resolver keeps what it
// returns alive (RDG images only link to it, they never free it) and may
// return nullptr for a name it cannot resolve.

#include "platform/rtl/String.h"

namespace skin {

class TRdGraphic;

using TRdgNameResolver = TRdGraphic* (*)(const rtl::String& Name);

// Installs Resolver (nullptr: none) and returns the one it replaces.
TRdgNameResolver SetRdgNameResolver(TRdgNameResolver Resolver) noexcept;
[[nodiscard]] TRdgNameResolver RdgNameResolver() noexcept;
// The resolver's picture for Name; nullptr without a resolver or for an
// empty name.
[[nodiscard]] TRdGraphic* ResolveRdgName(const rtl::String& Name);

} // namespace skin
