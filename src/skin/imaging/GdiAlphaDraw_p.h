#pragma once

// What the GDI alpha replacements share: the calls to the functions they
// replaced, the colour rules of COLORREFs that carry an alpha, scratch
// images, and the three drawing techniques (invert drawing, white-scratch
// drawing, difference capture) plus coverage drawing for system colours.

#include "skin/imaging/GdiAlphaHooks.h"

#include <cstdint>
#include <vector>

namespace skin {

class TPngImage;

// The replaced functions: the saved entry, or the export while nothing is
// installed (the replacements may be called directly).
namespace sys {
#define SKIN_GDI_ALPHA_SYSTEM(function, dll)                                                                 \
    template <typename... A>                                                                                 \
    auto function(A... args) {                                                                               \
        const auto& saved = GdiAlphaSaved().function;                                                        \
        return (saved ? saved.Typed() : &win::direct::function)(args...);                                    \
    }
SKIN_GDI_ALPHA_HOOKS(SKIN_GDI_ALPHA_SYSTEM)
#undef SKIN_GDI_ALPHA_SYSTEM
} // namespace sys

// --- colours at the level of the drawing functions

inline constexpr win::COLORREF ColorNone = 0x1FFFFFFF;

// 0 for clNone; a high byte of 0 counts as 255.
[[nodiscard]] constexpr std::uint8_t AlphaOfColor(win::COLORREF c) noexcept {
    if (c == ColorNone)
        return 0;
    const auto a = static_cast<std::uint8_t>(c >> 24);
    return a == 0 ? 255 : a;
}
[[nodiscard]] constexpr bool IsOpaqueColor(win::COLORREF c) noexcept {
    return c != ColorNone && AlphaOfColor(c) == 255;
}
// The bitwise-inverted RGB: what GDI must draw so that an inversion after
// it leaves the colour with alpha 255.
[[nodiscard]] constexpr win::COLORREF InvertedRgb(win::COLORREF c) noexcept {
    return ~c & 0x00FFFFFFu;
}
// A COLORREF as a premultiplied 0xAARRGGBB pixel at alpha a.
[[nodiscard]] std::uint32_t PremultipliedPixel(win::COLORREF c, std::uint8_t a) noexcept;

// --- rectangles

[[nodiscard]] win::RECT NormalRect(int left, int top, int right, int bottom) noexcept;
[[nodiscard]] inline bool IsEmptyRect(const win::RECT& r) noexcept {
    return r.right <= r.left || r.bottom <= r.top;
}
[[nodiscard]] win::RECT IntersectRects(const win::RECT& a, const win::RECT& b) noexcept;
[[nodiscard]] win::RECT InflatedRect(const win::RECT& r, int by) noexcept;
// The clip box when the DC's clip is a simple or complex region.
[[nodiscard]] bool ReadClipBox(win::HDC dc, win::RECT& box);

// --- pens and brushes

struct TPenInfo {
    win::DWORD Style = 0; // PS_* with the type, cap and join bits
    win::DWORD Width = 0;
    win::COLORREF Color = 0;
    bool Extended = false;
    std::vector<win::DWORD> Entries;

    [[nodiscard]] bool Visible() const noexcept;
};
[[nodiscard]] bool ReadPen(win::HGDIOBJ pen, TPenInfo& info);
// The pen again in another colour; the caller deletes it.
[[nodiscard]] win::HPEN RecreatePen(const TPenInfo& info, win::COLORREF color);
// Brush values 1 to 31 stand for the system colour brush of value - 1.
[[nodiscard]] win::HBRUSH ResolveBrush(win::HBRUSH brush);
[[nodiscard]] bool ReadBrush(win::HGDIOBJ brush, win::LOGBRUSH& info);
[[nodiscard]] win::HBRUSH RecreateBrush(const win::LOGBRUSH& info, win::COLORREF color);

// Selects an object into a DC for a scope; deletes it afterwards when owned.
class TSelected {
public:
    TSelected(win::HDC dc, win::HGDIOBJ object, bool owned);
    ~TSelected();
    TSelected(const TSelected&) = delete;
    TSelected& operator=(const TSelected&) = delete;

private:
    win::HDC FDC;
    win::HGDIOBJ FObject;
    win::HGDIOBJ FOld;
    bool FOwned;
};

// In OPAQUE mode GDI paints the gaps of hatches and styled pens in the
// background colour: inside invert drawing that colour is inverted for the
// call, so the gaps end opaque in the colour an opaque DC would show.
class TInvertedBkColor {
public:
    explicit TInvertedBkColor(win::HDC dc);
    ~TInvertedBkColor();
    TInvertedBkColor(const TInvertedBkColor&) = delete;
    TInvertedBkColor& operator=(const TInvertedBkColor&) = delete;

private:
    win::HDC FDC;
    bool FActive;
    win::COLORREF FOld;
};

// --- scratch images

// A 32-bit scratch image with a DC for an area of w x h (from the cache on
// the GUI thread, so possibly larger and holding old pixels: only the area
// is touched). The DC's state is saved on taking and restored on return.
class TScratch {
public:
    TScratch(int w, int h);
    ~TScratch();
    TScratch(const TScratch&) = delete;
    TScratch& operator=(const TScratch&) = delete;

