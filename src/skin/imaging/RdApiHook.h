#pragma once

// The import patch: replaces entries of a module's import table, so that
// the module's own calls of an imported function reach a replacement, and
// hands back the entries it replaced so they can be put back. Only the
// program's module has an import table here, and the program uses no
// runtime package of the class library.

#include "platform/win/WinTypes.h"
#include "platform/win/gdi/ImportTable.h"

#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

namespace skin {

// The modes of RdApiHook besides a module handle.
constexpr win::INT_PTR RdApiHookVclModule = 1;      // the package, else this module
constexpr win::INT_PTR RdApiHookVclPackageOnly = 2; // the package only
constexpr win::INT_PTR RdApiHookAllModules = 3;     // package, host program, this module

// The class library's runtime package, which a program may import its
// routines from; ours is linked in.
[[nodiscard]] const char* VclPackageName();

// Patches, in the module that Mode selects (a handle; 0 is this module), the
// entries imported from DllName whose names equal Names[i] (both compared
// without case) with NewProcs[i]. A null NewProcs[i] skips the name; a name
// whose save slot already holds an entry is not patched again. The replaced
// entry goes to *SaveSlots[i] (when there is such a slot) once the entry
// is written. Returns the number of entries patched, or -1 when the module
// has no import table (mode 2: the package is not used).
int RdApiHook(win::INT_PTR Mode, std::string_view DllName, std::span<const char* const> Names,
              std::span<const win::ImportProc> NewProcs, std::span<win::ImportProc* const> SaveSlots);

// Whether Module (nullptr: this module) imports from DllName.
[[nodiscard]] bool FindDllFromIAT(win::HMODULE Module, std::string_view DllName);

// The entry an import patch replaced, typed as the imported function.
template <typename F>
class TSavedApi {
public:
    [[nodiscard]] explicit operator bool() const noexcept { return Proc != nullptr; }
    [[nodiscard]] F* Typed() const noexcept { return reinterpret_cast<F*>(Proc); }
    template <typename... A>
    decltype(auto) operator()(A&&... args) const {
        return Typed()(std::forward<A>(args)...);
    }

    win::ImportProc Proc = nullptr;
};

// The three parallel arrays of RdApiHook, built from typed entries: the
// replacement and the save slot must have the type of the entry they
// replace, so a signature slip does not compile.
class TApiHookList {
public:
    template <typename F>
    TApiHookList& Add(const win::TImportSlot<F>& entry, std::type_identity_t<F*> replacement,
                      TSavedApi<F>* saved) {
        Names.push_back(entry.Name());
        NewProcs.push_back(reinterpret_cast<win::ImportProc>(replacement));
        SaveSlots.push_back(saved ? &saved->Proc : nullptr);
        return *this;
    }
    int Hook(win::INT_PTR Mode, std::string_view DllName) const {
        return RdApiHook(Mode, DllName, Names, NewProcs, SaveSlots);
    }

    std::vector<const char*> Names;
    std::vector<win::ImportProc> NewProcs;
    std::vector<win::ImportProc*> SaveSlots;
};

} // namespace skin
