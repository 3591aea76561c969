/*
 * Realises a LOGFONTW as a sized FreeType face and turns UTF-16 lines into shaped runs and glyph
 * bitmaps. ForLogFont looks the logical font up in a process-wide map, and otherwise calls Create.
 * Create gets file bytes from TFontLibrary, sets the pixel size, derives GDI-style TEXTMETRICW and
 * stroke positions, and prepares synthetic bold, slant and rotation. Shape caches runs per mode
 * and uses either HarfBuzz or a per-character cmap lookup; both feed FillCarets, which turns
 * cluster advances into per-unit carets. Glyphs and CharAbc render through GlyphLocked, and every
 * method named ...Locked is only called with FLock held.
 */
#include "platform/win/gdi/text/FontFace.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_ADVANCES_H
#include FT_GLYPH_H
#include <hb-ft.h>
#include <hb.h>

namespace win::text {

namespace {

// Glyph bitmaps each realised font may keep.
constexpr std::size_t GLYPH_CACHE_BYTES = 4 << 20;
// Shaped runs kept per mode, and the longest text worth keeping.
constexpr std::size_t SHAPED_RUNS_KEPT = 512;
// Longer texts are shaped on every call and not stored, so a single long paragraph cannot fill the
// map.
constexpr std::size_t SHAPED_RUN_MAX_UNITS = 256;
// Realised fonts kept by logical font.
constexpr std::size_t REALISED_FONTS_KEPT = 128;
// Slant of a synthesised italic (tan 12 degrees in 16.16), as FreeType's own.
constexpr FT_Fixed OBLIQUE_SHEAR = 0x0366A;

// Rounds to the nearest integer with halves away from zero (lround), e.g. RoundDiv(2000 * 16,
// 2048) = 15.625 -> 16; a zero denominator yields 0 instead of dividing.
LONG RoundDiv(LONGLONG numerator, LONGLONG denominator) {
    if (denominator == 0)
        return 0;
    const double value = static_cast<double>(numerator) / static_cast<double>(denominator);
    return static_cast<LONG>(std::lround(value));
}

// Rounds a 26.6 fixed-point value to whole pixels with halves going up: 96 (1.5 px) gives (96 +
// 32) >> 6 = 2, and 95 gives 1.
LONG Px26(FT_Pos v) {
    return static_cast<LONG>((v + 32) >> 6);
}

// The logical font as a cache key: face name compared without case and
// without whatever follows its terminator.
LOGFONTW NormalisedKey(const LOGFONTW& logFont) {
    LOGFONTW key = logFont;
    bool ended = false;
    // Every unit from the first terminator on is zeroed, so leftover bytes after it cannot enter
    // the byte-wise key built in ForLogFont and split one font into several entries; only ASCII
    // letters are lowered.
    for (WCHAR& c : key.lfFaceName) {
        ended = ended || c == 0;
        if (ended)
            c = 0;
        else if (c >= u'A' && c <= u'Z')
            c = static_cast<WCHAR>(c - u'A' + u'a');
    }
    // Forces a terminator even when the name fills all LF_FACESIZE units.
    key.lfFaceName[LF_FACESIZE - 1] = 0;
    return key;
}

// Vertical metrics and widths as read from the tables, before any scaling; the weight class is
// kept as the file states it.
struct TWindowsMetrics {
    LONG ascent;  // font units
    LONG descent; // font units, positive
    LONG lineGap; // font units
    LONG averageWidth;
    LONG weightClass;
    LONG strikeOutPosition;
    LONG strikeOutSize;
};

TWindowsMetrics ReadWindowsMetrics(FT_Face face) {
    // Starts from FreeType's ascender and descender with weight 400, then prefers the OS/2 table's
    // Windows ascent and descent, which GDI uses for the cell; a table whose version is 0xFFFF is
    // handled like a missing one.
    TWindowsMetrics m{face->ascender, -face->descender, 0, 0, 400, 0, 0};
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    if (os2 && os2->version != 0xFFFF) {
        // Keeps FreeType's values when both Windows metrics are zero.
        if (os2->usWinAscent + os2->usWinDescent > 0) {
            m.ascent = os2->usWinAscent;
            m.descent = os2->usWinDescent;
        }
        m.averageWidth = os2->xAvgCharWidth;
        m.weightClass = os2->usWeightClass;
        m.strikeOutPosition = os2->yStrikeoutPosition;
        m.strikeOutSize = os2->yStrikeoutSize;
    }
    if (hhea) {
        // GDI's external leading: the line gap less what the Windows metrics
        // already add to the typographic extent.
        const LONG hheaExtent = hhea->Ascender - hhea->Descender;
        // Example: an hhea ascender of 1900 and descender of -500 give an extent of 2400; Windows
        // metrics of 2600 already add 200, so a line gap of 300 leaves 100; a negative result
        // becomes 0.
        m.lineGap = std::max<LONG>(0, hhea->Line_Gap - ((m.ascent + m.descent) - hheaExtent));
    }
    // A face with no vertical extent gets a cell of one em, all above the baseline, so Create
    // never divides by a zero cell.
    if (m.ascent + m.descent <= 0) {
        m.ascent = face->units_per_EM;
        m.descent = 0;
    }
    return m;
}

// Walks the charmap in code order and keeps the last code below 0x10000; the walk ends when
// FT_Get_Next_Char reports glyph 0. A face with no mapped character gives {0, 0}.
std::pair<char16_t, char16_t> CharRange(FT_Face face) {
    FT_UInt glyph = 0;
    FT_ULong first = FT_Get_First_Char(face, &glyph);
    FT_ULong last = first;
    for (FT_ULong c = first; glyph != 0 && c <= 0xFFFF; c = FT_Get_Next_Char(face, c, &glyph))
        last = c;
    return {static_cast<char16_t>(std::min<FT_ULong>(first, 0xFFFF)),
            static_cast<char16_t>(std::min<FT_ULong>(last, 0xFFFF))};
}

// Decodes one code point at `i` (advancing it); a lone surrogate is U+FFFD.
char32_t NextCodePoint(std::u16string_view text, std::size_t& i) {
    const char32_t c = text[i++];
    // A high surrogate followed by a low one makes one code point and consumes both units, e.g.
    // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    if (c >= 0xD800 && c <= 0xDBFF && i < text.size() && text[i] >= 0xDC00 && text[i] <= 0xDFFF)
        return 0x10000 + ((c - 0xD800) << 10) + (text[i++] - 0xDC00);
    return (c >= 0xD800 && c <= 0xDFFF) ? 0xFFFD : c;
}

// Shares each cluster's advance out among its units and sums them up.
void FillCarets(TShapedRun& run, const std::vector<LONG>& clusterAdvance,
                const std::vector<char>& clusterStart) {
    // Carets[u] is the pen position after unit u, so the last caret equals the run width.
    // clusterAdvance is read only at the indexes clusterStart marks.
    const std::size_t count = clusterAdvance.size();
    run.Carets.assign(count, 0);
    LONG pen = 0;
    for (std::size_t i = 0; i < count;) {
        std::size_t end = i + 1;
        while (end < count && !clusterStart[end])
            ++end;
        const LONGLONG total = clusterAdvance[i];
        const LONGLONG units = static_cast<LONGLONG>(end - i);
        for (std::size_t u = i; u < end; ++u) {
            const LONGLONG k = static_cast<LONGLONG>(u - i);
            // The integer steps always sum to the cluster's advance: 10 over 3 units gives 3, 3
            // and 4, so the carets rise to 3, 6 and 10.
            pen += static_cast<LONG>(total * (k + 1) / units - total * k / units);
            run.Carets[u] = pen;
        }
        i = end;
    }
    run.Width = pen;
}

} // namespace

struct TFontFace::TImpl {
    // Holds the shared file bytes that the memory face reads, which keeps them alive as long as
    // the face.
    TFontSource source;
    FT_Face face = nullptr;
    hb_font_t* hbFont = nullptr;
    // One buffer reused by every HarfBuzz shaping call; FLock keeps those calls apart.
    hb_buffer_t* buffer = nullptr;
    FT_Int32 loadFlags = 0;
    // Horizontal emboldening applied to outlines; 0 means no synthetic bold.
    FT_Pos boldStrength = 0; // 26.6, horizontal only
    LONG boldExtra = 0;      // pixels added to each advance
    bool transformed = false;
    // Shear and rotation applied to outlines only when transformed is set.
    FT_Matrix matrix{0x10000, 0, 0, 0x10000};
};

TFontFace::TFontFace(std::unique_ptr<TImpl> impl) : FImpl(std::move(impl)), FGlyphs(GLYPH_CACHE_BYTES) {}

// Frees the HarfBuzz objects before the FreeType face they wrap, inside TFontLibrary's
// WithLibraryLock; OpenFace also creates faces on the shared library under FLibraryLock.
TFontFace::~TFontFace() {
    TFontLibrary::Instance().WithLibraryLock([this] {
        if (FImpl->buffer)
            hb_buffer_destroy(FImpl->buffer);
        if (FImpl->hbFont)
            hb_font_destroy(FImpl->hbFont);
        if (FImpl->face)
            FT_Done_Face(FImpl->face);
    });
}

// A failed realisation (nullptr) is stored as well, so the same request is not retried until the
// map is cleared, either because the library generation changed after Pin or because
// REALISED_FONTS_KEPT was reached.
std::shared_ptr<TFontFace> TFontFace::ForLogFont(const LOGFONTW& logFont) {
    static std::mutex lock;
    static std::unordered_map<std::string, std::shared_ptr<TFontFace>> realised;
    static std::uint64_t generation = 0;

    const LOGFONTW normalised = NormalisedKey(logFont);
    // The key is the raw bytes of the normalised structure, so every field must match, not only
    // the name.
    const std::string key(reinterpret_cast<const char*>(&normalised), sizeof normalised);
    const std::uint64_t current = TFontLibrary::Instance().Generation();
    {
        std::lock_guard guard(lock);
        if (current != generation) {
            realised.clear();
            generation = current;
        }
        if (auto found = realised.find(key); found != realised.end())
            return found->second;
    }
    // Realising takes a while; two threads may race to realise the same
    // font, and the second result simply replaces the first.
    auto face = Create(logFont);
    std::lock_guard guard(lock);
    // Stores the font only while the generation read before realising still holds, so a font built
    // against older pinned files is returned but not kept.
    if (current == generation) {
        if (realised.size() >= REALISED_FONTS_KEPT)
            realised.clear();
        realised[key] = face;
    }
    return face;
}

std::shared_ptr<TFontFace> TFontFace::Create(const LOGFONTW& logFont) {
    // Each failure below returns nullptr.
    const LONG requested = logFont.lfHeight == 0 ? -DEFAULT_FONT_PIXEL_SIZE : logFont.lfHeight;
    if (requested < -MAX_FONT_PIXEL_SIZE || requested > MAX_FONT_PIXEL_SIZE ||
        std::abs(logFont.lfWidth) > MAX_FONT_PIXEL_SIZE)
        return nullptr;
    auto& library = TFontLibrary::Instance();
    auto source = library.Resolve(logFont);
    if (!source)
        return nullptr;
    auto impl = std::make_unique<TImpl>();
    impl->source = std::move(*source);
    impl->face = library.OpenFace(impl->source);
    if (!impl->face)
        return nullptr;
    FT_Face face = impl->face;
    // From here on the font owns impl, so an early nullptr return destroys it, and the destructor
    // frees the face and any HarfBuzz objects already made.
    std::shared_ptr<TFontFace> font(new TFontFace(std::move(impl)));
    font->FLogFont = logFont;
    TImpl& d = *font->FImpl;

    // Fonts without a Unicode charmap fall back to the Windows symbol map, which CharIndexLocked
    // checks for.
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0)
        FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL);
    const TWindowsMetrics wm = ReadWindowsMetrics(face);
    const LONG upem = face->units_per_EM;
    const LONG cell = wm.ascent + wm.descent;

    // The em size in 26.6 pixels and the cell's ascent and descent.
    FT_F26Dot6 em26 = 0;
    LONG ascent = 0;
    LONG descent = 0;
    // Negative height is the em in pixels: -16 with 2048 units per em and Windows metrics 2000/500
    // gives an em of 1024 (26.6), ascent round(15.625) = 16 and descent round(3.906) = 4.
    if (requested < 0) {
        em26 = static_cast<FT_F26Dot6>(-requested) * 64;
        ascent = RoundDiv(LONGLONG{wm.ascent} * -requested, upem);
        descent = RoundDiv(LONGLONG{wm.descent} * -requested, upem);
    } else {
        // Positive height is the whole cell: 20 on the same face gives an em of round(20 * 64 *
        // 2048 / 2500) = 1049, ascent 16, and a descent of the remaining 4, so the cell is exactly
        // 20.
        em26 = std::max<FT_F26Dot6>(64, RoundDiv(LONGLONG{requested} * 64 * upem, cell));
        ascent = RoundDiv(LONGLONG{requested} * wm.ascent, cell);
        descent = requested - ascent;
    }
    FT_F26Dot6 xem26 = em26;
    // A width scales the em horizontally so the average character width matches it: 8 with an
    // average of 1000 units gives round(8 * 64 * 2048 / 1000) = 1049.
    if (logFont.lfWidth != 0 && wm.averageWidth > 0) {
        xem26 =
            std::clamp<FT_F26Dot6>(RoundDiv(LONGLONG{std::abs(logFont.lfWidth)} * 64 * upem, wm.averageWidth),
                                   64, MAX_FONT_PIXEL_SIZE * 64);
    }
    // At 72 dpi, FreeType's point sizes equal pixels, so the 26.6 values above are pixel sizes.
    if (FT_Set_Char_Size(face, xem26, em26, 72, 72) != 0)
        return nullptr;

    font->FAntialiased = logFont.lfQuality != NONANTIALIASED_QUALITY;
    // One set of load flags serves advances, HarfBuzz and rendering, so shaped widths match the
    // drawn glyphs.
    d.loadFlags = FT_LOAD_NO_BITMAP | (font->FAntialiased ? FT_LOAD_TARGET_LIGHT : FT_LOAD_TARGET_MONO);

    const LONG weight = logFont.lfWeight == 0 ? FW_NORMAL : std::clamp<LONG>(logFont.lfWeight, 1, 1000);
    // Emboldens when a weight of at least FW_SEMIBOLD exceeds the file's own weight class by more
    // than 150. For an em of 1024, 1024 / 24 = 42 plus 32 rounds down to 64, which adds one pixel
    // per advance.
    if (weight >= FW_SEMIBOLD && wm.weightClass + 150 < weight) {
        d.boldStrength = std::max<FT_Pos>(64, ((em26 / 24) + 32) & ~63);
        d.boldExtra = Px26(d.boldStrength);
    }
    // Slants only when the file is not already italic.
    const bool slant = logFont.lfItalic != 0 && (face->style_flags & FT_STYLE_FLAG_ITALIC) == 0;
    FT_Matrix m{0x10000, slant ? OBLIQUE_SHEAR : 0, 0, 0x10000};
    if (logFont.lfEscapement % 3600 != 0) {
        // Escapement is in tenths of a degree and only its remainder modulo 3600 counts, so 900
        // gives pi/2. FT_Matrix_Multiply stores rotation x m in m, so the shear applies first and
        // the slanted glyph is then rotated.
        font->FAngle = (logFont.lfEscapement % 3600) * M_PI / 1800.0;
        const FT_Fixed c = static_cast<FT_Fixed>(std::lround(std::cos(font->FAngle) * 0x10000));
        const FT_Fixed s = static_cast<FT_Fixed>(std::lround(std::sin(font->FAngle) * 0x10000));
        const FT_Matrix rotation{c, -s, s, c};
        FT_Matrix_Multiply(&rotation, &m); // m = rotation x m
    }
    d.transformed = slant || font->FAngle != 0.0;
    d.matrix = m;

    // hb_ft_font_create takes its scale from the face's current size, so it has to follow
    // FT_Set_Char_Size.
    d.hbFont = hb_ft_font_create(face, nullptr);
    d.buffer = hb_buffer_create();
    if (!d.hbFont || !hb_buffer_allocation_successful(d.buffer))
        return nullptr;
    hb_ft_font_set_load_flags(d.hbFont, d.loadFlags);

    const double xScale = static_cast<double>(xem26) / 64.0 / upem;
    const double yScale = static_cast<double>(em26) / 64.0 / upem;
    TEXTMETRICW& tm = font->FMetrics;
    tm.tmAscent = ascent;
    tm.tmDescent = descent;
    tm.tmHeight = ascent + descent;
    // Internal leading is the cell less the em: for -16 on the face above, 20 - 16 = 4.
    tm.tmInternalLeading = std::max<LONG>(0, tm.tmHeight - Px26(em26));
    tm.tmExternalLeading = static_cast<LONG>(std::lround(wm.lineGap * yScale));
    tm.tmAveCharWidth = static_cast<LONG>(std::lround(wm.averageWidth * xScale));
    // Without an average width in the file, half the horizontal em stands in, and it is at least
    // 1.
    if (tm.tmAveCharWidth <= 0)
        tm.tmAveCharWidth = std::max<LONG>(1, Px26(xem26) / 2);
    tm.tmMaxCharWidth = static_cast<LONG>(std::lround(face->max_advance_width * xScale)) + d.boldExtra;
    tm.tmWeight = weight;
    tm.tmOverhang = 0;
    tm.tmDigitizedAspectX = 96;
    tm.tmDigitizedAspectY = 96;
    const auto [first, last] = CharRange(face);
    tm.tmFirstChar = first;
    tm.tmLastChar = last;
    tm.tmDefaultChar = first <= 0x1F ? 0x1F : first;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = logFont.lfItalic ? 255 : 0;
    tm.tmUnderlined = logFont.lfUnderline ? 255 : 0;
    tm.tmStruckOut = logFont.lfStrikeOut ? 255 : 0;
    const bool fixed = FT_IS_FIXED_WIDTH(face);
    const BYTE family = d.source.Symbol ? FF_DECORATIVE : (fixed ? FF_MODERN : FF_SWISS);
    // GDI's TMPF_FIXED_PITCH bit is set for variable-pitch fonts, hence the inverted test.
    tm.tmPitchAndFamily =
        static_cast<BYTE>((fixed ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR | TMPF_TRUETYPE | family);
    tm.tmCharSet = d.source.Symbol                        ? SYMBOL_CHARSET
                   : logFont.lfCharSet == DEFAULT_CHARSET ? ANSI_CHARSET
                                                          : logFont.lfCharSet;

    // Strokes stay inside the cell, below the baseline for the underline.
    const LONG underlineThickness =
        std::max<LONG>(1, static_cast<LONG>(std::lround(face->underline_thickness * yScale)));
    // FreeType's underline_position grows upwards and is negative below the baseline; negating it
    // gives a downward offset, and half the thickness is taken off to get the top row.
    LONG underlineTop =
        static_cast<LONG>(std::lround(-face->underline_position * yScale)) - underlineThickness / 2;
    // Keeps the underline at least one row below the baseline and, when the descent is deep
    // enough, the whole stroke inside it.
    underlineTop = std::clamp<LONG>(underlineTop, 1, std::max<LONG>(1, descent - underlineThickness));
    font->FUnderline = TTextStroke{underlineTop, underlineThickness};
    LONG strikeThickness = static_cast<LONG>(std::lround(wm.strikeOutSize * yScale));
    // The strike-out top comes out negative, above the baseline; without OS/2 values, it takes the
    // underline's thickness at a third of the ascent above the baseline.
    LONG strikeTop = -static_cast<LONG>(std::lround(wm.strikeOutPosition * yScale));
    if (wm.strikeOutSize <= 0 || wm.strikeOutPosition <= 0) {
        strikeThickness = underlineThickness;
        strikeTop = -ascent / 3;
    }
    font->FStrikeOut = TTextStroke{strikeTop, std::max<LONG>(1, strikeThickness)};
    return font;
}