    [[nodiscard]] explicit operator bool() const noexcept { return FDC != nullptr; }
    [[nodiscard]] win::HDC DC() const noexcept { return FDC; }
    [[nodiscard]] TPngImage* Image() const noexcept { return FImage; }
    [[nodiscard]] int Width() const noexcept { return FW; }
    [[nodiscard]] int Height() const noexcept { return FH; }
    [[nodiscard]] std::uint32_t* Row(int y) const;

    // A raster operation without source over the area (all four bytes).
    bool Fill(win::DWORD rop, int y = 0, int h = -1) const;
    // Logical (x, y) of the DC drawn later lands on the scratch's (0, 0).
    void MoveOrigin(int x, int y) const;
    // The DC's area at (x, y) into the scratch, and back.
    bool CopyFrom(win::HDC dc, int x, int y) const;
    bool CopyTo(win::HDC dc, int x, int y) const;
    // Draws rows [y, y + h) of the area, premultiplied, onto dc at (x, y')
    // with an opacity, through the picture-drawing rule.
    void DrawOnto(win::HDC dc, int x, int y, std::uint8_t opacity, int srcY = 0, int h = -1) const;

private:
    TPngImage* FImage = nullptr;
    win::HDC FDC = nullptr;
    int FSaved = 0;
    int FW;
    int FH;
};

// after keeps its changed pixels (made opaque) and takes before's others.
void MarkChangedOpaque(const TScratch& after, const TScratch& before);
// Pixels left at $FFFFFFFF become 0, every other pixel gets alpha 255.
void KeepDrawnPixels(const TScratch& scratch);

// --- the techniques (area in the DC's logical coordinates)

// Destination-inverts the area, runs draw (which must draw in inverted
// colours), inverts again: what GDI drew ends opaque in the colour wanted,
// the rest as it was. The second inversion follows a successful first one
// whatever draw returns.
template <typename Draw>
auto InvertDrawing(win::HDC dc, const win::RECT& area, Draw draw) -> decltype(draw()) {
    const int w = area.right - area.left;
    const int h = area.bottom - area.top;
    if (!GdiDirect().BitBlt(dc, area.left, area.top, w, h, nullptr, 0, 0, win::DSTINVERT))
        return {};
    const auto result = draw();
    GdiDirect().BitBlt(dc, area.left, area.top, w, h, nullptr, 0, 0, win::DSTINVERT);
    return result;
}

// A scratch of the area, filled with white in all four bytes, whose DC
// has its origin moved to the area: drawing into it in inverted colours
// and destination-inverting it leaves what was drawn opaque and the rest
// transparent.
class TWhiteScratch : public TScratch {
public:
    explicit TWhiteScratch(const win::RECT& area);
    // Inverts the scratch and draws it onto dc at the area with opacity.
    void Compose(win::HDC dc, std::uint8_t opacity) const;

private:
    win::RECT FArea;
};

// Copies the area before and after draw(dc) and keeps, with alpha 255, the
// new colour of every pixel that changed; the rest keeps its four bytes.
// For raster modes whose result depends on the destination.
template <typename Draw>
auto DifferenceCapture(win::HDC dc, const win::RECT& area, Draw draw) -> decltype(draw()) {
    const int w = area.right - area.left;
    const int h = area.bottom - area.top;
    TScratch before(w, h);
    TScratch after(w, h);
    if (!before || !after || !before.CopyFrom(dc, area.left, area.top))
        return {};
    const auto result = draw();
    if (after.CopyFrom(dc, area.left, area.top)) {
        MarkChangedOpaque(after, before);
        after.CopyTo(dc, area.left, area.top);
    }
    return result;
}

// Drawing in system colours, which cannot be inverted: the system draws
// into a scratch white in all four bytes, so every pixel it drew has alpha
// 0 there; those become opaque, the rest transparent, and the scratch is
// drawn over the area. Exact whatever the colours.
template <typename Draw>
auto CoverageDrawing(win::HDC dc, const win::RECT& area, Draw draw) -> decltype(draw(win::HDC{})) {
    TScratch scratch(area.right - area.left, area.bottom - area.top);
    if (!scratch || !scratch.Fill(win::WHITENESS))
        return {};
    scratch.MoveOrigin(area.left, area.top);
    const auto result = draw(scratch.DC());
    if (result) {
        KeepDrawnPixels(scratch);
        scratch.DrawOnto(dc, area.left, area.top, 255);
    }
    return result;
}

// A 1 x 1 premultiplied pixel of colour c at alpha a stretched over rect.
bool BlendColorOver(win::HDC dc, const win::RECT& rect, win::COLORREF c, std::uint8_t a);

} // namespace skin
