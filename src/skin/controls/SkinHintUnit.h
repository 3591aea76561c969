#pragma once

// The process-wide side of skinned hints: the changes to the class
// library's hint processing (the mouse-message routine, the custom-hint
// setter, the show-hint event, the two activation switches), the binding of
// controls to a TRdSkinHint, and the message hook that hides auto-hide
// windows on keys, clicks and commands elsewhere.

namespace vcl {
class TControl;
} // namespace vcl

namespace skin {

class TRdSkinHint;
class TRdSkinHintWindow;

// Unit start: hint activation no longer needs the foreground and puts 300
// pixels as the widest hint (for the plain hint too), and the mouse-message
// routine is replaced. Runs once; FinalizeSkinHintUnit undoes it.
void InitializeSkinHintUnit();
void FinalizeSkinHintUnit();
[[nodiscard]] bool SkinHintUnitInitialized() noexcept;

// The shared width limit of hints.
inline constexpr int SharedHintMaxWidth = 300;

// What the first TRdSkinHint made outside design time installs: the
// custom-hint setter, its show-hint handler (chaining the one it finds), and
// the mouse-message routine when the unit did not replace it.
void InstallSkinHintInterceptions();

// Binds control to hint through its "RdUseSkinHint" companion (made when
// missing); false when a component of another class holds that name.
bool BindControlToSkinHint(vcl::TControl* control, TRdSkinHint* hint);

// The auto-hide list and its message hook (installed with the first window,
// removed with the last).
void AddAutoHideWindow(TRdSkinHintWindow* window);
void RemoveAutoHideWindow(TRdSkinHintWindow* window);
[[nodiscard]] bool AutoHideHookInstalled() noexcept;

} // namespace skin
