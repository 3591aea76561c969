#pragma once

// The process-wide table behind every GDI handle. A handle's value carries a
// slot index and the slot's generation, so a deleted (or reused) handle is
// refused instead of reaching another object. Thread-safe: pictures decode
// and draw off the GUI thread.

#include "platform/win/gdi/GdiObject.h"

#include <mutex>
#include <vector>

namespace win {

class TGdiHandleTable {
public:
    // Most objects the table holds at once; more fail like GDI's quota.
    static constexpr size_t MAX_OBJECTS = 1 << 18;

    static TGdiHandleTable& Instance();

    // The new handle, or nullptr when the table is full.
    [[nodiscard]] HGDIOBJ Insert(std::shared_ptr<TGdiObject> object);
    [[nodiscard]] std::shared_ptr<TGdiObject> Lookup(HGDIOBJ handle) const;
    // Removes the handle; the object goes when its last user lets go.
    [[nodiscard]] bool Remove(HGDIOBJ handle);
    size_t Count() const;

    template <typename T>
    [[nodiscard]] std::shared_ptr<T> LookupAs(HGDIOBJ handle, TGdiKind kind) const {
        auto object = Lookup(handle);
        if (!object || object->Kind() != kind)
            return nullptr;
        return std::static_pointer_cast<T>(object);
    }

private:
    struct TSlot {
        std::uint32_t Generation = 1;
        std::shared_ptr<TGdiObject> Object;
    };

    [[nodiscard]] bool Decode(HGDIOBJ handle, size_t& index, std::uint32_t& generation) const;

    mutable std::mutex FLock;
    std::vector<TSlot> FSlots;
    std::vector<size_t> FFree;
    size_t FCount = 0;
};

} // namespace win
