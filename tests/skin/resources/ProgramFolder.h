#pragma once

// A program folder of its own for resource tests, with or without the test
// web-resource library; the library's registrations are forgotten with it.

#include "platform/rtl/StringUtils.h"
#include "platform/win/kernel/Module.h"
#include "skin/resources/Resource.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include <filesystem>
#include <string>

namespace resourcetest {

inline rtl::String W(const std::string& s) {
    return rtl::Utf8ToString(s);
}

class ProgramFolder {
public:
    explicit ProgramFolder(bool withLibrary) {
        if (withLibrary)
            testsupport::CopyFile(SKIN_WEBRES_FIXTURE, FDir.Path() + "/webres64.dll");
        skin::TResource::SetProgramFolder(W(FDir.Path()));
    }
    ~ProgramFolder() { skin::TResource::SetProgramFolder(W(FDir.Path() + "/none")); }
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    [[nodiscard]] std::string operator/(const std::string& leaf) const { return FDir.Path() + "/" + leaf; }
    void Write(const std::string& leaf, const std::string& text) const {
        std::filesystem::create_directories(std::filesystem::path(*this / leaf).parent_path());
        testsupport::WriteTextFile(*this / leaf, text);
    }
    // The packages the library was asked to register, "|"-separated.
    [[nodiscard]] rtl::String Registered() const {
        win::HMODULE library = win::LoadLibraryW(W(*this / "webres64.dll").c_str());
        auto registered =
            reinterpret_cast<const char16_t* (*)()>(win::GetProcAddress(library, "TestRegistered"));
        rtl::String text = registered ? registered() : u"?";
        win::FreeLibrary(library);
        return text;
    }

private:
    testsupport::TTempDir FDir;
};

} // namespace resourcetest
