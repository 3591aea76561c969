#pragma once

// The desktop the window manager shows its windows on.

#include "platform/display/DisplayBackend.h"

#include <memory>

namespace win {

// Replaces the display backend (the headless one is used until then). Call
// it from the GUI thread before the first window is created.
void SetDisplayBackend(std::unique_ptr<display::TDisplayBackend> backend);

// Monitors or work areas changed: re-reads them and tells the top-level
// windows (WM_DISPLAYCHANGE).
void ApplyDisplayChange();

// Work areas changed (a panel came, went or moved): re-reads them and tells
// the top-level windows (WM_SETTINGCHANGE with SPI_SETWORKAREA).
void ApplyWorkAreaChange();

// A compositor started or stopped (DwmIsCompositionEnabled follows the
// desktop): tells the top-level windows (WM_DWMCOMPOSITIONCHANGED).
void ApplyCompositionChange();

// Puts pending drawing and opacity changes on the screen now, without
// dispatching messages: a window animated by a loop that does not return to
// the message loop (a hint fading in) would otherwise show only its end.
// Only the GUI thread flushes; elsewhere it does nothing.
void FlushDisplay();

// The program's start is over: a launcher waiting for its first window (a
// busy cursor, a spinning entry) stops waiting. Windows ends that wait when
// the process ends; here a program that ends before any window shows must
// call this first, or the desktop waits until its own time-out.
void CompleteStartup();

} // namespace win
