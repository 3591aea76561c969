/*
 * Draws a picture into a rectangle by its nine-slice margins and stretch mode; both public entries
 * go to DrawNineSlice, the plain one at opacity 255. With no margins and a mode other than
 * sdmFill, the graphic is stretch-drawn through a canvas. Otherwise graphics other than bitmaps
 * and RDG images are first converted to a bitmap. SlicePieces then cuts the source and the
 * rectangle into matching pieces, and DrawPieces draws each piece by the graphic's kind: a PNG
 * image, a PNG view of a 32-bit bitmap, an RDG image through a temporary canvas, or GDI blits.
 */
#include "skin/imaging/DesignGraphic.h"

#include "platform/pixel/PixelMath.h"
#include "platform/vcl/Bitmap.h"
#include "platform/win/gdi/Gdi.h"
#include "skin/imaging/ColorRegistry.h"
#include "skin/imaging/DesignRect.h"
#include "skin/imaging/PngImage.h"
#include "skin/imaging/PngImageStore_p.h"
#include "skin/imaging/RdgImage.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace skin {

namespace {

struct TBox {
    int X, Y, W, H;
};

// Src is the part of the picture and Dst where it lands; Tile repeats Src at its own size over Dst
// instead of stretching it.
struct TPiece {
    TBox Src, Dst;
    bool Tile;
};

struct TMargins {
    int L, T, R, B;
};

// The pieces of a sw x sh picture drawn into dst, in drawing order.
std::vector<TPiece> SlicePieces(int sw, int sh, TMargins m, TSuperStretchMode mode, const TBox& d) {
    // Negative margins (a skin value gone wrong) count as 0.
    int L = std::max(0, m.L), T = std::max(0, m.T), R = std::max(0, m.R), B = std::max(0, m.B);
    // When a side already fits, its margins are dropped so that side is one band. Example: a 20x10
    // source with margins 4 drawn 100x10 gives T=B=0, a centre from {4,0,12,10} to {x+4,y,92,10}
    // and full-height left and right edges.
    if (mode == sdmDefault || mode == sdmStretch) {
        if (d.H == sh)
            T = B = 0;
        if (d.W == sw)
            L = R = 0;
    }
    const bool fill = mode == sdmFill;
    // cw and ch are the centre's size in the source, dw and dh its size in the rectangle; margins
    // that meet or pass the size make them zero or negative.
    const int cw = sw - L - R, ch = sh - T - B, dw = d.W - L - R, dh = d.H - T - B;
    std::vector<TPiece> pieces;
    // The centre comes first, so edges and corners draw over it. A centre 3 pixels or narrower in
    // either direction is stretched even in sdmFill.
    if (mode != sdmFrame && mode != sdmCorner)
        pieces.push_back({{L, T, cw, ch}, {d.X + L, d.Y + T, dw, dh}, fill && cw > 3 && ch > 3});
    // Corners are copied at their source size and never tiled.
    pieces.push_back({{0, 0, L, T}, {d.X, d.Y, L, T}, false});
    pieces.push_back({{sw - R, 0, R, T}, {d.X + d.W - R, d.Y, R, T}, false});
    pieces.push_back({{0, sh - B, L, B}, {d.X, d.Y + d.H - B, L, B}, false});
    pieces.push_back({{sw - R, sh - B, R, B}, {d.X + d.W - R, d.Y + d.H - B, R, B}, false});
    // Top and bottom edges tile only when the centre is wider than 3 pixels, left and right edges
    // only when it is taller than 3.
    if (mode != sdmCorner) {
        pieces.push_back({{L, 0, cw, T}, {d.X + L, d.Y, dw, T}, fill && cw > 3});
        pieces.push_back({{0, T, L, ch}, {d.X, d.Y + T, L, dh}, fill && ch > 3});
        pieces.push_back({{sw - R, T, R, ch}, {d.X + d.W - R, d.Y + T, R, dh}, fill && ch > 3});
        pieces.push_back({{L, sh - B, cw, B}, {d.X + L, d.Y + d.H - B, dw, B}, fill && cw > 3});
    }
    // Zero margins leave zero-sized corners and edges, and oversized margins leave negative
    // centres; all of these are dropped.
    std::erase_if(
        pieces, [](const TPiece& p) { return p.Src.W <= 0 || p.Src.H <= 0 || p.Dst.W <= 0 || p.Dst.H <= 0; });
    return pieces;
}

// Calls draw(dst, src) once per tile of a piece, the last column and row
// cut to the leading part of the source (GDI drawing has no single pass).
template <typename TDraw>
void ForEachTile(const TPiece& p, TDraw&& draw) {
    if (!p.Tile) {
        draw(p.Dst, p.Src);
        return;
    }
    // Tiles step by the source size. Example: a source 10 wide over 25 gives tiles at 0, 10 and
    // 20, with widths 10, 10 and 5; the last tile takes the source's first 5 columns.
    for (int y = 0; y < p.Dst.H; y += p.Src.H)
        for (int x = 0; x < p.Dst.W; x += p.Src.W) {
            const int w = std::min(p.Src.W, p.Dst.W - x);
            const int h = std::min(p.Src.H, p.Dst.H - y);
            draw(TBox{p.Dst.X + x, p.Dst.Y + y, w, h}, TBox{p.Src.X, p.Src.Y, w, h});
        }
}

void DrawPngPiece(TPngImage* png, win::HDC dc, const TPiece& p, std::uint8_t opacity) {
    // The blend's opacity is scaled by the image's own blend value.
    const auto alpha = static_cast<std::uint8_t>(pixel::MulDivFloor255(opacity, png->AlphaBlendValue()));
    // Tiled pieces take no smooth filter; stretched pieces use the image's own filter.
    if (p.Tile)
        png->DrawTiled(dc, p.Dst.X, p.Dst.Y, p.Dst.W, p.Dst.H, p.Src.X, p.Src.Y, p.Src.W, p.Src.H, alpha,
                       png->GrayMode(), nullptr);
    else
        png->DrawRect(dc, p.Dst.X, p.Dst.Y, p.Dst.W, p.Dst.H, p.Src.X, p.Src.Y, p.Src.W, p.Src.H, alpha,
                      png->GrayMode(), png->SmoothFilter(), nullptr);
}

// A canvas over a DC for the length of a draw, the DC's state kept.
class TDCCanvas {
public:
    // The DC is saved before the canvas takes it. The destructor detaches the canvas before
    // RestoreDC, so the pens, brushes and clipping the canvas selects do not stay on the caller's
    // DC.
    explicit TDCCanvas(win::HDC dc) : FDC(dc), FSaved(win::SaveDC(dc)) { FCanvas.SetHandle(dc); }
    ~TDCCanvas() {
        FCanvas.SetHandle(nullptr);
        win::RestoreDC(FDC, FSaved);
    }
    TDCCanvas(const TDCCanvas&) = delete;
    TDCCanvas& operator=(const TDCCanvas&) = delete;
    vcl::TCanvas* Canvas() { return &FCanvas; }

private:
    win::HDC FDC;
    int FSaved;
    vcl::TCanvas FCanvas;
};

void DrawRdgPiece(TRdGraphic* rdg, win::HDC dc, const TPiece& p, std::uint8_t opacity) {
    // An RDG image draws at its chain's opacity (-1) and grey mode, scaled
    // by the blend's opacity.
    int alpha = opacity;
    bool gray = false;
    if (auto* image = rtl::ObjectCast<TRdgImage>(rdg)) {
        // At full opacity, -1 lets the image use its chain's alpha unchanged. RDG graphics that
        // are not TRdgImage draw at the blend opacity without grey.
        alpha = opacity == 255 ? -1 : static_cast<int>(pixel::MulDivFloor255(opacity, image->ChainAlpha()));
        gray = image->ChainGray();
    }
    TDCCanvas canvas(dc);
    ForEachTile(p, [&](const TBox& d, const TBox& s) {
        rdg->DrawRect(canvas.Canvas(), d.X, d.Y, d.W, d.H, s.X, s.Y, s.W, s.H, alpha, gray, psfDefault,
                      nullptr);
    });
}

void DrawBitmapPiece(vcl::TBitmap* bitmap, win::HDC dc, const TPiece& p) {
    win::HDC src = bitmap->Canvas()->Handle();
    const bool transparent = bitmap->Transparent();
    // The transparent colour goes through the registry, so a named or system colour code becomes
    // the RGB value TransparentBlt compares against.
    const auto key = static_cast<win::UINT>(RccColorToRGB(bitmap->TransparentColor()));
    // This path ignores opacity: such bitmaps always draw opaque. The stretch mode is restored
    // once every tile is drawn.
    const int oldMode = win::SetStretchBltMode(dc, win::HALFTONE);
    ForEachTile(p, [&](const TBox& d, const TBox& s) {
        if (transparent)
            win::TransparentBlt(dc, d.X, d.Y, d.W, d.H, src, s.X, s.Y, s.W, s.H, key);
        else
            win::StretchBlt(dc, d.X, d.Y, d.W, d.H, src, s.X, s.Y, s.W, s.H, win::SRCCOPY);
    });
    win::SetStretchBltMode(dc, oldMode);
}

// A 32-bit bitmap's pixels as a PNG image, so that they blend by the
// drawing rule without their owner's bitmap being converted in place.
TPngHolder PngViewOf(vcl::TBitmap* bitmap) {
    const int w = bitmap->Width();
    const int h = bitmap->Height();
    // Rows are copied 4 bytes per pixel as they are. The alpha mode follows the bitmap's format,
    // so premultiplied pixels are not multiplied again.
    TPngHolder view(TPngImage::CreateBlank(COLOR_RGBALPHA, 8, w, h, false, false, true));
    for (int y = 0; y < h; ++y)
        std::memcpy(view->Scanline(y), bitmap->ScanLine(y), std::size_t(w) * 4);
    view->AlphaMode = bitmap->AlphaFormat() == vcl::afPremultiplied ? pamPremultiplied : pamDefined;
    return view;
}

void DrawPieces(vcl::TGraphic* graphic, win::HDC dc, const std::vector<TPiece>& pieces,
                std::uint8_t opacity) {
    auto* bitmap = rtl::ObjectCast<vcl::TBitmap>(graphic);
    TPngHolder view;
    if (bitmap && bitmap->PixelFormat() == vcl::pf32bit)
        view = PngViewOf(bitmap);
    // A 32-bit bitmap's view wins over every other path; after the conversion in DrawNineSlice,
    // every graphic that reaches this point is a PNG image, an RDG image or a bitmap.
    auto* png = view ? view.get() : rtl::ObjectCast<TPngImage>(graphic);
    auto* rdg = rtl::ObjectCast<TRdGraphic>(graphic);
    for (const TPiece& p : pieces)
        if (png)
            DrawPngPiece(png, dc, p, opacity);
        else if (rdg)
            DrawRdgPiece(rdg, dc, p, opacity);
        else if (bitmap)
            DrawBitmapPiece(bitmap, dc, p);
}

void DrawNineSlice(std::uint8_t opacity, bool alphaVariant, vcl::TCanvas* canvas, vcl::TGraphic* graphic,
                   const vcl::TRect& rect, const TDesignRect* design, win::HDC dc) {
    // Nothing is drawn at opacity 0, without a DC or canvas, or for a graphic with no width or
    // height.
    if (opacity == 0 || (!dc && !canvas) || !graphic || graphic->Width() <= 0 || graphic->Height() <= 0)
        return;
    const TMargins margins = design
                                 ? TMargins{design->Left(), design->Top(), design->Right(), design->Bottom()}
                                 : TMargins{0, 0, 0, 0};
    const TSuperStretchMode mode = design ? design->StretchMode() : sdmDefault;
    const bool noMargins = margins.L == 0 && margins.T == 0 && margins.R == 0 && margins.B == 0;
    // An alpha draw onto a bare DC skips this path, so the opacity is applied by the piece
    // drawers. sdmFrame and sdmCorner without margins still land here and draw the whole graphic.
    if (noMargins && mode != sdmFill && (canvas || !alphaVariant)) {
        const auto draw = [&](vcl::TCanvas* on) {
            if (alphaVariant && opacity < 255)
                graphic->DrawTransparent(on, rect, opacity);
            else
                on->StretchDraw(rect, graphic);
        };
        if (canvas) {
            draw(canvas);
        } else {
            TDCCanvas over(dc);
            draw(over.Canvas());
        }
        return;
    }
    // Graphics of other kinds are drawn as the bitmap they make.
    vcl::TBitmap converted;
    if (!rtl::ObjectCast<vcl::TBitmap>(graphic) && !rtl::ObjectCast<TRdGraphic>(graphic)) {
        converted.Assign(graphic);
        graphic = &converted;
    }
    const TBox box{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
    const std::vector<TPiece> pieces = SlicePieces(graphic->Width(), graphic->Height(), margins, mode, box);
    // The canvas is told it changed only when its handle was drawn on directly.
    DrawPieces(graphic, dc ? dc : canvas->Handle(), pieces, opacity);
    if (!dc)
        canvas->Changed();
}

} // namespace

void DrawDesignGraphic(vcl::TCanvas* Canvas, vcl::TGraphic* Graphic, const vcl::TRect& Rect,
                       const TDesignRect* DesignRect, win::HDC DC) {
    DrawNineSlice(255, false, Canvas, Graphic, Rect, DesignRect, DC);
}

// Only the blend's SourceConstantAlpha is used.
void DrawGraphicAlpha(const win::BLENDFUNCTION& Blend, vcl::TCanvas* Canvas, vcl::TGraphic* Graphic,
                      const vcl::TRect& Rect, const TDesignRect* DesignRect, win::HDC DC) {
    DrawNineSlice(Blend.SourceConstantAlpha, true, Canvas, Graphic, Rect, DesignRect, DC);
}

} // namespace skin
