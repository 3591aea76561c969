#pragma once

// The windowed skinned painting pipeline of TRdPanel, TRdCustomControl and
// TRdLayerForm. The system composes child windows opaquely, so a window that
// should look translucent paints into an off-screen premultiplied image (its
// skin class's draw buffer) over a transparent or merged backdrop; the
// backdrop (what the parent and the lower siblings paint under the window)
// is captured into the background buffer, blurred when asked; and the
// result is composed onto the backdrop with the skin's opacity, zoom, grey
// and smoothing filter. Both buffers are stamped caches, so an unchanged
// window is only composed again.

#include "platform/rtl/Message.h"
#include "platform/vcl/GraphicsTypes.h"
#include "platform/win/gdi/GdiTypes.h"

namespace vcl {
class TControl;
class TWinControl;
} // namespace vcl

namespace skin {

class TRdSkinClass;

// What the control's own painting covers: pcOpaque when it fills its whole
// client area with opaque pixels (then its draw buffer is not cleared
// before it paints), pcPartial when it may leave anything untouched.
enum TPaintCoverage { pcPartial, pcOpaque };

// WM_PAINT of a skinned window, with a DC in the message (painting into
// another surface) or without one (the system's paint).
void RdWindowedPaint(vcl::TWinControl* control, rtl::TMessage& message, TRdSkinClass* skin,
                     TPaintCoverage coverage = pcPartial);

// Run by the skinned windows' procedures before their platform procedure:
// cache resets on position, size and visibility changes and on system
// colour changes, and unzoomed mouse coordinates.
void RdSkinPreprocess(vcl::TWinControl* control, rtl::TMessage& message, TRdSkinClass* skin);

// Paints what lies under control (its parent's painting, then the siblings
// below it) into dc, in the control's client coordinates shifted by the
// offset.
void RdPaintBackdrop(vcl::TControl* control, win::HDC dc, int offsetX, int offsetY);

// Paints a windowed control with its non-client part and its windowed
// children into dc at (x, y). area (nullptr: everything) is in aParent's
// client coordinates; stopControl ends the covering test of children.
void RdPaintWindowedTree(vcl::TWinControl* control, win::HDC dc, int x, int y, vcl::TWinControl* aParent,
                         const vcl::TRect* area, vcl::TControl* stopControl);

// The size a skinned window paints at: its 100 % size while zoomed.
[[nodiscard]] vcl::TPoint UnzoomedSize(const vcl::TWinControl* control, const TRdSkinClass* skin);

} // namespace skin