// Each TShapeMode has its own map, keyed by a copy of the text; FLock covers both the lookup and
// the shaping.
std::shared_ptr<const TShapedRun> TFontFace::Shape(std::u16string_view text, TShapeMode mode) {
    std::lock_guard guard(FLock);
    auto& kept = FShapedRuns[static_cast<int>(mode)];
    const bool keep = text.size() <= SHAPED_RUN_MAX_UNITS;
    if (keep) {
        if (auto found = kept.find(std::u16string(text)); found != kept.end())
            return found->second;
    }
    std::shared_ptr<const TShapedRun> run = ShapeLocked(text, mode);
    if (keep) {
        // A full map is cleared whole rather than losing single entries; runs already handed out
        // stay alive through their shared_ptr.
        if (kept.size() >= SHAPED_RUNS_KEPT)
            kept.clear();
        kept.emplace(std::u16string(text), run);
    }
    return run;
}

std::shared_ptr<TShapedRun> TFontFace::ShapeLocked(std::u16string_view text, TShapeMode mode) {
    // ShapeWithHarfBuzz relies on this early return, because it writes clusterStart[0].
    if (text.empty())
        return std::make_shared<TShapedRun>();
    // Symbol fonts and the other modes go through ShapeNominal.
    if (mode == TShapeMode::smShaped && !FImpl->source.Symbol)
        return ShapeWithHarfBuzz(text);
    return ShapeNominal(text, mode);
}

