/*
 * Rasterizes ellipses, rounded rectangles and polygons into banded regions, building each row by
 * row from top to bottom through AppendBand and cutting it to a limit rectangle as it goes.
 * Rounded rectangles take each corner row's width from the ellipse formula and cover the middle
 * rows with one full-width band. Polygons are scanned in sixteenth-pixel fixed point: the centre
 * line of each pixel row is crossed with the edges active there, and the sorted crossings are
 * filled by the alternate or winding rule. Eroded strips a one-pixel border by intersecting the
 * region with four shifted copies.
 */
#include "platform/win/gdi/RegionShapes.h"

#include <algorithm>
#include <cmath>

namespace win {

RECT UnlimitedRect() {
    // Covers the whole accepted range, with exclusive edges one past GDI_COORD_MAX, for callers
    // that want no clipping.
    return RECT{GDI_COORD_MIN, GDI_COORD_MIN, GDI_COORD_MAX + 1, GDI_COORD_MAX + 1};
}

namespace {

// Inset of row `row` of an ellipse `w` wide and `h` high: the first column
// whose pixel centre lies inside; the row covers [inset, w - inset).
LONG EllipseRowInset(LONG row, LONG w, LONG h) {
    // The half-width hw at the row's centre gives the first column c with c + 0.5 > w/2 - hw.
    // Example: for w = h = 9, row 0 has dy = -4, hw about 2.06 and inset 2, so it covers [2, 7);
    // row 4 has inset 0 and covers [0, 9).
    const double ry = h / 2.0;
    const double dy = (row + 0.5) - ry;
    const double t = 1.0 - (dy * dy) / (ry * ry);
    // A row whose centre lies outside the ellipse returns w, which leaves the caller's range [w,
    // 0) empty.
    if (t <= 0.0)
        return w; // the row is outside
    const double hw = (w / 2.0) * std::sqrt(t);
    return static_cast<LONG>(std::floor(w / 2.0 - hw - 0.5)) + 1;
}

void AppendClippedRow(TRegion& region, LONG y, LONG left, LONG right, const RECT& limit) {
    left = std::max(left, limit.left);
    right = std::min(right, limit.right);
    if (left < right)
        region.AppendBand(y, y + 1, {TSpan{left, right}});
}

} // namespace

TRegion EllipseRegion(const RECT& box, const RECT& limit) {
    // The box is used as given, without the one-pixel trim that the API constructors apply.
    return RoundRectRegion(box, box.right - box.left, box.bottom - box.top, limit);
}

TRegion RoundRectRegion(const RECT& box, LONG ellipseW, LONG ellipseH, const RECT& limit) {
    TRegion region;
    const LONG w = box.right - box.left;
    const LONG h = box.bottom - box.top;
    if (w <= 0 || h <= 0)
        return region;
    // Diameters larger than the box are clamped to it. Below two pixels there is no curve to cut,
    // so the plain rectangle is returned.
    ellipseW = std::clamp(ellipseW, LONG{0}, w);
    ellipseH = std::clamp(ellipseH, LONG{0}, h);
    if (ellipseW < 2 || ellipseH < 2)
        return TRegion(box).Intersected(limit);
    // The top ellipseH / 2 rows use ellipse rows from 0 onward, and the bottom ones end at ellipse
    // row ellipseH - 1; for odd ellipseH the centre row falls in the middle band. Example: a 9 by
    // 9 box with a 9 by 9 ellipse has corner rows 0 to 3 and 5 to 8 and the middle band [4, 5).
    const LONG cornerRows = ellipseH / 2;
    const LONG top = std::max(box.top, limit.top);
    const LONG bottom = std::min(box.bottom, limit.bottom);
    auto cornerRow = [&](LONG y, LONG ellipseRow) {
        const LONG inset = EllipseRowInset(ellipseRow, ellipseW, ellipseH);
        if (inset < ellipseW - inset)
            AppendClippedRow(region, y, box.left + inset, box.right - inset, limit);
    };
    const LONG middleTop = box.top + cornerRows;
    const LONG middleBottom = box.bottom - cornerRows;
    // The three parts are appended from top to bottom, as AppendBand requires. AppendBand ignores
    // the middle band when the limit leaves it no rows.
    for (LONG y = top; y < std::min(bottom, middleTop); ++y)
        cornerRow(y, y - box.top);
    const LONG l = std::max(box.left, limit.left);
    const LONG r = std::min(box.right, limit.right);
    if (l < r)
        region.AppendBand(std::max(top, middleTop), std::min(bottom, middleBottom), {TSpan{l, r}});
    for (LONG y = std::max(top, middleBottom); y < bottom; ++y)
        cornerRow(y, ellipseH - (box.bottom - y));
    return region;
}

namespace {

struct TEdge {
    // Horizontal edges are never stored, so y0 < y1 always holds.
    LONGLONG x0, y0, x1, y1; // sixteenths; y0 < y1
    int direction;           // +1 downwards in the original order, -1 upwards
};

__int128 CeilDiv(__int128 num, __int128 den) {
    // den > 0
    __int128 q = num / den;
    if (num % den != 0 && num > 0)
        ++q;
    return q;
}

// First pixel column whose centre lies at or right of the edge's crossing of
// the centre line of row y.
LONGLONG CrossingColumn(const TEdge& e, LONG y) {
    const __int128 d = e.y1 - e.y0;
    // The crossing is x = x0 + (16y + 8 - y0)(x1 - x0)/d, and the first column with 16c + 8 >= x
    // is ceil((x - 8)/16). Both are folded into one fraction over 16d in 128-bit arithmetic, so
    // products of fixed-point values cannot overflow. Example: a vertical edge at pixel x = 3 (48)
    // gives ceil(2.5) = 3.
    const __int128 n = (__int128{16} * y + 8 - e.y0) * (e.x1 - e.x0);
    return static_cast<LONGLONG>(CeilDiv((__int128{e.x0} - 8) * d + n, 16 * d));
}

struct TCrossing {
    LONGLONG column;
    int direction;
};

constexpr LONGLONG FIXED_MIN = LONGLONG{GDI_COORD_MIN} * 16;
constexpr LONGLONG FIXED_MAX = LONGLONG{GDI_COORD_MAX} * 16;

} // namespace

std::optional<TRegion> FixedPolyPolygonRegion(const TFixedPoint* points, const INT* counts, int polygonCount,
                                              int fillMode, const RECT& limit) {
    std::vector<TEdge> edges;
    LONGLONG minY = FIXED_MAX;
    LONGLONG maxY = FIXED_MIN;
    size_t base = 0;
    for (int p = 0; p < polygonCount; ++p) {
        const INT n = counts[p];
        for (INT i = 0; i < n; ++i) {
            const TFixedPoint a = points[base + i];
            // Each polygon is closed by an edge from its last point back to its first.
            const TFixedPoint b = points[base + (i + 1) % n];
            for (const TFixedPoint& pt : {a, b})
                if (pt.X < FIXED_MIN || pt.X > FIXED_MAX || pt.Y < FIXED_MIN || pt.Y > FIXED_MAX)
                    return std::nullopt;
            // Horizontal edges cross no row's centre line and are dropped. The others are stored
            // top down, keeping the direction of the original order for the winding rule.
            if (a.Y == b.Y)
                continue;
            if (a.Y < b.Y)
                edges.push_back(TEdge{a.X, a.Y, b.X, b.Y, 1});
            else
                edges.push_back(TEdge{b.X, b.Y, a.X, a.Y, -1});
            minY = std::min({minY, a.Y, b.Y});
            maxY = std::max({maxY, a.Y, b.Y});
        }
        base += static_cast<size_t>(n);
    }
    TRegion region;
    if (edges.empty())
        return region;
    // Rows whose centre line 16y + 8 lies in [minY, maxY).
    const LONGLONG firstRow = static_cast<LONGLONG>(CeilDiv(minY - 8, 16));
    const LONGLONG endRow = static_cast<LONGLONG>(CeilDiv(maxY - 8, 16));
    // The row range is cut to the limit; an empty range leaves the loop below unrun.
    const LONG top = static_cast<LONG>(std::max<LONGLONG>(firstRow, limit.top));
    const LONG bottom = static_cast<LONG>(std::min<LONGLONG>(endRow, limit.bottom));
    // Work grows with rows times edges; refuse what would not end in time.
    if (LONGLONG{bottom} - top > MAX_SHAPE_ROWS ||
        (LONGLONG{bottom} - top) * static_cast<LONGLONG>(edges.size()) > (LONGLONG{1} << 31))
        return std::nullopt;
    std::sort(edges.begin(), edges.end(), [](const TEdge& a, const TEdge& b) { return a.y0 < b.y0; });

    std::vector<const TEdge*> active;
    std::vector<TCrossing> crossings;
    std::vector<TSpan> spans;
    size_t next = 0;
    for (LONG y = top; y < bottom; ++y) {
        const LONGLONG centre = 16LL * y + 8;
        // An edge is active when y0 <= centre < y1, a half-open range, so a vertex shared by two
        // edges on a centre line is counted once.
        while (next < edges.size() && edges[next].y0 <= centre)
            active.push_back(&edges[next++]);
        std::erase_if(active, [centre](const TEdge* e) { return e->y1 <= centre; });
        crossings.clear();
        for (const TEdge* e : active)
            crossings.push_back(TCrossing{CrossingColumn(*e, y), e->direction});
        std::sort(crossings.begin(), crossings.end(),
                  [](const TCrossing& a, const TCrossing& b) { return a.column < b.column; });
        spans.clear();
        int winding = 0;
        bool odd = false;
        LONGLONG start = 0;
        for (const TCrossing& c : crossings) {
            // Any fill mode other than WINDING is treated as alternate, which uses the parity of
            // the crossings passed so far.
            const bool before = fillMode == WINDING ? winding != 0 : odd;
            winding += c.direction;
            odd = !odd;
            const bool after = fillMode == WINDING ? winding != 0 : odd;
            if (!before && after) {
                start = c.column;
            } else if (before && !after) {
                const LONGLONG l = std::max<LONGLONG>(start, limit.left);
                const LONGLONG r = std::min<LONGLONG>(c.column, limit.right);
                if (l >= r)
                    continue;
                // Spans that meet at one column are joined, so the row's spans stay disjoint. This
                // happens when the winding count drops to zero and rises again there, or when the
                // limit makes spans touch.
                if (!spans.empty() && spans.back().Right >= l)
                    spans.back().Right = std::max(spans.back().Right, static_cast<LONG>(r));
                else
                    spans.push_back(TSpan{static_cast<LONG>(l), static_cast<LONG>(r)});
            }
        }
        // An empty row adds nothing, and rows with equal spans merge in AppendBand, so a square
        // comes out as one rectangle.
        region.AppendBand(y, y + 1, spans);
    }
    return region;
}

std::optional<TRegion> PolyPolygonRegion(const POINT* points, const INT* counts, int polygonCount,
                                         int fillMode, const RECT& limit) {
    size_t total = 0;
    for (int p = 0; p < polygonCount; ++p)
        total += static_cast<size_t>(counts[p]);
    std::vector<TFixedPoint> fixed(total);
    for (size_t i = 0; i < total; ++i)
        fixed[i] = TFixedPoint{LONGLONG{points[i].x} * 16, LONGLONG{points[i].y} * 16};
    return FixedPolyPolygonRegion(fixed.data(), counts, polygonCount, fillMode, limit);
}

TRegion Eroded(const TRegion& shape) {
    TRegion inner = shape;
    const POINT shifts[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const POINT& s : shifts) {
        TRegion moved = shape;
        // A pixel survives only if all four neighbours are in the shape. A shift that would leave
        // the coordinate range is skipped, so the shape is not eroded from that direction.
        if (moved.Offset(s.x, s.y))
            inner = TRegion::Combine(inner, moved, RGN_AND);
    }
    return inner;
}

} // namespace win
