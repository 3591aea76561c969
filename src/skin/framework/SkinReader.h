#pragma once

// TSkinReader applies skin values (name=value pairs of a skin section) to
// the object a skin class styles. The name is a property path ("Font.Color",
// "Items[2].Caption"); the value is either native, read from its text by the
// property's kind, or a text-form value (starting with one of # ' ( < [ {),
// which the caller has converted to the binary property form in the
// reader's stream (SkinValueToBinary) and which is read from there.
//
// One reader serves all pairs of a section: for each, set the path, the
// value and its kind, put the binary form (or nothing) in the stream, set
// the position to 0 and call ReadProperty with the skin class's owner.

#include "platform/rtl/Reader.h"

namespace skin {

class TRdSkinClass;

// The first character decides: # ' ( < [ { make a text-form value.
[[nodiscard]] bool IsTextFormValue(rtl::StringView value) noexcept;

class TSkinReader : public rtl::TReader {
    RTL_CLASS(TSkinReader, rtl::TReader)
public:
    TSkinReader(rtl::TStream* stream, int bufSize);

    void SetSkin(TRdSkinClass* value) noexcept { FSkin = value; }
    [[nodiscard]] TRdSkinClass* Skin() const noexcept { return FSkin; }
    void SetPropPath(const rtl::String& value) { FPropPath = value; }
    [[nodiscard]] const rtl::String& PropPath() const noexcept { return FPropPath; }
    void SetPropValue(const rtl::String& value) { FPropValue = value; }
    [[nodiscard]] const rtl::String& PropValue() const noexcept { return FPropValue; }
    void SetNativeValue(bool value) noexcept { IsNativeValue = value; }

    // Walks PropPath from instance and sets the property it names. A path
    // through a name that is not published, not an object, ignored by the
    // skin class, or an item index that is negative or beyond the
    // collection changes nothing. A name that no published or defined
    // property takes is reported at design time (see below).
    void ReadProperty(rtl::TPersistent* instance) override;
    // Sets one property from the native text or the binary form. Raises
    // EReadError "Invalid Ident value: <path>=<value>" for an integer that
    // is neither a number nor a registered identifier.
    void ReadPropValue(rtl::TPersistent* instance, const rtl::TPropInfo* propInfo) override;

    // Asked at design time, when a skin names a property that does not
    // exist, with "Property <component>.<path> does not exist"; true
    // (Ignore) silences it until the registered resources change. The
    // default shows a message box whose Cancel button is Ignore.
    using TMissingPropertyPrompt = bool (*)(const rtl::String& message);
    static TMissingPropertyPrompt SetMissingPropertyPrompt(TMissingPropertyPrompt prompt) noexcept;

    // Applies one pair through a reader of its own, as LoadSkinValue does
    // (tools and tests).
    static void Apply(TRdSkinClass& skin, const rtl::String& path, const rtl::String& value);

private:
    [[nodiscard]] rtl::TPersistent* WalkPath(rtl::TPersistent* instance, rtl::String& last);
    void ReadDefinedProperty(rtl::TPersistent* instance, const rtl::String& name);
    void ReadNativeValue(rtl::TPersistent* instance, const rtl::TPropInfo* propInfo);
    void ReadBinaryValue(rtl::TPersistent* instance, const rtl::TPropInfo* propInfo);
    void SetIntegerIdent(rtl::TPersistent* instance, const rtl::TPropInfo* propInfo,
                         const rtl::String& ident);
    void PropertyMissing() const;
    [[nodiscard]] bool IsIgnored(const rtl::String& name) const;

    rtl::String FPropPath;
    rtl::String FPropValue;
    bool IsNativeValue = true;
    TRdSkinClass* FSkin = nullptr;
};

} // namespace skin