std::shared_ptr<TShapedRun> TFontFace::ShapeWithHarfBuzz(std::u16string_view text) {
    hb_buffer_t* buffer = FImpl->buffer;
    // The shared buffer still holds the previous call's glyphs, so it is reset first.
    hb_buffer_reset(buffer);
    const int length = static_cast<int>(text.size());
    hb_buffer_add_utf16(buffer, reinterpret_cast<const std::uint16_t*>(text.data()), length, 0, length);
    // Text runs left to right here: there is no bidirectional layout.
    hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
    hb_buffer_guess_segment_properties(buffer);
    // With this cluster level and UTF-16 input, each glyph's cluster is a unit offset into text,
    // which is how clusterAdvance and clusterStart are indexed.
    hb_buffer_set_cluster_level(buffer, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_CHARACTERS);
    hb_shape(FImpl->hbFont, buffer, nullptr, 0);

    unsigned int count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    auto run = std::make_shared<TShapedRun>();
    run->Glyphs.reserve(count);
    std::vector<LONG> clusterAdvance(text.size(), 0);
    std::vector<char> clusterStart(text.size(), 0);
    clusterStart[0] = 1;
    LONG pen = 0;
    for (unsigned int i = 0; i < count; ++i) {
        // Clamps the cluster so that it cannot index past the text.
        const std::uint32_t cluster = std::min<std::uint32_t>(infos[i].cluster, length - 1);
        LONG advance = Px26(positions[i].x_advance);
        // Control characters the font has no glyph for take no room and show
        // nothing, rather than a box.
        const bool invisible = infos[i].codepoint == 0 && text[cluster] < 0x20;
        if (invisible) {
            advance = 0;
        } else {
            // Bold extra goes only to glyphs that advance, so zero-width marks stay at zero.
            if (advance != 0)
                advance += FImpl->boldExtra;
            // Offsets are added to the pen; HarfBuzz's y grows upwards, so it is negated for rows
            // that grow downwards.
            run->Glyphs.push_back(TShapedGlyph{infos[i].codepoint, pen + Px26(positions[i].x_offset),
                                               -Px26(positions[i].y_offset), cluster});
        }
        // Units between marked starts, such as a low surrogate or a ligature's second letter, join
        // the preceding cluster: a two-unit ligature with advance 9 gets carets 4 and 9 from
        // FillCarets.
        clusterStart[cluster] = 1;
        clusterAdvance[cluster] += advance;
        pen += advance;
    }
    FillCarets(*run, clusterAdvance, clusterStart);
    return run;
}

