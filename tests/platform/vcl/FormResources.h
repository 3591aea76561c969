#pragma once

// Form resources for the form and application tests: a text form compiled
// to its binary form and registered as the program's RCDATA resource.

#include "platform/rtl/MemoryStream.h"
#include "platform/rtl/ObjectText.h"
#include "platform/rtl/Resources.h"

#include <cstdint>
#include <list>
#include <string_view>
#include <vector>

namespace vcl::test {

inline void RegisterForm(const char16_t* name, std::string_view text) {
    // The registry keeps the pointer: the bytes stay for the life of the process.
    static std::list<std::vector<std::uint8_t>> kept;
    rtl::TMemoryStream input, output;
    input.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
    input.SetPosition(0);
    rtl::ObjectTextToBinary(&input, &output);
    const auto* bytes = static_cast<const std::uint8_t*>(output.Memory());
    auto& copy = kept.emplace_back(bytes, bytes + output.Size());
    rtl::RegisterResource(rtl::HInstance, name, rtl::RT_RCDATA, copy.data(), copy.size());
}

} // namespace vcl::test
