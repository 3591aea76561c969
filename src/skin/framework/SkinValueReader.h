#pragma once

// Applying one skin value to the object a skin class styles. A native value
// (empty, or not starting with one of # ' ( < [ {) is applied from its text
// here; a text-form value needs the skin text format's converter and reader,
// which plug in through SetSkinTextFormat. The same seam writes an owner's
// current values as text.

#include "platform/rtl/String.h"

namespace rtl {
class TObject;
class TStrings;
} // namespace rtl

namespace skin {

class TRdSkinClass;

// The first character decides: # ' ( < [ { make a text-form value.
[[nodiscard]] bool IsTextFormValue(rtl::StringView value) noexcept;

// Walks path ("Font.Color", "Items[2].Caption") from the skin class's owner
// and sets the last property from the native text. A path through a name
// that is not published, not an object, ignored by the skin class or an
// item beyond a collection changes nothing. An integer that is neither a
// number nor a registered identifier raises EReadError "Invalid Ident
// value: <path>=<value>".
void ApplyNativeSkinValue(TRdSkinClass& skin, const rtl::String& path, const rtl::String& value);

struct TSkinTextFormat {
    // Converts a text-form value to the binary property form and reads it
    // into the property that path names.
    void (*ReadValue)(TRdSkinClass& skin, const rtl::String& path, const rtl::String& value) = nullptr;
    // Fills dest with the owner's current values, one path=value a line.
    void (*WriteValues)(TRdSkinClass& skin, rtl::TStrings& dest) = nullptr;
};

// Installs the text format's reader and writer; returns the previous ones.
// FIXME: until the skin text format exists, text-form values are skipped
// and CurrentValues stays empty unless a caller installs one here.
TSkinTextFormat SetSkinTextFormat(const TSkinTextFormat& format) noexcept;
[[nodiscard]] const TSkinTextFormat& SkinTextFormat() noexcept;

} // namespace skin
