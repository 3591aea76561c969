/*
 * Loads the external web-resource library at most once and forwards calls to its C exports. Load
 * fills a global table of entry points under gLock. Every other call takes a copy of that table
 * through Current and calls the library without holding the lock, so a slow library call never
 * blocks Load or another caller. An export the library lacks stays null, and the call that needs
 * it returns false, 0 or empty text. Unload frees the module and clears the table, after which
 * calls behave as if there were no library.
 */
#include "skin/resources/WebResLibrary.h"

#include "platform/win/kernel/Module.h"
#include "skin/resources/WebResApi.h"

#include <mutex>

namespace skin {

namespace {

// Module is the loaded library. Each other field stays null when the library does not export that
// name.
struct TEntryPoints {
    win::HMODULE Module = nullptr;
    webres::TWebUIResourceRegister Register = nullptr;
    webres::TWebUIResourceUnregister Unregister = nullptr;
    webres::TWebUIResourceData Data = nullptr;
    webres::TWebUIResourceEnum Enum = nullptr;
    webres::TQStringCreate StringCreate = nullptr;
    webres::TQStringGet StringGet = nullptr;
    webres::TQStringSet StringSet = nullptr;
    webres::TQStringClose StringClose = nullptr;
};

std::mutex gLock;
TEntryPoints gLibrary;

// GetProcAddress yields null for a missing export, which becomes a null entry point here.
template <typename F>
F Export(win::HMODULE module, const char* name) {
    return reinterpret_cast<F>(win::GetProcAddress(module, name));
}

// A snapshot of the entry points; the library stays loaded until Unload,
// which runs only when nothing calls into it any more.
TEntryPoints Current() {
    std::lock_guard guard(gLock);
    return gLibrary;
}

// Closes a text handle of the library however the call ends.
class TTextHandle {
public:
    // The handle is null when the library has no QStringCreate or it returns null; the destructor
    // and Text then do nothing. FLibrary is a reference, so the handle must be destroyed before
    // the table it was built from.
    explicit TTextHandle(const TEntryPoints& library)
        : FLibrary(library), FHandle(library.StringCreate ? library.StringCreate() : nullptr) {}
    TTextHandle(const TTextHandle&) = delete;
    TTextHandle& operator=(const TTextHandle&) = delete;
    ~TTextHandle() {
        if (FHandle && FLibrary.StringClose)
            FLibrary.StringClose(FHandle);
    }
    [[nodiscard]] void* Get() const noexcept { return FHandle; }
    [[nodiscard]] rtl::String Text() const {
        // The text is copied into an rtl::String here because the library's pointer stays valid
        // only until the handle is changed or closed.
        const char16_t* text = FHandle && FLibrary.StringGet ? FLibrary.StringGet(FHandle) : nullptr;
        return text ? rtl::String(text) : rtl::String();
    }

private:
    const TEntryPoints& FLibrary;
    void* FHandle;
};

} // namespace

bool TWebResLibrary::Load(const rtl::String& programFolder) {
    std::lock_guard guard(gLock);
    // When a library is already loaded, the folder is ignored and the earlier library stays in
    // use.
    if (gLibrary.Module)
        return true;
    if (programFolder.empty())
        return false;
    // Names are tried in order and the first that loads wins, so webres.dll is loaded only when
    // webres64.dll fails.
    for (const char16_t* name : webres::kLibraryNames) {
        // A full path: the library search path is never consulted.
        const rtl::String path = programFolder + name;
        if (win::HMODULE module = win::LoadLibraryW(path.c_str())) {
            gLibrary.Module = module;
            break;
        }
    }
    if (!gLibrary.Module)
        return false;
    win::HMODULE m = gLibrary.Module;
    gLibrary.Register = Export<webres::TWebUIResourceRegister>(m, "WebUIResourceRegister");
    gLibrary.Unregister = Export<webres::TWebUIResourceUnregister>(m, "WebUIResourceUnregister");
    gLibrary.Data = Export<webres::TWebUIResourceData>(m, "WebUIResourceData");
    gLibrary.Enum = Export<webres::TWebUIResourceEnum>(m, "WebUIResourceEnum");
    gLibrary.StringCreate = Export<webres::TQStringCreate>(m, "QStringCreate");
    gLibrary.StringGet = Export<webres::TQStringGet>(m, "QStringGet");
    gLibrary.StringSet = Export<webres::TQStringSet>(m, "QStringSet");
    gLibrary.StringClose = Export<webres::TQStringClose>(m, "QStringClose");
    return true;
}

void TWebResLibrary::Unload() {
    std::lock_guard guard(gLock);
    if (gLibrary.Module)
        win::FreeLibrary(gLibrary.Module);
    gLibrary = {};
}

bool TWebResLibrary::Loaded() {
    return Current().Module != nullptr;
}

bool TWebResLibrary::Register(const rtl::String& packagePath) {
    const TEntryPoints library = Current();
    return library.Register && library.Register(packagePath.c_str()) != 0;
}

bool TWebResLibrary::Unregister(const rtl::String& packagePath) {
    const TEntryPoints library = Current();
    return library.Unregister && library.Unregister(packagePath.c_str()) != 0;
}

std::uint32_t TWebResLibrary::Size(const rtl::String& key) {
    const TEntryPoints library = Current();
    return library.Data ? library.Data(key.c_str(), nullptr, nullptr) : 0;
}

bool TWebResLibrary::Data(const rtl::String& key, std::uint32_t limit, rtl::TBytes& bytes) {
    bytes.clear();
    const TEntryPoints library = Current();
    if (!library.Data)
        return false;
    // A first call without a buffer asks for the size. A 100-byte resource with limit 64 returns
    // false before anything is allocated, and so does an absent one.
    const std::uint32_t size = library.Data(key.c_str(), nullptr, nullptr);
    if (size == 0 || size > limit)
        return false;
    bytes.resize(size);
    std::uint32_t capacity = size;
    const std::uint32_t copied = library.Data(key.c_str(), bytes.data(), &capacity);
    // The library copies at most the size it was given; anything else is
    // a library that does not keep the interface.
    bytes.resize(std::min(copied, size));
    return !bytes.empty();
}

void TWebResLibrary::Enum(const rtl::String& folderKey, rtl::String& dirs, rtl::String& files) {
    dirs.clear();
    files.clear();
    const TEntryPoints library = Current();
    if (!library.Enum || !library.StringCreate)
        return;
    // Both handles are declared after library, so they close before the table they refer to goes
    // away. This also holds when only one of them was created.
    TTextHandle dirHandle(library), fileHandle(library);
    if (!dirHandle.Get() || !fileHandle.Get())
        return;
    library.Enum(folderKey.c_str(), dirHandle.Get(), fileHandle.Get());
    dirs = dirHandle.Text();
    files = fileHandle.Text();
}

} // namespace skin
