/*
 * Implements the DC registries. Every public call takes the lock before it touches the pointer
 * hash. Every change ends in Changed, which republishes the entry count and bumps the generation,
 * so readers can use Empty and Generation without the lock.
 */
#include "skin/imaging/PngDCRegistry.h"

#include "platform/rtl/Clock.h"

namespace skin {

TPngDCRegistry::TPngDCRegistry(std::uint64_t flushIntervalMs)
    : FFlushInterval(flushIntervalMs), FLastFlush(rtl::GetTickCount64()) {}

void TPngDCRegistry::Add(win::HDC dc, void* value) {
    if (!dc)
        return;
    std::lock_guard lock(FLock);
    // The flush empties the whole table before the new entry goes in, so the DC just added always
    // survives it.
    if (FFlushInterval > 0) {
        const std::uint64_t now = rtl::GetTickCount64();
        if (now - FLastFlush > FFlushInterval) {
            FHash.Clear();
            FLastFlush = now;
        }
    }
    FHash.SetValue(dc, value);
    Changed();
}

bool TPngDCRegistry::Remove(win::HDC dc) {
    std::lock_guard lock(FLock);
    const bool removed = FHash.Remove(dc);
    // Changed runs even when nothing was removed, so the generation moves on every call.
    Changed();
    return removed;
}

bool TPngDCRegistry::Remove(win::HDC dc, void* value) {
    std::lock_guard lock(FLock);
    const bool removed = FHash.Remove(dc, &value);
    Changed();
    return removed;
}

bool TPngDCRegistry::Contains(win::HDC dc) const {
    std::lock_guard lock(FLock);
    // Add never enters a null DC, so a null DC is answered without a hash look-up.
    return dc && FHash.Find(dc);
}

void* TPngDCRegistry::Find(win::HDC dc) const {
    std::lock_guard lock(FLock);
    return dc ? FHash.GetValue(dc) : nullptr;
}

int TPngDCRegistry::Count() const {
    std::lock_guard lock(FLock);
    return FHash.Counter();
}

void TPngDCRegistry::Clear() {
    std::lock_guard lock(FLock);
    FHash.Clear();
    Changed();
}

void TPngDCRegistry::Changed() noexcept {
    FCount.store(FHash.Counter(), std::memory_order_relaxed);
    FGeneration.fetch_add(1, std::memory_order_release);
}

// Both live as long as the process: images may be released during static
// destruction, after a registry object would be gone.
TPngDCRegistry& PngAlphaDCRegistry() {
    static TPngDCRegistry* registry = new TPngDCRegistry;
    return *registry;
}

TPngDCRegistry& PngDC32Registry() {
    static TPngDCRegistry* registry = new TPngDCRegistry(5000);
    return *registry;
}

} // namespace skin
