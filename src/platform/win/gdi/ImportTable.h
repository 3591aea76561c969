#pragma once

// A module's import table: one named entry per imported function, through
// which the module's own calls go, as a Windows executable calls through its
// import address table. The redirection services replace entries by DLL
// and function name and put the saved ones back; the exports (the "direct"
// entry points) stay reachable by name. Nothing is written into code: an
// entry is a function pointer.

#include "platform/win/WinTypes.h"

#include <atomic>
#include <mutex>
#include <span>
#include <string_view>
#include <vector>

namespace win {

using ImportProc = void (*)();

// DLL and function names are ASCII, and the loader compares them without
// case: "gdi32.dll" is "GDI32.DLL", "fillrect" is "FillRect".
[[nodiscard]] bool SameImportName(std::string_view a, std::string_view b);

// The untyped part of an entry: its DLL, its name, where calls go now and
// the export it started with. An entry that was never replaced holds no
// pointer and calls the export, so entries need no start-up code.
class TImportSlotBase {
public:
    using DirectOf = ImportProc (*)(const TImportSlotBase&);

    constexpr TImportSlotBase(const char* dll, const char* name, DirectOf directOf)
        : FDll(dll), FName(name), FDirectOf(directOf) {}
    TImportSlotBase(const TImportSlotBase&) = delete;
    TImportSlotBase& operator=(const TImportSlotBase&) = delete;

    const char* Dll() const { return FDll; }
    const char* Name() const { return FName; }
    ImportProc Direct() const { return FDirectOf(*this); }
    ImportProc Current() const {
        const ImportProc proc = FCurrent.load(std::memory_order_acquire);
        return proc ? proc : Direct();
    }
    // Stores `proc` and returns the entry it replaces.
    ImportProc Exchange(ImportProc proc) {
        const ImportProc previous = FCurrent.exchange(proc, std::memory_order_acq_rel);
        return previous ? previous : Direct();
    }

protected:
    std::atomic<ImportProc> FCurrent{nullptr};

private:
    const char* FDll;
    const char* FName;
    DirectOf FDirectOf;
};

template <typename F>
class TImportSlot;

// A typed entry: calling it calls whatever the entry holds.
template <typename R, typename... A>
class TImportSlot<R(A...)> : public TImportSlotBase {
public:
    using Function = R (*)(A...);

    constexpr TImportSlot(const char* dll, const char* name, Function direct)
        : TImportSlotBase(dll, name, &ErasedDirect), FDirect(direct) {}

    R operator()(A... args) const {
        const ImportProc proc = FCurrent.load(std::memory_order_acquire);
        return proc ? reinterpret_cast<Function>(proc)(args...) : FDirect(args...);
    }
    Function Typed() const { return reinterpret_cast<Function>(Current()); }
    Function TypedDirect() const { return FDirect; }

private:
    static ImportProc ErasedDirect(const TImportSlotBase& self) {
        return reinterpret_cast<ImportProc>(static_cast<const TImportSlot&>(self).FDirect);
    }

    Function FDirect;
};

class TImportTable {
public:
    // The table of the program's own module.
    static TImportTable& Program();

    // Adds entries (each area registers its imports once).
    void Add(std::span<TImportSlotBase* const> slots);

    // The entry for `name` imported from `dll` (names compare without case,
    // SameImportName), or nullptr.
    TImportSlotBase* Find(std::string_view dll, std::string_view name) const;
    bool ImportsFrom(std::string_view dll) const;
    // The entries imported from `dll`, in the order they were added.
    [[nodiscard]] std::vector<TImportSlotBase*> EntriesOf(std::string_view dll) const;

    // Replaces the entry's function; the previous one goes to `saved` (when
    // given). False when the module does not import the name.
    bool Patch(std::string_view dll, std::string_view name, ImportProc replacement, ImportProc* saved);

    template <typename F>
    static bool Patch(TImportSlot<F>& slot, typename TImportSlot<F>::Function replacement,
                      typename TImportSlot<F>::Function* saved) {
        const ImportProc previous = slot.Exchange(reinterpret_cast<ImportProc>(replacement));
        if (saved)
            *saved = reinterpret_cast<typename TImportSlot<F>::Function>(previous);
        return true;
    }

private:
    mutable std::mutex FLock;
    std::vector<TImportSlotBase*> FSlots;
};

// The function a DLL exports under `name` (names compare without case), or
// nullptr: the entry point before any redirection.
ImportProc FindExport(std::string_view dll, std::string_view name);

} // namespace win
