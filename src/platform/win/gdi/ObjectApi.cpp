// Exports of gdi32 for objects: stock objects, selection, deletion, object
// descriptions, pens, brushes, fonts and palettes; and the system colours of
// user32.

#include "platform/win/gdi/DibFormat_p.h"
#include "platform/win/gdi/GdiApi_p.h"
#include "platform/win/gdi/GdiRegion.h"
#include "platform/win/gdi/GdiStock.h"
#include "platform/win/gdi/SysColors.h"

#include <cstring>

namespace win::direct {

using namespace gdi_p;

// Each call for the same index answers the handle that the shared stock set holds.
HGDIOBJ GetStockObject(int index) {
    return TGdiStock::Instance().Handle(index);
}

namespace {

// Reads the previous handle before the assignment replaces the slot's reference, so the caller
// gets what was selected.
template <typename T>
HGDIOBJ Swap(TDcRef<T>& slot, std::shared_ptr<TGdiObject> object) {
    HGDIOBJ previous = slot->Handle();
    slot = TDcRef<T>(std::static_pointer_cast<T>(std::move(object)));
    return previous;
}

// Only memory DCs take bitmaps. Re-selecting the current bitmap answers its own handle and leaves
// the DC unchanged.
HGDIOBJ SelectBitmap(TDeviceContext& dc, std::shared_ptr<TGdiObject> object) {
    auto bitmap = std::static_pointer_cast<TGdiBitmap>(std::move(object));
    if (!dc.IsMemoryDC())
        return Fail(ERROR_INVALID_PARAMETER, HGDIOBJ{});
    if (dc.State().Bitmap.Get() == bitmap.get())
        return bitmap->Handle();
    // A bitmap lives in one DC at a time; only the stock bitmap is shared.
    if (bitmap->HasDcReferences() && !bitmap->IsStock())
        return Fail(ERROR_INVALID_PARAMETER, HGDIOBJ{});
    HGDIOBJ previous = dc.State().Bitmap->Handle();
    dc.SelectBitmap(TDcRef<TGdiBitmap>(std::move(bitmap)));
    return previous;
}

} // namespace

// The object is looked up before the DC is locked. An unknown handle or DC fails with
// ERROR_INVALID_HANDLE, and a known kind that cannot be selected fails with
// ERROR_INVALID_PARAMETER.
HGDIOBJ SelectObject(HDC dcHandle, HGDIOBJ handle) {
    auto object = TGdiHandleTable::Instance().Lookup(handle);
    TDcLock dc(dcHandle);
    if (!dc || !object)
        return Fail(ERROR_INVALID_HANDLE, HGDIOBJ{});
    TDcState& state = dc->State();
    switch (object->Kind()) {
    // Cosmetic and extended pens share the one pen slot.
    case TGdiKind::gkPen:
    case TGdiKind::gkExtPen:
        return Swap(state.Pen, std::move(object));
    case TGdiKind::gkBrush:
        return Swap(state.Brush, std::move(object));
    case TGdiKind::gkFont:
        return Swap(state.Font, std::move(object));
    case TGdiKind::gkBitmap:
        return SelectBitmap(*dc, std::move(object));
    case TGdiKind::gkRegion: {
        // Selecting a region selects a copy of it as the clip region and
        // answers the region's complexity.
        TRegion copy = std::static_pointer_cast<TGdiRegion>(object)->Get();
        dc->SetClip(copy);
        // The value is taken from the DC's total clip after SetClip, not from the selected region
        // alone.
        return reinterpret_cast<HGDIOBJ>(static_cast<std::intptr_t>(dc->TotalClip().Complexity()));
    }
    default:
        return Fail(ERROR_INVALID_PARAMETER, HGDIOBJ{});
    }
}

// DCs, icons and image lists are refused here. Every other kind gets a delete request and the call
// answers 1, however RequestDelete then deals with the object.
BOOL DeleteObject(HGDIOBJ handle) {
    auto object = TGdiHandleTable::Instance().Lookup(handle);
    if (!object)
        return Fail(ERROR_INVALID_HANDLE, BOOL{0});
    switch (object->Kind()) {
    case TGdiKind::gkDC:
    case TGdiKind::gkIcon:
    case TGdiKind::gkImageList:
        return Fail(ERROR_INVALID_HANDLE, BOOL{0});
    default:
        break;
    }
    object->RequestDelete();
    return 1;
}

namespace {

// Returns the size needed for a null buffer, 0 for a size of zero or less, and otherwise copies
// and returns the smaller of the two sizes. For example, with needed 24 and size 16, 16 bytes are
// copied and 16 is returned.
int CopyOut(const void* data, int needed, int size, LPVOID buffer) {
    if (!buffer)
        return needed;
    if (size <= 0)
        return 0;
    const int n = size < needed ? size : needed;
    std::memcpy(buffer, data, static_cast<size_t>(n));
    return n;
}

// Plain pens (gkPen) are described as a LOGPEN, and extended pens as an EXTLOGPEN followed by
// their user style entries.
int DescribePen(const TGdiPen& pen, int size, LPVOID buffer) {
    if (pen.Kind() == TGdiKind::gkPen) {
        LOGPEN lp{};
        lp.lopnStyle = pen.Style();
        lp.lopnWidth.x = static_cast<LONG>(pen.Width());
        lp.lopnColor = pen.Color();
        return CopyOut(&lp, sizeof(lp), size, buffer);
    }
    const auto& entries = pen.UserStyle();
    // The size is the header up to elpStyleEntry plus 4 bytes per entry, so 3 entries need the
    // offset plus 12.
    const int needed = static_cast<int>(offsetof(EXTLOGPEN, elpStyleEntry) + entries.size() * sizeof(DWORD));
    // The vector is at least sizeof(EXTLOGPEN), so the header fields can be written even with no
    // entries, while only `needed` bytes are reported and copied.
    std::vector<std::uint8_t> bytes(static_cast<size_t>(std::max<int>(needed, sizeof(EXTLOGPEN))));
    auto* ep = reinterpret_cast<EXTLOGPEN*>(bytes.data());
    ep->elpPenStyle = pen.FullStyle();
    ep->elpWidth = pen.Width();
    ep->elpBrushStyle = BS_SOLID;
    ep->elpColor = pen.Color();
    ep->elpNumEntries = static_cast<DWORD>(entries.size());
    if (!entries.empty())
        std::memcpy(bytes.data() + offsetof(EXTLOGPEN, elpStyleEntry), entries.data(),
                    entries.size() * sizeof(DWORD));
    return CopyOut(bytes.data(), needed, size, buffer);
}

} // namespace

int GetObjectW(HANDLE handle, int size, LPVOID buffer) {
    auto object = TGdiHandleTable::Instance().Lookup(handle);
    if (!object)
        return Fail(ERROR_INVALID_HANDLE, 0);
    switch (object->Kind()) {
    case TGdiKind::gkPen:
    case TGdiKind::gkExtPen:
        return DescribePen(static_cast<const TGdiPen&>(*object), size, buffer);
    case TGdiKind::gkBrush: {
        const LOGBRUSH lb = static_cast<const TGdiBrush&>(*object).LogBrush();
        return CopyOut(&lb, sizeof(lb), size, buffer);
    }
    case TGdiKind::gkFont:
        return CopyOut(&static_cast<const TGdiFont&>(*object).LogFont(), sizeof(LOGFONTW), size, buffer);
    case TGdiKind::gkPalette: {
        // A palette is described only by its entry count, as a WORD.
        const WORD count = static_cast<WORD>(static_cast<const TGdiPalette&>(*object).Entries().size());
        return CopyOut(&count, sizeof(count), size, buffer);
    }
    case TGdiKind::gkBitmap: {
        const auto& bitmap = static_cast<const TGdiBitmap&>(*object);
        // A DIB section is described as a DIBSECTION when the caller asks for the size or gives
        // room for one. Otherwise it falls back to BITMAP.
        if (bitmap.IsDibSection() && (!buffer || size >= static_cast<int>(sizeof(DIBSECTION)))) {
            DIBSECTION ds;
            bitmap.FillDibSection(ds);
            return CopyOut(&ds, sizeof(ds), size, buffer);
        }
        // A buffer smaller than BITMAP gets nothing rather than a partial copy.
        if (buffer && size < static_cast<int>(sizeof(BITMAP)))
            return 0;
        BITMAP bm;
        bitmap.FillBitmapInfo(bm);
        return CopyOut(&bm, sizeof(bm), size, buffer);
    }
    default:
        // Kinds without a description, such as regions and DCs, answer 0 without setting an error.
        return 0;
    }
}

DWORD GetObjectType(HGDIOBJ handle) {
    auto object = TGdiHandleTable::Instance().Lookup(handle);
    if (!object)
        return Fail(ERROR_INVALID_HANDLE, DWORD{0});
    switch (object->Kind()) {
    case TGdiKind::gkPen:
        return OBJ_PEN;
    case TGdiKind::gkExtPen:
        return OBJ_EXTPEN;
    case TGdiKind::gkBrush:
        return OBJ_BRUSH;
    case TGdiKind::gkFont:
        return OBJ_FONT;
    case TGdiKind::gkPalette:
        return OBJ_PAL;
    case TGdiKind::gkBitmap:
        return OBJ_BITMAP;
    case TGdiKind::gkRegion:
        return OBJ_REGION;
    case TGdiKind::gkDC:
        // A DC is reported as OBJ_MEMDC or OBJ_DC by whether it is a memory DC.
        return static_cast<const TDeviceContext&>(*object).IsMemoryDC() ? OBJ_MEMDC : OBJ_DC;
    default:
        return Fail(ERROR_INVALID_HANDLE, DWORD{0});
    }
}

// An invalid DC answers null without setting an error. OBJ_PEN and OBJ_EXTPEN both answer the one
// selected pen.
HGDIOBJ GetCurrentObject(HDC dcHandle, UINT type) {
    TDcLock dc(dcHandle);
    if (!dc)
        return nullptr;
    const TDcState& state = dc->State();
    switch (type) {
    case OBJ_PEN:
    case OBJ_EXTPEN:
        return state.Pen->Handle();
    case OBJ_BRUSH:
        return state.Brush->Handle();
    case OBJ_FONT:
        return state.Font->Handle();
    case OBJ_PAL:
        return state.Palette->Handle();
    case OBJ_BITMAP:
        // A DC with no bitmap reference reports the stock default bitmap.
        return state.Bitmap ? state.Bitmap->Handle() : TGdiStock::Instance().DefaultBitmapHandle();
    default:
        return Fail(ERROR_INVALID_PARAMETER, HGDIOBJ{});
    }
}

BOOL UnrealizeObject(HGDIOBJ handle) {
    // Brushes are realised per call, so there is nothing to reset.
    return TGdiHandleTable::Instance().Lookup(handle) ? 1 : Fail(ERROR_INVALID_HANDLE, BOOL{0});
}

// --- pens

HPEN CreatePen(int style, int width, COLORREF color) {
    // Only PS_SOLID through PS_INSIDEFRAME are accepted, so PS_USERSTYLE and PS_ALTERNATE need
    // ExtCreatePen.
    if (style < static_cast<int>(PS_SOLID) || style > static_cast<int>(PS_INSIDEFRAME))
        return Fail(ERROR_INVALID_PARAMETER, HPEN{});
    // The width is negated through LONGLONG so the most negative int also becomes positive. A
    // width of 0 stays 0.
    DWORD w = static_cast<DWORD>(width < 0 ? -static_cast<LONGLONG>(width) : width);
    w = std::min<DWORD>(w, static_cast<DWORD>(GDI_COORD_MAX));
    DWORD s = static_cast<DWORD>(style);
    // Wide pens cannot be dashed: they draw solid.
    if (w > 1 && s >= PS_DASH && s <= PS_DASHDOTDOT)
        s = PS_SOLID;
    return Register<HPEN>(std::make_shared<TGdiPen>(false, s, w, color));
}

HPEN CreatePenIndirect(const LOGPEN* logPen) {
    if (!logPen)
        return Fail(ERROR_INVALID_PARAMETER, HPEN{});
    // Only lopnWidth.x is used, and lopnWidth.y is ignored.
    return CreatePen(static_cast<int>(logPen->lopnStyle), logPen->lopnWidth.x, logPen->lopnColor);
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles) {
    // `kind` is the dash style bits and `geometric` is the pen type bits. End cap and join bits
    // pass through untouched into the pen.
    const DWORD kind = style & PS_STYLE_MASK;
    const bool geometric = (style & PS_TYPE_MASK) == PS_GEOMETRIC;
    if (!brush || kind > PS_ALTERNATE || (style & PS_TYPE_MASK) > PS_GEOMETRIC)
        return Fail(ERROR_INVALID_PARAMETER, HPEN{});
    // Cosmetic pens must be one pixel wide, use a solid brush and must not be PS_INSIDEFRAME.
    if (!geometric && (width != 1 || brush->lbStyle != BS_SOLID || kind == PS_INSIDEFRAME))
        return Fail(ERROR_INVALID_PARAMETER, HPEN{});
    if (geometric && kind == PS_ALTERNATE)
        return Fail(ERROR_INVALID_PARAMETER, HPEN{});
    std::vector<DWORD> entries;
    if (kind == PS_USERSTYLE) {
        // A user style takes 1 to 16 entries. Every other style must pass neither a count nor an
        // array.
        if (!styles || styleCount == 0 || styleCount > 16)
            return Fail(ERROR_INVALID_PARAMETER, HPEN{});
        entries.assign(styles, styles + styleCount);
    } else if (styleCount != 0 || styles) {
        return Fail(ERROR_INVALID_PARAMETER, HPEN{});
    }
    const COLORREF color = brush->lbStyle == BS_NULL ? 0 : brush->lbColor;
    // A BS_NULL brush turns the pen into PS_NULL and keeps the type, cap and join bits, with
    // colour 0.
    const DWORD effectiveStyle = brush->lbStyle == BS_NULL ? (style & ~PS_STYLE_MASK) | PS_NULL : style;
    width = std::min<DWORD>(width, static_cast<DWORD>(GDI_COORD_MAX));
    return Register<HPEN>(std::make_shared<TGdiPen>(true, effectiveStyle, width, color, std::move(entries)));
}

// --- brushes

HBRUSH CreateSolidBrush(COLORREF color) {
    return Register<HBRUSH>(TGdiBrush::Solid(color));
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS)
        return Fail(ERROR_INVALID_PARAMETER, HBRUSH{});
    return Register<HBRUSH>(TGdiBrush::Hatch(hatch, color));
}

