#pragma once

// The component classes a skin or a form file may name, registered by name
// as the program registers the classes of its forms.

namespace rdskin {

void RegisterSkinClasses();

} // namespace rdskin
