#pragma once

// The form-less tree of panels, shapes and a paint box that the golden
// picture shows (golden/ControlTree.pam: 240 x 160, BGRA words), shared by
// the headless golden test and the desktop test that shows it under X.

#include "platform/vcl/CustomPanel.h"
#include "platform/win/WinTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vcl::testtree {

inline constexpr int TreeWidth = 240;
inline constexpr int TreeHeight = 160;

// The tree in host (at its top left); freeing the root frees it all.
class TControlTree {
public:
    explicit TControlTree(win::HWND host);
    ~TControlTree();
    TControlTree(const TControlTree&) = delete;
    TControlTree& operator=(const TControlTree&) = delete;

    [[nodiscard]] TPanel* Root() const noexcept { return FRoot; }
    // Paints the host and every window of the tree now.
    void Update();

private:
    class TCross;
    std::unique_ptr<TCross> FCross;
    TPanel* FRoot = nullptr;
};

[[nodiscard]] std::string GoldenPath();
// The reference picture's pixels, row by row (0xAARRGGBB); empty when unreadable.
[[nodiscard]] std::vector<std::uint32_t> ReadGolden();
bool WriteGolden(const std::vector<std::uint32_t>& pixels);

} // namespace vcl::testtree
