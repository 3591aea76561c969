/*
 * Declares the routines the framework puts into the class library's patch points in place of
 * control methods. Most take the control as self; the message handlers read and edit the raw
 * message. They come in three groups, by the file that defines them: coordinates and layout,
 * invalidation of translucent controls, and mouse and cursor handling.
 */
#pragma once

// The replacements the framework puts into the class library's patch
// points, for every control of the process (see SkinFramework.h).

#include "platform/rtl/Message.h"
#include "platform/vcl/ControlTypes.h"
#include "platform/vcl/GraphicsTypes.h"

namespace vcl {
class TControl;
class TWinControl;
class TScrollingWinControl;
} // namespace vcl

namespace skin::patches {

// --- coordinates, bounds, anchors, alignment (ControlPatches.cpp)
vcl::TPoint GetClientOrigin(const vcl::TControl* self);
vcl::TPoint ClientToScreen(const vcl::TControl* self, const vcl::TPoint& point);
vcl::TPoint ScreenToClient(const vcl::TControl* self, const vcl::TPoint& point);
void ConstrainedResize(vcl::TControl* self, int& minWidth, int& minHeight, int& maxWidth, int& maxHeight);
vcl::TPoint ParentToClient(const vcl::TControl* self, const vcl::TPoint& point, vcl::TWinControl* parent);
vcl::TPoint ClientToParent(const vcl::TControl* self, const vcl::TPoint& point, vcl::TWinControl* parent);
void SetBounds(vcl::TControl* self, int left, int top, int width, int height);
void UpdateAnchorRules(vcl::TControl* self);
vcl::TRect GetBoundsRect(const vcl::TControl* self);
void SetBoundsRect(vcl::TControl* self, const vcl::TRect& rect);
void RequestAlign(vcl::TControl* self);
void ScrollingAdjustClientRect(const vcl::TScrollingWinControl* self, vcl::TRect& rect);
void Resize(vcl::TControl* self);

// --- invalidation of translucent controls (ControlInvalidation.cpp)
void InvalidateControl(vcl::TControl* self, bool isVisible, bool isOpaque);
// Edits the WINDOWPOS in LParam before chaining to the original handler.
void WMWindowPosChanging(vcl::TWinControl* self, rtl::TMessage& message);

// --- mouse and cursor (MousePatches.cpp)
void WMMouseMove(vcl::TControl* self, rtl::TMessage& message);
void WMLButtonUp(vcl::TControl* self, rtl::TMessage& message);
void DoMouseDown(vcl::TControl* self, rtl::TMessage& message, vcl::TMouseButton button,
                 vcl::TShiftState shift);
void DoMouseUp(vcl::TControl* self, rtl::TMessage& message, vcl::TMouseButton button);
void CMMouseWheel(vcl::TControl* self, rtl::TMessage& message);
void WMSetCursor(vcl::TWinControl* self, rtl::TMessage& message);
vcl::TControl* FindDragTarget(const vcl::TPoint& pos, bool allowDisabled);
void WinControlWndProc(vcl::TWinControl* self, rtl::TMessage& message);

} // namespace skin::patches
