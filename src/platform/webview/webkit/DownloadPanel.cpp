/*
 * Builds the panel's window the first time a row is added: a dialog-type top-level window holding
 * a vertical box, with one child box per download. Each row stores its progress bar and outcome
 * label as object data under "bar" and "outcome". The static setters look these up through
 * RowChild, so the class keeps no list of rows. Closing only hides the window. If the window is
 * destroyed anyway, the destroy handler nulls both pointers and the next AddRow builds a new one.
 */
#include "platform/webview/webkit/DownloadPanel.h"

namespace webview {

namespace {

constexpr int kPanelWidth = 420;

// Returns the child that AddRow stored under name.
GtkWidget* RowChild(GtkWidget* row, const char* name) {
    return GTK_WIDGET(g_object_get_data(G_OBJECT(row), name));
}

} // namespace

TDownloadPanel::~TDownloadPanel() {
    if (FWindow) {
        // The destroy handler is disconnected first, so destroying the window here does not call
        // back into the panel being torn down.
        g_signal_handlers_disconnect_by_data(FWindow, this);
        gtk_widget_destroy(FWindow);
    }
}

GtkWidget* TDownloadPanel::AddRow(GtkWindow* owner, const std::string& title, const std::string& name) {
    if (!FWindow) {
        FWindow = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_title(GTK_WINDOW(FWindow), title.c_str());
        gtk_window_set_type_hint(GTK_WINDOW(FWindow), GDK_WINDOW_TYPE_HINT_DIALOG);
        gtk_window_set_skip_taskbar_hint(GTK_WINDOW(FWindow), TRUE);
        gtk_window_set_default_size(GTK_WINDOW(FWindow), kPanelWidth, -1);
        gtk_container_set_border_width(GTK_CONTAINER(FWindow), 12);
        FList = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
        gtk_container_add(GTK_CONTAINER(FWindow), FList);
        // Closing hides the list; the next download shows it again.
        g_signal_connect(FWindow, "delete-event", G_CALLBACK(gtk_widget_hide_on_delete), nullptr);
        // After an outside destroy, both pointers become null: AddRow then rebuilds the window,
        // and RemoveRow does nothing.
        g_signal_connect(FWindow, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                             auto* panel = static_cast<TDownloadPanel*>(self);
                             panel->FWindow = nullptr;
                             panel->FList = nullptr;
                         }),
                         this);
    }
    // The owner is set again only when it changed; a null owner keeps the previous one.
    if (owner && gtk_window_get_transient_for(GTK_WINDOW(FWindow)) != owner)
        gtk_window_set_transient_for(GTK_WINDOW(FWindow), owner);
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    GtkWidget* label = gtk_label_new(name.c_str());
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_MIDDLE);
    GtkWidget* bar = gtk_progress_bar_new();
    gtk_progress_bar_set_show_text(GTK_PROGRESS_BAR(bar), TRUE);
    gtk_progress_bar_set_text(GTK_PROGRESS_BAR(bar), "Waiting for a place to save it");
    GtkWidget* outcome = gtk_label_new("");
    gtk_label_set_xalign(GTK_LABEL(outcome), 0);
    gtk_label_set_line_wrap(GTK_LABEL(outcome), TRUE);
    // Selectable so the outcome's text, such as a saved path, can be copied.
    gtk_label_set_selectable(GTK_LABEL(outcome), TRUE);
    gtk_box_pack_start(GTK_BOX(row), label, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(row), bar, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(row), outcome, FALSE, FALSE, 0);
    g_object_set_data(G_OBJECT(row), "bar", bar);
    g_object_set_data(G_OBJECT(row), "outcome", outcome);
    gtk_box_pack_start(GTK_BOX(FList), row, FALSE, FALSE, 0);
    gtk_widget_show_all(row);
    // show_all also showed the outcome label; it stays hidden until SetOutcome.
    gtk_widget_hide(outcome);
    // The window never gets show_all, so the list is shown here; present then shows the window or
    // raises a hidden one.
    gtk_widget_show(FList);
    gtk_window_present(GTK_WINDOW(FWindow));
    return row;
}

void TDownloadPanel::SetProgress(GtkWidget* row, double fraction, const std::string& text) {
    GtkProgressBar* bar = GTK_PROGRESS_BAR(RowChild(row, "bar"));
    // For example, -1 makes the bar pulse once per call, while 0.5 fills half of it.
    if (fraction < 0)
        gtk_progress_bar_pulse(bar);
    else
        gtk_progress_bar_set_fraction(bar, fraction);
    gtk_progress_bar_set_text(bar, text.c_str());
}

void TDownloadPanel::SetOutcome(GtkWidget* row, const std::string& text) {
    // Once the outcome is known, the bar gives way to the outcome label; the file name stays.
    gtk_widget_hide(RowChild(row, "bar"));
    GtkWidget* outcome = RowChild(row, "outcome");
    gtk_label_set_text(GTK_LABEL(outcome), text.c_str());
    gtk_widget_show(outcome);
}

void TDownloadPanel::RemoveRow(GtkWidget* row) {
    // Only a row still in this panel's list is destroyed; once the window is gone, FList is null
    // and the call does nothing.
    if (FList && gtk_widget_get_parent(row) == FList)
        gtk_widget_destroy(row);
}

} // namespace webview
