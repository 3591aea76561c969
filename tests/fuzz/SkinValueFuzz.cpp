// libFuzzer target for skin values: the input, read as UTF-8, is one
// name=value pair of a skin, applied to a skinned control as LoadSkinValue
// applies a native value (the property path walk with its item indexes,
// then the value by the property's kind). Besides crashes, leaks and
// undefined behaviour it traps when
// - applying raises anything but the class library's exceptions;
// - a drawing option leaves its range (opacity 0..255, zoom 1..2000, blurs
//   0..100), whatever the skin says.

#include "platform/rtl/Exception.h"
#include "platform/rtl/String.h"
#include "skin/framework/RdGraphicControl.h"
#include "skin/framework/SkinClass.h"
#include "skin/framework/SkinClassDraw.h"
#include "skin/framework/SkinReader.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void Check(bool condition) {
    if (!condition)
        __builtin_trap();
}

bool InRange(int value, int low, int high) {
    return value >= low && value <= high;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const rtl::String pair = rtl::Utf8ToString(text);
    const auto separator = pair.find(u'=');
    if (separator == rtl::String::npos || skin::IsTextFormValue(rtl::StringView(pair).substr(separator + 1)))
        return 0;
    skin::TRdGraphicControl control(nullptr);
    try {
        skin::TSkinReader::Apply(*control.AllSkin(), pair.substr(0, separator), pair.substr(separator + 1));
    } catch (const rtl::Exception&) {
        // Bad values raise the class library's read and property errors.
    }
    const skin::TRdSkinClass& skin = *control.AllSkin();
    Check(InRange(skin.DrawAlpha(), 0, 255));
    Check(InRange(skin.DrawScale(), 1, 2000));
    Check(InRange(skin.DrawBkgBlur(), 0, 100));
    Check(InRange(skin.Draw()->DrawBlur(), 0, 100));
    return 0;
}
