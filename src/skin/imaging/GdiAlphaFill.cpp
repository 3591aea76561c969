// The replacements of FillRect, FrameRect, DrawEdge, DrawFrameControl and
// SetPixel on alpha-managed DCs.

#include "skin/imaging/GdiAlphaDraw_p.h"

namespace skin::alphahook {

namespace {

// The fill in the inverted colour followed by the destination inversion,
// fused: the complement of the inverted pattern (raster operation Pn) is
// the colour with alpha 255, written in one pass.
int FillOpaqueSolid(win::HDC dc, const win::RECT& rect, const win::LOGBRUSH& lb) {
    constexpr win::DWORD NotPattern = 0x000F0001;
    if (IsEmptyRect(rect))
        return 1;
    TSelected inverted(dc, RecreateBrush(lb, InvertedRgb(lb.lbColor)), true);
    return win::PatBlt(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, NotPattern)
               ? 1
               : 0;
}

int FillOpaqueHatched(win::HDC dc, const win::RECT& rect, const win::LOGBRUSH& lb) {
    // An inverted rectangle draws nothing and the two inversions cancel.
    win::HBRUSH inverted = RecreateBrush(lb, InvertedRgb(lb.lbColor));
    const int result = InvertDrawing(dc, rect, [&] {
        TInvertedBkColor background(dc);
        return sys::FillRect(dc, &rect, inverted);
    });
    win::DeleteObject(inverted);
    return result;
}

// Copies the DC's state that decides how a brush or pen draws into a
// scratch DC.
void CopyDrawState(win::HDC from, win::HDC to) {
    win::SetBkMode(to, win::GetBkMode(from));
    win::SetROP2(to, win::GetROP2(from));
    win::SetPolyFillMode(to, win::GetPolyFillMode(from));
}

// A translucent hatch keeps its hatch: drawn into a white scratch and
// composed at the colour's alpha.
int FillTranslucentHatched(win::HDC dc, const win::RECT& rect, const win::LOGBRUSH& lb) {
    win::RECT clip{};
    if (!ReadClipBox(dc, clip))
        return 0;
    const win::RECT area = IntersectRects(rect, clip);
    if (IsEmptyRect(area))
        return 1;
    TWhiteScratch scratch(area);
    if (!scratch)
        return 0;
    CopyDrawState(dc, scratch.DC());
    win::SetBkColor(scratch.DC(), InvertedRgb(win::GetBkColor(dc)));
    win::HBRUSH inverted = RecreateBrush(lb, InvertedRgb(lb.lbColor));
    const int result = sys::FillRect(scratch.DC(), &rect, inverted);
    win::DeleteObject(inverted);
    if (result)
        scratch.Compose(dc, AlphaOfColor(lb.lbColor));
    return result;
}

// A pattern brush draws its own pixels, every one of the rectangle.
int FillPattern(win::HDC dc, const win::RECT& rect, win::HBRUSH brush) {
    const int result = sys::FillRect(dc, &rect, brush);
    if (result && !IsEmptyRect(rect))
        MakeAlphaOpaque(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, mofForce);
    return result;
}

} // namespace

int FillRect(win::HDC dc, const win::RECT* rect, win::HBRUSH brush) {
    win::HBRUSH resolved = ResolveBrush(brush);
    win::LOGBRUSH lb{};
    if (!ReadBrush(resolved, lb))
        return 0;
    if (lb.lbColor == ColorNone)
        return 1;
    if (!IsAlphaDC(dc))
        return sys::FillRect(dc, rect, brush);
    if (!rect)
        return 0;
    const bool opaque = IsOpaqueColor(lb.lbColor);
    switch (lb.lbStyle) {
    case win::BS_SOLID:
        if (opaque)
            return FillOpaqueSolid(dc, *rect, lb);
        return BlendColorOver(dc, *rect, lb.lbColor, AlphaOfColor(lb.lbColor)) ? 1 : 0;
    case win::BS_HATCHED:
        return opaque ? FillOpaqueHatched(dc, *rect, lb) : FillTranslucentHatched(dc, *rect, lb);
    case win::BS_HOLLOW:
        return GdiDirect().BitBlt(dc, rect->left, rect->top, rect->right - rect->left,
                                  rect->bottom - rect->top, nullptr, 0, 0, win::BLACKNESS);
    default:
        return FillPattern(dc, *rect, resolved);
    }
}

int FrameRect(win::HDC dc, const win::RECT* rect, win::HBRUSH brush) {
    win::HBRUSH resolved = ResolveBrush(brush);
    win::LOGBRUSH lb{};
    if (!ReadBrush(resolved, lb))
        return 0;
    if (!IsAlphaDC(dc))
        return sys::FrameRect(dc, rect, brush);
    if (!rect || lb.lbColor == ColorNone)
        return rect ? 1 : 0;
    win::HBRUSH inverted = RecreateBrush(lb, InvertedRgb(lb.lbColor));
    int result = 0;
    if (IsOpaqueColor(lb.lbColor)) {
        const int saved = win::SaveDC(dc);
        win::ExcludeClipRect(dc, rect->left + 1, rect->top + 1, rect->right - 1, rect->bottom - 1);
        const win::RECT area = NormalRect(rect->left, rect->top, rect->right, rect->bottom);
        result = InvertDrawing(dc, area, [&] { return sys::FrameRect(dc, rect, inverted); });
        win::RestoreDC(dc, saved);
    } else {
        win::RECT clip{};
        const win::RECT area =
            ReadClipBox(dc, clip)
                ? IntersectRects(NormalRect(rect->left, rect->top, rect->right, rect->bottom), clip)
                : win::RECT{};
        TWhiteScratch scratch(area);
        if (scratch) {
            result = sys::FrameRect(scratch.DC(), rect, inverted);
            if (result)
                scratch.Compose(dc, AlphaOfColor(lb.lbColor));
        } else {
            result = IsEmptyRect(area) ? 1 : 0;
        }
    }
    win::DeleteObject(inverted);
    return result;
}

win::BOOL DrawEdge(win::HDC dc, win::LPRECT rect, win::UINT edge, win::UINT flags) {
    if (!IsAlphaDC(dc) || !rect)
        return sys::DrawEdge(dc, rect, edge, flags);
    const win::RECT area = NormalRect(rect->left, rect->top, rect->right, rect->bottom);
    if ((flags & win::BF_MIDDLE) && !(flags & win::BF_DIAGONAL)) {
        // Rings and middle cover the whole rectangle: everything there was drawn.
        if (!sys::DrawEdge(dc, rect, edge, flags))
            return 0;
        MakeAlphaOpaque(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, 0);
        return 1;
    }
    // Edges draw one or two rings, some sides or a diagonal in system
    // colours: the pixels drawn are told by coverage, whatever they are.
    return CoverageDrawing(dc, area,
                           [&](win::HDC scratch) { return sys::DrawEdge(scratch, rect, edge, flags); });
}

win::BOOL DrawFrameControl(win::HDC dc, win::LPRECT rect, win::UINT type, win::UINT state) {
    if (!IsAlphaDC(dc) || !rect)
        return sys::DrawFrameControl(dc, rect, type, state);
    // Radio buttons paint only their disc, check boxes only their square:
    // every control is told by coverage, so the rest stays as it was.
    const win::RECT area = NormalRect(rect->left, rect->top, rect->right, rect->bottom);
    return CoverageDrawing(
        dc, area, [&](win::HDC scratch) { return sys::DrawFrameControl(scratch, rect, type, state); });
}

win::COLORREF SetPixel(win::HDC dc, int x, int y, win::COLORREF color) {
    if (!IsAlphaDC(dc))
        return sys::SetPixel(dc, x, y, color);
    const win::COLORREF result = sys::SetPixel(dc, x, y, InvertedRgb(color));
    if (result == win::CLR_INVALID)
        return result;
    GdiDirect().BitBlt(dc, x, y, 1, 1, nullptr, 0, 0, win::DSTINVERT);
    return InvertedRgb(result);
}

} // namespace skin::alphahook
