/*
 * Maps a LOGFONTW to the bytes of a font file and opens FreeType faces over those bytes for
 * TFontFace. Resolve sorts the face name into a kind, then uses a pinned file if one is set or
 * asks fontconfig through MatchFamily, and loads the file through LoadFile; matches and file bytes
 * are cached under FLock. Pin swaps the pinned files and bumps the generation that
 * TFontFace::ForLogFont compares to drop realised fonts. OpenFace works on the shared FT_Library
 * under FLibraryLock and accepts only scalable faces.
 */
#include "platform/win/gdi/text/FontLibrary.h"

#include "platform/win/gdi/text/TextTypes.h"

#include <algorithm>
#include <fontconfig/fontconfig.h>
#include <fstream>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace win::text {

namespace {

// A font file larger than this is refused rather than read into memory.
constexpr std::streamoff MAX_FONT_FILE_BYTES = 64 << 20;

// Lowers ASCII letters only, matching the ASCII name lists in ClassifyFace.
std::u16string Lowered(std::u16string s) {
    for (char16_t& c : s)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return s;
}

std::u16string FaceNameOf(const LOGFONTW& logFont) {
    std::u16string name;
    // Stops at the first terminator or after LF_FACESIZE units, whichever comes first.
    for (int i = 0; i < LF_FACESIZE && logFont.lfFaceName[i]; ++i)
        name.push_back(logFont.lfFaceName[i]);
    return name;
}

// Face names are ASCII in practice; anything else is passed to fontconfig
// as UTF-8.
std::string Utf8Of(const std::u16string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        // Surrogate pairs are joined and lone surrogates become U+FFFD before encoding: U+00E9
        // becomes C3 A9, and U+1F600 becomes F0 9F 98 80.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
        else if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD;
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// A fontconfig configuration of our own, so that releasing it at exit
// leaves the process-wide one (which the desktop toolkit uses) alone.
FcConfig* Config() {
    struct THolder {
        // Runs once, on the first call, as a function-local static; a null result makes
        // MatchFamily match nothing.
        FcConfig* config = FcInitLoadConfigAndFonts();
        THolder() = default;
        THolder(const THolder&) = delete;
        THolder& operator=(const THolder&) = delete;
        ~THolder() {
            if (config)
                FcConfigDestroy(config);
        }
    };
    static THolder holder;
    return holder.config;
}

} // namespace

TFontLibrary& TFontLibrary::Instance() {
    // Never destroyed: realised fonts may still close their faces at exit.
    static TFontLibrary* library = new TFontLibrary();
    return *library;
}

TFontLibrary::TFontLibrary() {
    // After a failed init, FLibrary stays null and OpenFace returns nullptr for every face.
    if (FT_Init_FreeType(&FLibrary) != 0)
        FLibrary = nullptr;
}

TFaceKind TFontLibrary::ClassifyFace(const std::u16string& faceName, BYTE charSet) {
    static const std::u16string uiFaces[] = {u"",
                                             u"segoe ui",
                                             u"default",
                                             u"tahoma",
                                             u"system",
                                             u"ms sans serif",
                                             u"microsoft sans serif",
                                             u"ms shell dlg",
                                             u"ms shell dlg 2"};
    static const std::u16string monoFaces[] = {u"courier",  u"courier new",    u"fixedsys",
                                               u"terminal", u"lucida console", u"consolas"};
    const std::u16string name = Lowered(faceName);
    // The symbol test runs first, so an empty name is a UI face unless the charset is
    // SYMBOL_CHARSET.
    if (name == u"symbol" || (charSet == SYMBOL_CHARSET && name.empty()))
        return TFaceKind::fkSymbol;
    if (std::find(std::begin(uiFaces), std::end(uiFaces), name) != std::end(uiFaces))
        return TFaceKind::fkUi;
    if (std::find(std::begin(monoFaces), std::end(monoFaces), name) != std::end(monoFaces))
        return TFaceKind::fkMono;
    return TFaceKind::fkNamed;
}

std::optional<TFontSource> TFontLibrary::Resolve(const LOGFONTW& logFont) {
    const std::u16string face = FaceNameOf(logFont);
    const TFaceKind kind = ClassifyFace(face, logFont.lfCharSet);
    const bool symbol = kind == TFaceKind::fkSymbol;
    // Uses the same weight rule as TFontFace::Create, so fontconfig and the synthetic bold see the
    // same weight.
    const LONG weight = logFont.lfWeight == 0 ? FW_NORMAL : std::clamp<LONG>(logFont.lfWeight, 1, 1000);
    const bool italic = logFont.lfItalic != 0;

    std::lock_guard lock(FLock);
    // A pinned file overrides fontconfig: the symbol pin serves symbol faces and the UI pin serves
    // every other kind, always at face index 0.
    const std::string& pinned = symbol ? FPinned.Symbol : FPinned.Ui;
    if (!pinned.empty())
        return FromPath(pinned, 0, symbol);
    std::string family;
    switch (kind) {
    case TFaceKind::fkUi:
        family = UI_FONT_FAMILY;
        break;
    case TFaceKind::fkMono:
        family = "monospace";
        break;
    case TFaceKind::fkSymbol:
        family = "Symbol";
        break;
    case TFaceKind::fkNamed:
        family = Utf8Of(face);
        break;
    }
    if (auto source = MatchFamily(family, weight, italic, symbol))
        return source;
    // A face that cannot be loaded falls back to the UI family.
    return symbol || kind == TFaceKind::fkUi ? std::nullopt
                                             : MatchFamily(UI_FONT_FAMILY, weight, italic, false);
}

std::optional<TFontSource> TFontLibrary::MatchFamily(const std::string& family, LONG weight, bool italic,
                                                     bool symbol) {
    // symbol is left out of the key because it only marks the returned TFontSource. A failed match
    // is stored with an empty path, so fontconfig is asked once per key.
    const auto key = std::make_tuple(family, weight, italic);
    auto found = FMatches.find(key);
    if (found == FMatches.end()) {
        std::pair<std::string, int> match{"", 0};
        FcConfig* config = Config();
        FcPattern* pattern = config ? FcPatternCreate() : nullptr;
        FcPattern* matched = nullptr;
        if (pattern) {
            FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
            FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(static_cast<int>(weight)));
            FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
            FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
            // Config and default substitution complete the pattern, as fontconfig needs before
            // FcFontMatch.
            FcConfigSubstitute(config, pattern, FcMatchPattern);
            FcDefaultSubstitute(pattern);
            FcResult result = FcResultNoMatch;
            matched = FcFontMatch(config, pattern, &result);
            FcPatternDestroy(pattern);
        }
        if (matched) {
            FcChar8* file = nullptr;
            int index = 0;
            if (FcPatternGetString(matched, FC_FILE, 0, &file) == FcResultMatch && file) {
                // FC_INDEX picks the face within a collection file; index stays 0 when the match
                // has none.
                FcPatternGetInteger(matched, FC_INDEX, 0, &index);
                match = {reinterpret_cast<const char*>(file), index};
            }
            FcPatternDestroy(matched);
        }
        found = FMatches.emplace(key, std::move(match)).first;
    }
    if (found->second.first.empty())
        return std::nullopt;
    return FromPath(found->second.first, found->second.second, symbol);
}