HBRUSH CreatePatternBrush(HBITMAP bitmapHandle) {
    auto bitmap = Lookup<TGdiBitmap>(bitmapHandle, TGdiKind::gkBitmap);
    if (!bitmap)
        return nullptr;
    // A brush is realised per call: its pattern is kept to a sane size.
    if (LONGLONG{bitmap->Width()} * bitmap->Height() > MAX_PATTERN_PIXELS)
        return Fail(ERROR_INVALID_PARAMETER, HBRUSH{});
    // The brush keeps its own copy rather than a reference to the bitmap.
    auto copy = bitmap->Copy();
    if (!copy)
        return Fail(ERROR_NOT_ENOUGH_MEMORY, HBRUSH{});
    return Register<HBRUSH>(TGdiBrush::Pattern(std::move(copy), false));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
    if (!lb)
        return Fail(ERROR_INVALID_PARAMETER, HBRUSH{});
    switch (lb->lbStyle) {
    case BS_SOLID:
        return CreateSolidBrush(lb->lbColor);
    case BS_NULL:
        return Register<HBRUSH>(TGdiBrush::Null());
    case BS_HATCHED:
        return CreateHatchBrush(static_cast<int>(lb->lbHatch), lb->lbColor);
    case BS_PATTERN:
    // BS_PATTERN8X8 is treated like BS_PATTERN, using the whole bitmap.
    case BS_PATTERN8X8:
        return CreatePatternBrush(reinterpret_cast<HBITMAP>(lb->lbHatch));
    case BS_DIBPATTERNPT:
        // For BS_DIBPATTERNPT, lbHatch carries a pointer to the packed DIB, and the low word of
        // lbColor carries the colour usage.
        return CreateDIBPatternBrushPt(reinterpret_cast<const void*>(lb->lbHatch), lb->lbColor & 0xFFFF);
    default:
        return Fail(ERROR_INVALID_PARAMETER, HBRUSH{});
    }
}

