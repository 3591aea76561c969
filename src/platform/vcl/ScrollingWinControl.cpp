/*
 * Holds the scroll-bar data of a scrolling container and computes the rectangle its children align
 * in. AdjustClientRect calls through AdjustClientRectSlot, which is built with
 * OriginalAdjustClientRect. That routine shifts the rectangle's origin by minus the two scroll
 * positions, sizes it to at least the client size, and then lets the base class take off the
 * padding.
 */
#include "platform/vcl/ScrollingWinControl.h"

#include <algorithm>

namespace vcl {

RTL_IMPLEMENT_CLASS(TControlScrollBar)
RTL_IMPLEMENT_CLASS(TScrollingWinControl)

rtl::TRoutineSlot<void(const TScrollingWinControl*, TRect&)> TScrollingWinControl::AdjustClientRectSlot{
    "TScrollingWinControl.AdjustClientRect", &TScrollingWinControl::OriginalAdjustClientRect};

// Both scroll bars are owned here and deleted in the destructor.
TScrollingWinControl::TScrollingWinControl(rtl::TComponent* owner)
    : TWinControl(owner), FHorzScrollBar(new TControlScrollBar), FVertScrollBar(new TControlScrollBar) {}

TScrollingWinControl::~TScrollingWinControl() {
    delete FVertScrollBar;
    delete FHorzScrollBar;
}

void TScrollingWinControl::AdjustClientRect(TRect& rect) const {
    AdjustClientRectSlot(this, rect);
}

void TScrollingWinControl::OriginalAdjustClientRect(const TScrollingWinControl* self, TRect& rect) {
    // For example, horizontal position 30 and range 500 with a client width of 200 give a left of
    // -30 and a width of 500. A range of 0 leaves the width at the client width.
    rect = Bounds(-self->FHorzScrollBar->Position(), -self->FVertScrollBar->Position(),
                  std::max(self->FHorzScrollBar->Range(), self->ClientWidth()),
                  std::max(self->FVertScrollBar->Range(), self->ClientHeight()));
    // The base class then insets the scrolled rectangle by the padding.
    self->TWinControl::AdjustClientRect(rect);
}

} // namespace vcl
