#pragma once

// The file chooser of an upload (<input type=file>): the desktop's open
// dialog, modal to the owner window, with the page's file types as its
// filter and multiple selection when the page allows it. GUI thread only.

#include "platform/webview/webkit/WebKitLibrary.h"
#include "platform/win/WinTypes.h"

namespace webview {

class TUploadChooser {
public:
    // Answers request (select or cancel) once the user has chosen; the
    // chooser frees itself then.
    static void Run(const TWebKitApi& api, WebKitFileChooserRequest* request, GtkWindow* owner,
                    win::HWND ownerHwnd);
};

} // namespace webview
