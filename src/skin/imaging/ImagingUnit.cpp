/*
 * Start-up and shut-down share one mutex and the Started flag, so repeated or concurrent calls do
 * each step at most once until the other undoes it. If starting picture streaming or hooking the
 * colour routines throws, those steps and the colour registry are undone and the exception is
 * rethrown with Started still false. The registries made before the try are kept in that case;
 * only a completed start sets Started, and only then does FinalizeImagingUnit run.
 */
#include "skin/imaging/ImagingUnit.h"

#include "platform/vcl/Colors.h"
#include "skin/imaging/ColorRegistry.h"
#include "skin/imaging/GdiAlphaHooks.h"
#include "skin/imaging/PictureStreaming.h"
#include "skin/imaging/PngChunk.h"
#include "skin/imaging/PngDCRegistry.h"
#include "skin/imaging/PngImageDataList.h"
#include "skin/imaging/PngThreads.h"
#include "skin/imaging/RdHook.h"

#include <mutex>

namespace skin {

namespace {

// One record per redirected colour routine, filled by Rd_Hook and read back by
// Rd_UnhookIfInstalled to restore the original.
struct TColorHooks {
    TRdHookRec ColorToRGB{};
    TRdHookRec IdentToColor{};
    TRdHookRec ColorToIdent{};
    TRdHookRec GetColorValues{};
};

std::mutex UnitLock;
bool Started = false;
TColorHooks ColorHooks;

void MakeRegistries() {
    // Made now, on the starting thread, rather than by whichever drawing
    // thread needs one first.
    (void)TPngImageDataList::Instance();
    (void)FindChunkClass(TChunkName{'I', 'H', 'D', 'R'});
    (void)PngMainThreadId();
    (void)PngAlphaDCRegistry();
    (void)PngDC32Registry();
    CreateColorRegistry();
}

void HookColorRoutines() {
    Rd_Hook(&vcl::ColorToRGBSlot, &RccColorToRGB, ColorHooks.ColorToRGB);
    Rd_Hook(&vcl::IdentToColorSlot, &RccIdentToColor, ColorHooks.IdentToColor);
    Rd_Hook(&vcl::ColorToIdentSlot, &RccColorToIdent, ColorHooks.ColorToIdent);
    Rd_Hook(&vcl::GetColorValuesSlot, &RccGetColorValues, ColorHooks.GetColorValues);
}

// Reverse order of HookColorRoutines; the IfInstalled form lets the catch in InitializeImagingUnit
// call it after only some of the four hooks were placed.
void UnhookColorRoutines() {
    Rd_UnhookIfInstalled(ColorHooks.GetColorValues);
    Rd_UnhookIfInstalled(ColorHooks.ColorToIdent);
    Rd_UnhookIfInstalled(ColorHooks.IdentToColor);
    Rd_UnhookIfInstalled(ColorHooks.ColorToRGB);
}

} // namespace

void InitializeImagingUnit() {
    std::lock_guard lock(UnitLock);
    if (Started)
        return;
    MakeRegistries();
    try {
        InitializePictureStreaming();
        HookColorRoutines();
    } catch (...) {
        UnhookColorRoutines();
        FinalizePictureStreaming();
        FreeColorRegistry();
        throw;
    }
    // Runs only after streaming and the colour hooks are in place.
    MergeVclColor();
    InstallGdiAlphaHooks();
    Started = true;
}

void FinalizeImagingUnit() {
    std::lock_guard lock(UnitLock);
    if (!Started)
        return;
    // GDI alpha hooks go first, the reverse of start-up, before the registries they use are
    // emptied.
    RemoveGdiAlphaHooks();
    UnhookColorRoutines();
    FinalizePictureStreaming();
    FreeColorRegistry();
    // The two DC registries are emptied here; their objects themselves stay for a later start.
    PngDC32Registry().Clear();
    PngAlphaDCRegistry().Clear();
    Started = false;
}

bool ImagingUnitStarted() noexcept {
    std::lock_guard lock(UnitLock);
    return Started;
}

} // namespace skin
