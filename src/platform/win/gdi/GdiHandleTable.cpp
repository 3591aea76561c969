#include "platform/win/gdi/GdiHandleTable.h"

namespace win {

namespace {

// Handle values start well above the small integers that some calls accept
// in place of a handle (system colour brushes are COLOR_xxx + 1).
constexpr std::uintptr_t HANDLE_BASE = 0x10000;
constexpr int GENERATION_SHIFT = 32;

} // namespace

void TGdiObject::ReleaseDcReference() {
    if (FDcReferences.fetch_sub(1, std::memory_order_acq_rel) == 1 && FDeletePending.load())
        RemoveFromTable();
}

void TGdiObject::RemoveFromTable() {
    // A refusal means the handle has already left the table (the last DC
    // reference and the delete request both got here), which is the goal.
    static_cast<void>(TGdiHandleTable::Instance().Remove(FHandle));
}

void TGdiObject::RequestDelete() {
    if (FStock)
        return;
    FDeletePending.store(true);
    if (!HasDcReferences())
        RemoveFromTable();
}

TGdiHandleTable& TGdiHandleTable::Instance() {
    // Never destroyed: objects may be released by other static destructors.
    static auto* table = new TGdiHandleTable();
    return *table;
}

HGDIOBJ TGdiHandleTable::Insert(std::shared_ptr<TGdiObject> object) {
    std::lock_guard lock(FLock);
    size_t index;
    if (!FFree.empty()) {
        index = FFree.back();
        FFree.pop_back();
    } else {
        if (FSlots.size() >= MAX_OBJECTS)
            return nullptr;
        index = FSlots.size();
        FSlots.emplace_back();
    }
    TSlot& slot = FSlots[index];
    const std::uintptr_t value =
        (std::uintptr_t{slot.Generation} << GENERATION_SHIFT) | (HANDLE_BASE + index);
    HGDIOBJ handle = reinterpret_cast<HGDIOBJ>(value);
    object->SetHandle(handle);
    slot.Object = std::move(object);
    ++FCount;
    return handle;
}

bool TGdiHandleTable::Decode(HGDIOBJ handle, size_t& index, std::uint32_t& generation) const {
    const auto value = reinterpret_cast<std::uintptr_t>(handle);
    const std::uintptr_t low = value & 0xFFFFFFFFu;
    if (low < HANDLE_BASE)
        return false;
    index = low - HANDLE_BASE;
    generation = static_cast<std::uint32_t>(value >> GENERATION_SHIFT);
    return true;
}

std::shared_ptr<TGdiObject> TGdiHandleTable::Lookup(HGDIOBJ handle) const {
    size_t index;
    std::uint32_t generation;
    if (!Decode(handle, index, generation))
        return nullptr;
    std::lock_guard lock(FLock);
    if (index >= FSlots.size() || FSlots[index].Generation != generation)
        return nullptr;
    return FSlots[index].Object;
}

bool TGdiHandleTable::Remove(HGDIOBJ handle) {
    size_t index;
    std::uint32_t generation;
    if (!Decode(handle, index, generation))
        return false;
    std::shared_ptr<TGdiObject> doomed;
    {
        std::lock_guard lock(FLock);
        if (index >= FSlots.size() || FSlots[index].Generation != generation || !FSlots[index].Object)
            return false;
        TSlot& slot = FSlots[index];
        doomed = std::move(slot.Object);
        // Generation 0 never appears in a handle; skip it when wrapping.
        slot.Generation = slot.Generation == 0xFFFFFFFFu ? 1 : slot.Generation + 1;
        FFree.push_back(index);
        --FCount;
    }
    // The object (and whatever it holds) goes outside the lock: a DC's
    // destructor releases the objects selected into it.
    doomed.reset();
    return true;
}

size_t TGdiHandleTable::Count() const {
    std::lock_guard lock(FLock);
    return FCount;
}

} // namespace win
