// The main window's form resource streamed into the real TfrmLumoraAI: every
// component the file holds arrives as the form's published field, of its
// class, under its parent, and every property the file sets reads back
// from the live object as the file wrote it (pictures as PNG images of the
// file's size, events bound to the form's own handlers).

#include "app/FormRecord.h"
#include "app/FrmLumoraAI.h"
#include "app/LibraryUnits.h"
#include "platform/rtl/Published.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Control.h"
#include "platform/vcl/Graphic.h"
#include "platform/vcl/Picture.h"
#include "platform/webview/engine/EngineFactory.h"
#include "platform/webview/engine/ScriptedEngine.h"
#include "platform/win/user/UserTesting.h"

#include <algorithm>
#include <set>
#include <string>

#include <gtest/gtest.h>

namespace app {
namespace {

using apptest::TComponentRecord;

// What the form changes as it is made (the form's own tests check how): the
// layout places the pages and the browser host, the loading label sizes
// itself to its text (in the fonts of this machine), and the start timer
// starts. What the file holds for them is their design state.
const std::set<std::string> kChangedAtCreate = {
    "webViewParent_Main.Left",
    "webViewParent_Main.Top",
    "webViewParent_Main.Width",
    "webViewParent_Main.Height",
    "img_Loading.Left",
    "img_Loading.Top",
    "lbl_Loading.Left",
    "lbl_Loading.Top",
    "lbl_Loading.Width",
    "lbl_Loading.Height",
    "img_Error.Left",
    "img_Error.Top",
    "lbl_Error.Left",
    "lbl_Error.Top",
    "btn_Try.Left",
    "btn_Try.Top",
    "timer_Init.Enabled",
};

std::string WithoutBlanks(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

// The PNG size in a picture's data as the form file inlines it: the class
// name, then the file, whose IHDR chunk starts at byte 16.
std::pair<int, int> PngSizeOfData(const std::string& hex) {
    auto byteAt = [&](std::size_t i) { return std::stoi(hex.substr(1 + 2 * i, 2), nullptr, 16); };
    const std::size_t png = 1 + static_cast<std::size_t>(byteAt(0)); // after the class name
    auto be32 = [&](std::size_t i) {
        return (byteAt(i) << 24) | (byteAt(i + 1) << 16) | (byteAt(i + 2) << 8) | byteAt(i + 3);
    };
    return {be32(png + 16), be32(png + 20)};
}

// The live value of a property path, in the form file's notation.
std::string LiveValue(rtl::TObject* object, const std::string& path, const std::string& stored) {
    const std::size_t dot = path.find('.');
    if (dot != std::string::npos) {
        const std::string head = path.substr(0, dot);
        const std::string rest = path.substr(dot + 1);
        rtl::TObject* part = rtl::GetObjectProp(object, rtl::Utf8ToString(head));
        if (rest == "Data") {
            auto* graphic = static_cast<vcl::TPicture*>(part)->Graphic();
            if (!graphic)
                return "(no picture)";
            const auto [width, height] = PngSizeOfData(stored);
            return rtl::StringToUtf8(graphic->ClassName()) + " " + std::to_string(graphic->Width()) + "x" +
                   std::to_string(graphic->Height()) + " (file: " + std::to_string(width) + "x" +
                   std::to_string(height) + ")";
        }
        return LiveValue(part, rest, stored);
    }
    const rtl::TPropInfo* prop = rtl::FindPropInfo(object, rtl::Utf8ToString(path));
    switch (prop->Kind()) {
    case rtl::tkInteger: {
        const auto value = static_cast<std::int32_t>(rtl::GetOrdProp(object, prop));
        rtl::String ident;
        if (const rtl::TIntToIdent toIdent = rtl::FindIntToIdent(prop->PropType);
            toIdent && toIdent(value, ident))
            return rtl::StringToUtf8(ident);
        return std::to_string(value);
    }
    case rtl::tkEnumeration:
        return rtl::StringToUtf8(rtl::GetEnumProp(object, prop));
    case rtl::tkSet:
        return rtl::StringToUtf8(rtl::GetSetProp(object, prop, true));
    case rtl::tkClass: {
        auto* component = dynamic_cast<rtl::TComponent*>(rtl::GetObjectProp(object, prop));
        return component ? rtl::StringToUtf8(component->Name()) : "(none)";
    }
    case rtl::tkMethod: {
        const rtl::TMethod method = rtl::GetMethodProp(object, prop);
        return rtl::StringToUtf8(rtl::MethodName(method)) + (method.Data == nullptr ? " (unbound)" : "");
    }
    default:
        return rtl::StringToUtf8(rtl::GetStrProp(object, prop));
    }
}

std::string Expected(const std::string& path, const std::string& stored) {
    if (path.ends_with(".Data")) {
        const auto [width, height] = PngSizeOfData(stored);
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        return "TPngImage " + size + " (file: " + size + ")";
    }
    return stored;
}

class FrmLumoraAIFormTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { StartLibraryUnits(); }
    static void TearDownTestSuite() { StopLibraryUnits(); }
    void SetUp() override {
        win::ResetWindowManager();
        webview::SetEngineFactory([] { return std::make_unique<webview::TScriptedEngine>(); });
    }
    void TearDown() override {
        if (FForm)
            FForm->Free();
        webview::SetEngineFactory({});
        win::ResetWindowManager();
    }
    TfrmLumoraAI* FForm = nullptr;
};

TEST_F(FrmLumoraAIFormTest, EveryComponentAndPropertyOfTheFileArrivesInTheLiveForm) {
    const apptest::TFormRecord file = apptest::ReadFormResource(u"TFRMLUMORAAI");
    vcl::Application->CreateForm(FForm);
    ASSERT_EQ(file.count("frmLumoraAI"), 1U);
    EXPECT_EQ(FForm->Name(), u"frmLumoraAI");
    for (const auto& [name, record] : file) {
        SCOPED_TRACE(name);
        rtl::TComponent* component = FForm;
        if (record.Parent != "") {
            const rtl::TFieldInfo* field = rtl::FindFieldInfo(FForm->ClassType(), rtl::Utf8ToString(name));
            ASSERT_NE(field, nullptr) << "no published field";
            component = dynamic_cast<rtl::TComponent*>(field->Get(FForm));
            ASSERT_NE(component, nullptr) << "the field was not set";
            EXPECT_EQ(component, FForm->FindComponent(rtl::Utf8ToString(name)));
            EXPECT_EQ(component->Owner(), FForm);
            if (auto* control = dynamic_cast<vcl::TControl*>(component)) {
                ASSERT_NE(control->Parent(), nullptr);
                EXPECT_EQ(rtl::StringToUtf8(control->Parent()->Name()), record.Parent);
            }
        }
        EXPECT_EQ(rtl::StringToUtf8(component->ClassName()), record.Class);
        for (const auto& [path, stored] : record.Properties) {
            if (kChangedAtCreate.count(name + "." + path))
                continue;
            EXPECT_EQ(WithoutBlanks(LiveValue(component, path, stored)),
                      WithoutBlanks(Expected(path, stored)))
                << path;
        }
    }
    EXPECT_EQ(FForm->ComponentCount(), static_cast<int>(file.size()) - 1) << "components beyond the file";
}

} // namespace
} // namespace app
