#pragma once

// Per-thread scratch rows: drawing converts a row of pixels into a buffer,
// works on it and writes it back, on whatever thread draws. Each Tag (a
// type local to its user) names one buffer per thread, so a routine that
// needs two rows at once takes two tags and they never alias, and no two
// files share a buffer; a buffer only grows.

#include <cstddef>
#include <vector>

namespace pixel {

template <typename T, typename Tag>
[[nodiscard]] T* ThreadRowBuffer(std::size_t n) {
    thread_local std::vector<T> buffer;
    if (buffer.size() < n)
        buffer.resize(n);
    return buffer.data();
}

} // namespace pixel