// --- fonts

HFONT CreateFontIndirectW(const LOGFONTW* logFont) {
    if (!logFont)
        return Fail(ERROR_INVALID_PARAMETER, HFONT{});
    LOGFONTW copy = *logFont;
    // Forces a terminator into the last face name character, so a caller's unterminated name stays
    // within the array.
    copy.lfFaceName[LF_FACESIZE - 1] = 0;
    return Register<HFONT>(std::make_shared<TGdiFont>(copy));
}

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCWSTR faceName) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    // The DWORD flags are cut to their low byte, as LOGFONTW stores bytes.
    lf.lfItalic = static_cast<BYTE>(italic);
    lf.lfUnderline = static_cast<BYTE>(underline);
    lf.lfStrikeOut = static_cast<BYTE>(strikeOut);
    lf.lfCharSet = static_cast<BYTE>(charSet);
    lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    lf.lfQuality = static_cast<BYTE>(quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    // Copies at most LF_FACESIZE - 1 characters. The rest stays zero from lf{}, and a null
    // faceName leaves an empty name.
    for (int i = 0; faceName && i < LF_FACESIZE - 1 && faceName[i]; ++i)
        lf.lfFaceName[i] = faceName[i];
    return CreateFontIndirectW(&lf);
}

// --- palettes