std::optional<TFontSource> TFontLibrary::FromPath(const std::string& path, int index, bool symbol) {
    auto file = LoadFile(path);
    if (!file)
        return std::nullopt;
    return TFontSource{std::move(file), index, symbol};
}

std::shared_ptr<const TFontFileData> TFontLibrary::LoadFile(const std::string& path) {
    if (auto found = FFiles.find(path); found != FFiles.end())
        return found->second;
    // Opening at the end lets tellg report the size. Files are cached by path, so every font on
    // one file shares a single copy of its bytes.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return nullptr;
    const std::streamoff size = in.tellg();
    // Refuses empty files and files over MAX_FONT_FILE_BYTES.
    if (size <= 0 || size > MAX_FONT_FILE_BYTES)
        return nullptr;
    auto data = std::make_shared<TFontFileData>();
    data->Path = path;
    data->Bytes.resize(static_cast<size_t>(size));
    in.seekg(0);
    // A short read returns nullptr without caching anything, so a later call tries the file again.
    if (!in.read(reinterpret_cast<char*>(data->Bytes.data()), size))
        return nullptr;
    FFiles.emplace(path, data);
    return data;
}

void TFontLibrary::Pin(TPinnedFontFiles files) {
    std::lock_guard lock(FLock);
    FPinned = std::move(files);
    // Any change of pinned files moves the generation, even to equal values.
    ++FGeneration;
}

std::uint64_t TFontLibrary::Generation() const {
    std::lock_guard lock(FLock);
    return FGeneration;
}

FT_FaceRec_* TFontLibrary::OpenFace(const TFontSource& source) {
    std::lock_guard lock(FLibraryLock);
    if (!FLibrary || !source.File)
        return nullptr;
    FT_Face face = nullptr;
    // FT_New_Memory_Face reads the bytes in place, so the TFontSource holding them has to outlive
    // the face, as TFontFace's TImpl makes it do.
    if (FT_New_Memory_Face(FLibrary, source.File->Bytes.data(),
                           static_cast<FT_Long>(source.File->Bytes.size()), source.Index, &face) != 0)
        return nullptr;
    // Bitmap-only faces and faces without units per em are closed and refused, since Create scales
    // every metric by units_per_EM.
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
        FT_Done_Face(face);
        return nullptr;
    }
    return face;
}

} // namespace win::text
