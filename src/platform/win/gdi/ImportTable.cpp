/*
 * Keeps the program's list of import entries and finds them by DLL and function name, ignoring
 * ASCII case. Program builds one table on first use, and the drawing and window areas register
 * their entries before any caller gets it. Add, Find, ImportsFrom and EntriesOf each hold the
 * table's mutex. Patch finds the entry under that lock and then swaps its function through the
 * entry's own atomic exchange.
 */
#include "platform/win/gdi/ImportTable.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace win {

bool SameImportName(std::string_view a, std::string_view b) {
    // Names of different lengths never match, because the four-iterator std::equal returns false
    // when the lengths differ: "gdi32" is not "gdi32.dll".
    return std::equal(
        a.begin(), a.end(), b.begin(), b.end(),
        [](char x, char y) {
            return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
        });
}

// Registers the drawing functions' entries (GdiImports.cpp) and the window
// functions' (UserImports.cpp).
void RegisterGdiImports(TImportTable& table);
void RegisterUserImports(TImportTable& table);

TImportTable& TImportTable::Program() {
    // As a function-local static, the lambda runs once even if first calls race, and the table is
    // never destroyed.
    static TImportTable* table = [] {
        auto* t = new TImportTable();
        RegisterGdiImports(*t);
        RegisterUserImports(*t);
        return t;
    }();
    return *table;
}

void TImportTable::Add(std::span<TImportSlotBase* const> slots) {
    std::lock_guard lock(FLock);
    FSlots.insert(FSlots.end(), slots.begin(), slots.end());
}

// The first matching entry in insertion order wins, so a later duplicate is never returned.
TImportSlotBase* TImportTable::Find(std::string_view dll, std::string_view name) const {
    std::lock_guard lock(FLock);
    for (TImportSlotBase* slot : FSlots)
        if (SameImportName(name, slot->Name()) && SameImportName(dll, slot->Dll()))
            return slot;
    return nullptr;
}

bool TImportTable::ImportsFrom(std::string_view dll) const {
    std::lock_guard lock(FLock);
    return std::any_of(FSlots.begin(), FSlots.end(),
                       [&](const TImportSlotBase* s) { return SameImportName(dll, s->Dll()); });
}

std::vector<TImportSlotBase*> TImportTable::EntriesOf(std::string_view dll) const {
    std::lock_guard lock(FLock);
    std::vector<TImportSlotBase*> entries;
    std::copy_if(FSlots.begin(), FSlots.end(), std::back_inserter(entries),
                 [&](const TImportSlotBase* s) { return SameImportName(dll, s->Dll()); });
    return entries;
}

bool TImportTable::Patch(std::string_view dll, std::string_view name, ImportProc replacement,
                         ImportProc* saved) {
    TImportSlotBase* slot = Find(dll, name);
    if (!slot)
        return false;
    const ImportProc previous = slot->Exchange(replacement);
    if (saved)
        *saved = previous;
    return true;
}

ImportProc FindExport(std::string_view dll, std::string_view name) {
    const TImportSlotBase* slot = TImportTable::Program().Find(dll, name);
    return slot ? slot->Direct() : nullptr;
}

} // namespace win
