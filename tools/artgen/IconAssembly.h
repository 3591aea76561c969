#pragma once

// Icon files with PNG entries, and the icon-group directory a program's
// icon resource is made of (its entries are separate icon resources that
// the directory names by number).

#include <cstdint>
#include <string>
#include <vector>

namespace artgen {

struct TIconEntry {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Png; // the whole PNG file
};

// Reads the entry's size from its PNG header; std::runtime_error if it is
// no PNG or larger than an icon entry can say (256).
[[nodiscard]] TIconEntry IconEntryFromPng(const std::string& path);

// An .ico file holding the entries in the given order.
[[nodiscard]] std::vector<std::uint8_t> AssembleIco(const std::vector<TIconEntry>& entries);

// The group directory: the same entries, each naming the icon resource
// firstId + its position.
[[nodiscard]] std::vector<std::uint8_t> AssembleIconGroup(const std::vector<TIconEntry>& entries,
                                                          int firstId);

} // namespace artgen
