#pragma once

// The resource unit's start-up and shut-down. Start-up masks the
// floating-point invalid-operation exception for the process (skin
// arithmetic on odd values yields NaN instead of a signal), makes the named
// graphic cache and the image definition list, takes the program folder,
// serves files below it and installs the cache as the RDG name resolver.
// Shut-down frees the cache (and every picture it handed out), forgets the
// library, the packages and the program folder. The program starts the unit
// after the imaging unit.

namespace skin {

void InitializeResourceUnit();
void FinalizeResourceUnit();

} // namespace skin
