#pragma once

// The downloads of one browser: links with "download", answers with
// "Content-Disposition: attachment", blob: addresses, whatever the engine
// does not show. Each asks the user where to save it (the desktop's save
// dialog, modal to the owner window, proposing the suggested name in the
// user's download folder), shows its progress in the download list, and
// announces its outcome there and as a desktop notification. A failed,
// cancelled or cut-short download leaves no file under the final name.
// GUI thread only.

#include "platform/webview/webkit/DownloadPanel.h"
#include "platform/webview/webkit/WebKitLibrary.h"
#include "platform/win/WinTypes.h"

#include <functional>
#include <list>
#include <memory>
#include <string>

namespace webview {

class TWebKitDownloads {
public:
    struct TOwner {
        std::function<GtkWindow*()> Window; // the dialogs' and the list's owner
        std::function<win::HWND()> Hwnd;    // disabled while a dialog shows
        std::function<std::string()> Title; // the program's name, for captions
    };
    TWebKitDownloads(const TWebKitApi& api, TOwner owner);
    ~TWebKitDownloads();
    TWebKitDownloads(const TWebKitDownloads&) = delete;
    TWebKitDownloads& operator=(const TWebKitDownloads&) = delete;

    // Takes care of a download that has just started.
    void Add(WebKitDownload* download);
    [[nodiscard]] const TDownloadPanel& Panel() const noexcept { return FPanel; }

    // The folder the save dialog proposes: the user's XDG download folder,
    // else the home folder.
    [[nodiscard]] static std::string DownloadFolder();

private:
    struct TItem;
    static gboolean OnDecideDestination(WebKitDownload* download, const gchar* suggested, gpointer data);
    static void OnReceivedData(WebKitDownload* download, guint64 length, gpointer data);
    static void OnFailed(WebKitDownload* download, GError* error, gpointer data);
    static void OnFinished(WebKitDownload* download, gpointer data);
    static void OnSaveResponse(GtkNativeDialog* dialog, gint response, gpointer data);

    // Why a download reported finished is not whole; empty when it is.
    [[nodiscard]] std::string ShortTransfer(const TItem& item) const;
    void Announce(const TItem& item, const std::string& outcome, bool failed) const;
    void Forget(TItem& item);

    const TWebKitApi& FApi;
    TOwner FOwner;
    TDownloadPanel FPanel;
    std::list<std::unique_ptr<TItem>> FItems;
};

} // namespace webview
