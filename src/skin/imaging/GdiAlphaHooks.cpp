// Which DCs are alpha-managed, the alpha fix, and the installation of the
// replacements (GdiAlphaHooks.h). The replacements live in GdiAlphaFill,
// GdiAlphaBlit, GdiAlphaShape and AlphaTextOut.

#include "skin/imaging/GdiAlphaHooks.h"

#include "skin/imaging/PngChunkIHDR.h"
#include "skin/imaging/PngDCRegistry.h"
#include "skin/imaging/PngImage.h"

namespace skin {

namespace {

TGdiDirect Direct;
TGdiAlphaSaved Saved;

template <typename F>
void SetFromExport(F*& pointer, std::string_view dll, std::string_view name) {
    if (const win::ImportProc proc = win::FindExport(dll, name))
        pointer = reinterpret_cast<F*>(proc);
}

template <typename F>
TSavedApi<F>* NoSaveSlot(const TSavedApi<F>&) {
    return nullptr;
}

// One list per DLL; with `install` the replacements of the names not yet
// saved, else the saved entries without save slots.
TApiHookList HookList(std::string_view dll, bool install) {
    TApiHookList list;
#define SKIN_GDI_ALPHA_ADD(function, dllName)                                                                \
    if (win::SameImportName(dll, dllName)) {                                                                 \
        if (install)                                                                                         \
            list.Add(win::function, Saved.function ? nullptr : &alphahook::function, &Saved.function);       \
        else                                                                                                 \
            list.Add(win::function, Saved.function.Typed(), NoSaveSlot(Saved.function));                     \
    }
    SKIN_GDI_ALPHA_HOOKS(SKIN_GDI_ALPHA_ADD)
#undef SKIN_GDI_ALPHA_ADD
    return list;
}

constexpr const char* HookedDlls[] = {"user32.dll", "gdi32.dll", "comctl32.dll"};

// The image header the alpha-DC registry gave for a DC, remembered per
// thread with the registry's generation: a paint asks for the same DC
// again and again, and every replacement asks first.
const TChunkIHDR* AlphaHeaderOf(win::HDC dc) {
    struct TLastLookup {
        win::HDC DC = nullptr;
        std::uint64_t Generation = ~std::uint64_t{0};
        const TChunkIHDR* Header = nullptr;
    };
    thread_local TLastLookup last;
    const TPngDCRegistry& registry = PngAlphaDCRegistry();
    const std::uint64_t generation = registry.Generation();
    if (last.DC != dc || last.Generation != generation)
        last = {dc, generation, static_cast<const TChunkIHDR*>(registry.Find(dc))};
    return last.Header;
}

} // namespace

bool IsAlphaDC(win::HDC dc) {
    if (!dc)
        return false;
    TPngDCRegistry& declared = PngDC32Registry();
    if (!declared.Empty() && declared.Contains(dc))
        return true;
    const TChunkIHDR* header = AlphaHeaderOf(dc);
    return header && header->BitCount() == 32 && header->Owner() &&
           header->Owner()->AlphaMode.load(std::memory_order_acquire) != pamIgnore;
}

bool Is32BitDIBDC(win::HDC dc) {
    if (!dc || win::GetObjectType(dc) != win::OBJ_MEMDC)
        return false;
    win::HGDIOBJ bitmap = win::GetCurrentObject(dc, win::OBJ_BITMAP);
    win::DIBSECTION ds{};
    return bitmap && win::GetObjectW(bitmap, sizeof ds, &ds) == static_cast<int>(sizeof ds) &&
           ds.dsBm.bmBitsPixel == 32 && ds.dsBm.bmBits != nullptr;
}

void MakeAlphaOpaque(win::HDC dc, int x, int y, int w, int h, unsigned flags) {
    // The white stock brush's pattern is white with alpha 0: the merge copy
    // clears alpha and keeps colour, the pattern invert flips the colour
    // only, the destination invert flips all four bytes back and alpha to
    // 255 - alpha.
    win::HGDIOBJ old = nullptr;
    if (!(flags & mofKeepBrush))
        old = win::SelectObject(dc, win::GetStockObject(win::WHITE_BRUSH));
    if (flags & mofForce)
        Direct.BitBlt(dc, x, y, w, h, dc, x, y, win::MERGECOPY);
    Direct.BitBlt(dc, x, y, w, h, nullptr, 0, 0, win::PATINVERT);
    Direct.BitBlt(dc, x, y, w, h, nullptr, 0, 0, win::DSTINVERT);
    if (old)
        win::SelectObject(dc, old);
}

const TGdiDirect& GdiDirect() noexcept {
    return Direct;
}

const TGdiAlphaSaved& GdiAlphaSaved() noexcept {
    return Saved;
}

void InstallGdiAlphaHooks() {
    SetFromExport(Direct.FillRect, "user32.dll", "FillRect");
    SetFromExport(Direct.DrawIconEx, "user32.dll", "DrawIconEx");
    SetFromExport(Direct.StretchBlt, "gdi32.dll", "StretchBlt");
    SetFromExport(Direct.BitBlt, "gdi32.dll", "BitBlt");
    for (const char* dll : HookedDlls)
        HookList(dll, true).Hook(RdApiHookAllModules, dll);
}

void RemoveGdiAlphaHooks() {
    for (const char* dll : HookedDlls)
        HookList(dll, false).Hook(RdApiHookAllModules, dll);
        // A saved entry that stayed would keep a later installation from
        // patching its name; a replacement still running passes through to
        // the export, which is what the entry held.
#define SKIN_GDI_ALPHA_FORGET(function, dll)                                                                 \
    if (win::function.Current() == Saved.function.Proc)                                                      \
        Saved.function.Proc = nullptr;
    SKIN_GDI_ALPHA_HOOKS(SKIN_GDI_ALPHA_FORGET)
#undef SKIN_GDI_ALPHA_FORGET
}

} // namespace skin
