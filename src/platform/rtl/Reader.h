#pragma once

// The form reader: reads a binary form into components. Values come in the
// order and layout the writer (Writer.h) produces; every length in the
// stream is checked against the bytes that are left, and nesting is capped
// (MaxFilerNesting), so a damaged stream raises EReadError instead of
// allocating or recursing without bound.
//
// Reading a root: the signature, the root's record, its properties, then its
// children, each created from its class name (the classes of the root's
// published fields first, then the class registry) and inserted into the
// child owner. Component references and the values they name are collected
// and fixed up once the whole root is read; then Loaded runs, the root first
// and the others in stream order. Event properties bind to the root's
// published methods by name.

#include "platform/rtl/Filer.h"
#include "platform/rtl/Published.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace rtl {

class TCollection;
class TCustomMemoryStream;
class TMemoryStream;

class TReader : public TFiler {
    RTL_CLASS(TReader, TFiler)
public:
    explicit TReader(TStream* stream, int bufSize = 4096);
    // Gives the bytes read ahead back to the stream.
    ~TReader() override;

    void SetRoot(TComponent* value) override;
    void DefineProperty(StringView name, const TReaderProc& readData, const TWriterProc& writeData,
                        bool hasData) override;
    void DefineBinaryProperty(StringView name, const TStreamProc& readData, const TStreamProc& writeData,
                              bool hasData) override;
    void FlushBuffer() override;

    // The position in the stream of the next byte to read; setting it
    // discards what was read ahead.
    [[nodiscard]] std::int64_t Position() const;
    void SetPosition(std::int64_t value);

    // The component that components read next are inserted into, and their parent.
    [[nodiscard]] TComponent* Owner() const noexcept { return FOwner; }
    void SetOwner(TComponent* value) noexcept { FOwner = value; }
    [[nodiscard]] TComponent* Parent() const noexcept { return FParent; }
    void SetParent(TComponent* value) noexcept { FParent = value; }
    // The last name of the property being read while DefineProperties runs;
    // the defined property that reads it clears it.
    [[nodiscard]] const String& PropName() const noexcept { return FPropName; }
    void SetPropName(const String& value) { FPropName = value; }

    // --- components
    // Reads the signature and the root record into root, or into a new
    // instance of the stream's class when root is nullptr (freed again when
    // reading fails). Returns the root.
    TComponent* ReadRootComponent(TComponent* root);
    // Reads one component record and its children; a component record with
    // ffInherited names an existing component of the owner.
    TComponent* ReadComponent(TComponent* component);
    // The properties and children of instance (TComponent::ReadState).
    void ReadData(TComponent* instance);
    // Reads one property name and value into instance.
    virtual void ReadProperty(TPersistent* instance);
    // Reads the value of a published property into it.
    virtual void ReadPropValue(TPersistent* instance, const TPropInfo* propInfo);

    // --- values
    [[nodiscard]] TValueType NextValue();
    TValueType ReadValue();
    // Raises "Invalid property value" unless the next value is of that type.
    void CheckValue(TValueType value);
    [[nodiscard]] bool EndOfList();
    void ReadListBegin();
    void ReadListEnd();
    void ReadSignature();
    void ReadPrefix(TFilerFlags& flags, int& childPos);
    // A short string (length byte, UTF-8): names and identifiers.
    String ReadStr();
    [[nodiscard]] std::int32_t ReadInteger();
    [[nodiscard]] std::int64_t ReadInt64();
    [[nodiscard]] bool ReadBoolean();
    // A one-character string.
    [[nodiscard]] char16_t ReadChar();
    // vaExtended or vaDouble; the other floating-point types and integers too.
    [[nodiscard]] double ReadFloat();
    [[nodiscard]] double ReadDouble();
    [[nodiscard]] float ReadSingle();
    // The currency value, and its stored form (the value × 10000).
    [[nodiscard]] double ReadCurrency();
    [[nodiscard]] std::int64_t ReadCurrencyScaled();
    [[nodiscard]] double ReadDate();
    // Any of the four string types.
    [[nodiscard]] String ReadString();
    // An identifier; False, True, nil and Null by their own value types.
    [[nodiscard]] String ReadIdent();
    // The elements of a set of setType's element enumeration, as a bit mask.
    [[nodiscard]] std::int64_t ReadSet(const TTypeInfo* setType);
    // The set's element names as stored.
    [[nodiscard]] std::vector<String> ReadSetNames();
    // A binary value's bytes.
    [[nodiscard]] std::vector<std::uint8_t> ReadBinary();
    // The same into a memory stream (its position at 0): a defined binary
    // property's bytes are read once, not copied again.
    void ReadBinary(TMemoryStream& data);
    void ReadCollection(TCollection* collection);
    void SkipValue();
    // Exactly count bytes, or EReadError "Stream read error".
    void Read(void* buffer, std::int64_t count);

