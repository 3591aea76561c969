/*
 * Finds the realised font of a DC's selected font and builds respaced copies of shaped runs. The
 * run passed in is never modified; WithCharacterExtra returns it unchanged when nothing is added.
 */
#include "platform/win/gdi/text/Text_p.h"

namespace win::text {

std::shared_ptr<TFontFace> FontOf(const TDeviceContext& dc) {
    const auto& font = dc.State().Font;
    // No font selected into the DC gives nullptr, just as a font that cannot be realised does.
    return font ? TFontFace::ForLogFont(font->LogFont()) : nullptr;
}

std::shared_ptr<const TShapedRun> WithCharacterExtra(std::shared_ptr<const TShapedRun> run, int extra) {
    if (extra == 0 || run->Carets.empty())
        return run;
    auto spaced = std::make_shared<TShapedRun>(*run);
    for (TShapedGlyph& g : spaced->Glyphs)
        g.X += extra * static_cast<LONG>(g.Cluster);
    for (std::size_t i = 0; i < spaced->Carets.size(); ++i)
        spaced->Carets[i] += extra * static_cast<LONG>(i + 1);
    spaced->Width = spaced->Carets.back();
    return spaced;
}

std::shared_ptr<const TShapedRun> WithAdvances(const TShapedRun& run, const INT* dx, bool pairs) {
    auto placed = std::make_shared<TShapedRun>(run);
    const std::size_t count = placed->Carets.size();
    // startX[i] is where unit i begins, so a glyph is placed at its cluster's start. With dx
    // {5,7}, startX is {0,5,12}.
    std::vector<LONG> startX(count + 1, 0);
    std::vector<LONG> startY(count + 1, 0);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = pairs ? 2 * i : i;
        startX[i + 1] = startX[i] + dx[at];
        // The y values move along the font's vertical direction, which
        // points up.
        startY[i + 1] = startY[i] - (pairs ? dx[at + 1] : 0);
        placed->Carets[i] = startX[i + 1];
    }
    for (TShapedGlyph& g : placed->Glyphs) {
        g.X = startX[g.Cluster];
        g.Y = startY[g.Cluster];
    }
    // An empty run has no last caret, so its width is 0.
    placed->Width = count ? placed->Carets.back() : 0;
    return placed;
}

} // namespace win::text
