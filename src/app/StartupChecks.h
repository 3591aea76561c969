#pragma once

// The checks and preparations the program entry runs before any window exists. Each ends the
// process (exit code 0, through TerminateProcess) instead of returning when
// the program must not go on. Main thread only.
//
// A start that ends without showing any window (no running window to bring
// forward, no lock to be had, no display for the runtime message) says why
// in one line on standard error; otherwise it would end without a trace.

namespace app {

// Whether the desktop the checks run on is seen by anyone: the in-memory
// desktop that stands in when no display opens is not.
enum TStartupDesktop { sdOnScreen, sdNoScreen };
void SetStartupDesktop(TStartupDesktop desktop);

// Returns only in the first instance of the user's session. A later start
// posts WM_INSTANCE_ACTIVATE to the running main window, if it has one yet,
// and ends.
void CheckSingleInstance();

// Returns only when the browser runtime is installed. Otherwise explains so
// in a message box, opens the runtime's download page if the user chooses
// OK, and ends. Without a screen no box can be shown (the system's message
// box fails then, so no one chooses OK): the line on standard error is the
// explanation.
void CheckWebView2Runtime();

// Makes the process-wide browser loader (webview::GlobalWebView2Loader) with
// its profile in the per-user program folder ("BrowserCache") and starts it;
// whether it starts is seen later, by polling its Initialized state. Does
// nothing when the loader exists.
void CreateWebView2Loader();

} // namespace app
