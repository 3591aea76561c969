#pragma once

// The raster routines above the per-format primitives: pattern fills, block
// transfers with any ternary raster operation, and solid fills with AND/XOR
// masks. The `...Rect` routines take a rectangle that already lies inside the
// bitmap; the DC routines clip a surface-coordinate area to the DC's total
// clip once and hand each visible rectangle to a primitive.

#include "platform/win/gdi/ColorTranslator.h"
#include "platform/win/gdi/DeviceContext.h"
#include "platform/win/gdi/RasterOp.h"

namespace win {

class TSourceSampler;

namespace raster {

// dst = rop3(pattern, dst) over `rect`; gaps of the pattern stay untouched.
void PatternRect(const TDibView& dst, const RECT& rect, const TBrushPattern& pattern, BYTE rop3);
// dst = rop3(pattern, translated source, dst) over `rect`; `pattern` may be
// null when the operation does not use it.
void BltRect(const TDibView& dst, const RECT& rect, const TDibView& src, POINT srcOrigin,
             const TColorTranslator& translator, const TBrushPattern* pattern, BYTE rop3);
// The same with source pixels from a sampler (in 32-bit values) for the
// destination rectangle's pixels; `sampleOrigin` is the destination pixel
// that the sampler's (0, 0) stands for.
void SampledRect(const TDibView& dst, const RECT& rect, TSourceSampler& sampler, POINT sampleOrigin,
                 const TColorTranslator& translator, const TBrushPattern* pattern, BYTE rop3);

// Clipped to the DC.
void FillArea(TDeviceContext& dc, const RECT& surfaceRect, const TBrushPattern& pattern, BYTE rop3);
void FillRegion(TDeviceContext& dc, const TRegion& surfaceRegion, const TBrushPattern& pattern, BYTE rop3);
void MaskRegion(TDeviceContext& dc, const TRegion& surfaceRegion, TRopMasks masks);

// A view that stands for 32-bit values produced by a sampler.
TDibView Argb32View();

} // namespace raster
} // namespace win
