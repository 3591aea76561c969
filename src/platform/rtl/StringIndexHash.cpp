/*
 * Stores key/index pairs by separate chaining, where links are indexes into the parallel FLinks
 * and FKeys vectors and -1 ends a chain. Add pushes each entry at its bucket's head, reusing a
 * slot from the free list that Remove threads through the Next fields of removed links. Find walks
 * one chain and keeps the smallest matching index. The bucket count starts at 256 and only
 * doubles, so it stays a power of two and BucketOf can mask the hash.
 */
#include "platform/rtl/StringIndexHash.h"

#include <algorithm>
#include <climits>

namespace rtl {

namespace {

constexpr std::size_t kInitialBuckets = 256;

} // namespace

TStringIndexHash::TStringIndexHash() : FBuckets(kInitialBuckets, -1) {}

void TStringIndexHash::Clear() {
    // The buckets keep their grown size. Both vectors are emptied, so the free list points nowhere
    // valid and FFree must go back to -1.
    std::fill(FBuckets.begin(), FBuckets.end(), -1);
    FLinks.clear();
    FKeys.clear();
    FFree = -1;
    FCount = 0;
}

// FNV-1a over the code units: cheap, and spreads the similar keys of an INI
// section ("Item1", "Item2", ...) over the buckets.
std::uint32_t TStringIndexHash::HashOf(StringView key) noexcept {
    std::uint32_t hash = 2166136261u;
    for (char16_t c : key) {
        hash = (hash ^ (c & 0xFFu)) * 16777619u;
        hash = (hash ^ (c >> 8)) * 16777619u;
    }
    return hash;
}

void TStringIndexHash::Add(String key, int index) {
    // Growing before the insert keeps the table at no more than one entry per bucket on average:
    // with 256 buckets, the 257th Add grows the table to 512.
    if (static_cast<std::size_t>(FCount) >= FBuckets.size())
        Grow();
    const std::uint32_t hash = HashOf(key);
    int& head = FBuckets[BucketOf(hash)];
    // The new link points at the old head, so each entry is pushed to the front of its chain.
    const TLink link{hash, index, head};
    if (FFree >= 0) {
        const int slot = FFree;
        FFree = FLinks[static_cast<std::size_t>(slot)].Next;
        FLinks[static_cast<std::size_t>(slot)] = link;
        FKeys[static_cast<std::size_t>(slot)] = std::move(key);
        head = slot;
    } else {
        head = static_cast<int>(FLinks.size());
        FLinks.push_back(link);
        FKeys.push_back(std::move(key));
    }
    ++FCount;
}

bool TStringIndexHash::Remove(StringView key, int index) {
    const std::uint32_t hash = HashOf(key);
    // Walks through a pointer to the previous Next field (or the bucket head), so unlinking the
    // first entry of a chain needs no special case.
    int* link = &FBuckets[BucketOf(hash)];
    while (*link >= 0) {
        const int slot = *link;
        TLink& entry = FLinks[static_cast<std::size_t>(slot)];
        if (entry.Index == index && entry.Hash == hash && FKeys[static_cast<std::size_t>(slot)] == key) {
            *link = entry.Next;
            // Releases the key's storage while the slot waits on the free list for the next Add.
            FKeys[static_cast<std::size_t>(slot)].clear();
            entry.Next = FFree;
            FFree = slot;
            --FCount;
            return true;
        }
        link = &entry.Next;
    }
    return false;
}

int TStringIndexHash::Find(StringView key) const {
    const std::uint32_t hash = HashOf(key);
    int found = INT_MAX;
    for (int slot = FBuckets[BucketOf(hash)]; slot >= 0;) {
        const TLink& entry = FLinks[static_cast<std::size_t>(slot)];
        // The hash test filters most entries before the string compare, and Index < found skips
        // keys that could not lower the answer.
        if (entry.Hash == hash && entry.Index < found && FKeys[static_cast<std::size_t>(slot)] == key)
            found = entry.Index;
        slot = entry.Next;
    }
    return found == INT_MAX ? -1 : found;
}

void TStringIndexHash::Grow() {
    std::vector<int> buckets(FBuckets.size() * 2, -1);
    FBuckets.swap(buckets);
    // Re-chain every live entry; a chain's order does not matter, as a
    // lookup takes the lowest index of all its matches.
    for (int head : buckets)
        for (int slot = head; slot >= 0;) {
            TLink& entry = FLinks[static_cast<std::size_t>(slot)];
            const int next = entry.Next;
            int& bucket = FBuckets[BucketOf(entry.Hash)];
            entry.Next = bucket;
            bucket = slot;
            slot = next;
        }
}

} // namespace rtl