HPALETTE CreatePalette(const LOGPALETTE* logPalette) {
    // Only palettes with version 0x300 and at least one entry are accepted. palNumEntries entries
    // are read from the trailing array.
    if (!logPalette || logPalette->palNumEntries == 0 || logPalette->palVersion != 0x300)
        return Fail(ERROR_INVALID_PARAMETER, HPALETTE{});
    std::vector<PALETTEENTRY> entries(logPalette->palPalEntry,
                                      logPalette->palPalEntry + logPalette->palNumEntries);
    return Register<HPALETTE>(std::make_shared<TGdiPalette>(std::move(entries)));
}

HPALETTE SelectPalette(HDC dcHandle, HPALETTE paletteHandle, BOOL) {
    auto palette = Lookup<TGdiPalette>(paletteHandle, TGdiKind::gkPalette);
    TDcLock dc(dcHandle);
    if (!dc || !palette)
        return nullptr;
    // The BOOL argument is ignored, and the previous palette's handle is answered.
    return static_cast<HPALETTE>(Swap(dc->State().Palette, std::move(palette)));
}

UINT RealizePalette(HDC dcHandle) {
    TDcLock dc(dcHandle);
    // A true-colour device maps nothing.
    return dc ? 0 : GDI_ERROR;
}

UINT GetNearestPaletteIndex(HPALETTE paletteHandle, COLORREF color) {
    auto palette = Lookup<TGdiPalette>(paletteHandle, TGdiKind::gkPalette);
    if (!palette)
        return CLR_INVALID;
    // The high byte of the COLORREF is masked off, so only the RGB part is matched.
    return palette->NearestIndex(color & 0xFFFFFF);
}

