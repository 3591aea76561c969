// libFuzzer target for the form reader on a small tree of components with a
// property of every kind. Besides crashes, leaks and undefined behaviour it
// traps when a form that loaded does not load again from what the writer
// made of it, or loads into something the writer writes differently.
// Binary-to-text conversion of the input runs too.

#include "../platform/rtl/StreamingFixture.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/MemoryStream.h"
#include "platform/rtl/ObjectText.h"
#include "platform/rtl/Reader.h"
#include "platform/rtl/Writer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

using streamfix::TBytes8;

TBytes8 Write(rtl::TComponent* root) {
    rtl::TMemoryStream stream;
    {
        rtl::TWriter writer(&stream);
        writer.WriteRootComponent(root);
    }
    return streamfix::BytesOf(stream);
}

rtl::TComponent* Read(const std::uint8_t* data, std::size_t size) {
    rtl::TMemoryStream stream;
    stream.WriteBuffer(data, static_cast<std::int64_t>(size));
    stream.SetPosition(0);
    rtl::TReader reader(&stream);
    return reader.ReadRootComponent(nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    streamfix::RegisterFixtureClasses();
    try {
        rtl::TMemoryStream input, text;
        input.WriteBuffer(data, static_cast<std::int64_t>(size));
        input.SetPosition(0);
        rtl::ObjectBinaryToText(&input, &text);
    } catch (const rtl::Exception&) {
    }
    rtl::TComponent* root = nullptr;
    try {
        root = Read(data, size);
    } catch (const rtl::Exception&) {
        return 0;
    }
    TBytes8 first = Write(root);
    root->Free();
    rtl::TComponent* again = nullptr;
    try {
        again = Read(first.data(), first.size());
    } catch (const rtl::Exception&) {
        __builtin_trap();
    }
    TBytes8 second = Write(again);
    again->Free();
    if (second != first)
        __builtin_trap();
    return 0;
}
