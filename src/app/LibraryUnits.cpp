/*
 * Brings the skin library's units up in dependency order and takes them down in exactly the
 * reverse order, so each unit is finalized before anything it relies on.
 */
#include "app/LibraryUnits.h"

#include "skin/controls/RdFormSkin.h"
#include "skin/controls/SkinHintUnit.h"
#include "skin/framework/SkinFramework.h"
#include "skin/imaging/ImagingUnit.h"
#include "skin/resources/RdTimer.h"
#include "skin/resources/ResourceUnit.h"

namespace app {

void StartLibraryUnits() {
    skin::InitializeRdTimerUnit();
    skin::InitializeImagingUnit();
    skin::InitializeResourceUnit();
    skin::InitializeSkinFramework();
    skin::InitializeSkinHintUnit();
}

void StopLibraryUnits() {
    // The only unit finalized here without a matching start call above.
    skin::FinalizeFormSkinUnit();
    skin::FinalizeSkinHintUnit();
    skin::FinalizeSkinFramework();
    skin::FinalizeResourceUnit();
    skin::FinalizeImagingUnit();
    skin::FinalizeRdTimerUnit();
}

} // namespace app
