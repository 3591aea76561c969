#pragma once

// How html_markup_fuzz reads an input: the first six bytes choose the
// layout, the link items and the mouse point, the rest is the markup in
// UTF-8. Shared with the unit tests, which replay the inputs the fuzzer
// found.

#include "platform/rtl/String.h"
#include "skin/controls/HtmlDrawText.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace htmlfuzz {

inline constexpr int W = 160;
inline constexpr int H = 80;
inline constexpr int MaxItems = 3;

struct TItemChoice {
    int MaxLine = -1;
    bool FixedWidth = false;
    bool Background = false;
};

struct TInput {
    skin::THtmlDrawParams Params;
    vcl::TRect Rect{};
    int LinkCount = 0;
    TItemChoice Items[MaxItems];
    rtl::String Markup;
};

// False for inputs too short or too long to use.
inline bool DecodeInput(const std::uint8_t* data, std::size_t size, TInput& input) {
    if (size < 6 || size > 4096)
        return false;
    const std::uint8_t layout = data[0];
    const std::uint8_t flags = data[1];
    skin::THtmlDrawParams& params = input.Params;
    params.Alignment = static_cast<vcl::TAlignment>(layout % 3);
    params.Ellipsis = static_cast<skin::THtmlEllipsis>((layout >> 2) % 4);
    params.WordWrap = (flags & 1) == 0;
    params.WrapChar = (flags & 2) != 0;
    params.ShowPrefix = (flags & 4) != 0;
    params.LineSpacing = (flags >> 3 & 3) * 3 - 2;
    params.HoverLink = (flags >> 5 & 3) - 1;
    params.XPos = data[2] % (W + 8) - 4;
    params.YPos = data[3] % (H + 8) - 4;
    if (data[2] == 0xFF)
        params.XPos = params.YPos = -1;
    input.LinkCount = data[4] % 4;
    for (int i = 0; i < MaxItems; ++i) {
        input.Items[i].MaxLine = int(data[4] >> (2 + i) & 3) - 1;
        input.Items[i].FixedWidth = (data[5] >> i & 1) != 0;
        input.Items[i].Background = (data[5] >> (3 + i) & 1) != 0;
    }
    input.Rect = {layout >> 4, 2, W - (data[5] >> 6) * 40, H - 2};
    input.Markup = rtl::Utf8ToString(std::string_view(reinterpret_cast<const char*>(data) + 6, size - 6));
    return true;
}

} // namespace htmlfuzz