    // The bytes between the position and the end of the stream.
    [[nodiscard]] std::int64_t BytesLeft() const noexcept {
        return static_cast<std::int64_t>(FBufEnd - FBufPos) + FStreamLeft;
    }

protected:
    [[noreturn]] static void PropValueError();
    [[noreturn]] static void PropertyError(StringView name);
    // Counts one level of nesting for the lifetime of a guard.
    class TNesting {
    public:
        explicit TNesting(TReader& reader);
        ~TNesting() { --FReader.FNesting; }
        TNesting(const TNesting&) = delete;
        TNesting& operator=(const TNesting&) = delete;

    private:
        TReader& FReader;
    };

private:
    template <typename T>
    T ReadRaw();
    std::uint8_t ReadByte();
    [[nodiscard]] bool FillBuffer();
    // A binary value of a memory-backed form handed to readData where it
    // lies; the reader continues after it whatever readData does.
    void ReadBinaryInPlace(TCustomMemoryStream& source, const TStreamProc& readData);
    // Checks that a length read from the stream fits in what is left.
    void CheckLength(std::int64_t count, int unitSize) const;
    String ReadChars(TValueType type);
    void SkipBytes(std::int64_t count);
    void SkipSetBody();
    void SkipCollectionBody();
    void SkipListBody();
    void SkipProperty();

    void ReadPropertyPath(TPersistent*& instance, const String& path);
    void ReadObjectProp(TPersistent* instance, const TPropInfo* propInfo);
    void ReadMethodProp(TPersistent* instance, const TPropInfo* propInfo);
    void ReadIntegerProp(TPersistent* instance, const TPropInfo* propInfo);
    void ReadFloatProp(TPersistent* instance, const TPropInfo* propInfo);
    [[nodiscard]] TClass FindComponentClass(const String& className);
    TComponent* CreateComponent(const String& className, const String& name, TFilerFlags flags);
    [[nodiscard]] String FindUniqueName(const String& name) const;
    void AddFixup(TPersistent* instance, const TPropInfo* propInfo, String name);
    void DoFixupReferences();
    void RemoveFixups() noexcept;
    void AddLoaded(TComponent* component);
    static void CallLoaded(const std::vector<TComponent*>& components);
    friend void NotifyGlobalLoading();

    // What is buffered: FBuffer, or a form in memory where it lies.
    std::vector<std::uint8_t> FBuffer;
    const std::uint8_t* FBufData = nullptr;
    TCustomMemoryStream* FMemory = nullptr;
    std::size_t FBufPos = 0;
    std::size_t FBufEnd = 0;
    std::int64_t FStreamLeft = 0;
    TComponent* FOwner = nullptr;
    TComponent* FParent = nullptr;
    String FPropName;
    int FNesting = 0;
    std::vector<TComponent*> FLoaded;
    std::unordered_map<String, TClass> FClassCache;
};

// --- names known outside one root (forms, data modules)

using TFindGlobalComponent = TComponent* (*)(StringView name);
void RegisterFindGlobalComponentProc(TFindGlobalComponent proc);
void UnregisterFindGlobalComponentProc(TFindGlobalComponent proc);
// Asks the registered procedures in turn; nullptr when none knows the name.
[[nodiscard]] TComponent* FindGlobalComponent(StringView name);

// Several roots read as one (an inherited form from the resources of each
// of its classes): while a global loading runs, readers leave Loaded to
// NotifyGlobalLoading, which calls it once for every component read, in
// order. EndGlobalLoading closes the bracket (and forgets the components
// when reading failed before the notification).
void BeginGlobalLoading();
void NotifyGlobalLoading();
void EndGlobalLoading();

} // namespace rtl
