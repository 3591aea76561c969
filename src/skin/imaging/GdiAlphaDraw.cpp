// The shared parts of the GDI alpha replacements (GdiAlphaDraw_p.h).

#include "platform/pixel/PixelMath.h"
#include "skin/imaging/GdiAlphaDraw_p.h"
#include "skin/imaging/PngChunkIHDR.h"
#include "skin/imaging/PngImage.h"
#include "skin/imaging/PngPixelStore.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace skin {

// A COLORREF holds red in its low byte and blue in its third, so the two swap into ARGB order: c =
// 0x00FF8040 at a = 0xAA gives 0xAA4080FF, which the pixel library then premultiplies.
std::uint32_t PremultipliedPixel(win::COLORREF c, std::uint8_t a) noexcept {
    const std::uint32_t argb =
        (std::uint32_t{a} << 24) | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    return pixel::ConvertPrgb32FromArgb32(argb);
}

// Orders each pair, so (10, 5, 2, 8) gives {2, 5, 10, 8}; callers may pass corners in either
// order.
win::RECT NormalRect(int left, int top, int right, int bottom) noexcept {
    return {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

// Rectangles that do not overlap give an inverted result, such as {5,0,3,4}, which IsEmptyRect
// reports as empty.
win::RECT IntersectRects(const win::RECT& a, const win::RECT& b) noexcept {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

win::RECT InflatedRect(const win::RECT& r, int by) noexcept {
    return {r.left - by, r.top - by, r.right + by, r.bottom + by};
}

bool ReadClipBox(win::HDC dc, win::RECT& box) {
    const int kind = win::GetClipBox(dc, &box);
    // NULLREGION and ERROR both give false, so an empty clip counts like a failed read.
    return kind == win::SIMPLEREGION || kind == win::COMPLEXREGION;
}

// --- pens and brushes

bool TPenInfo::Visible() const noexcept {
    // Masking drops the type, cap and join bits, so an extended PS_NULL pen is also invisible.
    return (Style & win::PS_STYLE_MASK) != win::PS_NULL;
}

bool ReadPen(win::HGDIOBJ pen, TPenInfo& info) {
    const win::DWORD type = win::GetObjectType(pen);
    if (type == win::OBJ_PEN) {
        win::LOGPEN lp{};
        // Anything but an exact LOGPEN-sized answer is treated as failure.
        if (win::GetObjectW(pen, sizeof lp, &lp) != sizeof lp)
            return false;
        info = {lp.lopnStyle, static_cast<win::DWORD>(lp.lopnWidth.x), lp.lopnColor, false, {}};
        return true;
    }
    if (type != win::OBJ_EXTPEN)
        return false;
    // Enough for any user style a pen may carry (16 entries).
    std::array<std::uint8_t, sizeof(win::EXTLOGPEN) + 16 * sizeof(win::DWORD)> bytes{};
    if (win::GetObjectW(pen, static_cast<int>(bytes.size()), bytes.data()) <
        static_cast<int>(offsetof(win::EXTLOGPEN, elpStyleEntry)))
        return false;
    win::EXTLOGPEN ep{};
    std::memcpy(&ep, bytes.data(), offsetof(win::EXTLOGPEN, elpStyleEntry));
    info = {ep.elpPenStyle, ep.elpWidth, ep.elpColor, true, {}};
    // Capped at 16 because the buffer holds no more entries than that.
    const std::size_t count = std::min<std::size_t>(ep.elpNumEntries, 16);
    info.Entries.resize(count);
    if (count)
        std::memcpy(info.Entries.data(), bytes.data() + offsetof(win::EXTLOGPEN, elpStyleEntry),
                    count * sizeof(win::DWORD));
    return true;
}

win::HPEN RecreatePen(const TPenInfo& info, win::COLORREF color) {
    if (!info.Extended)
        return win::CreatePen(static_cast<int>(info.Style), static_cast<int>(info.Width), color);
    // The extended pen is rebuilt on a solid brush of the new colour with the same style bits,
    // width and user style entries.
    const win::LOGBRUSH brush{win::BS_SOLID, color, 0};
    return win::ExtCreatePen(info.Style, info.Width, &brush, static_cast<win::DWORD>(info.Entries.size()),
                             info.Entries.empty() ? nullptr : info.Entries.data());
}

win::HBRUSH ResolveBrush(win::HBRUSH brush) {
    const auto value = reinterpret_cast<std::uintptr_t>(brush);
    // Values 1 to 31 are the COLOR_* index plus one, as a window class passes them: COLOR_WINDOW +
    // 1 becomes GetSysColorBrush(COLOR_WINDOW).
    if (value >= 1 && value <= 31)
        return win::GetSysColorBrush(static_cast<int>(value - 1));
    return brush;
}

bool ReadBrush(win::HGDIOBJ brush, win::LOGBRUSH& info) {
    // A null handle fails before GetObjectW is asked.
    return brush && win::GetObjectW(brush, sizeof info, &info) == sizeof info;
}

win::HBRUSH RecreateBrush(const win::LOGBRUSH& info, win::COLORREF color) {
    const win::LOGBRUSH copy{info.lbStyle, color, info.lbHatch};
    return win::CreateBrushIndirect(&copy);
}

TSelected::TSelected(win::HDC dc, win::HGDIOBJ object, bool owned)
    : FDC(dc), FObject(object), FOld(object ? win::SelectObject(dc, object) : nullptr), FOwned(owned) {}

TSelected::~TSelected() {
    // The old object goes back before the owned one is deleted, since a GDI object still selected
    // into a DC cannot be deleted.
    if (FOld)
        win::SelectObject(FDC, FOld);
    if (FOwned && FObject)
        win::DeleteObject(FObject);
}

TInvertedBkColor::TInvertedBkColor(win::HDC dc)
    : FDC(dc), FActive(win::GetBkMode(dc) == win::OPAQUE), FOld(FActive ? win::GetBkColor(dc) : 0) {
    if (FActive)
        win::SetBkColor(dc, InvertedRgb(FOld));
}

TInvertedBkColor::~TInvertedBkColor() {
    if (FActive)
        win::SetBkColor(FDC, FOld);
}

// --- scratch images

TScratch::TScratch(int w, int h) : FW(std::max(w, 0)), FH(std::max(h, 0)) {
    // A zero or negative size leaves FDC null, so the scratch tests false and no image is taken.
    if (FW == 0 || FH == 0)
        return;
    try {
        FImage = TPngImage::CreateBlank(COLOR_RGBALPHA, 8, FW, FH, true, true, true);
    } catch (...) {
        FImage = nullptr;
    }
    if (!FImage)
        return;
    TChunkIHDR* header = FImage->HeaderOrNull();
    // Row treats each scanline as 32-bit pixels, so any other header leaves the scratch unusable.
    if (!header || !header->ImageDC || header->BitCount() != 32 || !header->ImageData)
        return;
    FDC = header->ImageDC;
    // Saved so that origin moves and other state set by users are undone by RestoreDC in the
    // destructor.
    FSaved = win::SaveDC(FDC);
}

TScratch::~TScratch() {
    if (FDC && FSaved)
        win::RestoreDC(FDC, FSaved);
    if (FImage) {
        FImage->AlphaMode = pamPremultiplied;
        FImage->Free();
    }
}

std::uint32_t* TScratch::Row(int y) const {
    return static_cast<std::uint32_t*>(FImage->Scanline(y));
}

bool TScratch::Fill(win::DWORD rop, int y, int h) const {
    // A negative h runs to the bottom: FH = 10, y = 3 fills 7 rows.
    return GdiDirect().BitBlt(FDC, 0, y, FW, h < 0 ? FH - y : h, nullptr, 0, 0, rop) != 0;
}

void TScratch::MoveOrigin(int x, int y) const {
    // A viewport origin of (-x, -y) maps logical (x, y) onto device (0, 0).
    win::SetViewportOrgEx(FDC, -x, -y, nullptr);
}

bool TScratch::CopyFrom(win::HDC dc, int x, int y) const {
    return GdiDirect().BitBlt(FDC, 0, 0, FW, FH, dc, x, y, win::SRCCOPY) != 0;
}

bool TScratch::CopyTo(win::HDC dc, int x, int y) const {
    return GdiDirect().BitBlt(dc, x, y, FW, FH, FDC, 0, 0, win::SRCCOPY) != 0;
}

void TScratch::DrawOnto(win::HDC dc, int x, int y, std::uint8_t opacity, int srcY, int h) const {
    FImage->AlphaMode = pamPremultiplied;
    const int rows = h < 0 ? FH - srcY : h;
    FImage->DrawRect(dc, x, y, FW, rows, 0, srcY, FW, rows, opacity, false, psfDefault, nullptr);
}

void MarkChangedOpaque(const TScratch& after, const TScratch& before) {
    for (int y = 0; y < after.Height(); ++y) {
        std::uint32_t* a = after.Row(y);
        const std::uint32_t* b = before.Row(y);
        for (int x = 0; x < after.Width(); ++x)
            a[x] = a[x] != b[x] ? a[x] | 0xFF000000u : b[x];
    }
}

void KeepDrawnPixels(const TScratch& scratch) {
    for (int y = 0; y < scratch.Height(); ++y) {
        std::uint32_t* row = scratch.Row(y);
        for (int x = 0; x < scratch.Width(); ++x)
            row[x] = row[x] == 0xFFFFFFFFu ? 0 : row[x] | 0xFF000000u;
    }
}

TWhiteScratch::TWhiteScratch(const win::RECT& area)
    : TScratch(area.right - area.left, area.bottom - area.top), FArea(area) {
    // The origin is moved only after a successful fill, so a failed fill leaves the DC at (0, 0).
    if (*this && Fill(win::WHITENESS))
        MoveOrigin(area.left, area.top);
}

void TWhiteScratch::Compose(win::HDC dc, std::uint8_t opacity) const {
    // The origin back first: the inversion is in the scratch's own pixels.
    win::SetViewportOrgEx(DC(), 0, 0, nullptr);
    // Untouched 0xFFFFFFFF turns to 0, transparent; a pixel drawn in inverted colour with alpha 0
    // turns to its wanted colour with alpha 255.
    Fill(win::DSTINVERT);
    DrawOnto(dc, FArea.left, FArea.top, opacity);
}

bool BlendColorOver(win::HDC dc, const win::RECT& rect, win::COLORREF c, std::uint8_t a) {
    TScratch pixel(1, 1);
    if (!pixel)
        return false;
    // Premultiplied through PremultipliedPixel, so the alpha mode is set to match before drawing.
    pixel.Row(0)[0] = PremultipliedPixel(c, a);
    pixel.Image()->AlphaMode = pamPremultiplied;
    // The pixel stretched: tiled, it is gathered once instead of per row.
    pixel.Image()->DrawTiled(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, 0, 0, 1,
                             1, 255, false, nullptr);
    return true;
}

} // namespace skin
