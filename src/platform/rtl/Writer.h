#pragma once

// The form writer: writes components as a binary form. Integers take the
// smallest of the integer types; False, True, nil and Null their own value
// types; a string that is ASCII and at most 255 characters long is a
// vaString, any other the shorter of vaUTF8String and vaWString (UTF-8 on a
// tie). Floating-point properties are written as vaExtended, except single
// (vaSingle), currency (vaCurrency) and TDateTime (vaDate).
//
// Published properties are written in declaration order when their stored
// test holds and their value differs from the default (or, when writing a
// descendant, from the ancestor's value); defined properties follow.

#include "platform/rtl/Filer.h"
#include "platform/rtl/Published.h"

#include <cstdint>
#include <vector>

namespace rtl {

class TCollection;

class TWriter : public TFiler {
    RTL_CLASS(TWriter, TFiler)
public:
    explicit TWriter(TStream* stream, int bufSize = 4096);
    // Writes what is still buffered.
    ~TWriter() override;

    void SetRoot(TComponent* value) override;
    void DefineProperty(StringView name, const TReaderProc& readData, const TWriterProc& writeData,
                        bool hasData) override;
    void DefineBinaryProperty(StringView name, const TStreamProc& readData, const TStreamProc& writeData,
                              bool hasData) override;
    void FlushBuffer() override;

    [[nodiscard]] std::int64_t Position() const;

    // --- components
    void WriteRootComponent(TComponent* root);
    // Writes root with only what differs from ancestor (an instance of the
    // class root descends from, or nullptr).
    void WriteDescendent(TComponent* root, TComponent* ancestor);
    void WriteComponent(TComponent* component);
    // The record, properties and children of instance (TComponent::WriteState).
    void WriteData(TComponent* instance);
    virtual void WriteProperties(TPersistent* instance);
    virtual void WriteProperty(TPersistent* instance, const TPropInfo* propInfo);

    // --- values
    void WriteSignature();
    void WritePrefix(TFilerFlags flags, int childPos);
    void WriteValue(TValueType value);
    void WriteListBegin();
    void WriteListEnd();
    // A short string (length byte, UTF-8); raises EWriteError beyond 255 bytes.
    void WriteStr(StringView text);
    void WriteInteger(std::int64_t value);
    void WriteBoolean(bool value);
    void WriteChar(char16_t value);
    void WriteString(StringView text);
    void WriteWideString(StringView text);
    void WriteIdent(StringView ident);
    void WriteFloat(double value);
    void WriteDouble(double value);
    void WriteSingle(float value);
    // Raises EWriteError for NaN and the infinities; beyond the currency
    // range the value is clamped.
    void WriteCurrency(double value);
    [[nodiscard]] static std::int64_t CurrencyScaled(double value);
    // The currency's stored form (the value × 10000).
    void WriteCurrencyScaled(std::int64_t scaled);
    void WriteDate(double value);
    void WriteBinary(const void* data, std::int64_t count);
    // A set value of setType from a bit mask.
    void WriteSet(const TTypeInfo* setType, std::int64_t value);
    // Element names as given (text conversion).
    void WriteSetNames(const std::vector<String>& names);
    void WriteCollection(TCollection* collection);
    void Write(const void* buffer, std::int64_t count);

    // The path of the persistent object whose properties are being written
    // ("Font." while writing a font's properties).
    [[nodiscard]] const String& PropPath() const noexcept { return FPropPath; }

protected:
    // Writes PropPath + name as the name of the property that follows.
    void WritePropName(StringView name);

private:
    void WriteOrdProp(TPersistent* instance, const TPropInfo* propInfo, TPersistent* ancestor);
    void WriteFloatProp(TPersistent* instance, const TPropInfo* propInfo, TPersistent* ancestor);
    void WriteStrProp(TPersistent* instance, const TPropInfo* propInfo, TPersistent* ancestor);
    void WriteInt64Prop(TPersistent* instance, const TPropInfo* propInfo, TPersistent* ancestor);
    void WriteMethodProp(TPersistent* instance, const TPropInfo* propInfo, TPersistent* ancestor);
    void WriteObjectProp(TPersistent* instance, const TPropInfo* propInfo, TPersistent* ancestor);
    void WriteNestedProperties(TPersistent* value, const TPropInfo* propInfo, TPersistent* ancestorValue);
    [[nodiscard]] String ComponentReference(TComponent* component) const;
    [[nodiscard]] bool SameCollection(TCollection* collection, TCollection* ancestor);
    void WriteChildren(TComponent* instance);

    std::vector<std::uint8_t> FBuffer;
    String FPropPath;
    TComponent* FRootAncestor = nullptr;
    int FChildPos = -1; // the position to write with ffChildPos, -1 for none
    int FNesting = 0;
};

} // namespace rtl
