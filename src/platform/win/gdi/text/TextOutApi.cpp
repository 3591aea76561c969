// Exports of gdi32 for text: metrics, measuring, TextOutW and ExtTextOutW.
// A run is placed by the DC's text alignment around its reference point
// (the given point, or the current position with TA_UPDATECP): horizontally
// at its left end, right end or centre; vertically at the cell's top, the
// baseline or the cell's bottom. With a rotated font these offsets run along
// and across the rotated baseline.

#include "platform/win/gdi/GdiApi_p.h"
#include "platform/win/gdi/text/TextPainter.h"
#include "platform/win/gdi/text/Text_p.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace win::direct {

using namespace gdi_p;
using namespace text;

namespace {

// count is widened to LONGLONG, so a negative int is refused here rather than wrapping into a
// large UINT. A null text is accepted only when count is 0.
bool ValidText(LPCWSTR text, LONGLONG count) {
    return count >= 0 && count <= LONGLONG{MAX_TEXT_UNITS} && (count == 0 || text != nullptr);
}

// With caller advances the text is shaped glyph by glyph, because WithAdvances replaces every
// position. In that case SetTextCharacterExtra spacing is not applied; ETO_PDY makes dx hold (x,
// y) pairs.
std::shared_ptr<const TShapedRun> ShapeForDc(TTextCall& call, LPCWSTR text, UINT count, UINT options,
                                             const INT* dx) {
    // A null text can reach here only with count 0, and then it becomes an empty view.
    const std::u16string_view view(text ? text : u"", count);
    const TShapeMode mode = (options & ETO_GLYPH_INDEX) ? TShapeMode::smGlyphIndexes
                            : dx                        ? TShapeMode::smNominal
                                                        : TShapeMode::smShaped;
    auto run = call.Font().Shape(view, mode);
    if (dx)
        return WithAdvances(*run, dx, (options & ETO_PDY) != 0);
    return WithCharacterExtra(std::move(run), call.Dc().State().TextCharacterExtra);
}

// A logical point moved `along` the baseline and `across` it (downwards).
POINT Offset(POINT p, const TFontFace& font, LONG along, LONG across) {
    if (!font.Rotated())
        return POINT{p.x + along, p.y + across};
    // Angle() is in radians (it goes to std::cos). "along" moves by (cos, −sin) and "across" by
    // (sin, cos) in y-down coordinates. At 90°, along 10 gives (0, −10), straight up, and across 5
    // gives (5, 0).
    const double c = std::cos(font.Angle());
    const double s = std::sin(font.Angle());
    return POINT{p.x + static_cast<LONG>(std::lround(along * c + across * s)),
                 p.y + static_cast<LONG>(std::lround(-along * s + across * c))};
}

} // namespace

BOOL GetTextMetricsW(HDC dcHandle, TEXTMETRICW* metrics) {
    // A null output is refused before the DC is locked. A false TTextCall means the DC or its font
    // could not be obtained.
    if (!metrics)
        return Fail(ERROR_INVALID_PARAMETER, 0);
    TTextCall call(dcHandle);
    if (!call)
        return 0;
    *metrics = call.Font().Metrics();
    return 1;
}

BOOL GetTextExtentPoint32W(HDC dcHandle, LPCWSTR text, int count, SIZE* size) {
    if (!size || !ValidText(text, count))
        return Fail(ERROR_INVALID_PARAMETER, 0);
    TTextCall call(dcHandle);
    if (!call)
        return 0;
    // Measures what drawing would produce with no advances given, including the DC's character
    // extra.
    const auto run = ShapeForDc(call, text, static_cast<UINT>(count), 0, nullptr);
    *size = SIZE{run->Width, call.Font().Metrics().tmHeight};
    return 1;
}

BOOL GetTextExtentExPointW(HDC dcHandle, LPCWSTR text, int count, int maxExtent, INT* fit, INT* dx,
                           SIZE* size) {
    if (!ValidText(text, count))
        return Fail(ERROR_INVALID_PARAMETER, 0);
    TTextCall call(dcHandle);
    if (!call)
        return 0;
    const auto run = ShapeForDc(call, text, static_cast<UINT>(count), 0, nullptr);
    if (fit) {
        INT n = 0;
        // Counts the leading units whose caret fits within maxExtent. With carets {7,14,21} and
        // maxExtent 15, fit is 2.
        while (n < count && run->Carets[static_cast<std::size_t>(n)] <= maxExtent)
            ++n;
        *fit = n;
    }
    if (dx)
        std::copy(run->Carets.begin(), run->Carets.end(), dx);
    if (size)
        *size = SIZE{run->Width, call.Font().Metrics().tmHeight};
    return 1;
}

