// libFuzzer target for the text form parser and converters: text to binary;
// what converts must convert back to text and to the same binary again
// (else it traps), and is read as components too.

#include "../platform/rtl/StreamingFixture.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/MemoryStream.h"
#include "platform/rtl/ObjectText.h"
#include "platform/rtl/Reader.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

bool SameContent(rtl::TMemoryStream& a, rtl::TMemoryStream& b) {
    return a.Size() == b.Size() &&
           std::memcmp(a.Memory(), b.Memory(), static_cast<std::size_t>(a.Size())) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    streamfix::RegisterFixtureClasses();
    rtl::TMemoryStream input, binary;
    input.WriteBuffer(data, static_cast<std::int64_t>(size));
    input.SetPosition(0);
    try {
        rtl::ObjectTextToBinary(&input, &binary);
    } catch (const rtl::Exception&) {
        return 0;
    }
    rtl::TMemoryStream text, again;
    try {
        binary.SetPosition(0);
        rtl::ObjectBinaryToText(&binary, &text);
        text.SetPosition(0);
        rtl::ObjectTextToBinary(&text, &again);
    } catch (const rtl::Exception&) {
        __builtin_trap();
    }
    if (!SameContent(binary, again))
        __builtin_trap();
    try {
        binary.SetPosition(0);
        rtl::TReader reader(&binary);
        reader.ReadRootComponent(nullptr)->Free();
    } catch (const rtl::Exception&) {
    }
    return 0;
}
