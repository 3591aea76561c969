/*
 * Draws polylines with the DC's selected pen onto its surface, clipped to the DC's total clip. The
 * constructor reads the pen and DC state once: width, caps, joins, the ROP2 AND/XOR masks for the
 * pen and background colours, and the dash pattern. DrawPath draws one-pixel pens segment by
 * segment, carrying a running dash position from one segment to the next. It sends wide pens
 * (IsWide) to WidePath, which unites quads, discs and caps into one region and masks it in a
 * single pass. A rasterizer therefore reflects the DC as it was at construction.
 */
#include "platform/win/gdi/PenRasterizer.h"

#include "platform/win/gdi/Raster.h"
#include "platform/win/gdi/RegionShapes.h"

#include <algorithm>
#include <cmath>

namespace win {

namespace {

// Dash and gap lengths of the cosmetic styles, in pixels.
const std::vector<DWORD>& DashesOf(DWORD style) {
    // These are function-local statics, so the returned references stay valid for the whole
    // program.
    static const std::vector<DWORD> none;
    static const std::vector<DWORD> dash{18, 6};
    static const std::vector<DWORD> dot{3, 3};
    static const std::vector<DWORD> dashDot{9, 6, 3, 6};
    static const std::vector<DWORD> dashDotDot{9, 3, 3, 3, 3, 3};
    static const std::vector<DWORD> alternate{1, 1};
    switch (style) {
    case PS_DASH:
        return dash;
    case PS_DOT:
        return dot;
    case PS_DASHDOT:
        return dashDot;
    case PS_DASHDOTDOT:
        return dashDotDot;
    case PS_ALTERNATE:
        return alternate;
    default:
        return none;
    }
}

// Offset along the minor axis of pixel i of a line with the given major and
// minor lengths: the exact offset rounded to nearest, halves rounded down.
LONGLONG MinorOffset(LONGLONG i, LONGLONG major, LONGLONG minor) {
    // All inputs are non-negative here, so integer division floors. Example: major 5, minor 2
    // gives offsets 0, 0, 1, 1, 2 for i = 0 to 4, and major 2, minor 1, i = 1 (exactly 0.5) gives
    // 0.
    return (2 * i * minor + major - 1) / (2 * major);
}

} // namespace

TPenRasterizer::TPenRasterizer(TDeviceContext& dc) : FDc(dc) {
    const TDcState& state = dc.State();
    const TGdiPen& pen = *state.Pen;
    // A null pen or R2_NOP makes DrawPath draw nothing.
    FNull = pen.Style() == PS_NULL || state.Rop2 == R2_NOP;
    // A zero width draws as one pixel, and cosmetic pens are always one pixel.
    FWidth = pen.Width() == 0 ? 1 : pen.Width();
    if (!pen.IsGeometric())
        FWidth = 1;
    FEndCap = pen.EndCap();
    FJoin = pen.Join();
    FPenMasks = Rop2Masks(state.Rop2, dc.PixelOf(dc.PenColor()));
    // Gap pixels use the background colour through the same ROP2, and are drawn only in OPAQUE
    // mode.
    FGapMasks = Rop2Masks(state.Rop2, dc.PixelOf(state.BkColor & 0xFFFFFF));
    FOpaqueGaps = state.BkMode == OPAQUE;
    // Only one-pixel pens are dashed, and wide pens draw solid.
    if (FWidth == 1) {
        FDashes = pen.Style() == PS_USERSTYLE ? pen.UserStyle() : DashesOf(pen.Style());
        for (DWORD d : FDashes)
            FDashTotal += d;
        // An all-zero pattern is dropped so that DashDraws never takes a modulo by zero.
        if (FDashTotal == 0)
            FDashes.clear();
    }
}

// Even pattern indices are dashes and odd indices are gaps. Example: with {18, 6} and offset 0,
// index 20 gives position 2 in entry 1, a gap that is drawn only when gaps are opaque.
bool TPenRasterizer::DashDraws(LONGLONG index, bool& isGap) const {
    isGap = false;
    if (FDashes.empty())
        return true;
    LONGLONG pos = (FDashOffset + index) % FDashTotal;
    for (size_t k = 0; k < FDashes.size(); ++k) {
        if (pos < FDashes[k]) {
            isGap = (k % 2) == 1;
            return !isGap || FOpaqueGaps;
        }
        pos -= FDashes[k];
    }
    return true;
}

void TPenRasterizer::DrawPath(const std::vector<POINT>& points, bool closed) {
    // Returning early on an empty list also keeps WidePath's n - 1 from wrapping around.
    if (FNull || points.empty())
        return;
    if (IsWide()) {
        WidePath(points, closed);
        return;
    }
    // Each segment plots from its start up to, but not including, its end, so shared vertices are
    // plotted once and a one-point path draws nothing here.
    for (size_t i = 0; i + 1 < points.size(); ++i)
        CosmeticLine(points[i], points[i + 1]);
    if (closed && points.size() > 1)
        CosmeticLine(points.back(), points.front());
}

void TPenRasterizer::CosmeticLine(POINT from, POINT to) {
    const LONGLONG dx = LONGLONG{to.x} - from.x;
    const LONGLONG dy = LONGLONG{to.y} - from.y;
    // A zero-length segment plots nothing and does not advance the dash position.
    if (dx == 0 && dy == 0)
        return;
    const LONG adx = static_cast<LONG>(dx < 0 ? -dx : dx);
    const LONG ady = static_cast<LONG>(dy < 0 ? -dy : dy);
    const int sx = dx < 0 ? -1 : 1;
    const int sy = dy < 0 ? -1 : 1;
    // Ties go to the x axis, so an exact diagonal steps in x.
    const bool xMajor = adx >= ady;
    const LONGLONG count = xMajor ? adx : ady;
    // Steps 0 to count - 1 are plotted. Example: (0,0) to (5,2) plots x = 0..4 at y = 0, 0, 1, 1,
    // 2.
    PlotRun(from, adx, ady, sx, sy, xMajor, 0, count);
    // The dash position advances by the steps taken, so the pattern continues into the next
    // segment.
    FDashOffset += count;
}

void TPenRasterizer::PlotRun(const POINT& from, LONG adx, LONG ady, int sx, int sy, bool xMajor,
                             LONGLONG first, LONGLONG last) {
    const LONGLONG major = xMajor ? adx : ady;
    const LONGLONG minor = xMajor ? ady : adx;
    const LONG majorStart = xMajor ? from.x : from.y;
    const LONG minorStart = xMajor ? from.y : from.x;
    const int majorSign = xMajor ? sx : sy;
    const int minorSign = xMajor ? sy : sx;
    const TDibView& dst = FDc.Surface();
    // Only the clip rectangles the line's bounding box meets are visited,
    // each for the steps that fall inside it.
    const RECT box{std::min<LONG>(from.x, static_cast<LONG>(from.x + sx * (xMajor ? major : minor))),
                   std::min<LONG>(from.y, static_cast<LONG>(from.y + sy * (xMajor ? minor : major))),
                   std::max<LONG>(from.x, static_cast<LONG>(from.x + sx * (xMajor ? major : minor))) + 1,
                   std::max<LONG>(from.y, static_cast<LONG>(from.y + sy * (xMajor ? minor : major))) + 1};
    for (const RECT& r : FDc.TotalClip().ClipRects(box)) {
        const LONG majorLo = xMajor ? r.left : r.top;
        const LONG majorHi = xMajor ? r.right : r.bottom;
        const LONG minorLo = xMajor ? r.top : r.left;
        const LONG minorHi = xMajor ? r.bottom : r.right;
        // Steps whose major coordinate lies in [majorLo, majorHi).
        LONGLONG i0 = majorSign > 0 ? LONGLONG{majorLo} - majorStart : LONGLONG{majorStart} - majorHi + 1;
        LONGLONG i1 = majorSign > 0 ? LONGLONG{majorHi} - majorStart : LONGLONG{majorStart} - majorLo + 1;
        // The range is narrowed to the requested steps [first, last).
        i0 = std::max(i0, first);
        i1 = std::min(i1, last);
        if (i0 >= i1)
            continue;
        // Steps whose minor offset lies in [mLo, mHi): the offset never
        // decreases along the line, so both ends are found by bisection.
        const LONGLONG mLo =
            minorSign > 0 ? LONGLONG{minorLo} - minorStart : LONGLONG{minorStart} - minorHi + 1;
        const LONGLONG mHi =
            minorSign > 0 ? LONGLONG{minorHi} - minorStart : LONGLONG{minorStart} - minorLo + 1;
        // Finds the smallest step in [i0, i1) whose minor offset is at least `value`, or i1 if
        // there is none.
        auto firstAtLeast = [&](LONGLONG value) {
            LONGLONG lo = i0;
            LONGLONG hi = i1;
            while (lo < hi) {
                const LONGLONG mid = lo + (hi - lo) / 2;
                if (MinorOffset(mid, major, minor) >= value) {
                    hi = mid;
                } else {
                    lo = mid + 1;
                }
            }
            return lo;
        };
        const LONGLONG j0 = firstAtLeast(mLo);
        const LONGLONG j1 = firstAtLeast(mHi);
        // Steps in [j0, j1) lie inside the rectangle on both axes, so every pixel plotted is
        // inside the clip.
        for (LONGLONG i = j0; i < j1; ++i) {
            bool gap;
            if (!DashDraws(i, gap))
                continue;
            const LONGLONG m = MinorOffset(i, major, minor);
            const LONG a = static_cast<LONG>(majorStart + majorSign * i);
            const LONG b = static_cast<LONG>(minorStart + minorSign * m);
            const TRopMasks& masks = gap ? FGapMasks : FPenMasks;
            // For y-major lines the roles swap, so b is the x coordinate.
            if (xMajor)
                dst.Ops->MaskPixel(dst, a, b, masks.AndMask, masks.XorMask);
            else
                dst.Ops->MaskPixel(dst, b, a, masks.AndMask, masks.XorMask);
        }
    }
}

void TPenRasterizer::WidePath(const std::vector<POINT>& points, bool closed) {
    // Region building is bounded to the clip's box, and an empty clip draws nothing.
    const RECT limit = FDc.TotalClip().Box();
    if (RectIsEmpty(limit))
        return;
    const double half = FWidth / 2.0;
    std::vector<TFixedPoint> quads;
    std::vector<INT> counts;
    TRegion shape;
    auto disc = [&](POINT p) {
        // Example: with FWidth 5, the disc's box runs from x - 2 to x + 3, five pixels wide.
        const LONG l = p.x - static_cast<LONG>(FWidth / 2);
        const LONG t = p.y - static_cast<LONG>(FWidth / 2);
        const RECT box{l, t, l + static_cast<LONG>(FWidth), t + static_cast<LONG>(FWidth)};
        shape = TRegion::Combine(shape, EllipseRegion(box, limit), RGN_OR);
    };
    const size_t n = points.size();
    // A closed path adds a segment from the last point back to the first through the modulo.
    const size_t segments = closed ? n : n - 1;
    for (size_t s = 0; s < segments; ++s) {
        const POINT a = points[s];
        const POINT b = points[(s + 1) % n];
        const double dx = double(b.x) - a.x;
        const double dy = double(b.y) - a.y;
        const double len = std::sqrt(dx * dx + dy * dy);
        if (len == 0)
            continue;
        const double ux = dx / len;
        const double uy = dy / len;
        // Pixel centres in sixteenths; square caps extend the open ends.
        double ax = a.x * 16.0 + 8;
        double ay = a.y * 16.0 + 8;
        double bx = b.x * 16.0 + 8;
        double by = b.y * 16.0 + 8;
        if (!closed && FEndCap == PS_ENDCAP_SQUARE) {
            if (s == 0) {
                ax -= ux * half * 16;
                ay -= uy * half * 16;
            }
            if (s + 1 == segments) {
                bx += ux * half * 16;
                by += uy * half * 16;
            }
        }
        // (nx, ny) is the segment's unit normal scaled to half the width, and the quad's corners
        // are its ends offset by plus and minus this vector.
        const double nx = -uy * half * 16;
        const double ny = ux * half * 16;
        auto fp = [](double x, double y) {
            return TFixedPoint{static_cast<LONGLONG>(std::llround(x)),
                               static_cast<LONGLONG>(std::llround(y))};
        };
        // One orientation for every quad, so that WINDING unites them.
        quads.push_back(fp(ax + nx, ay + ny));
        quads.push_back(fp(bx + nx, by + ny));
        quads.push_back(fp(bx - nx, by - ny));
        quads.push_back(fp(ax - nx, ay - ny));
        counts.push_back(4);
    }
    if (!counts.empty()) {
        auto body = FixedPolyPolygonRegion(quads.data(), counts.data(), static_cast<int>(counts.size()),
                                           WINDING, limit);
        if (body)
            shape = TRegion::Combine(shape, *body, RGN_OR);
    }
    // Round joins add a disc at each interior vertex, and at every vertex of a closed path.
    if (FJoin == PS_JOIN_ROUND) {
        const size_t first = closed ? 0 : 1;
        const size_t last = closed ? n : n - 1;
        for (size_t i = first; i < last; ++i)
            disc(points[i]);
    }
    if (!closed && FEndCap == PS_ENDCAP_ROUND) {
        disc(points.front());
        disc(points.back());
    }
    // The shapes are united before drawing, so overlapping quads, discs and caps touch each pixel
    // once, which matters for XOR-type ROP2s.
    raster::MaskRegion(FDc, shape, FPenMasks);
}

} // namespace win