BOOL GetCharABCWidthsW(HDC dcHandle, UINT first, UINT last, ABC* widths) {
    // The range ends at the last Unicode code point. widths must hold last − first + 1 entries,
    // and a character the font lacks gets all-zero widths.
    if (!widths || last < first || last > 0x10FFFF)
        return Fail(ERROR_INVALID_PARAMETER, 0);
    TTextCall call(dcHandle);
    if (!call)
        return 0;
    for (UINT c = first; c <= last; ++c)
        widths[c - first] = call.Font().CharAbc(c).value_or(ABC{});
    return 1;
}

BOOL ExtTextOutW(HDC dcHandle, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                 const INT* dx) {
    if (!ValidText(text, count))
        return Fail(ERROR_INVALID_PARAMETER, 0);
    TTextCall call(dcHandle);
    if (!call)
        return 0;
    TDeviceContext& dc = call.Dc();
    TFontFace& font = call.Font();
    TDcState& state = dc.State();
    const TEXTMETRICW& tm = font.Metrics();
    const auto run = ShapeForDc(call, text, count, options, dx);

    const UINT align = state.TextAlign;
    const bool updateCp = (align & TA_UPDATECP) != 0;
    const POINT reference = updateCp ? state.Position : POINT{x, y};
    // TA_CENTER includes the TA_RIGHT bit, so centre is tested first. A centred run 41 wide starts
    // 20 to the left.
    const LONG along = (align & TA_CENTER) == TA_CENTER ? -run->Width / 2
                       : (align & TA_RIGHT)             ? -run->Width
                                                        : 0;
    // TA_BASELINE includes the TA_BOTTOM bit, so baseline is tested first. With top alignment the
    // baseline sits tmAscent below the reference; with bottom alignment it sits tmDescent above
    // it.
    const LONG across = (align & TA_BASELINE) == TA_BASELINE ? 0
                        : (align & TA_BOTTOM)                ? -tm.tmDescent
                                                             : tm.tmAscent;
    const POINT logicalOrigin = Offset(reference, font, along, across);
    // Alignment is worked out in logical coordinates and converted to the surface once.
    const POINT origin = dc.LogicalToSurface(logicalOrigin.x, logicalOrigin.y);

    std::optional<RECT> clip;
    // ETO_CLIPPED and ETO_OPAQUE each use rect on their own. An opaque box is clipped only by what
    // the painter was given.
    if ((options & ETO_CLIPPED) && rect)
        clip = dc.LogicalToSurface(*rect);
    TTextPainter painter(dc, font, clip);
    if ((options & ETO_OPAQUE) && rect)
        painter.Fill(dc.LogicalToSurface(*rect), state.BkColor);
    // The background box runs from the ascent above the baseline to the descent below it. It is
    // drawn only for unrotated runs with a width.
    if (state.BkMode == OPAQUE && !font.Rotated() && run->Width > 0) {
        painter.Fill(RECT{origin.x, origin.y - tm.tmAscent, origin.x + run->Width, origin.y + tm.tmDescent},
                     state.BkColor);
    }
    // Glyphs are drawn after both fills so that they blend over the new background.
    painter.DrawRun(*run, origin, state.TextColor);
    painter.DrawDecorations(origin, run->Width, state.TextColor);

    // With TA_UPDATECP the position moves by the run width along the baseline: backwards for right
    // alignment, not at all for centred text. x and y are ignored in this mode.
    if (updateCp && (align & TA_CENTER) != TA_CENTER)
        state.Position = Offset(reference, font, (align & TA_RIGHT) ? -run->Width : run->Width, 0);
    return 1;
}

BOOL TextOutW(HDC dcHandle, int x, int y, LPCWSTR text, int count) {
    if (!ValidText(text, count))
        return Fail(ERROR_INVALID_PARAMETER, 0);
    // No options, clip rectangle or advances are passed, so the text is shaped and placed only by
    // the DC's state.
    return ExtTextOutW(dcHandle, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

} // namespace win::direct
