/*
 * Shows the desktop's open dialog for a page's file request and answers the request once the user
 * responds. Run sets up and shows the dialog, then gives OnResponse a heap TRunning that holds
 * references to the request and the dialog and keeps the owner window disabled. OnResponse answers
 * the request, releases both references and deletes the record, which enables the owner again.
 */
#include "platform/webview/webkit/UploadChooser.h"

#include "platform/webview/webkit/ModalOwner.h"

#include <vector>

namespace webview {

namespace {

struct TRunning {
    const TWebKitApi* Api;
    WebKitFileChooserRequest* Request; // our reference
    GtkFileChooserNative* Dialog;      // our reference
    TModalOwner Modal;
};

void OnResponse(GtkNativeDialog* dialog, gint response, gpointer data) {
    auto* running = static_cast<TRunning*>(data);
    std::vector<gchar*> files;
    if (response == GTK_RESPONSE_ACCEPT) {
        GSList* chosen = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
        for (GSList* f = chosen; f; f = f->next)
            files.push_back(static_cast<gchar*>(f->data));
        g_slist_free(chosen);
    }
    // Cancelling, closing the dialog or accepting with no files all cancel the request.
    if (files.empty()) {
        running->Api->FileChooserRequestCancel(running->Request);
    } else {
        // The list goes out null-terminated; the strings belong to us from
        // gtk_file_chooser_get_filenames and are freed after the call, the null one included.
        files.push_back(nullptr);
        running->Api->FileChooserRequestSelectFiles(running->Request, files.data());
        for (gchar* f : files)
            g_free(f);
    }
    ReleaseAnsweredDialog(running->Dialog);
    g_object_unref(running->Request);
    delete running;
}

} // namespace

void TUploadChooser::Run(const TWebKitApi& api, WebKitFileChooserRequest* request, GtkWindow* owner,
                         win::HWND ownerHwnd) {
    const bool multiple = api.FileChooserRequestGetSelectMultiple(request);
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
        multiple ? "Select Files" : "Select File", owner, GTK_FILE_CHOOSER_ACTION_OPEN, "_Open", "_Cancel");
    gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(dialog), multiple);
    if (GtkFileFilter* filter = api.FileChooserRequestGetMimeTypesFilter(request))
        gtk_file_chooser_set_filter(GTK_FILE_CHOOSER(dialog), filter);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    // Held until OnResponse, so the request outlives the view's signal handler that handed it
    // over.
    g_object_ref(request);
    auto* running = new TRunning{&api, request, dialog, TModalOwner(ownerHwnd)};
    g_signal_connect(dialog, "response", G_CALLBACK(OnResponse), running);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

} // namespace webview
