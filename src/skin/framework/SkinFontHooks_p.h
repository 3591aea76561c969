#pragma once

// What applying a skin value does beyond setting the property: a skin that
// sets Height or Size of a font with a base height makes the new height the
// base height and applies the process-wide size increment to it.

#include "platform/rtl/String.h"

namespace rtl {
class TObject;
} // namespace rtl

namespace skin {

void AfterSkinSetsProperty(rtl::TObject* object, const rtl::String& name);

} // namespace skin
