#pragma once

// The skin library's units, started before the program's own code runs and
// in the order each relies on the one before: the skin timer, imaging (the
// registries, the picture formats, the GDI alpha hooks), resources, and the
// skin framework with its base-control replacements, then the hints (their
// mouse processing, no foreground test, at most 300 pixels wide). The other
// controls need no start of their own: they register their classes when
// first used. Main thread, once per process.

namespace app {

void StartLibraryUnits();
// The reverse, putting back every redirected routine: only reached when the
// message loop ends without the main window closing (closing ends the
// process at once).
void StopLibraryUnits();

} // namespace app
