/*
 * Applies one native skin value. WalkPath follows the dotted path from the skin class's owner
 * through published object properties, stepping into collection items by index, and SetNativeValue
 * converts the text by the last property's kind and sets it. Ignored names, missing or read-only
 * properties and unreachable objects make the call change nothing; only an unknown integer
 * identifier raises. The text format's reader and writer live in one process-wide TSkinTextFormat,
 * set with SetSkinTextFormat and read with SkinTextFormat.
 */
#include "skin/framework/SkinValueReader.h"

#include "platform/rtl/Collection.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Published.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/StringUtils.h"
#include "skin/framework/SkinClass.h"
#include "skin/framework/SkinFontHooks_p.h"

#include <cstdint>

namespace skin {

namespace {

// A function-local static built on first use, so both hooks start null and every caller shares the
// same pair.
TSkinTextFormat& CurrentTextFormat() noexcept {
    static TSkinTextFormat format;
    return format;
}

bool IsIgnored(TRdSkinClass& skin, const rtl::String& name) {
    return skin.IgnoreValues()->IndexOf(name) >= 0;
}

// "Items[2]" -> "Items" and 2; a name without a parsable index keeps -1.
rtl::String SplitIndex(const rtl::String& name, int& index) {
    index = -1;
    if (name.empty() || name.back() != u']')
        return name;
    // rfind takes the last bracket: for "Items[2]" open is 5 and the digits are the one character
    // at 6 (size 8 - 5 - 2); "Items[x]" still returns "Items" but with index -1.
    const auto open = name.rfind(u'[');
    if (open == rtl::String::npos)
        return name;
    if (!rtl::TryStrToInt(rtl::StringView(name).substr(open + 1, name.size() - open - 2), index))
        index = -1;
    return name.substr(0, open);
}

// The object the path leads to before its last name, or nullptr to stop.
rtl::TObject* WalkPath(TRdSkinClass& skin, const rtl::String& path, rtl::String& last) {
    rtl::TObject* object = skin.Owner();
    std::size_t start = 0;
    for (;;) {
        const auto dot = path.find(u'.', start);
        if (dot == rtl::String::npos) {
            last = path.substr(start);
            return object;
        }
        int index = -1;
        const rtl::String name = SplitIndex(path.substr(start, dot - start), index);
        // Both the bare name and the whole path up to this dot are looked up, so an ignore list
        // may hold either "Font" or "Panel.Font".
        if (IsIgnored(skin, name) || IsIgnored(skin, path.substr(0, dot)))
            return nullptr;
        const rtl::TPropInfo* prop = rtl::GetPropInfo(object, name);
        if (!prop || prop->Kind() != rtl::tkClass)
            return nullptr;
        object = rtl::GetObjectProp(object, prop);
        if (!rtl::ObjectCast<rtl::TPersistent>(object))
            return nullptr;
        // A negative index, or a collection named without brackets, leaves the walk on the
        // collection itself rather than on one of its items.
        if (auto* collection = rtl::ObjectCast<rtl::TCollection>(object); collection && index >= 0) {
            if (index >= collection->Count())
                return nullptr;
            object = collection->Items(index);
        }
        start = dot + 1;
    }
}

[[noreturn]] void RaiseInvalidIdent(const rtl::String& path, const rtl::String& value) {
    throw rtl::EReadError(u"Invalid Ident value: " + path + u"=" + value);
}

void SetIntegerValue(rtl::TObject* object, const rtl::TPropInfo* prop, const rtl::String& path,
                     const rtl::String& value) {
    int number = 0;
    // A plain number wins; only text that does not parse is tried as an identifier for the
    // property's type, and a type with no converter raises too.
    if (rtl::TryStrToInt(value, number)) {
        rtl::SetOrdProp(object, prop, number);
        return;
    }
    std::int32_t ident = 0;
    const rtl::TIdentToInt identToInt = rtl::FindIdentToInt(prop->PropType);
    if (!identToInt || !identToInt(value, ident))
        RaiseInvalidIdent(path, value);
    rtl::SetOrdProp(object, prop, ident);
}

void SetNativeValue(rtl::TObject* object, const rtl::TPropInfo* prop, const rtl::String& path,
                    const rtl::String& value) {
    switch (prop->Kind()) {
    case rtl::tkInteger:
        SetIntegerValue(object, prop, path, value);
        break;
    case rtl::tkChar:
    case rtl::tkWChar:
        // Only the first UTF-16 unit is stored; an empty value stores 0.
        rtl::SetOrdProp(object, prop, value.empty() ? 0 : value.front());
        break;
    case rtl::tkEnumeration:
        rtl::SetEnumProp(object, prop, value);
        break;
    case rtl::tkFloat: {
        double number = 0;
        // Unparsable text leaves the property unchanged, as for Int64 below.
        if (rtl::TryStrToFloat(value, number))
            rtl::SetFloatProp(object, prop, number);
        break;
    }
    case rtl::tkString:
    case rtl::tkLString:
    case rtl::tkWString:
    case rtl::tkUString:
        rtl::SetStrProp(object, prop, value);
        break;
    case rtl::tkSet:
        rtl::SetSetProp(object, prop, value);
        break;
    case rtl::tkClass:
        // Only an empty value acts here: it clears an object reference, but never a collection.
        if (value.empty() && !rtl::ObjectCast<rtl::TCollection>(rtl::GetObjectProp(object, prop)))
            rtl::SetObjectProp(object, prop, nullptr);
        break;
    case rtl::tkInt64: {
        std::int64_t number = 0;
        if (rtl::TryStrToInt64(value, number))
            rtl::SetInt64Prop(object, prop, number);
        break;
    }
    default:
        break;
    }
}

} // namespace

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

void ApplyNativeSkinValue(TRdSkinClass& skin, const rtl::String& path, const rtl::String& value) {
    rtl::String last;
    rtl::TObject* object = WalkPath(skin, path, last);
    if (!object)
        return;
    const rtl::TPropInfo* prop = rtl::GetPropInfo(object, last);
    // A missing or read-only last property is skipped without raising.
    if (!prop || !prop->Writable())
        return;
    SetNativeValue(object, prop, path, value);
    // Reached only after the value was set; an EReadError from SetNativeValue skips it.
    AfterSkinSetsProperty(object, last);
}

TSkinTextFormat SetSkinTextFormat(const TSkinTextFormat& format) noexcept {
    // Returned by value so a caller can reinstall the previous hooks later.
    const TSkinTextFormat previous = CurrentTextFormat();
    CurrentTextFormat() = format;
    return previous;
}

const TSkinTextFormat& SkinTextFormat() noexcept {
    return CurrentTextFormat();
}

} // namespace skin