UINT GetPaletteEntries(HPALETTE paletteHandle, UINT start, UINT count, PALETTEENTRY* entries) {
    auto palette = Lookup<TGdiPalette>(paletteHandle, TGdiKind::gkPalette);
    if (!palette)
        return 0;
    const auto& all = palette->Entries();
    // A null array answers the palette's total size, whatever start and count are.
    if (!entries)
        return static_cast<UINT>(all.size());
    UINT copied = 0;
    // Copying stops at the palette's end. Example: 16 entries with start 14 and count 4 copies 2
    // and returns 2.
    for (; copied < count && start + copied < all.size(); ++copied)
        entries[copied] = all[start + copied];
    return copied;
}

UINT SetPaletteEntries(HPALETTE paletteHandle, UINT start, UINT count, const PALETTEENTRY* entries) {
    auto palette = Lookup<TGdiPalette>(paletteHandle, TGdiKind::gkPalette);
    // Stock palettes are never written, and the call answers 0 for them.
    if (!palette || !entries || palette->IsStock())
        return 0;
    auto& all = palette->MutableEntries();
    UINT copied = 0;
    for (; copied < count && start + copied < all.size(); ++copied)
        all[start + copied] = entries[copied];
    return copied;
}

BOOL ResizePalette(HPALETTE paletteHandle, UINT entries) {
    auto palette = Lookup<TGdiPalette>(paletteHandle, TGdiKind::gkPalette);
    // The size must be 1 to 1024. Shrinking drops trailing entries.
    if (!palette || palette->IsStock() || entries == 0 || entries > 1024)
        return Fail(ERROR_INVALID_PARAMETER, BOOL{0});
    // New entries are black.
    palette->MutableEntries().resize(entries, PALETTEENTRY{0, 0, 0, 0});
    return 1;
}

HPALETTE CreateHalftonePalette(HDC) {
    // The static colours around a colour cube and a grey ramp, 256 entries.
    std::vector<PALETTEENTRY> entries;
    // The DC argument is ignored, and the entries come from the 8-bit default colour table.
    for (const RGBQUAD& q : DefaultColorTable(8))
        entries.push_back(PALETTEENTRY{q.rgbRed, q.rgbGreen, q.rgbBlue, 0});
    return Register<HPALETTE>(std::make_shared<TGdiPalette>(std::move(entries)));
}

COLORREF GetNearestColor(HDC dcHandle, COLORREF color) {
    TDcLock dc(dcHandle);
    if (!dc)
        return CLR_INVALID;
    // The colour is mapped to the surface's pixel value and back, so the answer is the colour the
    // surface actually stores.
    return PixelToColor(dc->Surface(), dc->PixelOf(color & 0xFFFFFF));
}

// --- user32 system colours

DWORD GetSysColor(int index) {
    return SysColorValue(index);
}

// Answers the stock brush for the index from the shared stock set, without creating one.
HBRUSH GetSysColorBrush(int index) {
    return TGdiStock::Instance().SysColorBrush(index);
}

} // namespace win::direct
