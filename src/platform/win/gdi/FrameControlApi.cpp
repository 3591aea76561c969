// DrawFrameControl of user32 for buttons (push buttons, check boxes, radio
// buttons with their states) and caption buttons, in the classic look; menu
// glyphs and scroll-bar parts are in FrameGlyphs.cpp.
// Check boxes and radio buttons take the largest square that fits in the
// rectangle, centred; a radio button paints only its disc, so what lies
// around it keeps its pixels.

#include "platform/win/gdi/Edge_p.h"
#include "platform/win/gdi/FrameControl_p.h"
#include "platform/win/gdi/GdiApi_p.h"
#include "platform/win/gdi/Paint_p.h"
#include "platform/win/gdi/RegionShapes.h"

#include <algorithm>

namespace win::gdi_p {

// The side is the shorter of width and height, and the leftover is split by integer division, so
// an odd leftover puts the extra pixel right or below. For example, {0,0,10,7} has side 7 and
// leftover 3, which gives left 0 + 3/2 = 1 and the square {1,0,8,7}. A zero width or height yields
// an empty square.
RECT CentredSquare(const RECT& r) {
    const LONG size = std::min(r.right - r.left, r.bottom - r.top);
    const LONG left = r.left + (r.right - r.left - size) / 2;
    const LONG top = r.top + (r.bottom - r.top - size) / 2;
    return RECT{left, top, left + size, top + size};
}

// Bit x of rows[y] is column x, so a row value of 0x05 lights columns 0 and 2. Each set bit costs
// one PaintRect. Centring rounds down like CentredSquare. When the area is smaller than the glyph,
// the offset goes negative and the glyph spreads past the area on both sides.
void PaintGlyph(TDeviceContext& dc, const RECT& area, const std::uint16_t* rows, int width, int height,
                COLORREF color) {
    const LONG left = area.left + (area.right - area.left - width) / 2;
    const LONG top = area.top + (area.bottom - area.top - height) / 2;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            if ((rows[y] >> x) & 1)
                PaintRect(dc, RECT{left + x, top + y, left + x + 1, top + y + 1}, color);
    }
}

} // namespace win::gdi_p

