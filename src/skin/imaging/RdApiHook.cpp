#include "skin/imaging/RdApiHook.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/StringUtils.h"
#include "platform/win/kernel/Debug.h"
#include "platform/win/kernel/Module.h"

#include <algorithm>
#include <exception>

namespace skin {

namespace {

void Report(const char16_t* prefix, const std::exception& e) {
    const auto* error = dynamic_cast<const rtl::Exception*>(&e);
    const rtl::String text = prefix + (error ? error->Message() : rtl::Utf8ToString(e.what()));
    win::OutputDebugStringW(text.c_str());
}

// The import table of a module: only the program's module has one.
win::TImportTable* ImportTableOf(win::HMODULE module) {
    if (!module || module == win::GetModuleHandleW(nullptr))
        return &win::TImportTable::Program();
    return nullptr;
}

bool UsesVclPackage() {
    static const bool uses = FindDllFromIAT(nullptr, VclPackageName());
    return uses;
}

int HookModule(win::TImportTable& table, std::string_view dllName, std::span<const char* const> names,
               std::span<const win::ImportProc> newProcs, std::span<win::ImportProc* const> saveSlots) {
    const auto wanted = static_cast<int>(
        std::count_if(newProcs.begin(), newProcs.end(), [](win::ImportProc p) { return p != nullptr; }));
    int patched = 0;
    const std::size_t count = std::min(names.size(), newProcs.size());
    try {
        for (win::TImportSlotBase* entry : table.EntriesOf(dllName)) {
            for (std::size_t i = 0; i < count; ++i) {
                if (!newProcs[i] || !names[i] || !win::SameImportName(entry->Name(), names[i]))
                    continue;
                win::ImportProc* save = i < saveSlots.size() ? saveSlots[i] : nullptr;
                // A filled save slot means the name is patched already:
                // patching again would lose the original entry.
                if (save && *save)
                    continue;
                const win::ImportProc previous = entry->Exchange(newProcs[i]);
                if (save)
                    *save = previous;
                ++patched;
                break;
            }
            if (patched == wanted)
                break;
        }
    } catch (const std::exception& e) {
        Report(u"RdApiHook err3:", e);
    }
    return patched;
}

} // namespace

const char* VclPackageName() {
    return "vcl170.bpl";
}

int RdApiHook(win::INT_PTR Mode, std::string_view DllName, std::span<const char* const> Names,
              std::span<const win::ImportProc> NewProcs, std::span<win::ImportProc* const> SaveSlots) {
    win::HMODULE module = nullptr;
    switch (Mode) {
    case RdApiHookVclModule:
        // The package when the program uses it; ours is linked in, so the
        // program's own table holds the class library's imports.
        break;
    case RdApiHookVclPackageOnly:
        if (!UsesVclPackage())
            return -1;
        break;
    case RdApiHookAllModules:
        // No package, and the program is not a library loaded by a host
        // program: this module alone.
        break;
    default:
        module = reinterpret_cast<win::HMODULE>(Mode);
        break;
    }
    win::TImportTable* table = ImportTableOf(module);
    if (!table)
        return -1;
    return HookModule(*table, DllName, Names, NewProcs, SaveSlots);
}

bool FindDllFromIAT(win::HMODULE Module, std::string_view DllName) {
    const win::TImportTable* table = ImportTableOf(Module);
    try {
        return table && table->ImportsFrom(DllName);
    } catch (const std::exception& e) {
        Report(u"FindDllFromIAT err3:", e);
        return false;
    }
}

} // namespace skin
