#pragma once

// A brush: solid, null, hatched (the six 8 x 8 hatch patterns), or a pattern
// taken from a bitmap (copied at creation, as GDI does). A brush is realised
// for the destination it paints: its pattern becomes pixel values of the
// destination's format, with alpha 0 on 32 bits. The colour keeps the
// caller's high byte for the brush's description; drawing uses the low 24
// bits (high bytes 1 and 2 name no palette entries here).

#include "platform/win/gdi/GdiBitmap.h"

#include <memory>
#include <vector>

namespace win {

// Largest pattern a pattern brush takes, in pixels.
constexpr LONGLONG MAX_PATTERN_PIXELS = LONGLONG{1} << 22;

struct TBrushContext {
    COLORREF TextColor = 0;
    COLORREF BkColor = 0xFFFFFF;
    int BkMode = OPAQUE;
    COLORREF DcBrushColor = 0xFFFFFF;
    bool DestIsMonoDdb = false;
    // Surface position of the pattern's top-left pixel.
    POINT Origin{0, 0};
};

// A brush's pattern in a destination's pixel values.
struct TBrushPattern {
    bool IsNull = false;
    bool IsSolid = false;
    DWORD Solid = 0;
    LONG Width = 0;
    LONG Height = 0;
    std::vector<DWORD> Pixels;
    // 1 where the pattern paints; empty when it paints everywhere (a hatch
    // brush on a transparent background paints only its lines).
    std::vector<std::uint8_t> Paints;
    POINT Origin{0, 0};

    bool HasGaps() const { return !Paints.empty(); }
    // Pattern values (and paint flags, when `paintsOut` is given) for `count`
    // pixels of surface row y from column x.
    void Row(LONG x, LONG y, LONG count, DWORD* out, std::uint8_t* paintsOut) const;
};

class TGdiBrush : public TGdiObject {
public:
    // Rows of the six hatch patterns, most significant bit at the left.
    static const BYTE HatchBits[6][8];

    static std::shared_ptr<TGdiBrush> Solid(COLORREF color);
    static std::shared_ptr<TGdiBrush> Null();
    static std::shared_ptr<TGdiBrush> Hatch(int hatchStyle, COLORREF color);
    // A pattern from a copy of `bitmap`; `dibPattern` records how it was made.
    static std::shared_ptr<TGdiBrush> Pattern(std::shared_ptr<TGdiBitmap> bitmap, bool dibPattern);
    static std::shared_ptr<TGdiBrush> DcBrush();

    UINT Style() const { return FStyle; }
    COLORREF Color() const { return FColor; }
    ULONG_PTR HatchStyle() const { return FHatch; }
    bool IsDcBrush() const { return FDcBrush; }
    const std::shared_ptr<TGdiBitmap>& PatternBitmap() const { return FPattern; }
    LOGBRUSH LogBrush() const;

    TBrushPattern Realize(const TDibView& dst, const TBrushContext& context) const;

private:
    TGdiBrush() : TGdiObject(TGdiKind::gkBrush) {}
    static std::shared_ptr<TGdiBrush> Make();

    UINT FStyle = BS_SOLID;
    COLORREF FColor = 0;
    ULONG_PTR FHatch = 0;
    bool FDcBrush = false;
    bool FDibPattern = false;
    std::shared_ptr<TGdiBitmap> FPattern;
};

} // namespace win
