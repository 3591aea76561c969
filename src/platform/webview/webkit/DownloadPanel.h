#pragma once

// The list of the program's downloads, a small window owned by the main
// window: one row per download with its file name, a progress bar while it
// runs and its outcome when done ("Saved to ...", "Failed: ..."). It shows
// when a download starts and stays until the user closes it, so an
// outcome is never lost, also where no notification service runs. GUI
// thread only.

#include <gtk/gtk.h>
#include <string>

namespace webview {

class TDownloadPanel {
public:
    TDownloadPanel() = default;
    ~TDownloadPanel();
    TDownloadPanel(const TDownloadPanel&) = delete;
    TDownloadPanel& operator=(const TDownloadPanel&) = delete;

    // A new row, shown at once in the panel (made over owner when needed).
    // The row belongs to the panel.
    [[nodiscard]] GtkWidget* AddRow(GtkWindow* owner, const std::string& title, const std::string& name);
    // fraction < 0: the size is unknown; the bar pulses.
    static void SetProgress(GtkWidget* row, double fraction, const std::string& text);
    static void SetOutcome(GtkWidget* row, const std::string& text);
    void RemoveRow(GtkWidget* row);

    // For tests: the panel's window, nullptr before the first row.
    [[nodiscard]] GtkWindow* Window() const noexcept { return FWindow ? GTK_WINDOW(FWindow) : nullptr; }

private:
    GtkWidget* FWindow = nullptr;
    GtkWidget* FList = nullptr;
};

} // namespace webview
