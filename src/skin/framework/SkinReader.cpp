/*
 * Applies one skin entry, a dotted property path with its value, to a skinned component through
 * the class library's streaming reader. Apply converts a text-form value into binary in a memory
 * stream and keeps any other value as text. ReadProperty then walks the path through class
 * properties and collection items to the object that owns the last name. Published properties are
 * set by kind, from text or from the stream. Other names go to the object's defined properties,
 * where picture handling decides whether a skin may replace the graphic. Unknown names are
 * reported only at design time, through a prompt that can be silenced until the registration stamp
 * changes.
 */
#include "skin/framework/SkinReader.h"

#include "platform/rtl/Collection.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FloatFormat.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/MemoryStream.h"
#include "platform/rtl/StringUtils.h"
#include "platform/vcl/Picture.h"
#include "platform/win/user/SystemInfo.h"
#include "platform/win/user/UserConstants.h"
#include "skin/framework/SkinClass.h"
#include "skin/framework/SkinFontHooks_p.h"
#include "skin/framework/SkinText.h"
#include "skin/imaging/RdgImage.h"
#include "skin/imaging/StringValueList.h"
#include "skin/resources/Resource.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <optional>

namespace skin {

RTL_IMPLEMENT_CLASS(TSkinReader)

namespace {

// Returns true when the user presses Cancel, which the caller takes as a request to stop asking.
bool AskMissingProperty(const rtl::String& message) {
    return win::MessageBoxW(nullptr, message.c_str(), u"Warning", win::MB_OKCANCEL | win::MB_ICONWARNING) ==
           win::IDCANCEL;
}

// Replaceable through SetMissingPropertyPrompt, where null restores the message box.
TSkinReader::TMissingPropertyPrompt MissingPropertyPrompt = &AskMissingProperty;
// The registration stamp at which the user chose Ignore; GUI thread only.
std::optional<std::uint64_t> SilencedAt;

// "Items[2]" -> "Items" and 2. Without an index (or with one that does not
// parse) index is empty.
rtl::String SplitIndex(const rtl::String& name, std::optional<int>& index) {
    // A bracket part that does not parse is still cut off: "A[x]" gives "A" with no index, while
    // "A" alone comes back unchanged.
    index.reset();
    if (name.empty() || name.back() != u']')
        return name;
    const auto open = name.rfind(u'[');
    if (open == rtl::String::npos)
        return name;
    int value = 0;
    if (rtl::TryStrToInt(rtl::StringView(name).substr(open + 1, name.size() - open - 2), value))
        index = value;
    return name.substr(0, open);
}

// A number as skin sections write it: "1.5", "1.5s", "45000.5d", and
// "12345c", a currency by its stored form (the value × 10000).
bool TryNotationFloat(rtl::StringView text, double& value) {
    if (text.empty())
        return false;
    // Setting the 0x20 bit lower-cases an ASCII letter, so S, C and D suffixes work too. Any other
    // ending is parsed as a whole number with the invariant settings.
    const char16_t suffix = static_cast<char16_t>(text.back() | 0x20);
    const rtl::TFormatSettings settings = rtl::InvariantFormatSettings();
    if (suffix != u's' && suffix != u'c' && suffix != u'd')
        return rtl::TryStrToFloat(text, value, settings);
    const rtl::StringView number = text.substr(0, text.size() - 1);
    if (suffix != u'c')
        return rtl::TryStrToFloat(number, value, settings);
    // For example, "12345c" reads as the integer 12345 and gives 1.2345. A fractional stored form
    // such as "12345.6c" is rounded to 12346 and gives 1.2346.
    std::int64_t scaled = 0;
    if (rtl::TryStrToInt64(number, scaled)) {
        value = static_cast<double>(scaled) / 10000.0;
        return true;
    }
    double stored = 0;
    if (!rtl::TryStrToFloat(number, stored, settings) || !std::isfinite(stored))
        return false;
    value = std::nearbyint(stored) / 10000.0;
    return true;
}

// What a float property can hold: a single has a smaller range.
bool FitsProperty(const rtl::TPropInfo* prop, double value) {
    // Infinite and NaN values pass, and only finite values beyond the single range are refused.
    // Double properties take any value.
    return prop->PropType->FloatType != rtl::ftSingle || !std::isfinite(value) || std::fabs(value) <= FLT_MAX;
}

// Lets a read-only class property still be read when the object it holds is a sub-component.
bool HoldsSubComponent(rtl::TPersistent* instance, const rtl::TPropInfo* prop) {
    if (prop->Kind() != rtl::tkClass)
        return false;
    auto* component = rtl::ObjectCast<rtl::TComponent>(rtl::GetObjectProp(instance, prop));
    return component && component->ComponentStyle().Contains(rtl::csSubComponent);
}

// A picture is marked as a skin's by the "SkinRcc" entry of its RDG image.
void MarkSkinPicture(TRdgImage* rdg) {
    // The entry's value is the current resource style name. With no style, an entry already
    // present is kept as it is.
    TStringValueList* values = rdg->Values();
    const rtl::String style = TResource::StyleName();
    if (style.empty() && values->IndexOfName(u"SkinRcc") >= 0)
        return;
    // An empty value would remove the entry, and with it the mark.
    if (style.empty())
        values->Add(u"SkinRcc=");
    else
        values->SetValues(u"SkinRcc", style);
}

} // namespace

// A leading #, quote, parenthesis, angle bracket, square bracket or brace marks the streaming text
// format's character codes, strings, lists, collections, sets or binary data. Such values are
// converted to binary before reading.
bool IsTextFormValue(rtl::StringView value) noexcept {
    if (value.empty())
        return false;
    switch (value.front()) {
    case u'#':
    case u'\'':
    case u'(':
    case u'<':
    case u'[':
    case u'{':
        return true;
    default:
        return false;
    }
}

TSkinReader::TSkinReader(rtl::TStream* stream, int bufSize) : TReader(stream, bufSize) {}

TSkinReader::TMissingPropertyPrompt
TSkinReader::SetMissingPropertyPrompt(TMissingPropertyPrompt prompt) noexcept {
    // Returns the previous prompt so that a caller can restore it.
    const TMissingPropertyPrompt previous = MissingPropertyPrompt;
    MissingPropertyPrompt = prompt ? prompt : &AskMissingProperty;
    return previous;
}

// Each call reads exactly one property with a fresh reader and stream. The walk starts at the
// skin's owner component.
void TSkinReader::Apply(TRdSkinClass& skin, const rtl::String& path, const rtl::String& value) {
    rtl::TMemoryStream stream;
    TSkinReader reader(&stream, 512);
    reader.SetSkin(&skin);
    reader.SetPropPath(path);
    reader.SetPropValue(value);
    reader.SetNativeValue(!IsTextFormValue(value));
    // A plain value stays as text and the stream stays empty. ReadDefinedProperty fills the stream
    // later if it needs binary data.
    if (!reader.IsNativeValue)
        SkinValueToBinary(value, &stream);
    reader.SetPosition(0);
    reader.ReadProperty(skin.Owner());
}

bool TSkinReader::IsIgnored(const rtl::String& name) const {
    return FSkin && FSkin->IgnoreValues()->IndexOf(name) >= 0;
}

// Every segment before the last must name a class property. The walk ends quietly on an ignored
// segment, whether checked by bare name or by the path so far, and on a non-class property, a null
// object, or an index outside a collection. A missing property is reported. An index on a
// non-collection is ignored. For example, "Font.Style" returns the Font object and sets last to
// "Style".
rtl::TPersistent* TSkinReader::WalkPath(rtl::TPersistent* instance, rtl::String& last) {
    for (std::size_t start = 0;;) {
        const auto dot = FPropPath.find(u'.', start);
        if (dot == rtl::String::npos) {
            last = FPropPath.substr(start);
            return instance;
        }
        std::optional<int> index;
        const rtl::String name = SplitIndex(FPropPath.substr(start, dot - start), index);
        if (IsIgnored(name) || IsIgnored(FPropPath.substr(0, dot)))
            return nullptr;
        const rtl::TPropInfo* prop = rtl::GetPropInfo(instance, name);
        if (!prop) {
            PropertyMissing();
            return nullptr;
        }
        if (prop->Kind() != rtl::tkClass)
            return nullptr;
        instance = rtl::ObjectCast<rtl::TPersistent>(rtl::GetObjectProp(instance, prop));
        if (!instance)
            return nullptr;
        if (auto* collection = rtl::ObjectCast<rtl::TCollection>(instance); collection && index) {
            if (*index < 0 || *index >= collection->Count())
                return nullptr;
            instance = collection->Items(*index);
        }
        start = dot + 1;
    }
}

void TSkinReader::ReadProperty(rtl::TPersistent* instance) {
    rtl::String last;
    rtl::TPersistent* target = WalkPath(instance, last);
    if (!target)
        return;
    // A published property is read and then passed to the font hooks. Any other name is tried as a
    // defined property.
    if (const rtl::TPropInfo* prop = rtl::GetPropInfo(target, last)) {
        ReadPropValue(target, prop);
        AfterSkinSetsProperty(target, last);
        return;
    }
    ReadDefinedProperty(target, last);
}

// A property the object defines itself, such as a picture's Data. A picture
// a skin did not put in place is kept unless the skin class forces skin
// pictures.
void TSkinReader::ReadDefinedProperty(rtl::TPersistent* instance, const rtl::String& name) {
    // With ForceUseSkinPic, an RDG graphic is cleared before loading and any other graphic is
    // replaced. Without it, only an RDG graphic carrying the SkinRcc mark is replaced. An empty
    // picture is always loaded.
    auto* picture = rtl::ObjectCast<vcl::TPicture>(instance);
    const bool force = FSkin && FSkin->ForceUseSkinPic();
    if (picture && picture->Graphic()) {
        auto* rdg = rtl::ObjectCast<TRdgImage>(picture->Graphic());
        if (rdg && force)
            picture->Assign(nullptr);
        else if (rdg ? rdg->Values()->IndexOfName(u"SkinRcc") < 0 : !force)
            return;
    }
    // A plain value is converted to binary only here, on first need, since defined properties read
    // from the stream.
    if (FStream->Size() == 0) {
        SkinValueToBinary(FPropValue, FStream);
        SetPosition(0);
    }
    SetPropName(name);
    instance->DefineProperties(this);
    // A name still set after DefineProperties means no defined property claimed it.
    if (!PropName().empty()) {
        SetPropName({});
        PropertyMissing();
        return;
    }
    if (picture)
        if (auto* rdg = rtl::ObjectCast<TRdgImage>(picture->Graphic()))
            MarkSkinPicture(rdg);
}

void TSkinReader::PropertyMissing() const {
    rtl::TComponent* component = FSkin ? FSkin->Component() : nullptr;
    // Only a component in the design state reports a missing property.
    if (!component || !component->ComponentState().Contains(rtl::csDesigning))
        return;
    // Names starting with # or / are comments.
    if (!FPropPath.empty() && (FPropPath.front() == u'#' || FPropPath.front() == u'/'))
        return;
    // A user's Ignore lasts until the resource registration stamp changes.
    const std::uint64_t stamp = TResource::RegistrationStamp();
    if (SilencedAt == stamp)
        return;
    const rtl::String path = component->Name() + u"." + FPropPath;
    if (MissingPropertyPrompt(rtl::Format(rtl::SUnknownProperty, {rtl::StringView(path)})))
        SilencedAt = stamp;
}

void TSkinReader::ReadPropValue(rtl::TPersistent* instance, const rtl::TPropInfo* propInfo) {
    // Read-only properties are skipped unless they hold a sub-component.
    if (!propInfo->Writable() && !HoldsSubComponent(instance, propInfo))
        return;
    if (IsNativeValue)
        ReadNativeValue(instance, propInfo);
    else
        ReadBinaryValue(instance, propInfo);
}

void TSkinReader::SetIntegerIdent(rtl::TPersistent* instance, const rtl::TPropInfo* propInfo,
                                  const rtl::String& ident) {
    std::int32_t value = 0;
    const rtl::TIdentToInt identToInt = rtl::FindIdentToInt(propInfo->PropType);
    // A type with no identifier converter, or a name it does not know, raises EReadError carrying
    // the path and the value.
    if (!identToInt || !identToInt(ident, value))
        throw rtl::EReadError(u"Invalid Ident value: " + FPropPath + u"=" + FPropValue);
    rtl::SetOrdProp(instance, propInfo, value);
}

void TSkinReader::ReadNativeValue(rtl::TPersistent* instance, const rtl::TPropInfo* propInfo) {
    const rtl::String& text = FPropValue;
    switch (propInfo->Kind()) {
    case rtl::tkInteger: {
        int number = 0;
        // A number is stored as it is, and any other text is tried as an identifier.
        if (rtl::TryStrToInt(text, number))
            rtl::SetOrdProp(instance, propInfo, number);
        else
            SetIntegerIdent(instance, propInfo, text);
        break;
    }
    case rtl::tkChar:
    case rtl::tkWChar:
        // Only the first character is used, and an empty value stores 0.
        rtl::SetOrdProp(instance, propInfo, text.empty() ? 0 : text.front());
        break;
    case rtl::tkEnumeration:
        // An unknown name leaves the property as it is, like a bad number.
        if (const std::int64_t value = rtl::GetEnumValue(propInfo->PropType, text); value >= 0)
            rtl::SetOrdProp(instance, propInfo, value);
        break;
    case rtl::tkFloat: {
        double number = 0;
        // The default float format is tried first, then the invariant notation with suffixes. A
        // value that fails both, or does not fit a single, leaves the property unchanged.
        if ((rtl::TryStrToFloat(text, number) || TryNotationFloat(text, number)) &&
            FitsProperty(propInfo, number))
            rtl::SetFloatProp(instance, propInfo, number);
        break;
    }
    case rtl::tkString:
    case rtl::tkLString:
    case rtl::tkWString:
    case rtl::tkUString:
        rtl::SetStrProp(instance, propInfo, text);
        break;
    case rtl::tkSet:
        rtl::SetSetProp(instance, propInfo, text);
        break;
    case rtl::tkClass:
        // An empty value clears a writable object property, but never a collection. Any other text
        // is ignored.
        if (text.empty() && propInfo->Writable() &&
            !rtl::ObjectCast<rtl::TCollection>(rtl::GetObjectProp(instance, propInfo)))
            rtl::SetObjectProp(instance, propInfo, nullptr);
        break;
    case rtl::tkInt64: {
        std::int64_t number = 0;
        // A value that does not parse as a 64-bit integer leaves the property unchanged.
        if (rtl::TryStrToInt64(text, number))
            rtl::SetInt64Prop(instance, propInfo, number);
        break;
    }
    default:
        break;
    }
}

void TSkinReader::ReadBinaryValue(rtl::TPersistent* instance, const rtl::TPropInfo* propInfo) {
    switch (propInfo->Kind()) {
    case rtl::tkInteger:
        // An integer in the stream may be written as an identifier.
        if (NextValue() == rtl::vaIdent)
            SetIntegerIdent(instance, propInfo, ReadIdent());
        else
            rtl::SetOrdProp(instance, propInfo, ReadInteger());
        break;
    case rtl::tkEnumeration:
        // An unknown name leaves the property unchanged, although the identifier has already been
        // consumed.
        if (const std::int64_t value = rtl::GetEnumValue(propInfo->PropType, ReadIdent()); value >= 0)
            rtl::SetOrdProp(instance, propInfo, value);
        break;
    case rtl::tkClass:
        // Only nil acts: a skin replaces no objects.
        if (NextValue() == rtl::vaNil && propInfo->Writable()) {
            (void)ReadValue();
            rtl::SetObjectProp(instance, propInfo, nullptr);
        } else {
            SkipValue();
        }
        break;
    case rtl::tkChar:
    case rtl::tkWChar:
    case rtl::tkFloat:
    case rtl::tkString:
    case rtl::tkLString:
    case rtl::tkWString:
    case rtl::tkUString:
    case rtl::tkSet:
    case rtl::tkInt64:
        // These kinds use the base reader's own handling.
        inherited::ReadPropValue(instance, propInfo);
        break;
    default:
        // Kinds not listed are skipped so that the stream stays in step.
        SkipValue();
        break;
    }
}

} // namespace skin
