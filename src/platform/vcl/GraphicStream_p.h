#pragma once

// Pictures that read a whole file format from a stream take everything from
// the stream's position to its end.

#include "platform/rtl/Stream.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vcl::graphic_p {

[[nodiscard]] inline std::vector<std::uint8_t> ReadRestOfStream(rtl::TStream* stream) {
    std::vector<std::uint8_t> bytes;
    if (!stream)
        return bytes;
    const std::int64_t left = std::max<std::int64_t>(stream->Size() - stream->Position(), 0);
    bytes.resize(static_cast<std::size_t>(left));
    bytes.resize(static_cast<std::size_t>(std::max<std::int64_t>(stream->Read(bytes.data(), left), 0)));
    return bytes;
}

} // namespace vcl::graphic_p
