#pragma once

// The imaging unit's start-up and shut-down. Start-up makes the process-wide
// registries in the order later steps rely on (shared pixel data, chunk
// classes, the main-thread marker, the two DC registries, the named-colour
// registry), then installs the redirections (the picture streaming with the
// PNG and RDG picture formats, the four colour routines), enters the
// standard colours and installs the GDI alpha hooks. Shut-down undoes it in
// reverse. Both happen once per process; the program starts the unit before
// its first form, and a test program before its first test.

namespace skin {

void InitializeImagingUnit();
void FinalizeImagingUnit();
[[nodiscard]] bool ImagingUnitStarted() noexcept;

} // namespace skin
