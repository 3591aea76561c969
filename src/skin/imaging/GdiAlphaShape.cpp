// The replacements of Rectangle, Ellipse, RoundRect, Polyline and LineTo on
// alpha-managed DCs.

#include "skin/imaging/GdiAlphaDraw_p.h"

#include <algorithm>
#include <functional>

namespace skin::alphahook {

namespace {

constexpr win::BOOL NothingToDraw = -1;

// Draws the shape on a DC with whatever is selected there, at the caller's
// logical coordinates.
using TShapeDraw = std::function<win::BOOL(win::HDC)>;

struct TShapeState {
    win::RECT Clip{};
    TPenInfo Pen;
    win::LOGBRUSH Brush{};
    int Rop = 0;
    bool Hollow = false;
    bool PenVisible = false;
    std::uint8_t PenAlpha = 0;
    std::uint8_t BrushAlpha = 0;
};

[[nodiscard]] bool ReadShapeState(win::HDC dc, TShapeState& s) {
    return ReadClipBox(dc, s.Clip) && ReadPen(win::GetCurrentObject(dc, win::OBJ_PEN), s.Pen) &&
           ReadBrush(win::GetCurrentObject(dc, win::OBJ_BRUSH), s.Brush);
}

int PenReach(const TPenInfo& pen) {
    return std::max<int>(static_cast<int>(pen.Width), 1);
}

// Pen and brush in their inverted colours selected into dc for a scope;
// an invisible pen (clNone too) draws nothing at all.
struct TInvertedTools {
    TInvertedTools(win::HDC dc, const TShapeState& s, win::COLORREF penColor)
        : Pen(dc, s.PenVisible ? RecreatePen(s.Pen, penColor) : win::GetStockObject(win::NULL_PEN),
              s.PenVisible),
          Brush(
              dc,
              RecreateBrush(s.Brush, s.Brush.lbColor == ColorNone ? 0xFFFFFF : InvertedRgb(s.Brush.lbColor)),
              true) {}
    TSelected Pen;
    TSelected Brush;
};

win::COLORREF InvertedPenColor(const TShapeState& s) {
    return s.Pen.Color == ColorNone ? 0xFFFFFF : InvertedRgb(s.Pen.Color);
}

// Translucent fill or outline in R2_COPYPEN: fill and outline are drawn
// into white scratches and composed each at its own alpha; where they
// differ, the outline is drawn in the brush's own colour so that it can be
// told from the fill (whose colour is inverted).
win::BOOL DrawTranslucentShape(win::HDC dc, const win::RECT& area, const TShapeState& s,
                               const TShapeDraw& draw) {
    TWhiteScratch a(area);
    if (!a)
        return 0;
    win::HDC adc = a.DC();
    win::SetROP2(adc, win::R2_COPYPEN);
    if (s.Hollow) {
        win::SetBkMode(adc, win::TRANSPARENT);
        TSelected pen(adc, RecreatePen(s.Pen, InvertedPenColor(s)), true);
        TSelected brush(adc, win::GetStockObject(win::NULL_BRUSH), false);
        const win::BOOL result = draw(adc);
        if (result)
            a.Compose(dc, s.PenAlpha);
        return result;
    }
    const bool split = s.PenVisible && s.PenAlpha != s.BrushAlpha;
    const win::COLORREF outline = split ? (s.Brush.lbColor & 0x00FFFFFFu) : InvertedPenColor(s);
    win::SetBkMode(adc, win::GetBkMode(dc));
    win::SetBkColor(adc, InvertedRgb(win::GetBkColor(dc)));
    win::SetPolyFillMode(adc, win::GetPolyFillMode(dc));
    win::BOOL result = 0;
    {
        TInvertedTools tools(adc, s, outline);
        result = draw(adc);
    }
    if (!result)
        return 0;
    if (!split) {
        a.Compose(dc, s.BrushAlpha);
        return result;
    }
    win::SetViewportOrgEx(adc, 0, 0, nullptr);
    a.Fill(win::DSTINVERT);
    TScratch b(a.Width(), a.Height());
    if (!b)
        return 0;
    // Drawn in the brush's colour with alpha 0, inverted: its inverse, opaque.
    const std::uint32_t outlinePixel = PremultipliedPixel(InvertedRgb(outline), 255);
    const std::uint32_t penPixel = PremultipliedPixel(s.Pen.Color, 255);
    for (int y = 0; y < a.Height(); ++y) {
        std::uint32_t* fill = a.Row(y);
        std::uint32_t* line = b.Row(y);
        for (int x = 0; x < a.Width(); ++x) {
            const bool isOutline = fill[x] == outlinePixel;
            line[x] = isOutline ? penPixel : 0;
            if (isOutline)
                fill[x] = 0;
        }
    }
    a.DrawOnto(dc, area.left, area.top, s.BrushAlpha);
    b.DrawOnto(dc, area.left, area.top, s.PenAlpha);
    return result;
}

win::BOOL Shape(win::HDC dc, int left, int top, int right, int bottom, bool isRectangle,
                const TShapeDraw& draw) {
    TShapeState s;
    if (!ReadShapeState(dc, s))
        return 0;
    s.Rop = win::GetROP2(dc);
    s.Hollow = s.Brush.lbStyle == win::BS_HOLLOW;
    s.PenVisible = s.Pen.Visible() && !(s.Rop == win::R2_COPYPEN && s.Pen.Color == ColorNone);
    if (!s.PenVisible && !s.Hollow && s.Brush.lbColor == ColorNone) {
        // A clNone fill punches a transparent hole: GDI's black with alpha 0.
        TSelected black(dc, RecreateBrush(s.Brush, 0), true);
        TSelected noPen(dc, win::GetStockObject(win::NULL_PEN), false);
        return draw(dc);
    }
    // A clNone fill under a visible pen is no fill; in R2_COPYPEN too, or
    // the outline could not be told from it.
    s.Hollow = s.Hollow || s.Brush.lbColor == ColorNone;
    if (s.Rop != win::R2_COPYPEN)
        s.PenVisible = s.PenVisible && s.Pen.Color != ColorNone;
    if (s.Rop == win::R2_NOP || (s.Hollow && !s.PenVisible))
        return NothingToDraw;
    const win::RECT box = InflatedRect(NormalRect(left, top, right, bottom), PenReach(s.Pen));
    s.BrushAlpha = AlphaOfColor(s.Brush.lbColor);
    s.PenAlpha = AlphaOfColor(s.Pen.Color);
    const bool simpleBrush = s.Brush.lbStyle == win::BS_SOLID || s.Brush.lbStyle == win::BS_HATCHED;
    if (s.Rop == win::R2_COPYPEN && s.PenAlpha == 255 && (s.Hollow || (simpleBrush && s.BrushAlpha == 255))) {
        return InvertDrawing(
            dc, box,
            [&] {
                TInvertedBkColor background(dc);
                TInvertedTools tools(dc, s, InvertedPenColor(s));
                return draw(dc);
            });
    }
    const win::RECT area = IntersectRects(box, s.Clip);
    if (IsEmptyRect(area))
        return 1;
    if (s.Rop == win::R2_COPYPEN && (s.Hollow || simpleBrush))
        return DrawTranslucentShape(dc, area, s, draw);
    if (isRectangle && !s.Hollow &&
        (s.Rop == win::R2_BLACK || s.Rop == win::R2_NOT || s.Rop == win::R2_WHITE)) {
        const win::BOOL result = draw(dc);
        if (result)
            MakeAlphaOpaque(dc, area.left, area.top, area.right - area.left, area.bottom - area.top,
                            mofForce);
        return result;
    }
    return DifferenceCapture(dc, area, [&] { return draw(dc); });
}

// Lines: R2_NOP draws nothing; the clip and the pen must be readable.
struct TLineState {
    win::RECT Clip{};
    TPenInfo Pen;
    int Rop = 0;
};

// False when the line is not to be drawn; `result` is then the answer:
// -1 for R2_NOP, 0 when the clip or the pen cannot be read.
bool ReadLineState(win::HDC dc, TLineState& s, win::BOOL& result) {
    s.Rop = win::GetROP2(dc);
    result = s.Rop == win::R2_NOP ? NothingToDraw : 0;
    return s.Rop != win::R2_NOP && ReadClipBox(dc, s.Clip) &&
           ReadPen(win::GetCurrentObject(dc, win::OBJ_PEN), s.Pen);
}

// A line drawn in R2_COPYPEN: opaque pens by invert drawing, translucent
// ones through a white scratch (in the DC's raster mode) at the pen's alpha.
win::BOOL DrawCopyPenLine(win::HDC dc, const win::RECT& area, const TLineState& s,
                          const std::function<win::BOOL(win::HDC)>& draw) {
    if (IsOpaqueColor(s.Pen.Color)) {
        return InvertDrawing(
            dc, area,
            [&] {
                TInvertedBkColor background(dc);
                TSelected pen(dc, RecreatePen(s.Pen, InvertedRgb(s.Pen.Color)), true);
                return draw(dc);
            });
    }
    TWhiteScratch scratch(area);
    if (!scratch)
        return 0;
    win::SetROP2(scratch.DC(), s.Rop);
    win::SetBkMode(scratch.DC(), win::GetBkMode(dc));
    win::SetBkColor(scratch.DC(), InvertedRgb(win::GetBkColor(dc)));
    win::BOOL result = 0;
    {
        TSelected pen(scratch.DC(), RecreatePen(s.Pen, InvertedRgb(s.Pen.Color)), true);
        result = draw(scratch.DC());
    }
    if (result)
        scratch.Compose(dc, AlphaOfColor(s.Pen.Color));
    return result;
}

win::RECT BoundsOf(const win::POINT* points, int count) {
    win::RECT r{points[0].x, points[0].y, points[0].x, points[0].y};
    for (int i = 1; i < count; ++i) {
        r.left = std::min(r.left, points[i].x);
        r.top = std::min(r.top, points[i].y);
        r.right = std::max(r.right, points[i].x);
        r.bottom = std::max(r.bottom, points[i].y);
    }
    return r;
}

} // namespace

win::BOOL Rectangle(win::HDC dc, int left, int top, int right, int bottom) {
    if (!IsAlphaDC(dc))
        return sys::Rectangle(dc, left, top, right, bottom);
    return Shape(dc, left, top, right, bottom, true,
                 [=](win::HDC target) { return sys::Rectangle(target, left, top, right, bottom); });
}

win::BOOL Ellipse(win::HDC dc, int left, int top, int right, int bottom) {
    if (!IsAlphaDC(dc))
        return sys::Ellipse(dc, left, top, right, bottom);
    return Shape(dc, left, top, right, bottom, false,
                 [=](win::HDC target) { return sys::Ellipse(target, left, top, right, bottom); });
}

win::BOOL RoundRect(win::HDC dc, int left, int top, int right, int bottom, int ellipseWidth,
                    int ellipseHeight) {
    if (!IsAlphaDC(dc))
        return sys::RoundRect(dc, left, top, right, bottom, ellipseWidth, ellipseHeight);
    return Shape(dc, left, top, right, bottom, false, [=](win::HDC target) {
        return sys::RoundRect(target, left, top, right, bottom, ellipseWidth, ellipseHeight);
    });
}

win::BOOL Polyline(win::HDC dc, const win::POINT* points, int count) {
    if (count <= 0 || !points || !IsAlphaDC(dc))
        return sys::Polyline(dc, points, count);
    TLineState s;
    win::BOOL refused = 0;
    if (!ReadLineState(dc, s, refused))
        return refused;
    const win::RECT area = IntersectRects(InflatedRect(BoundsOf(points, count), PenReach(s.Pen)), s.Clip);
    if (IsEmptyRect(area))
        return 1;
    const auto draw = [=](win::HDC target) { return sys::Polyline(target, points, count); };
    if (s.Rop == win::R2_COPYPEN)
        return DrawCopyPenLine(dc, area, s, draw);
    // Other raster modes depend on the destination: as LineTo does.
    return DifferenceCapture(dc, area, [&] { return draw(dc); });
}

win::BOOL LineTo(win::HDC dc, int x, int y) {
    if (!IsAlphaDC(dc))
        return sys::LineTo(dc, x, y);
    TLineState s;
    win::BOOL refused = 0;
    if (!ReadLineState(dc, s, refused))
        return refused;
    win::POINT from{};
    win::GetCurrentPositionEx(dc, &from);
    const win::RECT area =
        IntersectRects(InflatedRect(NormalRect(from.x, from.y, x, y), PenReach(s.Pen)), s.Clip);
    if (IsEmptyRect(area))
        return win::MoveToEx(dc, x, y, nullptr);
    if (s.Rop != win::R2_COPYPEN)
        return DifferenceCapture(dc, area, [&] { return sys::LineTo(dc, x, y); });
    if (IsOpaqueColor(s.Pen.Color))
        return DrawCopyPenLine(dc, area, s, [=](win::HDC target) { return sys::LineTo(target, x, y); });
    const win::BOOL result = DrawCopyPenLine(dc, area, s, [=](win::HDC target) {
        win::MoveToEx(target, from.x, from.y, nullptr);
        return sys::LineTo(target, x, y);
    });
    win::MoveToEx(dc, x, y, nullptr);
    return result;
}

} // namespace skin::alphahook