namespace win::direct {

using namespace gdi_p;

namespace {

// r is shrunk in place by DrawEdgeOn to the area inside both borders, and the face is painted
// there. DrawFrameControl later reports that shrunk rectangle for DFCS_ADJUSTRECT. Both
// DFCS_PUSHED and DFCS_CHECKED give the sunken edge.
void PushButton(TDeviceContext& dc, RECT& r, UINT state) {
    const bool down = state & (DFCS_PUSHED | DFCS_CHECKED);
    UINT flags = BF_RECT | BF_SOFT | BF_ADJUST;
    if (state & DFCS_FLAT)
        flags |= BF_FLAT;
    if (state & DFCS_MONO)
        flags |= BF_MONO;
    DrawEdgeOn(dc, r, down ? EDGE_SUNKEN : EDGE_RAISED, flags);
    // When a button is both pushed and checked, the pushed state wins: it gets the plain face
    // instead of the checker.
    if ((state & DFCS_CHECKED) && !(state & DFCS_PUSHED)) {
        // A checked, released button shows a dithered face.
        PaintChecker(dc, r, Sys(COLOR_BTNHIGHLIGHT), Sys(COLOR_BTNFACE));
    } else {
        PaintRect(dc, r, (state & DFCS_MONO) ? Sys(COLOR_WINDOW) : Sys(COLOR_BTNFACE));
    }
}

// box is a local copy, so the caller's rectangle is never adjusted. The edge is two sunken
// borders, or one mono border when flat or mono is set. The fill and the mark then go inside
// whatever the edge leaves.
void CheckBox(TDeviceContext& dc, const RECT& r, UINT state) {
    RECT box = CentredSquare(r);
    const bool inactive = state & DFCS_INACTIVE;
    const bool threeState = state & DFCS_BUTTON3STATE;
    if (state & (DFCS_FLAT | DFCS_MONO))
        DrawEdgeOn(dc, box, BDR_SUNKENOUTER, BF_RECT | BF_MONO);
    else
        DrawEdgeOn(dc, box, EDGE_SUNKEN, BF_RECT);
    // The face colour marks a box that cannot be toggled: inactive, pushed, or the indeterminate
    // state (three-state and checked).
    const bool faceFill = inactive || (state & DFCS_PUSHED) || (threeState && (state & DFCS_CHECKED));
    PaintRect(dc, box, faceFill ? Sys(COLOR_BTNFACE) : Sys(COLOR_WINDOW));
    if (state & DFCS_CHECKED) {
        // An inactive box always takes the grey mark, even when it is three-state.
        const COLORREF mark =
            inactive ? Sys(COLOR_GRAYTEXT) : (threeState ? Sys(COLOR_BTNSHADOW) : Sys(COLOR_WINDOWTEXT));
        PaintGlyph(dc, box, CheckMark, 7, 7, mark);
    }
}

// The part of the ring inside topLeft takes the first colour and the rest takes the second. At the
// call below, the top-left half of the outer ring gets COLOR_BTNSHADOW and the lower-right half
// gets COLOR_BTNHIGHLIGHT.
void PaintRing(TDeviceContext& dc, const TRegion& ring, const TRegion& topLeft, COLORREF light,
               COLORREF dark) {
    PaintRegion(dc, TRegion::Combine(ring, topLeft, RGN_AND), light);
    PaintRegion(dc, TRegion::Combine(ring, topLeft, RGN_DIFF), dark);
}

void RadioButton(TDeviceContext& dc, const RECT& r, UINT state) {
    const RECT box = CentredSquare(r);
    const LONG size = box.right - box.left;
    if (size <= 0)
        return;
    const RECT limit = UnlimitedRect();
    const TRegion disc = EllipseRegion(box, limit);
    // In mask mode the whole square is painted white before the black disc, so this case does
    // overwrite the pixels around the disc.
    if (state & DFCS_BUTTONRADIOMASK) {
        PaintRect(dc, box, RGB(255, 255, 255));
        PaintRegion(dc, disc, RGB(0, 0, 0));
        return;
    }
    // The triangle of the top-left, top-right and bottom-left corners covers the half above the
    // anti-diagonal. If the region cannot be built, it is empty, and each ring then takes only its
    // second colour.
    const POINT corner[3] = {{box.left, box.top}, {box.right, box.top}, {box.left, box.bottom}};
    const INT three[1] = {3};
    const TRegion topLeft = PolyPolygonRegion(corner, three, 1, ALTERNATE, limit).value_or(TRegion());
    // Subtracting inner from disc gives the outer ring, and subtracting middle from inner gives
    // the next ring. middle is what remains for the face fill.
    const TRegion inner = Eroded(disc);
    const TRegion middle = Eroded(inner);
    const bool inactive = state & DFCS_INACTIVE;
    if (state & (DFCS_FLAT | DFCS_MONO)) {
        PaintRegion(dc, TRegion::Combine(disc, inner, RGN_DIFF), Sys(COLOR_WINDOWFRAME));
        PaintRegion(dc, inner, inactive ? Sys(COLOR_BTNFACE) : Sys(COLOR_WINDOW));
    } else {
        PaintRing(dc, TRegion::Combine(disc, inner, RGN_DIFF), topLeft, Sys(COLOR_BTNSHADOW),
                  Sys(COLOR_BTNHIGHLIGHT));
        PaintRing(dc, TRegion::Combine(inner, middle, RGN_DIFF), topLeft, Sys(COLOR_3DDKSHADOW),
                  Sys(COLOR_3DLIGHT));
        PaintRegion(dc, middle, (inactive || (state & DFCS_PUSHED)) ? Sys(COLOR_BTNFACE) : Sys(COLOR_WINDOW));
    }
    if (state & DFCS_CHECKED) {
        // The dot is a third of the side, but never under 2 pixels. For a side of 13: dot = 4 and
        // offset = (13 - 4) / 2 = 4, so it covers columns 4 to 7 of the box. It is painted last,
        // over the face.
        const LONG dot = std::max<LONG>(2, size / 3);
        const LONG left = box.left + (size - dot) / 2;
        const LONG top = box.top + (size - dot) / 2;
        PaintRegion(dc, EllipseRegion(RECT{left, top, left + dot, top + dot}, limit),
                    inactive ? Sys(COLOR_GRAYTEXT) : Sys(COLOR_WINDOWTEXT));
    }
}

// s comes from the width alone, and px drops any pixel outside the s by s square. Strokes that
// would run past an edge are therefore cut rather than spilling over.
void CaptionGlyph(TDeviceContext& dc, const RECT& g, UINT kind, COLORREF color) {
    const LONG s = g.right - g.left;
    auto px = [&](LONG x, LONG y) {
        if (x >= 0 && y >= 0 && x < s && y < s)
            PaintRect(dc, RECT{g.left + x, g.top + y, g.left + x + 1, g.top + y + 1}, color);
    };
    auto frame = [&](LONG l, LONG t, LONG w, LONG h) {
        // A window outline with a two-pixel title bar.
        PaintRect(dc, RECT{g.left + l, g.top + t, g.left + l + w, g.top + t + 2}, color);
        PaintRect(dc, RECT{g.left + l, g.top + t + h - 1, g.left + l + w, g.top + t + h}, color);
        PaintRect(dc, RECT{g.left + l, g.top + t, g.left + l + 1, g.top + t + h}, color);
        PaintRect(dc, RECT{g.left + l + w - 1, g.top + t, g.left + l + w, g.top + t + h}, color);
    };
    switch (kind) {
    // Each arm is two pixels wide. With s = 5, row 0 lights columns 0, 1, 4 and 3. In the last row
    // the extra pixels at x = 5 and x = -1 fall outside and are dropped.
    case DFCS_CAPTIONCLOSE:
        for (LONG i = 0; i < s; ++i) {
            px(i, i);
            px(i + 1, i);
            px(s - 1 - i, i);
            px(s - 2 - i, i);
        }
        break;
    case DFCS_CAPTIONMIN:
        PaintRect(dc, RECT{g.left + 1, g.bottom - 2, g.right - 2, g.bottom}, color);
        break;
    case DFCS_CAPTIONMAX:
        frame(0, 0, s, s);
        break;
    // The back window sits at the top right and the front window at the bottom left, each w =
    // max(3, 2s/3) wide. The BTNFACE rectangle erases the back window's lines where the front one
    // will cover it. With s = 9 and w = 6, it clears columns 3 to 5 of rows 3 to 8 before the
    // front frame is drawn. The erase uses BTNFACE whatever `color` is.
    case DFCS_CAPTIONRESTORE: {
        const LONG w = std::max<LONG>(3, s * 2 / 3);
        frame(s - w, 0, w, w);
        PaintRect(dc, RECT{g.left + s - w, g.top + s - w, g.left + w, g.top + s}, Sys(COLOR_BTNFACE));
        frame(0, s - w, w, w);
        break;
    }
    case DFCS_CAPTIONHELP: {
        static constexpr std::uint16_t question[9] = {0x1E, 0x33, 0x30, 0x18, 0x0C, 0x0C, 0x00, 0x0C, 0x0C};
        PaintGlyph(dc, g, question, 6, 9, color);
        break;
    }
    default:
        break;
    }
}

// The soft edges shrink r, and the face fills what remains. The glyph side is the shorter side
// minus 4, but at least 3, centred in that face. For a 14 by 12 face, side = 8. A pushed button
// shifts the glyph one pixel down and right.
void CaptionButton(TDeviceContext& dc, RECT& r, UINT state) {
    const bool down = state & DFCS_PUSHED;
    DrawEdgeOn(dc, r, down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_SOFT);
    PaintRect(dc, r, Sys(COLOR_BTNFACE));
    const LONG size = std::max<LONG>(3, std::min(r.right - r.left, r.bottom - r.top) - 4);
    RECT glyph = CentredSquare(r);
    glyph = RECT{glyph.left + (glyph.right - glyph.left - size) / 2,
                 glyph.top + (glyph.bottom - glyph.top - size) / 2, 0, 0};
    glyph.right = glyph.left + size;
    glyph.bottom = glyph.top + size;
    if (down)
        glyph = RECT{glyph.left + 1, glyph.top + 1, glyph.right + 1, glyph.bottom + 1};
    // The low byte of state selects the glyph. A kind that CaptionGlyph does not know draws
    // nothing, yet the call still succeeds.
    const UINT kind = state & 0xFF;
    // The highlight copy is drawn first, so the grey glyph painted on top of it covers every pixel
    // where the two overlap.
    if (state & DFCS_INACTIVE) {
        // Embossed: a highlight copy one pixel down and right under the grey glyph.
        CaptionGlyph(dc, RECT{glyph.left + 1, glyph.top + 1, glyph.right + 1, glyph.bottom + 1}, kind,
                     Sys(COLOR_BTNHIGHLIGHT));
        CaptionGlyph(dc, glyph, kind, Sys(COLOR_GRAYTEXT));
    } else {
        CaptionGlyph(dc, glyph, kind, Sys(COLOR_BTNTEXT));
    }
}

// Draws one control; false for a type or part we do not know.
bool DrawControl(TDeviceContext& dc, RECT& r, UINT type, UINT state) {
    // For DFC_BUTTON, the push flag is tested first, and any button that is neither push nor radio
    // is drawn as a check box. Button and caption types always succeed. Menu and scroll types
    // return whatever their drawing functions report.
    switch (type) {
    case DFC_BUTTON:
        if (state & DFCS_BUTTONPUSH)
            PushButton(dc, r, state);
        else if (state & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOIMAGE | DFCS_BUTTONRADIOMASK))
            RadioButton(dc, r, state);
        else
            CheckBox(dc, r, state);
        return true;
    case DFC_CAPTION:
        CaptionButton(dc, r, state);
        return true;
    case DFC_MENU:
    case DFC_POPUPMENU:
        return DrawMenuGlyph(dc, r, state);
    case DFC_SCROLL:
        return DrawScrollPart(dc, r, state);
    default:
        return false;
    }
}

} // namespace

BOOL DrawFrameControl(HDC dcHandle, LPRECT rect, UINT type, UINT state) {
    return OnDcRect(
        dcHandle, rect,
        [&](TDeviceContext& dc, RECT r) {
            // An empty rectangle succeeds without drawing, before the type is checked. An unknown
            // type therefore only fails when the rectangle is not empty.
            if (RectIsEmpty(r))
                return BOOL{1};
            if (!DrawControl(dc, r, type, state))
                return Fail(ERROR_INVALID_PARAMETER, BOOL{0});
            // Only push buttons write back the shrunk rectangle, converted from surface to logical
            // coordinates. Caption buttons shrink r as well, but their *rect is left as it was.
            if ((state & DFCS_ADJUSTRECT) && type == DFC_BUTTON && (state & DFCS_BUTTONPUSH))
                *rect = dc.SurfaceToLogical(r);
            return BOOL{1};
        });
}

} // namespace win::direct
