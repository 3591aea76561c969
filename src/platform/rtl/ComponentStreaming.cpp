/*
 * Moves components between streams and the program's RCDATA resources by putting a TReader or
 * TWriter over the stream and giving it the root component. The resource-file form wraps
 * WriteComponent in a short header, and the header's size double word is filled in after the body
 * is written. Reading that form checks the header, skips the name and checks the size before the
 * body is read. Inherited forms are read one class at a time, from the oldest ancestor below
 * rootAncestor down to the instance's own class, all within one global loading.
 */
#include "platform/rtl/ComponentStreaming.h"

#include "platform/rtl/Component.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/MemoryStream.h"
#include "platform/rtl/Reader.h"
#include "platform/rtl/ResourceStream.h"
#include "platform/rtl/StringUtils.h"
#include "platform/rtl/Writer.h"

#include <cstdint>

namespace rtl {

namespace {

constexpr std::uint16_t ResourceFlags = 0x1030;

// Ends a global loading without running Loaded when reading failed.
class TGlobalLoadingScope {
public:
    TGlobalLoadingScope() { BeginGlobalLoading(); }
    ~TGlobalLoadingScope() { EndGlobalLoading(); }
    TGlobalLoadingScope(const TGlobalLoadingScope&) = delete;
    TGlobalLoadingScope& operator=(const TGlobalLoadingScope&) = delete;
};

// Recurses into the parent class first, so an ancestor's resource is read before its descendants'
// into the same instance. The walk stops at TComponent, at rootAncestor or at the top of the
// chain.
bool ReadClassResource(TComponent* instance, TClass cls, TClass rootAncestor, HINST module) {
    if (!cls || cls == TComponent::StaticClass() || cls == rootAncestor)
        return false;
    bool found = ReadClassResource(instance, cls->Parent, rootAncestor, module);
    String name = cls->ClassName();
    // A class without a resource adds nothing but keeps what its ancestors found.
    if (!FindResource(module, name, RT_RCDATA))
        return found;
    TResourceStream stream(module, name, RT_RCDATA);
    TReader reader(&stream);
    reader.ReadRootComponent(instance);
    return true;
}

} // namespace

TComponent* ReadComponent(TStream* stream, TComponent* instance) {
    TReader reader(stream);
    return reader.ReadRootComponent(instance);
}

void WriteComponent(TStream* stream, TComponent* instance) {
    WriteDescendent(stream, instance, nullptr);
}

void WriteDescendent(TStream* stream, TComponent* instance, TComponent* ancestor) {
    TWriter writer(stream);
    writer.WriteDescendent(instance, ancestor);
}

void WriteComponentRes(TStream* stream, StringView resName, TComponent* instance) {
    // The name is stored in upper case as UTF-8, and its zero byte is written with it.
    std::string name = StringToUtf8(UpperCase(resName));
    std::uint8_t head[3] = {0xFF, 10, 0};
    stream->WriteBuffer(head, 3);
    stream->WriteBuffer(name.c_str(), static_cast<std::int64_t>(name.size()) + 1);
    stream->WriteData(ResourceFlags);
    // The body's size is not known yet. A zero is written here, then overwritten with end - start,
    // and the stream is left at the end of the body.
    std::int64_t sizeAt = stream->Position();
    stream->WriteData(std::uint32_t{0});
    std::int64_t start = stream->Position();
    WriteComponent(stream, instance);
    std::int64_t end = stream->Position();
    stream->SetPosition(sizeAt);
    stream->WriteData(static_cast<std::uint32_t>(end - start));
    stream->SetPosition(end);
}

TComponent* ReadComponentRes(TStream* stream, TComponent* instance) {
    std::uint8_t head[3];
    stream->ReadBuffer(head, 3);
    if (head[0] != 0xFF || head[1] != 10 || head[2] != 0)
        throw EReadError(String(SInvalidImage));
    // The name, up to its zero byte; a resource name is at most 255 bytes.
    std::uint8_t c = 1;
    // c starts non-zero, so the first byte is always read. The loop ends after the zero byte, and
    // it raises once 257 bytes have been read without one.
    for (int length = 0; c != 0; ++length) {
        if (length > 256)
            throw EReadError(String(SInvalidImage));
        stream->ReadBuffer(&c, 1);
    }
    std::uint16_t flags = 0;
    std::uint32_t size = 0;
    stream->ReadData(flags);
    stream->ReadData(size);
    // The flags word is read but not checked. The size only has to fit in what remains of the
    // stream; the form is then read from the current position.
    if (size > stream->Size() - stream->Position())
        throw EReadError(String(SReadError));
    return ReadComponent(stream, instance);
}

TComponent* ReadComponentRes(StringView resName, TComponent* instance) {
    // No resource header is expected here, because the resource stream holds the binary form
    // itself.
    TResourceStream stream(HInstance, resName, RT_RCDATA);
    return ReadComponent(&stream, instance);
}

bool InitInheritedComponent(TComponent* instance, TClass rootAncestor, HINST module) {
    bool found = false;
    {
        // The scope ends the global loading when the block closes, even when a read raises.
        // NotifyGlobalLoading is reached only if every read succeeded.
        TGlobalLoadingScope loading;
        found = ReadClassResource(instance, instance->ClassType(), rootAncestor, module);
        NotifyGlobalLoading();
    }
    return found;
}

void ReadInheritedComponent(TComponent* instance, TClass rootAncestor, HINST module) {
    if (!InitInheritedComponent(instance, rootAncestor, module))
        throw EResNotFound(Format(SResNotFound, {StringView(instance->ClassName())}));
}

} // namespace rtl