// One glyph per code point (or, in smGlyphIndexes, each unit taken as a glyph index), without
// kerning or ligatures; a surrogate pair is one two-unit cluster whose advance FillCarets splits
// between both units.
std::shared_ptr<TShapedRun> TFontFace::ShapeNominal(std::u16string_view text, TShapeMode mode) {
    auto run = std::make_shared<TShapedRun>();
    std::vector<LONG> clusterAdvance(text.size(), 0);
    std::vector<char> clusterStart(text.size(), 0);
    LONG pen = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        std::uint32_t glyph = 0;
        bool invisible = false;
        if (mode == TShapeMode::smGlyphIndexes) {
            glyph = text[i++];
        } else {
            const char32_t c = NextCodePoint(text, i);
            glyph = CharIndexLocked(c);
            // Control characters that have no glyph take no advance and are left out, as in
            // ShapeWithHarfBuzz.
            invisible = glyph == 0 && c < 0x20;
        }
        const LONG advance = invisible ? 0 : AdvanceLocked(glyph);
        if (!invisible)
            run->Glyphs.push_back(TShapedGlyph{glyph, pen, 0, static_cast<std::uint32_t>(start)});
        clusterStart[start] = 1;
        clusterAdvance[start] = advance;
        pen += advance;
    }
    FillCarets(*run, clusterAdvance, clusterStart);
    return run;
}

