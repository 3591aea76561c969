// libFuzzer target for the skin text format: the input, read as UTF-8, is
// one line of a skin file, a name=value pair, native or text form ('a'#13'b',
// [fsBold], (1 2), <item ... end>, {0A1B}), trimmed as a skin file's lines
// are, and applied to a skinned image as LoadSkinValue applies it. Then the image's dump (CurrentValues) is
// pasted into a second image as a skin file would give it (values trimmed), and the second image must dump
// the same section. Besides crashes, leaks and undefined behaviour it traps when
// - applying raises anything but the class library's exceptions;
// - pasting the dump raises at all;
// - the pasted image's dump differs from the first.

#include "platform/rtl/Exception.h"
#include "platform/rtl/String.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/StringUtils.h"
#include "skin/framework/RdImage.h"
#include "skin/framework/SkinClass.h"
#include "skin/framework/SkinFramework.h"
#include "skin/framework/SkinReader.h"
#include "skin/imaging/ImagingUnit.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

void Check(bool condition) {
    if (!condition)
        __builtin_trap();
}

std::vector<rtl::String> Dump(skin::TRdImage& image) {
    rtl::TStringList* dump = image.AllSkin()->GetCurrentValues();
    std::vector<rtl::String> lines;
    for (int i = 0; i < dump->Count(); ++i)
        lines.push_back(dump->Strings(i));
    return lines;
}

// The dump's value lines applied as a skin file's lines are.
void Paste(const std::vector<rtl::String>& lines, skin::TRdImage& image) {
    for (std::size_t i = 2; i < lines.size(); ++i) {
        const rtl::String& line = lines[i];
        const auto separator = line.find(u'=');
        Check(separator != rtl::String::npos);
        skin::TSkinReader::Apply(*image.AllSkin(), rtl::Trim(line.substr(0, separator)),
                                 rtl::Trim(line.substr(separator + 1)));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    skin::InitializeImagingUnit();
    skin::InitializeSkinFramework();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const rtl::String pair = rtl::Utf8ToString(std::string(reinterpret_cast<const char*>(data), size));
    const auto separator = pair.find(u'=');
    if (separator == rtl::String::npos || pair.find_first_of(u"\r\n") != rtl::String::npos)
        return 0;
    skin::TRdImage image(nullptr);
    try {
        skin::TSkinReader::Apply(*image.AllSkin(), rtl::Trim(pair.substr(0, separator)),
                                 rtl::Trim(pair.substr(separator + 1)));
    } catch (const rtl::Exception&) {
        // Bad values raise the parser's, reader's and property errors.
    }
    std::vector<rtl::String> first;
    try {
        first = Dump(image);
    } catch (const rtl::Exception&) {
        // A value the dump cannot write (a name over 255 bytes) is refused.
        return 0;
    }
    skin::TRdImage pasted(nullptr);
    try {
        Paste(first, pasted);
    } catch (const rtl::Exception&) {
        Check(false);
    }
    Check(Dump(pasted) == first);
    return 0;
}
