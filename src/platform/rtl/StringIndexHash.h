#pragma once

// A hash from string keys to line indexes that allows repeated keys: a
// lookup answers the lowest index stored under the key, so the first of
// several equal lines wins however the entries were added. The table starts
// with 256 buckets and doubles when it holds as many entries, so a list of
// 100,000 lines is still looked up in constant time.

#include "platform/rtl/String.h"

#include <cstdint>
#include <vector>

namespace rtl {

class TStringIndexHash {
public:
    TStringIndexHash();

    // Removes every entry and keeps the buckets.
    void Clear();
    void Add(String key, int index);
    // Removes the entry with this key and this index; false when absent.
    bool Remove(StringView key, int index);
    // The lowest index stored under key, or -1.
    [[nodiscard]] int Find(StringView key) const;
    [[nodiscard]] int Count() const noexcept { return FCount; }

private:
    // The chains live apart from the keys: a lookup walks 12-byte links that
    // stay in the cache for large tables, and reads a key only when its
    // hash matches.
    struct TLink {
        std::uint32_t Hash;
        int Index;
        int Next;
    };

    [[nodiscard]] static std::uint32_t HashOf(StringView key) noexcept;
    [[nodiscard]] std::size_t BucketOf(std::uint32_t hash) const noexcept {
        return hash & (FBuckets.size() - 1);
    }
    void Grow();

    std::vector<int> FBuckets;
    std::vector<TLink> FLinks;
    std::vector<String> FKeys;
    int FFree = -1;
    int FCount = 0;
};

} // namespace rtl