std::uint32_t TFontFace::CharIndexLocked(char32_t c) const {
    FT_Face face = FImpl->face;
    // A result of 0 is the missing glyph; it stays 0 when neither lookup finds the character.
    std::uint32_t glyph = FT_Get_Char_Index(face, c);
    // Symbol fonts with a Windows symbol map keep their characters at F0xx.
    if (glyph == 0 && c < 0x100 && face->charmap && face->charmap->encoding == FT_ENCODING_MS_SYMBOL)
        glyph = FT_Get_Char_Index(face, 0xF000 + c);
    return glyph;
}

LONG TFontFace::AdvanceLocked(std::uint32_t glyph) const {
    FT_Fixed advance = 0;
    // With these load flags, FT_Get_Advance gives 16.16 pixels, which are rounded to the nearest
    // pixel; a failed call counts as no advance.
    if (FT_Get_Advance(FImpl->face, glyph, FImpl->loadFlags, &advance) != 0)
        return 0;
    const LONG pixels = static_cast<LONG>((advance + 0x8000) >> 16);
    // Adds boldExtra only to glyphs that advance, as ShapeWithHarfBuzz does.
    return pixels != 0 ? pixels + FImpl->boldExtra : 0;
}

std::vector<std::shared_ptr<const TGlyphBitmap>> TFontFace::Glyphs(const TShapedRun& run) {
    std::vector<std::shared_ptr<const TGlyphBitmap>> out;
    out.reserve(run.Glyphs.size());
    // Holds FLock for the whole run, so each bitmap is found or rendered under it.
    std::lock_guard guard(FLock);
    for (const TShapedGlyph& g : run.Glyphs)
        out.push_back(GlyphLocked(g.Index));
    return out;
}

