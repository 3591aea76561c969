/*
 * Implements the banded region. Hit tests and clipping scan the sorted rectangle list, and
 * std::partition_point on rectangle bottoms skips the bands above a row. Every region built here
 * grows by appending bands top to bottom through AppendBand, which merges a band into the one
 * above when their spans match, so each result ends in the canonical list that operator==
 * compares. Combine cuts both inputs into strips between all their edges, merges each strip's span
 * lists with an edge sweep and appends the results in order.
 */
#include "platform/win/gdi/Region.h"

#include <algorithm>
#include <cassert>

namespace win {

RECT RectNormalized(const RECT& rect) {
    return RECT{std::min(rect.left, rect.right), std::min(rect.top, rect.bottom),
                std::max(rect.left, rect.right), std::max(rect.top, rect.bottom)};
}

bool RectIsEmpty(const RECT& rect) {
    return rect.left >= rect.right || rect.top >= rect.bottom;
}

RECT RectIntersection(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    // An empty overlap comes back as an all-zero rectangle rather than an inverted one, so callers
    // test it only with RectIsEmpty.
    if (RectIsEmpty(r))
        return RECT{0, 0, 0, 0};
    return r;
}

TRegion::TRegion(const RECT& rect) {
    // An empty rectangle gives an empty region whose box stays all zeros.
    if (!RectIsEmpty(rect)) {
        FRects.push_back(rect);
        FBox = rect;
    }
}

int TRegion::Complexity() const {
    if (FRects.empty())
        return NULLREGION;
    return FRects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

bool TRegion::Contains(LONG x, LONG y) const {
    if (x < FBox.left || x >= FBox.right || y < FBox.top || y >= FBox.bottom)
        return false;
    // Bands are sorted by top: skip to the first rectangle whose bottom is below y.
    auto it =
        std::partition_point(FRects.begin(), FRects.end(), [y](const RECT& r) { return r.bottom <= y; });
    // The partition holds because bottoms never decrease along the list. The loop then walks the
    // one band that can hold row y, and it ends at once when y falls in a gap between bands.
    for (; it != FRects.end() && it->top <= y; ++it)
        if (x >= it->left && x < it->right)
            return true;
    return false;
}

bool TRegion::Intersects(const RECT& rect) const {
    if (RectIsEmpty(RectIntersection(FBox, rect)))
        return false;
    auto it = std::partition_point(FRects.begin(), FRects.end(),
                                   [&rect](const RECT& r) { return r.bottom <= rect.top; });
    // Unlike Contains, several bands may meet the rectangle, so the scan goes on until a band
    // starts at or below rect.bottom.
    for (; it != FRects.end() && it->top < rect.bottom; ++it)
        if (it->left < rect.right && it->right > rect.left)
            return true;
    return false;
}

std::vector<RECT> TRegion::ClipRects(const RECT& rect) const {
    std::vector<RECT> out;
    if (RectIsEmpty(RectIntersection(FBox, rect)))
        return out;
    auto it = std::partition_point(FRects.begin(), FRects.end(),
                                   [&rect](const RECT& r) { return r.bottom <= rect.top; });
    for (; it != FRects.end() && it->top < rect.bottom; ++it) {
        RECT r = RectIntersection(*it, rect);
        if (!RectIsEmpty(r))
            out.push_back(r);
    }
    return out;
}

bool TRegion::Offset(LONG dx, LONG dy) {
    if (FRects.empty())
        return true;
    auto fits = [](LONGLONG v) { return v >= GDI_COORD_MIN && v <= GDI_COORD_MAX + 1LL; };
    // Every rectangle lies inside FBox, so checking the box edges in 64-bit arithmetic covers them
    // all. MAX + 1 is allowed because right and bottom are exclusive. Example: a box whose right
    // edge is GDI_COORD_MAX + 1, moved with dx = 1, fails and nothing moves.
    if (!fits(LONGLONG{FBox.left} + dx) || !fits(LONGLONG{FBox.right} + dx) ||
        !fits(LONGLONG{FBox.top} + dy) || !fits(LONGLONG{FBox.bottom} + dy))
        return false;
    for (RECT& r : FRects) {
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
    }
    FBox.left += dx;
    FBox.right += dx;
    FBox.top += dy;
    FBox.bottom += dy;
    return true;
}

void TRegion::AppendBand(LONG top, LONG bottom, const std::vector<TSpan>& spans) {
    if (top >= bottom || spans.empty())
        return;
    assert(FRects.empty() || top >= FRects.back().bottom);
    // Coalesce with the previous band when it touches this one and has the same spans.
    if (!FRects.empty() && FRects.back().bottom == top && FRects.size() - FLastBand == spans.size()) {
        bool same = true;
        for (size_t i = 0; i < spans.size() && same; ++i) {
            const RECT& r = FRects[FLastBand + i];
            same = r.left == spans[i].Left && r.right == spans[i].Right;
        }
        if (same) {
            // Coalescing only stretches bottoms, so FLastBand and the box's left and right stay
            // valid.
            for (size_t i = FLastBand; i < FRects.size(); ++i)
                FRects[i].bottom = bottom;
            FBox.bottom = bottom;
            return;
        }
    }
    FLastBand = FRects.size();
    for (const TSpan& s : spans) {
        assert(s.Left < s.Right);
        FRects.push_back(RECT{s.Left, top, s.Right, bottom});
    }
    // The box top comes from the first band only; later bands widen the box and move its bottom.
    if (FLastBand == 0) {
        FBox = RECT{spans.front().Left, top, spans.back().Right, bottom};
    } else {
        FBox.left = std::min(FBox.left, spans.front().Left);
        FBox.right = std::max(FBox.right, spans.back().Right);
        FBox.bottom = bottom;
    }
}

void TRegion::UpdateBox() {
    if (FRects.empty()) {
        FBox = RECT{0, 0, 0, 0};
        return;
    }
    // Top comes from the first rectangle and bottom from the last, because the list is sorted by
    // top and its bottoms never decrease.
    FBox = FRects.front();
    for (const RECT& r : FRects) {
        FBox.left = std::min(FBox.left, r.left);
        FBox.right = std::max(FBox.right, r.right);
    }
    FBox.bottom = FRects.back().bottom;
}

namespace {

// The spans of the band of `rects` that covers row y, starting the search at
// `index` (advanced past bands above y).
void BandSpansAt(const std::vector<RECT>& rects, size_t& index, LONG y, std::vector<TSpan>& out) {
    out.clear();
    // The index only moves forward, so successive calls must pass increasing y. A y in a gap
    // between bands yields no spans.
    while (index < rects.size() && rects[index].bottom <= y)
        ++index;
    for (size_t i = index; i < rects.size() && rects[i].top <= y; ++i)
        out.push_back(TSpan{rects[i].left, rects[i].right});
}

bool Inside(int mode, bool a, bool b) {
    switch (mode) {
    case RGN_AND:
        return a && b;
    case RGN_OR:
        return a || b;
    case RGN_XOR:
        return a != b;
    case RGN_DIFF:
        return a && !b;
    default:
        // RGN_COPY and any unknown mode keep the first operand.
        return a;
    }
}

// Combines two sorted span lists by sweeping their edges.
void CombineSpans(const std::vector<TSpan>& a, const std::vector<TSpan>& b, int mode,
                  std::vector<TSpan>& out) {
    out.clear();
    size_t ia = 0;
    size_t ib = 0;
    bool inA = false;
    bool inB = false;
    bool inside = false;
    LONG start = 0;
    // Even edge indices are the Left and odd ones the Right of span index / 2. An exhausted list
    // reports the largest LONG, so the other list drives the sweep.
    while (ia < a.size() * 2 || ib < b.size() * 2) {
        LONG xa = ia < a.size() * 2 ? (ia % 2 ? a[ia / 2].Right : a[ia / 2].Left) : LONG{0x7FFFFFFF};
        LONG xb = ib < b.size() * 2 ? (ib % 2 ? b[ib / 2].Right : b[ib / 2].Left) : LONG{0x7FFFFFFF};
        LONG x = std::min(xa, xb);
        // When both lists have an edge at x, both flags flip in one step. So [0, 2) in a and [2,
        // 4) in b under RGN_OR join into [0, 4) without a split.
        if (xa == x) {
            inA = !inA;
            ++ia;
        }
        if (xb == x) {
            inB = !inB;
            ++ib;
        }
        bool now = Inside(mode, inA, inB);
        if (now && !inside) {
            start = x;
        } else if (!now && inside) {
            // A span that starts where the last one ended is folded into it, which keeps the spans
            // from touching as AppendBand requires. Example: RGN_XOR of [0, 4) and [2, 6) gives
            // [0, 2) and [4, 6).
            if (!out.empty() && out.back().Right == start)
                out.back().Right = x;
            else if (x > start)
                out.push_back(TSpan{start, x});
        }
        inside = now;
    }
}

} // namespace

TRegion TRegion::Combine(const TRegion& a, const TRegion& b, int mode) {
    if (mode == RGN_COPY)
        return a;
    // Quick answers that keep large regions from being swept needlessly.
    if (mode == RGN_AND && (a.IsEmpty() || b.IsEmpty() || RectIsEmpty(RectIntersection(a.FBox, b.FBox))))
        return TRegion();
    if ((mode == RGN_OR || mode == RGN_XOR) && b.IsEmpty())
        return a;
    if ((mode == RGN_OR || mode == RGN_XOR) && a.IsEmpty())
        return b;
    if (mode == RGN_DIFF && (a.IsEmpty() || b.IsEmpty() || RectIsEmpty(RectIntersection(a.FBox, b.FBox))))
        return a;
    // When one operand is a single rectangle, clipping the other to it gives the same result
    // without a sweep.
    if (mode == RGN_AND && b.Complexity() == SIMPLEREGION)
        return a.Intersected(b.FBox);
    if (mode == RGN_AND && a.Complexity() == SIMPLEREGION)
        return b.Intersected(a.FBox);

    // Every top and bottom of both inputs becomes a strip boundary. Within each strip [ys[i], ys[i
    // + 1]) neither input changes, so the spans found at ys[i] hold for the whole strip.
    std::vector<LONG> ys;
    ys.reserve((a.FRects.size() + b.FRects.size()) * 2);
    for (const RECT& r : a.FRects) {
        ys.push_back(r.top);
        ys.push_back(r.bottom);
    }
    for (const RECT& r : b.FRects) {
        ys.push_back(r.top);
        ys.push_back(r.bottom);
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

    TRegion result;
    std::vector<TSpan> spansA;
    std::vector<TSpan> spansB;
    std::vector<TSpan> spansOut;
    size_t ia = 0;
    size_t ib = 0;
    for (size_t i = 0; i + 1 < ys.size(); ++i) {
        BandSpansAt(a.FRects, ia, ys[i], spansA);
        BandSpansAt(b.FRects, ib, ys[i], spansB);
        CombineSpans(spansA, spansB, mode, spansOut);
        // AppendBand skips strips with no spans and merges equal neighbouring strips, so the
        // result stays canonical.
        result.AppendBand(ys[i], ys[i + 1], spansOut);
    }
    return result;
}

TRegion TRegion::Intersected(const RECT& rect) const {
    // One rectangle (a clip being narrowed, the common case) needs no sweep.
    if (FRects.size() == 1)
        return TRegion(RectIntersection(FBox, rect));
    TRegion result;
    if (RectIsEmpty(RectIntersection(FBox, rect)))
        return result;
    std::vector<TSpan> spans;
    size_t i = 0;
    // A band is found as a run of rectangles that share a top; each band is cut vertically and
    // horizontally and then appended. AppendBand merges bands that became alike, such as [0, 4)
    // [6, 8) above [0, 8), which both become [0, 4) when cut at right 4.
    while (i < FRects.size()) {
        size_t bandEnd = i;
        while (bandEnd < FRects.size() && FRects[bandEnd].top == FRects[i].top)
            ++bandEnd;
        LONG top = std::max(FRects[i].top, rect.top);
        LONG bottom = std::min(FRects[i].bottom, rect.bottom);
        if (top < bottom) {
            spans.clear();
            for (size_t k = i; k < bandEnd; ++k) {
                LONG l = std::max(FRects[k].left, rect.left);
                LONG r = std::min(FRects[k].right, rect.right);
                if (l < r)
                    spans.push_back(TSpan{l, r});
            }
            result.AppendBand(top, bottom, spans);
        }
        i = bandEnd;
    }
    return result;
}

bool TRegion::operator==(const TRegion& other) const {
    // Comparing rectangle lists is enough because both regions are in canonical banded form; the
    // boxes are not compared.
    if (FRects.size() != other.FRects.size())
        return false;
    for (size_t i = 0; i < FRects.size(); ++i) {
        const RECT& a = FRects[i];
        const RECT& b = other.FRects[i];
        if (a.left != b.left || a.top != b.top || a.right != b.right || a.bottom != b.bottom)
            return false;
    }
    return true;
}

} // namespace win
