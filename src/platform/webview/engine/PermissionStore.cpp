#include "platform/webview/engine/PermissionStore.h"

#include "platform/rtl/MemIniFile.h"
#include "platform/rtl/StringList.h"

#include <cstdio>
#include <filesystem>

namespace webview {

namespace {

constexpr TPermissionKind kKinds[] = {pkCamera, pkMicrophone, pkNotifications};

rtl::String KindKey(TPermissionKind kind) {
    return rtl::Utf8ToString(PermissionName(kind));
}

} // namespace

TPermissionStore::TPermissionStore(const rtl::String& profileFolder) {
    if (!profileFolder.empty()) {
        std::string folder = rtl::StringToUtf8(profileFolder);
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        FFileName = rtl::Utf8ToString(folder + "/Permissions.ini");
    }
    // Unreadable or damaged lines are skipped by the INI's parser: a site
    // without a readable answer is simply asked again.
    try {
        FIni = std::make_unique<rtl::TMemIniFile>(FFileName);
    } catch (const std::exception&) {
        // Not a file we can read (a folder, no access): ask again this run.
        FIni = std::make_unique<rtl::TMemIniFile>(rtl::String());
    }
}

TPermissionStore::~TPermissionStore() = default;

std::optional<bool> TPermissionStore::Answer(const std::string& origin, unsigned kinds) const {
    const rtl::String section = rtl::Utf8ToString(origin);
    bool allowed = true;
    for (TPermissionKind kind : kKinds) {
        if ((kinds & kind) == 0)
            continue;
        const rtl::String value = FIni->ReadString(section, KindKey(kind), u"");
        if (value == u"deny")
            allowed = false;
        else if (value != u"allow")
            return std::nullopt;
    }
    return allowed;
}

bool TPermissionStore::Remember(const std::string& origin, unsigned kinds, bool allow) {
    const rtl::String section = rtl::Utf8ToString(origin);
    for (TPermissionKind kind : kKinds)
        if ((kinds & kind) != 0)
            FIni->WriteString(section, KindKey(kind), allow ? u"allow" : u"deny");
    if (FFileName.empty())
        return true;
    // Written beside and renamed over, so a crash while writing never
    // leaves a cut file in place of the answers given so far.
    const std::filesystem::path target(rtl::StringToUtf8(FFileName));
    const std::filesystem::path scratch = target.string() + ".new";
    std::error_code error;
    std::filesystem::create_directories(target.parent_path(), error);
    try {
        FIni->Rename(rtl::Utf8ToString(scratch.string()), false);
        FIni->UpdateFile();
        FIni->Rename(FFileName, false);
    } catch (const std::exception&) {
        FIni->Rename(FFileName, false);
        std::filesystem::remove(scratch, error);
        return false;
    }
    std::filesystem::rename(scratch, target, error);
    return !error;
}

std::vector<std::string> TPermissionStore::AllowedOrigins(TPermissionKind kind) const {
    rtl::TStringList sections;
    FIni->ReadSections(&sections);
    std::vector<std::string> origins;
    for (int i = 0; i < sections.Count(); ++i)
        if (FIni->ReadString(sections[i], KindKey(kind), u"") == u"allow")
            origins.push_back(rtl::StringToUtf8(sections[i]));
    return origins;
}

} // namespace webview
