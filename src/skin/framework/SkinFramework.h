#pragma once

// The skin framework's start-up and shut-down, counted: only the first
// start-up and the last shut-down act. Start-up makes the list of named skin
// classes, points the screen's hand, default and arrow cursors at the
// system's hand and arrow, and redirects the class library's base-control
// routines to the framework's replacements (coordinates through zoom and
// graphic parents, bounds in window coordinates, SetBounds with the moved
// notification, anchors, alignment, size limits, mouse handlers with the
// dispatched point, cursor, wheel forwarding, the control at a screen point,
// the windowed controls' mouse routing). Shut-down restores every routine.

#include <string_view>
#include <vector>

namespace skin {

void InitializeSkinFramework();
void FinalizeSkinFramework();
[[nodiscard]] bool SkinFrameworkStarted() noexcept;

// Redirects "TControl.Resize" to the replacement that runs the moved
// notification first; the auto-align helper installs it on first use.
void EnsureResizeNotification();

// The patch points the framework has redirected, in installation order.
[[nodiscard]] std::vector<std::string_view> SkinFrameworkHooks();

} // namespace skin
