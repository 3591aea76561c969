/*
 * Compiles a text form into binary form data, then reads that data into an empty form with a
 * reader that skips event-handler properties. Finally it writes the current skin values of the
 * form and of each component the form owns. Compiling, rewinding the stream and reading must
 * happen in that order.
 */
#include "RdskinForm.h"

#include "RdskinError.h"
#include "formc/FormCompiler.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/MemoryStream.h"
#include "platform/rtl/Published.h"
#include "platform/rtl/Reader.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/StringUtils.h"
#include "platform/vcl/Form.h"
#include "skin/framework/SkinClass.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>

namespace rdskin {

namespace {

// Reads a form as the program does, except that handlers stay unbound: the
// form's methods are the program's, which a tool does not have.
class TFormFileReader : public rtl::TReader {
public:
    using TReader::TReader;
    // A method-kind property is skipped with SkipValue so the reader stays in step with the
    // stream; every other kind reads normally.
    void ReadPropValue(rtl::TPersistent* instance, const rtl::TPropInfo* propInfo) override {
        if (propInfo->Kind() == rtl::tkMethod)
            SkipValue();
        else
            TReader::ReadPropValue(instance, propInfo);
    }
};

// Each @NAME@ placeholder is compiled as its own name; "@X_Y@" maps "X_Y" to "X_Y". The pattern
// needs an upper-case first letter. Pictures default to the form's folder, which is "" for a bare
// file name. A compile error becomes ecBadInput.
std::vector<std::uint8_t> CompileFormFile(const std::string& fileName, const std::string& pictureDir) {
    std::ifstream file(fileName, std::ios::binary);
    if (!file)
        throw TRdskinError(ecFile, fileName + ": cannot be read");
    std::stringstream text;
    text << file.rdbuf();
    formc::TCompileOptions options;
    // Branding values ("@LUMORA_START_URL@") are the build's; a dump shows
    // each as its own name.
    const std::string source = text.str();
    static const std::regex placeholder("@([A-Z][A-Z0-9_]*)@");
    for (auto it = std::sregex_iterator(source.begin(), source.end(), placeholder);
         it != std::sregex_iterator(); ++it)
        options.Branding[(*it)[1]] = (*it)[1];
    options.PictureDir =
        pictureDir.empty() ? std::filesystem::path(fileName).parent_path().string() : pictureDir;
    try {
        return formc::CompileForm(fileName, source, options);
    } catch (const formc::TFormError& e) {
        throw TRdskinError(ecBadInput, e.what());
    }
}

// first tracks the sections already written, so a blank line goes before each section but the
// first.
void WriteValues(skin::TRdSkinClass* skin, std::ostream& out, bool& first) {
    if (!first)
        out << '\n';
    first = false;
    rtl::TStringList* values = skin->GetCurrentValues();
    for (int i = 0; i < values->Count(); ++i)
        out << rtl::StringToUtf8(values->Strings(i)) << '\n';
}

// Only components that publish AllSkin are asked for it; for the rest this returns nullptr, and
// they are not dumped.
skin::TRdSkinClass* SkinOf(rtl::TComponent* component) {
    return rtl::IsPublishedProp(component, u"AllSkin")
               ? rtl::ObjectCast<skin::TRdSkinClass>(rtl::GetObjectProp(component, u"AllSkin"))
               : nullptr;
}

} // namespace

// The stream is rewound after writing so the reader starts at the first byte. Any read fault
// becomes ecBadInput with the file name. The form is dumped first, then the components it owns, in
// their list order.
void DumpForm(const std::string& fileName, const std::string& pictureDir, std::ostream& out) {
    const std::vector<std::uint8_t> binary = CompileFormFile(fileName, pictureDir);
    rtl::TMemoryStream stream;
    stream.WriteBuffer(binary.data(), static_cast<std::int64_t>(binary.size()));
    stream.SetPosition(0);
    std::unique_ptr<vcl::TForm> form(new vcl::TForm(nullptr, vcl::TCustomForm::TCreateNew{}));
    try {
        TFormFileReader reader(&stream);
        reader.ReadRootComponent(form.get());
    } catch (const rtl::Exception& e) {
        throw TRdskinError(ecBadInput, fileName + ": " + rtl::StringToUtf8(e.Message()));
    }
    bool first = true;
    if (skin::TRdSkinClass* skin = SkinOf(form.get()))
        WriteValues(skin, out, first);
    for (int i = 0; i < form->ComponentCount(); ++i)
        if (skin::TRdSkinClass* skin = SkinOf(form->Components(i)))
            WriteValues(skin, out, first);
}

} // namespace rdskin
