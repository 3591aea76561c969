#include "platform/webview/webkit/WebKitDownloads.h"

#include "platform/webview/webkit/DesktopNotifier.h"
#include "platform/webview/webkit/ModalOwner.h"

#include <cinttypes>
#include <cstdio>
#include <glib/gstdio.h>
#include <optional>

namespace webview {

struct TWebKitDownloads::TItem {
    TWebKitDownloads* Owner = nullptr;
    WebKitDownload* Download = nullptr; // our reference
    GtkWidget* Row = nullptr;
    std::string Name;        // the file name shown
    std::string Destination; // the path chosen, once chosen
    GtkFileChooserNative* Dialog = nullptr;
    std::optional<TModalOwner> Modal;
    bool Failed = false;
    bool Cancelled = false;
};

namespace {

std::string SizeText(guint64 bytes) {
    char text[32];
    if (bytes < 1024)
        std::snprintf(text, sizeof text, "%" PRIu64 " bytes", static_cast<std::uint64_t>(bytes));
    else if (bytes < 1024ULL * 1024)
        std::snprintf(text, sizeof text, "%.1f KB", static_cast<double>(bytes) / 1024.0);
    else
        std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}

// The last part of a path or of a suggested name, which a server may send
// with folders in it.
std::string BaseName(const std::string& path) {
    gchar* base = g_path_get_basename(path.c_str());
    std::string out = base ? base : "";
    g_free(base);
    return out == "/" || out == "." ? std::string() : out;
}

} // namespace

TWebKitDownloads::TWebKitDownloads(const TWebKitApi& api, TOwner owner)
    : FApi(api), FOwner(std::move(owner)) {}

// Downloads still running when the browser goes are cancelled, so their
// files are removed instead of left half written.
TWebKitDownloads::~TWebKitDownloads() {
    for (const std::unique_ptr<TItem>& item : FItems) {
        g_signal_handlers_disconnect_by_data(item->Download, item.get());
        if (item->Dialog) {
            g_signal_handlers_disconnect_by_data(item->Dialog, item.get());
            gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(item->Dialog));
            g_object_unref(item->Dialog);
        }
        FApi.DownloadCancel(item->Download);
        g_object_unref(item->Download);
    }
}

std::string TWebKitDownloads::DownloadFolder() {
    const gchar* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    if (folder && g_file_test(folder, G_FILE_TEST_IS_DIR))
        return folder;
    return g_get_home_dir();
}

void TWebKitDownloads::Add(WebKitDownload* download) {
    auto item = std::make_unique<TItem>();
    item->Owner = this;
    item->Download = download;
    g_object_ref(download);
    g_signal_connect(download, "decide-destination", G_CALLBACK(OnDecideDestination), item.get());
    g_signal_connect(download, "received-data", G_CALLBACK(OnReceivedData), item.get());
    g_signal_connect(download, "failed", G_CALLBACK(OnFailed), item.get());
    g_signal_connect(download, "finished", G_CALLBACK(OnFinished), item.get());
    FItems.push_back(std::move(item));
}

gboolean TWebKitDownloads::OnDecideDestination(WebKitDownload* /*download*/, const gchar* suggested,
                                               gpointer data) {
    auto* item = static_cast<TItem*>(data);
    TWebKitDownloads& self = *item->Owner;
    item->Name = BaseName(suggested ? suggested : "");
    if (item->Name.empty())
        item->Name = "download";
    GtkWindow* owner = self.FOwner.Window ? self.FOwner.Window() : nullptr;
    item->Dialog =
        gtk_file_chooser_native_new("Save File", owner, GTK_FILE_CHOOSER_ACTION_SAVE, "_Save", "_Cancel");
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(item->Dialog);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_file_chooser_set_current_folder(chooser, DownloadFolder().c_str());
    gtk_file_chooser_set_current_name(chooser, item->Name.c_str());
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(item->Dialog), TRUE);
    g_signal_connect(item->Dialog, "response", G_CALLBACK(OnSaveResponse), item);
    item->Modal.emplace(self.FOwner.Hwnd ? self.FOwner.Hwnd() : nullptr);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(item->Dialog));
    // The download waits until the destination is set or it is cancelled.
    return TRUE;
}

