#pragma once

// The common base of the form reader and writer: the binary form's value
// types and component prefix flags, the roots a stream is read or written
// against, and defined properties (data a class stores that is not a
// published property, such as a string list's lines).

#include "platform/rtl/Persistent.h"
#include "platform/rtl/Set.h"
#include "platform/rtl/String.h"
#include "platform/rtl/TypeInfo.h"

#include <cstdint>
#include <functional>

namespace rtl {

class TComponent;
class TReader;
class TStream;
class TWriter;

// The type byte in front of every value of a binary form. The order is the
// class library's and is part of the format.
enum TValueType : std::uint8_t {
    vaNull,
    vaList,
    vaInt8,
    vaInt16,
    vaInt32,
    vaExtended,
    vaString,
    vaIdent,
    vaFalse,
    vaTrue,
    vaBinary,
    vaSet,
    vaLString,
    vaNil,
    vaCollection,
    vaSingle,
    vaCurrency,
    vaDate,
    vaWString,
    vaInt64,
    vaUTF8String,
    vaDouble
};
inline constexpr std::uint8_t vaLastValueType = vaDouble;

// A component record may start with the byte $F0 | flags.
RTL_ENUM(TFilerFlag, ffInherited, ffChildPos, ffInline)
using TFilerFlags = TSet<TFilerFlag>;

// "TPF0": the first four bytes of every binary form.
inline constexpr std::uint8_t FilerSignature[4] = {'T', 'P', 'F', '0'};

using TReaderProc = std::function<void(TReader* reader)>;
using TWriterProc = std::function<void(TWriter* writer)>;
using TStreamProc = std::function<void(TStream* stream)>;

// The messages of the form streaming errors.
inline constexpr StringView SReadError = u"Stream read error";
inline constexpr StringView SInvalidImage = u"Invalid stream format";
inline constexpr StringView SInvalidPropertyValue = u"Invalid property value";
inline constexpr StringView SInvalidPropertyPath = u"Invalid property path";
inline constexpr StringView SUnknownProperty = u"Property %s does not exist";
inline constexpr StringView SPropertyException = u"Error reading %s%s%s: %s";
inline constexpr StringView SClassNotFound = u"Class %s not found";
inline constexpr StringView SDuplicateName = u"A component named %s already exists";
inline constexpr StringView SMethodNotFound = u"Method '%s' not found";
inline constexpr StringView SAncestorNotFound = u"Ancestor for '%s' not found";
inline constexpr StringView SNestingTooDeep = u"Nesting too deep";

// Components, lists, collections and nested property objects may nest this
// deep in a stream or a text form; deeper input is refused as malformed.
inline constexpr int MaxFilerNesting = 100;

class TFiler : public TObject {
    RTL_CLASS(TFiler, TObject)
public:
    // The stream is borrowed; bufSize is the size of the reader's or
    // writer's buffer (at least 16 bytes are used).
    TFiler(TStream* stream, int bufSize);

    [[nodiscard]] TStream* Stream() const noexcept { return FStream; }

    // The component whose resource is read or written (the form).
    [[nodiscard]] TComponent* Root() const noexcept { return FRoot; }
    virtual void SetRoot(TComponent* value) { FRoot = value; }
    // The component that names are resolved against (component references
    // and event handlers); the root unless a nested root is being streamed.
    [[nodiscard]] TComponent* LookupRoot() const noexcept { return FLookupRoot; }
    // What the object being written descends from: its values are left out
    // where they equal the ancestor's. nullptr when writing without one and
    // always while reading.
    [[nodiscard]] TPersistent* Ancestor() const noexcept { return FAncestor; }
    void SetAncestor(TPersistent* value) noexcept { FAncestor = value; }
    [[nodiscard]] bool IgnoreChildren() const noexcept { return FIgnoreChildren; }
    void SetIgnoreChildren(bool value) noexcept { FIgnoreChildren = value; }

    // A property stored through its own reader and writer procedures. The
    // reader runs readData when the property being read has this name; the
    // writer writes the name and runs writeData when hasData is true.
    virtual void DefineProperty(StringView name, const TReaderProc& readData, const TWriterProc& writeData,
                                bool hasData) = 0;
    // The same for a block of bytes, stored as a binary value.
    virtual void DefineBinaryProperty(StringView name, const TStreamProc& readData,
                                      const TStreamProc& writeData, bool hasData) = 0;
    // Hands buffered bytes to the stream (writer) or gives unread bytes back
    // to it (reader), so the stream's position is the filer's.
    virtual void FlushBuffer() = 0;

protected:
    TStream* FStream;
    int FBufSize;
    TComponent* FRoot = nullptr;
    TComponent* FLookupRoot = nullptr;
    TPersistent* FAncestor = nullptr;
    bool FIgnoreChildren = false;
};

} // namespace rtl
