/*
 * Guards one TRegion with a mutex so a region handle can be used from several threads: Get returns
 * a copy, Set replaces it and Update runs a callable on it under the lock.
 */
#pragma once

// A region handle's object.

#include "platform/win/gdi/GdiObject.h"
#include "platform/win/gdi/Region.h"

#include <mutex>

namespace win {

class TGdiRegion : public TGdiObject {
public:
    explicit TGdiRegion(TRegion region) : TGdiObject(TGdiKind::gkRegion), FRegion(std::move(region)) {}

    TRegion Get() const {
        std::lock_guard lock(FLock);
        return FRegion;
    }
    void Set(TRegion region) {
        std::lock_guard lock(FLock);
        FRegion = std::move(region);
    }
    // The callable must not call Get, Set or Update on this object, because std::mutex is not
    // recursive.
    template <typename Fn>
    auto Update(Fn fn) {
        std::lock_guard lock(FLock);
        return fn(FRegion);
    }

private:
    mutable std::mutex FLock;
    TRegion FRegion;
};

} // namespace win
