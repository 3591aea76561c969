#pragma once

// Component references read from a stream wait in a per-thread list until
// their root is read whole. An object that is freed before then (a
// collection item replaced by a later value) takes its entries with it.

namespace rtl {
class TPersistent;
}

namespace rtl::detail {

void RemoveFixupsOf(const TPersistent* instance) noexcept;

} // namespace rtl::detail
