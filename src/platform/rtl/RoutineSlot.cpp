/*
 * Keeps the process-wide list of live routine slots behind one mutex. Each slot's base constructor
 * appends it and its destructor erases it. A lookup by name returns the earliest registered match.
 * A listing copies the pointers under the lock and sorts the copy by name outside it.
 */
#include "platform/rtl/RoutineSlot.h"

#include <algorithm>
#include <mutex>

namespace rtl {

namespace {

// Slots are static objects of several libraries: the registry is built on
// first use so that their constructors may run in any order.
struct TSlotRegistry {
    std::mutex Lock;
    std::vector<TRoutineSlotBase*> Slots;
};

TSlotRegistry& Registry() {
    static TSlotRegistry registry;
    return registry;
}

} // namespace

TRoutineSlotBase::TRoutineSlotBase(std::string_view name, TSignatureTag signature)
    : FName(name), FSignature(signature) {
    TSlotRegistry& registry = Registry();
    const std::lock_guard guard(registry.Lock);
    registry.Slots.push_back(this);
}

TRoutineSlotBase::~TRoutineSlotBase() {
    TSlotRegistry& registry = Registry();
    const std::lock_guard guard(registry.Lock);
    std::erase(registry.Slots, this);
}

TRoutineSlotBase* FindRoutineSlot(std::string_view name) noexcept {
    TSlotRegistry& registry = Registry();
    const std::lock_guard guard(registry.Lock);
    // std::ranges::find projects each slot through Name, so among slots sharing a name the one
    // registered first is found.
    const auto found = std::ranges::find(registry.Slots, name, &TRoutineSlotBase::Name);
    return found == registry.Slots.end() ? nullptr : *found;
}

std::vector<TRoutineSlotBase*> RoutineSlots() {
    TSlotRegistry& registry = Registry();
    std::vector<TRoutineSlotBase*> slots;
    {
        const std::lock_guard guard(registry.Lock);
        slots = registry.Slots;
    }
    // Stable, so slots sharing a name keep their registration order in the listing.
    std::ranges::stable_sort(slots, {}, &TRoutineSlotBase::Name);
    return slots;
}

} // namespace rtl
