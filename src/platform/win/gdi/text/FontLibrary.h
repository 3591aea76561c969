#pragma once

// Where the text functions get their fonts: a logical font's face name is
// matched through fontconfig to a font file, which FreeType opens. The
// faces the system was designed with ("Segoe UI", the class library's
// "Default", "Tahoma", "MS Sans Serif", "MS Shell Dlg", "System") do not
// exist here; they all map to one open UI family that the project installs.
// Fixed-pitch faces map to fontconfig's "monospace", "Symbol" to the font
// that fontconfig offers for it (its characters 0x20-0xFF address the
// symbol positions, as on Windows).
//
// Tests pin font files by path so that metrics and pixels do not depend on
// the machine's font configuration.

#include "platform/win/gdi/GdiTypes.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace win::text {

// The family every UI face name maps to.
inline constexpr const char* UI_FONT_FAMILY = "Lato";

struct TFontFileData {
    std::string Path;
    std::vector<unsigned char> Bytes;
};

// What a logical font resolves to.
struct TFontSource {
    std::shared_ptr<const TFontFileData> File;
    int Index = 0;
    bool Symbol = false;
};

// Font files used instead of fontconfig's answers; an empty path leaves
// that kind of face to fontconfig.
struct TPinnedFontFiles {
    std::string Ui;     // every face that is not the Symbol face
    std::string Symbol; // the Symbol face
};

enum class TFaceKind : std::uint8_t { fkUi, fkMono, fkSymbol, fkNamed };

class TFontLibrary {
public:
    static TFontLibrary& Instance();

    TFontLibrary(const TFontLibrary&) = delete;
    TFontLibrary& operator=(const TFontLibrary&) = delete;

    // The file for a logical font; nullopt when no usable font file exists.
    [[nodiscard]] std::optional<TFontSource> Resolve(const LOGFONTW& logFont);

    // Pins (or, with empty paths, unpins) font files; bumps the generation so
    // that realised fonts made before are dropped.
    void Pin(TPinnedFontFiles files);
    std::uint64_t Generation() const;

    // FreeType faces over a source's bytes; opening and closing are
    // serialised on the library, as FreeType requires.
    FT_FaceRec_* OpenFace(const TFontSource& source);
    // Runs `close` (which releases FreeType objects) under the library lock.
    template <typename F>
    void WithLibraryLock(F&& close) {
        std::lock_guard lock(FLibraryLock);
        close();
    }

    static TFaceKind ClassifyFace(const std::u16string& faceName, BYTE charSet);

private:
    TFontLibrary();

    [[nodiscard]] std::shared_ptr<const TFontFileData> LoadFile(const std::string& path);
    [[nodiscard]] std::optional<TFontSource> MatchFamily(const std::string& family, LONG weight, bool italic,
                                                         bool symbol);
    [[nodiscard]] std::optional<TFontSource> FromPath(const std::string& path, int index, bool symbol);

    mutable std::mutex FLock; // pins, caches and fontconfig
    TPinnedFontFiles FPinned;
    std::uint64_t FGeneration = 1;
    std::map<std::string, std::shared_ptr<const TFontFileData>> FFiles;
    std::map<std::tuple<std::string, LONG, bool>, std::pair<std::string, int>> FMatches;

    std::mutex FLibraryLock;
    FT_LibraryRec_* FLibrary = nullptr;
};

} // namespace win::text
