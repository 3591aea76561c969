#pragma once

// What TRdPanel, TRdCustomControl and TRdLayerForm share beyond the
// pipeline: their zoom support (the client rectangle, alignment, streaming
// and anchors at the 100 % size) and the WM_PAINT handler that marks
// whether the backdrop shows through.

#include "platform/rtl/Message.h"
#include "platform/vcl/GraphicsTypes.h"
#include "skin/framework/WindowedPaint.h"

namespace vcl {
class TControl;
class TWinControl;
} // namespace vcl

namespace skin {

class TRdSkinClass;

// (0, 0, 100 % width, 100 % height) while zoomed, else the window's own.
[[nodiscard]] vcl::TRect ZoomedClientRect(const vcl::TWinControl* control, const TRdSkinClass* skin,
                                          const vcl::TRect& unzoomed);

// While zoomed, the control's size fields hold its 100 % size for the life
// of the guard and, with zsHidden, it does not count as showing: alignment
// then lays the children out against the size they were designed for and
// nothing invalidates or paints the half-moved tree, and a stream gets the
// size that reading it back zooms again. Everything is put back on every
// way out.
enum TZoomedState { zsShown, zsHidden };
class TUnzoomedSize {
public:
    TUnzoomedSize(vcl::TWinControl* control, const TRdSkinClass* skin, TZoomedState state);
    ~TUnzoomedSize();
    TUnzoomedSize(const TUnzoomedSize&) = delete;
    TUnzoomedSize& operator=(const TUnzoomedSize&) = delete;

private:
    vcl::TWinControl* FControl = nullptr;
    vcl::TPoint FZoomed{};
    vcl::TPoint FUnzoomed{};
    bool FShowing = false;
    bool FHidden = false;
};

// The size an anchored child remembers as its parent's: the client
// rectangle's (the 100 % size while zoomed), or the designed size while the
// parent is read (unless the child is being designed), less the padding.
[[nodiscard]] vcl::TPoint ZoomedOriginalParentSize(const vcl::TWinControl* control,
                                                   const vcl::TControl* child, const vcl::TPoint& current);

// WM_PAINT: double buffered and custom-painting for the duration; the
// backdrop shows through when zoomed out, faded, or when colourAlpha < 255.
// coverage is what the control's painting covers when colourAlpha is 255.
void PaintSkinnedWindow(vcl::TWinControl* control, rtl::TMessage& message, TRdSkinClass* skin,
                        int colourAlpha, TPaintCoverage coverage = pcPartial);

} // namespace skin