std::shared_ptr<const TGlyphBitmap> TFontFace::GlyphLocked(std::uint32_t glyph) {
    if (auto found = FGlyphs.Find(glyph))
        return found;
    auto bitmap = std::make_shared<TGlyphBitmap>();
    FT_Face face = FImpl->face;
    // Only outline glyphs are rendered; any failure still caches an empty bitmap (width 0), so
    // that glyph is not loaded again.
    if (FT_Load_Glyph(face, glyph, FImpl->loadFlags) == 0 && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_GlyphSlot slot = face->glyph;
        if (FImpl->boldStrength)
            FT_Outline_EmboldenXY(&slot->outline, FImpl->boldStrength, 0);
        if (FImpl->transformed)
            FT_Outline_Transform(&slot->outline, &FImpl->matrix);
        if (FT_Render_Glyph(slot, FAntialiased ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) == 0) {
            const FT_Bitmap& b = slot->bitmap;
            bitmap->Left = slot->bitmap_left;
            // Flips FreeType's upward top into a row offset downward from the baseline.
            bitmap->Top = -slot->bitmap_top;
            bitmap->Width = static_cast<LONG>(b.width);
            bitmap->Height = static_cast<LONG>(b.rows);
            bitmap->Coverage.resize(static_cast<std::size_t>(b.width) * b.rows);
            for (unsigned int y = 0; y < b.rows; ++y) {
                const unsigned char* row = b.buffer + static_cast<std::ptrdiff_t>(y) * b.pitch;
                std::uint8_t* out = bitmap->Coverage.data() + static_cast<std::size_t>(y) * b.width;
                // One-bit rows are unpacked with the most significant bit first into 0 or 255;
                // grey rows are copied; any other pixel mode leaves zero coverage.
                if (b.pixel_mode == FT_PIXEL_MODE_MONO)
                    for (unsigned int x = 0; x < b.width; ++x)
                        out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
                else if (b.pixel_mode == FT_PIXEL_MODE_GRAY)
                    std::memcpy(out, row, b.width);
            }
        }
    }
    FGlyphs.Add(glyph, bitmap);
    return bitmap;
}

std::optional<ABC> TFontFace::CharAbc(char32_t c) {
    std::lock_guard guard(FLock);
    const std::uint32_t glyph = CharIndexLocked(c);
    const LONG advance = AdvanceLocked(glyph);
    const auto bitmap = GlyphLocked(glyph);
    ABC abc{};
    // Advance 10, left 1 and width 7 give A = 1, B = 7, C = 2; a glyph with no ink (a space) gives
    // A = 0, B = 0 and C equal to the advance.
    abc.abcA = bitmap->Width > 0 ? bitmap->Left : 0;
    abc.abcB = static_cast<UINT>(std::max<LONG>(bitmap->Width, 0));
    abc.abcC = advance - abc.abcA - static_cast<int>(abc.abcB);
    return abc;
}

} // namespace win::text