void TWebKitDownloads::OnSaveResponse(GtkNativeDialog* dialog, gint response, gpointer data) {
    auto* item = static_cast<TItem*>(data);
    TWebKitDownloads& self = *item->Owner;
    gchar* path =
        response == GTK_RESPONSE_ACCEPT ? gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)) : nullptr;
    g_signal_handlers_disconnect_by_data(dialog, item);
    ReleaseAnsweredDialog(item->Dialog);
    item->Dialog = nullptr;
    item->Modal.reset();
    if (!path) {
        item->Cancelled = true;
        self.FApi.DownloadCancel(item->Download);
        return;
    }
    item->Destination = path;
    item->Name = BaseName(path);
    gchar* uri = g_filename_to_uri(path, nullptr, nullptr);
    g_free(path);
    // The dialog has asked before replacing a file.
    self.FApi.DownloadSetAllowOverwrite(item->Download, TRUE);
    self.FApi.DownloadSetDestination(item->Download, uri);
    g_free(uri);
    const std::string title = self.FOwner.Title ? self.FOwner.Title() : std::string();
    item->Row = self.FPanel.AddRow(self.FOwner.Window ? self.FOwner.Window() : nullptr,
                                   title.empty() ? "Downloads" : title + " - Downloads", item->Name);
    TDownloadPanel::SetProgress(item->Row, 0, "Starting");
}

void TWebKitDownloads::OnReceivedData(WebKitDownload* download, guint64 /*length*/, gpointer data) {
    auto* item = static_cast<TItem*>(data);
    if (!item->Row)
        return;
    const TWebKitApi& api = item->Owner->FApi;
    const guint64 received = api.DownloadGetReceivedDataLength(download);
    WebKitURIResponse* response = api.DownloadGetResponse(download);
    const guint64 total = response ? api.UriResponseGetContentLength(response) : 0;
    if (total > 0)
        TDownloadPanel::SetProgress(item->Row,
                                    std::min(1.0, static_cast<double>(received) / static_cast<double>(total)),
                                    SizeText(received) + " of " + SizeText(total));
    else
        TDownloadPanel::SetProgress(item->Row, -1, SizeText(received));
}

void TWebKitDownloads::OnFailed(WebKitDownload* /*download*/, GError* error, gpointer data) {
    auto* item = static_cast<TItem*>(data);
    item->Failed = true;
    if (item->Cancelled || g_error_matches(error, g_quark_from_static_string("WebKitDownloadError"), 400))
        item->Cancelled = true;
    if (!item->Cancelled)
        item->Owner->Announce(
            *item, std::string("Failed: ") + (error && error->message ? error->message : ""), true);
}

// Emitted after a failure too; the item ends here either way.
void TWebKitDownloads::OnFinished(WebKitDownload* /*download*/, gpointer data) {
    auto* item = static_cast<TItem*>(data);
    TWebKitDownloads& self = *item->Owner;
    if (item->Cancelled && item->Row) {
        self.FPanel.RemoveRow(item->Row);
    } else if (!item->Failed) {
        const std::string shortBy = self.ShortTransfer(*item);
        if (shortBy.empty()) {
            self.Announce(*item, "Saved to " + item->Destination, false);
        } else {
            g_unlink(item->Destination.c_str());
            self.Announce(*item, "Failed: " + shortBy, true);
        }
    }
    self.Forget(*item);
}

// WebKitGTK 2.50 reports a transfer that the server broke off before the
// announced length as finished, with the cut file under the final name.
// Bodies whose length is that of their encoding (gzip) cannot be checked
// so. Remove this when the engine fails such downloads itself.
// FIXME: a chunked answer cut before its last chunk is reported finished
// too, and without an announced length nothing tells it from a whole one.
std::string TWebKitDownloads::ShortTransfer(const TItem& item) const {
    WebKitURIResponse* response = FApi.DownloadGetResponse(item.Download);
    const guint64 announced = response ? FApi.UriResponseGetContentLength(response) : 0;
    const guint64 received = FApi.DownloadGetReceivedDataLength(item.Download);
    if (announced == 0 || received >= announced)
        return {};
    if (SoupMessageHeaders* headers = FApi.UriResponseGetHttpHeaders(response);
        headers && FApi.SoupMessageHeadersGetOne) {
        const char* encoding = FApi.SoupMessageHeadersGetOne(headers, "Content-Encoding");
        if (encoding && g_ascii_strcasecmp(encoding, "identity") != 0)
            return {};
    }
    return "the transfer ended after " + SizeText(received) + " of " + SizeText(announced);
}

void TWebKitDownloads::Announce(const TItem& item, const std::string& outcome, bool failed) const {
    if (item.Row)
        TDownloadPanel::SetOutcome(item.Row, outcome);
    const std::string title = FOwner.Title ? FOwner.Title() : std::string();
    const std::string summary = (failed ? "Download failed: " : "Download complete: ") + item.Name;
    // Where no notification service runs, the download list keeps the news.
    TDesktopNotifier::Notify(title, summary, outcome, [summary, outcome] {
        std::fprintf(stderr, "%s (%s)\n", summary.c_str(), outcome.c_str());
    });
}

void TWebKitDownloads::Forget(TItem& item) {
    for (auto it = FItems.begin(); it != FItems.end(); ++it) {
        if (it->get() != &item)
            continue;
        g_signal_handlers_disconnect_by_data(item.Download, &item);
        g_object_unref(item.Download);
        FItems.erase(it);
        return;
    }
}

} // namespace webview
