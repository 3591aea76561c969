// The web application works as in a full browser, with the browser
// component pack over the real engine on the GTK desktop and a local
// server: downloads saved where the save dialog said, their progress shown
// and a broken one leaving no file; an upload's file reaching the server;
// permissions asked once, remembered by the next browser on the profile and
// denied to another origin; the app's pop-ups opening and closing as
// windows of the program and other hosts' going to the user's browser; a
// killed renderer reloaded once and the error page after a second death;
// H.264/AAC and VP9/Opus videos playing.
//
// The desktop's dialogs are answered by the test: a GLib timer finds them
// among GTK's windows (a message box runs a loop of its own, inside which
// the test's code would not run otherwise), notes what they proposed and
// who owns them, and answers.

#include "desktop/ChildProcess.h"
#include "desktop/DesktopSession.h"
#include "desktop/GtkDesktopTest.h"
#include "desktop/TestHttpServer.h"
#include "platform/display/gtk/GtkDisplay.h"
#include "platform/webview/pack/WVBrowser.h"
#include "platform/webview/pack/WVLoader.h"
#include "platform/webview/pack/WVWindowParent.h"
#include "platform/webview/webkit/WebKitEngine.h"
#include "platform/win/user/WindowSurface.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

// After the engine's headers: Xlib defines Status, a name they use.
#include "desktop/XInput.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtk/gtk.h>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace desktop_test {
namespace {

using namespace std::chrono_literals;
using namespace webview;
using testsupport::TScopedEnv;
using testsupport::TTempDir;

// How long each wait pumps the loop before giving up; engine start-up, page loads and downloads
// all share it.
constexpr auto kPatience = 20s;
// Screen origin of the main window; the click point kPageX, kPageY is derived from it.
constexpr int kLeft = 60;
constexpr int kTop = 40;
// A spot inside the page, where the pages put what is to be clicked.
constexpr int kPageX = kLeft + 400;
// On screen that is (460, 340), inside the page area, where the .big elements cover the whole
// viewport.
constexpr int kPageY = kTop + 300;

// Shared by every page: report() sends a synchronous GET to /report?..., so the server's request
// log is the only channel from the page to the test. On load it reports the escaped path, e.g.
// "/ask" gives "event=load&page=%2Fask". A failing send is caught so the page keeps running. The
// .big class makes an element fill the viewport, so a click at kPageX, kPageY lands on it.
const char* const kReportScript = R"(<script>
function report(what) {
  var x = new XMLHttpRequest();
  x.open('GET', '/report?' + what, false);
  try { x.send(); } catch (e) {}
}
addEventListener('load', function () { report('event=load&page=' + encodeURIComponent(location.pathname)); });
</script><style>html,body{margin:0;height:100%}
.big{position:fixed;left:0;top:0;width:100%;height:100%;font-size:40px}</style>)";

// The report script and the style go in the head, so they come before any script in the body.
std::string Page(const std::string& body) {
    return std::string("<!DOCTYPE html><html><head><meta charset=utf-8>") + kReportScript + "</head><body>" +
           body + "</body></html>";
}

// Depth first, the widget itself before its descendants; only GtkContainer children are followed.
// The list of children is freed, but the widgets are not.
void CollectWidgets(GtkWidget* widget, std::vector<GtkWidget*>& into) {
    into.push_back(widget);
    if (GTK_IS_CONTAINER(widget)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* c = children; c; c = c->next)
            CollectWidgets(GTK_WIDGET(c->data), into);
        g_list_free(children);
    }
}

// Clicks the dialog's button with that label, as the user would; false
// when there is none.
bool ClickButton(GtkWidget* dialog, const std::string& label) {
    std::vector<GtkWidget*> widgets;
    CollectWidgets(dialog, widgets);
    // The first matching button wins. Labels are compared exactly, mnemonic underscore included
    // (e.g. "_Save"), and buttons without a label are skipped before the comparison.
    for (GtkWidget* w : widgets)
        if (GTK_IS_BUTTON(w) && gtk_button_get_label(GTK_BUTTON(w)) &&
            gtk_button_get_label(GTK_BUTTON(w)) == label) {
            gtk_button_clicked(GTK_BUTTON(w));
            return true;
        }
    return false;
}

// What a dialog showed when the test answered it.
struct TDialogSeen {
    std::string Kind; // "save", "open", "message"
    // True only when the dialog is transient for Main, the main window's GtkWindow; it stays false
    // while Main is unset.
    bool OwnedByMain = false;
    bool Modal = false;
    std::string Text;          // a message box's
    std::string CurrentName;   // a save dialog's proposal
    std::string CurrentFolder; // a file chooser's folder
};

// Answers the desktop's dialogs from a GLib timer, so also inside the
// nested loop of a message box.
class TDialogAnswerer {
public:
    // Adjusts a file chooser and names the button to click ("" cancels).
    std::function<std::string(GtkFileChooser*, const TDialogSeen&)> FileChooser;
    std::string MessageButton = "_Yes"; // the label of the button clicked
    // One entry per dialog when it is first seen; later polls of the same dialog find its "answer"
    // data and only click again.
    std::vector<TDialogSeen> Seen;
    GtkWindow* Main = nullptr;

    // Runs every 100 ms on the default main context, so it also fires inside a message box's
    // nested loop. Because this object is the timer's data, copying is deleted and the destructor
    // removes the source.
    TDialogAnswerer() { FTimer = g_timeout_add(100, &TDialogAnswerer::Poll, this); }
    ~TDialogAnswerer() { g_source_remove(FTimer); }
    TDialogAnswerer(const TDialogAnswerer&) = delete;
    TDialogAnswerer& operator=(const TDialogAnswerer&) = delete;

    // E.g. Count("save") after one download counts 1; message boxes and file choosers are counted
    // apart.
    [[nodiscard]] int Count(const std::string& kind) const {
        return static_cast<int>(std::count_if(
            Seen.begin(), Seen.end(), [&](const TDialogSeen& d) { return d.Kind == kind; }));
    }

private:
    // Looks at every mapped top-level dialog. An already answered one gets its answer clicked
    // again; a new one is recorded and answered. G_SOURCE_CONTINUE keeps the timer running.
    static gboolean Poll(gpointer data) {
        auto* self = static_cast<TDialogAnswerer*>(data);
        // The list holds the windows without references of its own; only the list is freed.
        GList* windows = gtk_window_list_toplevels();
        for (GList* w = windows; w; w = w->next) {
            GtkWidget* widget = GTK_WIDGET(w->data);
            if (!GTK_IS_DIALOG(widget) || !gtk_widget_get_mapped(widget))
                continue;
            // A file chooser still loading its folder ignores its buttons:
            // the answer is clicked again until the dialog goes.
            if (const auto* label =
                    static_cast<const std::string*>(g_object_get_data(G_OBJECT(widget), "answer")))
                ClickButton(widget, *label);
            else
                self->Answer(GTK_DIALOG(widget));
        }
        g_list_free(windows);
        return G_SOURCE_CONTINUE;
    }

    void Answer(GtkDialog* dialog) {
        TDialogSeen seen;
        seen.OwnedByMain = Main && gtk_window_get_transient_for(GTK_WINDOW(dialog)) == Main;
        seen.Modal = gtk_window_get_modal(GTK_WINDOW(dialog));
        if (GTK_IS_MESSAGE_DIALOG(dialog)) {
            seen.Kind = "message";
            gchar* text = nullptr;
            g_object_get(dialog, "text", &text, nullptr);
            seen.Text = text ? text : "";
            g_free(text);
            Seen.push_back(seen);
            // The dialog is marked before the click, so if the click does not close it, the next
            // poll only clicks again and does not record it a second time.
            g_object_set_data(G_OBJECT(dialog), "answer", &MessageButton);
            if (!ClickButton(GTK_WIDGET(dialog), MessageButton)) {
                ADD_FAILURE() << "no button " << MessageButton << " in the message box: " << seen.Text;
                static const std::string kNothing;
                // The dialog stays marked, so it is not recorded again, and the delete-event
                // response is used to close it instead.
                g_object_set_data(G_OBJECT(dialog), "answer", const_cast<std::string*>(&kNothing));
                gtk_dialog_response(dialog, GTK_RESPONSE_DELETE_EVENT);
            }
            return;
        }
        // Other kinds of dialog are neither recorded nor answered, and are looked at again on
        // every poll.
        if (!GTK_IS_FILE_CHOOSER(dialog))
            return;
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
        const bool save = gtk_file_chooser_get_action(chooser) == GTK_FILE_CHOOSER_ACTION_SAVE;
        seen.Kind = save ? "save" : "open";
        if (save) {
            gchar* name = gtk_file_chooser_get_current_name(chooser);
            seen.CurrentName = name ? name : "";
            g_free(name);
        }
        gchar* folder = gtk_file_chooser_get_current_folder(chooser);
        seen.CurrentFolder = folder ? folder : "";
        g_free(folder);
        Seen.push_back(seen);
        // The callback gets Seen.back(), the record just added. The label is on the heap and owned
        // by the dialog's data, and is deleted by the destroy notify along with the dialog; an
        // empty label means cancel.
        auto* label = new std::string(FileChooser ? FileChooser(chooser, Seen.back()) : std::string());
        g_object_set_data_full(G_OBJECT(dialog), "answer", label,
                               [](gpointer p) { delete static_cast<std::string*>(p); });
        if (label->empty())
            gtk_dialog_response(dialog, GTK_RESPONSE_CANCEL);
        else
            ClickButton(GTK_WIDGET(dialog), *label);
    }

    guint FTimer = 0;
};

// The test's own web renderer: the engine's helper process that is a child
// of this process (others' tests run their own).
std::vector<pid_t> OurWebProcesses() {
    std::vector<pid_t> found;
    std::error_code error;
    // Each /proc entry's stat is read; entries that are not processes have no stat, fail the
    // getline and are skipped. An error opening /proc is kept in error and leaves the list empty.
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        // The command name sits in parentheses and may itself contain spaces or ')', so it is cut
        // between the first '(' and the last ')'.
        const std::size_t open = line.find('(');
        const std::size_t close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos)
            continue;
        const std::string name = line.substr(open + 1, close - open - 1);
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        pid_t parent = 0;
        // For a line "1234 (WebKitWebProces) S 1000 ...", name is "WebKitWebProces", state is 'S'
        // and parent is 1000; only children of this process match.
        rest >> state >> parent;
        // The kernel keeps at most 15 characters of a command name, hence the cut-off name.
        if (name == "WebKitWebProces" && parent == ::getpid())
            found.push_back(static_cast<pid_t>(std::stoi(entry.path().filename().string())));
    }
    return found;
}

// Compares the runtime type name; a null widget gives false.
bool IsWebView(GtkWidget* widget) {
    return widget && std::string(G_OBJECT_TYPE_NAME(widget)) == "WebKitWebView";
}

// Top-level windows of the program other than the surfaces: pop-ups (a
// view inside) and the download list.
std::vector<GtkWindow*> Toplevels(const std::function<bool(GtkWindow*)>& match) {
    // Hidden windows are left out, whatever the predicate says.
    std::vector<GtkWindow*> found;
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next)
        if (gtk_widget_get_visible(GTK_WIDGET(w->data)) && match(GTK_WINDOW(w->data)))
            found.push_back(GTK_WINDOW(w->data));
    g_list_free(windows);
    return found;
}

// What the program's download list shows now: its progress bars' texts and
// its labels'.
std::vector<std::string> DownloadListTexts() {
    std::vector<std::string> texts;
    // The download list is recognised by its exact window title.
    const auto isList = [](GtkWindow* w) {
        const char* title = gtk_window_get_title(w);
        return title && std::string(title) == "Lumora AI - Downloads";
    };
    for (GtkWindow* list : Toplevels(isList)) {
        std::vector<GtkWidget*> widgets;
        CollectWidgets(GTK_WIDGET(list), widgets);
        for (GtkWidget* w : widgets) {
            // A hidden widget adds nothing, and a progress bar without text gives null, so it adds
            // nothing either.
            const char* text = !gtk_widget_get_visible(w) ? nullptr
                               : GTK_IS_PROGRESS_BAR(w)   ? gtk_progress_bar_get_text(GTK_PROGRESS_BAR(w))
                               : GTK_IS_LABEL(w)          ? gtk_label_get_text(GTK_LABEL(w))
                                                          : nullptr;
            if (text)
                texts.emplace_back(text);
        }
    }
    return texts;
}

class BrowserWebApp : public GtkDesktopTest, public rtl::TObject {
protected:
    void SetUp() override {
        // GLib reads the configuration folder and the user's folders once
        // per process: they are the process's, the download folder emptied
        // for each test.
        static const TTempDir config;
        FDownloads = config.Path() + "/Downloads";
        std::filesystem::remove_all(FDownloads);
        std::filesystem::create_directories(FDownloads);
        // The XDG user-dirs file, which makes this folder the desktop's download folder.
        testsupport::WriteTextFile(config.Path() + "/user-dirs.dirs",
                                   "XDG_DOWNLOAD_DIR=\"" + FDownloads + "\"\n");
        FConfigEnv.emplace("XDG_CONFIG_HOME", config.Path());
        // The file chooser keeps its settings; not in the user's dconf.
        FSettingsEnv.emplace("GSETTINGS_BACKEND", "memory");
        // Called before the base SetUp starts the desktop. A fatal failure in it does not stop the
        // base SetUp, but the HasFatalFailure check after that ends this SetUp.
        BeforeDesktop();
        GtkDesktopTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        UseWebKitEngine();
        UseMockCaptureDevices();
    }
    void TearDown() override {
        // The answerer goes first, which removes its timer before the windows and browser that a
        // poll could touch are deleted.
        FAnswerer.reset();
        delete FParent;
        delete FBrowser;
        delete GlobalWebView2Loader;
        // Nulled because StartBrowser makes a new loader only when the global is null, and the
        // next test in the process must start afresh.
        GlobalWebView2Loader = nullptr;
        GtkDesktopTest::TearDown();
    }

    // What must be in place before GTK starts.
    virtual void BeforeDesktop() {}

    [[nodiscard]] std::string DownloadFolder() const { return FDownloads; }
    // Inside the per-test home; the permissions test reads Permissions.ini from here.
    [[nodiscard]] std::string ProfileFolder() const { return FHome.Path() + "/BrowserCache"; }

    // The main window with its browser, as the program makes them: the
    // loader on the profile folder, the browser created, locked down, given
    // the start address and navigated to it.
    void StartBrowser(const std::string& startPath) {
        // The loader, main window and answerer are made once. A second StartBrowser after
        // StopBrowser, as in the permissions test, reuses them on the same profile and makes only
        // a new browser and parent.
        if (!GlobalWebView2Loader) {
            GlobalWebView2Loader = new TWVLoader(nullptr);
            GlobalWebView2Loader->SetUserDataFolder(rtl::Utf8ToString(ProfileFolder()));
            ASSERT_TRUE(GlobalWebView2Loader->StartWebView2());
            FMain = Window({kLeft, kTop, kLeft + 900, kTop + 700}, win::RGB(0xF2, 0xF3, 0xF3));
            win::SetWindowTextW(FMain, u"Lumora AI");
            ASSERT_TRUE(PumpUntil([] { return GlobalWebView2Loader->Initialized(); }, kPatience));
            FAnswerer = std::make_unique<TDialogAnswerer>();
            // The GtkWindow behind FMain's surface, used to tell whether dialogs and pop-ups
            // belong to the main window.
            FAnswerer->Main = display::TGtkDisplay::Current()->SurfaceWindow(win::GetWindowSurface(FMain));
        }
        FBrowser = new TWVBrowser(nullptr);
        FBrowser->OnAfterCreated = {this, &BrowserWebApp::AfterCreated};
        FBrowser->OnContentLoading = {this, &BrowserWebApp::ContentLoading};
        FBrowser->OnProcessFailed = {this, &BrowserWebApp::ProcessFailed};
        FParent = new TWVWindowParent(nullptr);
        FParent->SetParentWindow(FMain);
        FParent->SetBounds(1, 47, 898, 652);
        FParent->SetBrowser(FBrowser);
        // Reset so the wait below sees this browser's creation and not a previous browser's.
        FCreated = false;
        ASSERT_TRUE(FBrowser->CreateBrowser(FParent->Handle(), true));
        ASSERT_TRUE(PumpUntil([this] { return FCreated; }, kPatience));
        FBrowser->SetDevToolsEnabled(false);
        FBrowser->SetDefaultContextMenusEnabled(false);
        FBrowser->SetZoomControlEnabled(false);
        FBrowser->SetAreBrowserAcceleratorKeysEnabled(false);
        FBrowser->SetStatusBarEnabled(false);
        FBrowser->SetIsSwipeNavigationEnabled(false);
        FBrowser->SetAllowExternalDrop(false);
        FParent->UpdateSize();
        // The app's root is set as the default address before the first navigation to startPath.
        FBrowser->SetDefaultURL(rtl::Utf8ToString(FServer.Url("/")));
        ASSERT_NO_FATAL_FAILURE(Open(startPath));
    }
    void StopBrowser() {
        // The parent goes before the browser it holds, and both pointers are nulled so TearDown's
        // deletes do not repeat.
        delete FParent;
        FParent = nullptr;
        delete FBrowser;
        FBrowser = nullptr;
    }

    // Navigates and waits until the page has loaded (its load report).
    void Open(const std::string& path) {
        // Loads already reported for this path are counted first, so a page loaded a third time
        // (as "/ask" is) waits for one more report than before.
        const int loads = FServer.CountRequests("/report?event=load&page=" + Escaped(path));
        ASSERT_TRUE(FBrowser->Navigate(rtl::Utf8ToString(FServer.Url(path))));
        ASSERT_TRUE(WaitForReport("event=load&page=" + Escaped(path), loads + 1)) << path;
    }
    // Only '/' is replaced, which matches encodeURIComponent for the paths used here, e.g. "/blob"
    // becomes "%2Fblob".
    static std::string Escaped(const std::string& path) {
        std::string out;
        for (char c : path)
            out += c == '/' ? std::string("%2F") : std::string(1, c);
        return out;
    }
    // Pumps until the server has seen count reports starting with what.
    bool WaitForReport(const std::string& what, int count = 1,
                       std::chrono::milliseconds patience = kPatience) {
        return PumpUntil([&] { return FServer.CountRequests("/report?" + what) >= count; }, patience);
    }
    // A real click on the page, through the X server.
    void ClickPage() {
        if (!FInput)
            FInput = std::make_unique<TXInput>(); // once the test's X server runs
        // Ready is false when the X server lacks the XTEST extension.
        ASSERT_TRUE(FInput->Ready()) << "no XTEST";
        FInput->MoveTo(kPageX, kPageY);
        // Button 1, the primary button.
        FInput->Click(1);
    }

    void AfterCreated(rtl::TObject*) { FCreated = true; }
    // Reads the raw args directly; the BOOL out-parameter is non-zero for an engine-made error
    // page.
    void ContentLoading(rtl::TObject*, ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs* args) {
        win::BOOL error = 0;
        args->get_IsErrorPage(&error);
        Log.push_back(error ? "error-page" : "page");
    }
    void ProcessFailed(rtl::TObject*, ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs*) {
        Log.push_back("process-failed");
    }

    TTempDir FHome;
    std::string FDownloads;
    // Emplaced in SetUp, once the configuration folder's path is known, instead of at
    // construction.
    std::optional<TScopedEnv> FConfigEnv;
    std::optional<TScopedEnv> FSettingsEnv;
    TTestHttpServer FServer;
    std::unique_ptr<TXInput> FInput;
    std::unique_ptr<TDialogAnswerer> FAnswerer;
    win::HWND FMain = nullptr;
    TWVBrowser* FBrowser = nullptr;
    TWVWindowParent* FParent = nullptr;
    bool FCreated = false;
    // Filled by the handlers above with "page", "error-page" and "process-failed", in arrival
    // order.
    std::vector<std::string> Log;
};

// Deterministic content: byte i is 'a' + (7·i mod 26), e.g. i=0 gives 'a', i=1 gives 'h' and i=4
// gives 'c' (28 mod 26 = 2). Since 7 and 26 share no factor, the pattern repeats every 26 bytes.
std::string Bytes(std::size_t size) {
    std::string body(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        body[i] = static_cast<char>('a' + (i * 7) % 26);
    return body;
}

// Sorted names; an unreadable folder gives an empty list. It is only used in failure messages.
std::vector<std::string> Listing(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// nullopt marks a missing file, which is different from an empty one.
std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(BrowserWebApp, DownloadsAreSavedWhereTheDialogSaidWithProgressAndNoPartialFile) {
    ASSERT_TRUE(FServer.Running());
    const std::string clip = Bytes(256 * 1024);
    FServer.AddResource("/files/clip.bin",
                        {clip, "application/octet-stream",
                         "Content-Disposition: attachment; filename=\"clip.bin\"\r\n", 12, 150});
    TTestHttpServer::TResource broken{Bytes(300 * 1024), "application/octet-stream",
                                      "Content-Disposition: attachment; filename=\"broken.bin\"\r\n", 4, 100};
    // Cut at 100 KiB of the 300 KiB body, which makes this the transfer that breaks off below.
    broken.CutAfter = 100 * 1024;
    FServer.AddResource("/files/broken.bin", broken);
    FServer.AddPage("/", Page("<p>app</p>"));
    FServer.AddPage("/blob", Page(R"(<a id=save class=big download="note.txt">save the note</a><script>
document.getElementById('save').href = URL.createObjectURL(new Blob(['a note from a blob'], {type: 'text/plain'}));
</script>)"));
    ASSERT_NO_FATAL_FAILURE(StartBrowser("/"));
    // The first answer picks a name of its own: the file must land there.
    FAnswerer->FileChooser = [](GtkFileChooser* chooser, const TDialogSeen& seen) {
        if (seen.CurrentName == "clip.bin")
            gtk_file_chooser_set_current_name(chooser, "my clip.bin");
        return std::string("_Save");
    };

    // A file the server sends as an attachment, slowly: its progress shows.
    ASSERT_TRUE(FBrowser->Navigate(rtl::Utf8ToString(FServer.Url("/files/clip.bin"))));
    const std::string saved = DownloadFolder() + "/my clip.bin";
    std::vector<std::string> progress; // every text the list showed, in turn
    ASSERT_TRUE(PumpUntil(
        [&] {
            // A text is added only when it differs from the last one, so the vector keeps each
            // step the list showed without repeats; the wait ends once the file holds exactly the
            // clip's bytes.
            for (const std::string& text : DownloadListTexts())
                if (progress.empty() || progress.back() != text)
                    progress.push_back(text);
            return ReadFile(saved) == clip;
        },
        kPatience))
        << "not saved where the dialog said; seen " << FAnswerer->Seen.size() << " dialogs; progress "
        << testing::PrintToString(progress) << "; folder "
        << testing::PrintToString(Listing(DownloadFolder()));
    ASSERT_EQ(FAnswerer->Count("save"), 1);
    const TDialogSeen& dialog = FAnswerer->Seen[0];
    EXPECT_EQ(dialog.CurrentName, "clip.bin");
    EXPECT_TRUE(dialog.OwnedByMain);
    EXPECT_TRUE(dialog.Modal);
    // 256 × 1024 bytes shows as 256.0 KB; any text with " KB of 256.0 KB" proves that progress was
    // shown.
    EXPECT_TRUE(
        std::any_of(progress.begin(), progress.end(),
                    [](const std::string& p) { return p.find(" KB of 256.0 KB") != std::string::npos; }))
        << "no progress seen: " << testing::PrintToString(progress);

    // A blob: address the page offers with "download".
    ASSERT_NO_FATAL_FAILURE(Open("/blob"));
    // The click lands on the .big link, whose "download" attribute proposes note.txt.
    ASSERT_NO_FATAL_FAILURE(ClickPage());
    EXPECT_TRUE(PumpUntil([&] { return ReadFile(DownloadFolder() + "/note.txt") == "a note from a blob"; },
                          kPatience));
    // The last dialog seen is the blob's save dialog.
    EXPECT_EQ(FAnswerer->Seen.back().CurrentName, "note.txt");

    // A transfer that breaks off: announced as failed, nothing under its name.
    const int saves = FAnswerer->Count("save");
    ASSERT_TRUE(FBrowser->Navigate(rtl::Utf8ToString(FServer.Url("/files/broken.bin"))));
    ASSERT_TRUE(PumpUntil(
        [] {
            const std::vector<std::string> texts = DownloadListTexts();
            return std::any_of(texts.begin(), texts.end(), [](const std::string& t) {
                return t.starts_with("Failed: the transfer ended");
            });
        },
        kPatience))
        << "the failure was not announced";
    EXPECT_EQ(FAnswerer->Count("save"), saves + 1);
    // Only the final name is checked; other names in the folder are not looked at.
    EXPECT_FALSE(std::filesystem::exists(DownloadFolder() + "/broken.bin"))
        << "a partial file was left under the final name";
}

TEST_F(BrowserWebApp, AnUploadsFileChosenInTheDialogReachesTheServer) {
    ASSERT_TRUE(FServer.Running());
    FServer.AddPage("/", Page(R"(<input id=f class=big type=file><script>
document.getElementById('f').addEventListener('change', function (e) {
  var data = new FormData();
  data.append('picture', e.target.files[0]);
  fetch('/upload', {method: 'POST', body: data}).then(function () { report('uploaded=1'); });
});
</script>)"));
    ASSERT_NO_FATAL_FAILURE(StartBrowser("/"));
    // The space in the name checks that the multipart filename keeps it as chosen.
    const std::string picture = FHome.Path() + "/still frame.png";
    testsupport::WriteTextFile(picture, "not really a picture, but unique: 7f3a91");
    FAnswerer->FileChooser = [picture](GtkFileChooser* chooser, const TDialogSeen&) {
        // The file is selected in the dialog, then "_Open" is clicked on it.
        gtk_file_chooser_set_filename(chooser, picture.c_str());
        return std::string("_Open");
    };
    ASSERT_NO_FATAL_FAILURE(ClickPage());
    ASSERT_TRUE(WaitForReport("uploaded=1"));
    ASSERT_EQ(FAnswerer->Count("open"), 1);
    EXPECT_TRUE(FAnswerer->Seen[0].OwnedByMain);
    EXPECT_TRUE(FAnswerer->Seen[0].Modal);
    const auto bodies = FServer.Bodies();
    // The upload must be the only request body the server received.
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0].first, "/upload");
    EXPECT_NE(bodies[0].second.find("filename=\"still frame.png\""), std::string::npos);
    EXPECT_NE(bodies[0].second.find("not really a picture, but unique: 7f3a91"), std::string::npos);
}

// Asks on a click, as the web application does; reports what the
// permissions API says before.
const char* const kAskingPage = R"(<button class=big>allow</button><script>
addEventListener('load', function () {
  navigator.permissions.query({name: 'camera'}).then(
    function (s) { report('state=' + s.state); }, function (e) { report('state=' + e.name); });
});
document.querySelector('button').addEventListener('click', function () {
  navigator.mediaDevices.getUserMedia({video: true, audio: true}).then(
    function () { report('camera=granted'); }, function (e) { report('camera=' + e.name); });
  Notification.requestPermission().then(function (p) { report('notifications=' + p); });
});
</script>)";

TEST_F(BrowserWebApp, PermissionsAreAskedOnceRememberedAndDeniedToOtherOrigins) {
    ASSERT_TRUE(FServer.Running());
    FServer.AddPage("/", Page("<p>app</p>"));
    FServer.AddPage("/ask", Page(kAskingPage));
    ASSERT_NO_FATAL_FAILURE(StartBrowser("/ask"));
    // The load reports the camera state first; with nothing on file it must be "prompt".
    ASSERT_TRUE(WaitForReport("state=", 1));
    EXPECT_EQ(FServer.CountRequests("/report?state=prompt"), 1);
    ASSERT_NO_FATAL_FAILURE(ClickPage());
    ASSERT_TRUE(WaitForReport("camera=", 1));
    ASSERT_TRUE(WaitForReport("notifications=", 1));
    EXPECT_EQ(FServer.CountRequests("/report?camera=granted"), 1)
        << testing::PrintToString(FServer.Requests());

    EXPECT_EQ(FServer.CountRequests("/report?notifications=granted"), 1);
    // Both questions come from a single click.
    ASSERT_EQ(FAnswerer->Count("message"), 2)
        << "one question for the camera and microphone, one for notifications";
    for (const TDialogSeen& d : FAnswerer->Seen) {
        EXPECT_TRUE(d.OwnedByMain);
        EXPECT_TRUE(d.Modal);
        // Each question names the asking origin's host.
        EXPECT_NE(d.Text.find("127.0.0.1"), std::string::npos) << d.Text;
    }

    // The next browser on the profile (the next run): no question.
    StopBrowser();
    ASSERT_NO_FATAL_FAILURE(StartBrowser("/ask"));
    // Counts are cumulative over the whole test, so the second load's state is the second report.
    ASSERT_TRUE(WaitForReport("state=", 2));
    EXPECT_EQ(FServer.CountRequests("/report?state=granted"), 1) << "the answer on file";
    ASSERT_NO_FATAL_FAILURE(ClickPage());
    ASSERT_TRUE(WaitForReport("camera=", 2));
    ASSERT_TRUE(WaitForReport("notifications=", 2));
    EXPECT_EQ(FServer.CountRequests("/report?camera=granted"), 2);
    EXPECT_EQ(FServer.CountRequests("/report?notifications=granted"), 2);
    // Still two: the second browser asked nothing.
    EXPECT_EQ(FAnswerer->Count("message"), 2);
    const std::optional<std::string> stored = ReadFile(ProfileFolder() + "/Permissions.ini");
    ASSERT_TRUE(stored.has_value());
    EXPECT_NE(stored->find("camera=allow"), std::string::npos) << *stored;

    // Another origin of the same server is a stranger: denied, not asked.
    ASSERT_TRUE(
        FBrowser->Navigate(rtl::Utf8ToString("http://localhost:" + std::to_string(FServer.Port()) + "/ask")));
    ASSERT_TRUE(WaitForReport("event=load&page=%2Fask", 3));
    ASSERT_TRUE(WaitForReport("state=", 3));
    // (WebKit shows a stranger's denied camera as "prompt", not to tell sites apart.)
    EXPECT_EQ(FServer.CountRequests("/report?state=granted"), 1)
        << testing::PrintToString(FServer.Requests());
    ASSERT_NO_FATAL_FAILURE(ClickPage());
    ASSERT_TRUE(WaitForReport("camera=", 3));
    ASSERT_TRUE(WaitForReport("notifications=", 3));
    EXPECT_EQ(FServer.CountRequests("/report?camera=NotAllowedError"), 1);
    EXPECT_EQ(FServer.CountRequests("/report?notifications=denied"), 1);
    // Still two: the other origin was denied without a question.
    EXPECT_EQ(FAnswerer->Count("message"), 2);
}

TEST_F(BrowserWebApp, TheAppsPopupsAreWindowsOfTheProgramOthersGoToTheUsersBrowser) {
    ASSERT_TRUE(FServer.Running());
    TTempDir bin;
    const std::string record = bin.Path() + "/opened";
    // A fake xdg-open, put first on PATH, writes its first argument to a temporary file and
    // renames it into place, so the record only appears once it is complete.
    testsupport::WriteTextFile(bin.Path() + "/xdg-open",
                               "#!/bin/sh\nprintf '%s\\n' \"$1\" > \"" + record + ".tmp\"\n/bin/mv \"" +
                                   record + ".tmp\" \"" + record + "\"\n",
                               true);
    TScopedEnv path("PATH", bin.Path() + ":" + std::getenv("PATH"));
    FServer.AddPage(
        "/", Page(R"html(<button class=big onclick="window.open('/login', 'login', 'width=420,height=360')">
sign in</button>)html"));
    FServer.AddPage("/login", Page(R"(<p>login</p><script>
addEventListener('load', function () {
  report('popup=loaded&opener=' + (window.opener ? 1 : 0));
  setTimeout(function () { window.close(); }, 500);
});
</script>)"));
    const std::string elsewhere = "http://localhost:" + std::to_string(FServer.Port()) + "/elsewhere";
    FServer.AddPage("/external", Page("<a class=big target=_blank href=\"" + elsewhere + "\">help</a>"));
    ASSERT_NO_FATAL_FAILURE(StartBrowser("/"));
    GtkWindow* main = FAnswerer->Main;
    // Pop-ups are visible top-level windows, transient for the main window, whose only child is a
    // WebKitWebView.
    const auto popups = [main] {
        return Toplevels([main](GtkWindow* w) {
            return gtk_window_get_transient_for(w) == main && IsWebView(gtk_bin_get_child(GTK_BIN(w)));
        });
    };

    ASSERT_NO_FATAL_FAILURE(ClickPage());
    ASSERT_TRUE(PumpUntil([&] { return !popups().empty(); }, kPatience)) << "no pop-up window";
    ASSERT_TRUE(WaitForReport("popup=loaded"));
    // opener=1 means the pop-up page still had window.opener.
    EXPECT_EQ(FServer.CountRequests("/report?popup=loaded&opener=1"), 1) << "the pop-up lost its opener";
    int width = 0;
    int height = 0;
    // The size must equal the width and height given to window.open.
    gtk_window_get_size(popups()[0], &width, &height);
    EXPECT_EQ(width, 420);
    EXPECT_EQ(height, 360);
    // The login page closes itself 500 ms after loading.
    EXPECT_TRUE(PumpUntil([&] { return popups().empty(); }, kPatience)) << "the pop-up did not close itself";

    ASSERT_NO_FATAL_FAILURE(Open("/external"));
    ASSERT_NO_FATAL_FAILURE(ClickPage());
    ASSERT_TRUE(PumpUntil([&] { return ReadFile(record).has_value(); }, kPatience))
        << "the user's browser got nothing";
    // The record holds the address plus the newline from printf.
    EXPECT_EQ(ReadFile(record), elsewhere + "\n");
    EXPECT_TRUE(popups().empty());
    // The address must go only to xdg-open and never be fetched inside the program.
    EXPECT_EQ(FServer.CountRequests("/elsewhere"), 0) << "another host's page loaded inside the program";
}

TEST_F(BrowserWebApp, AKilledRendererIsReloadedOnceAndTheSecondDeathShowsTheErrorPage) {
    ASSERT_TRUE(FServer.Running());
    FServer.AddPage("/", Page("<p>app</p>"));
    ASSERT_NO_FATAL_FAILURE(StartBrowser("/"));
    Log.clear();

    const auto kill = [] {
        // Exactly one renderer is expected; the lambda returns whether any was found and killed.
        const std::vector<pid_t> renderers = OurWebProcesses();
        EXPECT_EQ(renderers.size(), 1u);
        for (pid_t pid : renderers)
            ::kill(pid, SIGKILL);
        return !renderers.empty();
    };
    ASSERT_TRUE(kill());
    // The second load report; the first one came from StartBrowser.
    ASSERT_TRUE(WaitForReport("event=load&page=%2F", 2)) << "the page was not reloaded";
    // The log was cleared after start-up, so the reload adds one "page" and the first death
    // reports no process failure.
    EXPECT_EQ(Log, std::vector<std::string>{"page"});

    // Waits for the replacement renderer before killing it too.
    ASSERT_TRUE(PumpUntil([] { return OurWebProcesses().size() == 1; }, kPatience));
    ASSERT_TRUE(kill());
    ASSERT_TRUE(
        PumpUntil([this] { return std::count(Log.begin(), Log.end(), "process-failed") == 1; }, kPatience));
    // After the second death an error page is shown and then the failure is reported, in that
    // order.
    EXPECT_EQ(Log, (std::vector<std::string>{"page", "error-page", "process-failed"}));
    PumpFor(500ms);
    // After 500 ms more of pumping, the root has still been loaded only twice.
    EXPECT_EQ(FServer.CountRequests("/report?event=load&page=%2F"), 2) << "reloaded a second time";

    // "Try again": the page loads in a new renderer.
    ASSERT_NO_FATAL_FAILURE(Open("/"));
}

// A session bus of the test's own with a stand-in for the desktop's
// notification service (org.freedesktop.Notifications) that notes what it
// is asked to show.
class TNotificationService {
public:
    std::vector<std::pair<std::string, std::string>> Shown; // summary, body

    // Starts the bus; its address, for DBUS_SESSION_BUS_ADDRESS.
    std::string StartBus() {
        // --print-address=1 makes dbus-daemon print its address on standard output.
        FBus = std::make_unique<TChildProcess>(
            std::vector<std::string>{"/usr/bin/dbus-daemon", "--session", "--nofork", "--print-address=1"});
        const std::optional<std::string> address = FBus->WaitForLine("unix:", 10s);
        // Empty when no "unix:" line arrives within 10 seconds; the caller treats that as a
        // failure.
        return address.value_or("");
    }
    // Serves the interface under its well-known name, on a connection of
    // its own, so calls take the way through the bus.
    [[nodiscard]] bool Serve(const std::string& address) {
        GError* error = nullptr;
        // A message bus connection that authenticates as a client, separate from the program's own
        // connection.
        FConnection = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        if (!FConnection) {
            ADD_FAILURE() << (error ? error->message : "no connection");
            g_clear_error(&error);
            return false;
        }
        // The Notify method with its standard signature: eight in-arguments (application name,
        // replaced id, icon, summary, body, actions, hints, timeout) and the id returned.
        FInfo = g_dbus_node_info_new_for_xml(
            "<node><interface name='org.freedesktop.Notifications'><method name='Notify'>"
            "<arg type='s' direction='in'/><arg type='u' direction='in'/><arg type='s' direction='in'/>"
            "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='as' direction='in'/>"
            "<arg type='a{sv}' direction='in'/><arg type='i' direction='in'/><arg type='u' direction='out'/>"
            "</method></interface></node>",
            nullptr);
        // Static, so the table outlives the registration.
        static const GDBusInterfaceVTable vtable{&TNotificationService::OnCall, nullptr, nullptr, {}};
        g_dbus_connection_register_object(FConnection, "/org/freedesktop/Notifications", FInfo->interfaces[0],
                                          &vtable, this, nullptr, nullptr);
        // The name is acquired asynchronously; the callback sets FOwned, and Serve pumps until it
        // is set.
        FOwner = g_bus_own_name_on_connection(
            FConnection, "org.freedesktop.Notifications", G_BUS_NAME_OWNER_FLAGS_NONE,
            +[](GDBusConnection*, const gchar*, gpointer self) {
                static_cast<TNotificationService*>(self)->FOwned = true;
            },
            nullptr, this, nullptr);
        return PumpUntil([this] { return FOwned; }, kPatience);
    }
    ~TNotificationService() {
        if (FOwner)
            g_bus_unown_name(FOwner);
        if (FInfo)
            g_dbus_node_info_unref(FInfo);
        g_clear_object(&FConnection);
    }

private:
    static void OnCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                       GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
        auto* self = static_cast<TNotificationService*>(data);
        const gchar* summary = nullptr;
        const gchar* body = nullptr;
        // Arguments 3 and 4 (counting from 0) are the summary and body. "&s" borrows strings
        // inside parameters, which emplace_back copies into std::string.
        if (std::string(method) == "Notify") {
            g_variant_get_child(parameters, 3, "&s", &summary);
            g_variant_get_child(parameters, 4, "&s", &body);
            self->Shown.emplace_back(summary, body);
        }
        // Every method call gets a "(u)" reply; Notify's id is the count shown so far, e.g. 1 for
        // the first notification.
        g_dbus_method_invocation_return_value(invocation,
                                              g_variant_new("(u)", static_cast<guint32>(self->Shown.size())));
    }

    std::unique_ptr<TChildProcess> FBus;
    GDBusConnection* FConnection = nullptr;
    GDBusNodeInfo* FInfo = nullptr;
    guint FOwner = 0;
    bool FOwned = false;
};

class BrowserWebAppNotifications : public BrowserWebApp {
protected:
    void BeforeDesktop() override {
        // The bus is started before the desktop, so its address is in the environment before GTK
        // and GLib start.
        const std::string address = FService.StartBus();
        ASSERT_FALSE(address.empty()) << "dbus-daemon did not start";
        FBusEnv.emplace("DBUS_SESSION_BUS_ADDRESS", address);
    }
    void SetUp() override {
        BrowserWebApp::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(FService.Serve(
            *std::getenv("DBUS_SESSION_BUS_ADDRESS") ? std::getenv("DBUS_SESSION_BUS_ADDRESS") : ""));
    }
    [[nodiscard]] bool Shown(const std::string& summary, const std::string& body) const {
        // Exact match on both the summary and the body.
        return std::find(FService.Shown.begin(), FService.Shown.end(), std::make_pair(summary, body)) !=
               FService.Shown.end();
    }

    TNotificationService FService;
    std::optional<TScopedEnv> FBusEnv;
};

TEST_F(BrowserWebAppNotifications, AllowedWebNotificationsAndDownloadOutcomesReachTheDesktopsService) {
    ASSERT_TRUE(FServer.Running());
    FServer.AddPage("/", Page(R"(<button class=big>notify</button><script>
document.querySelector('button').addEventListener('click', function () {
  Notification.requestPermission().then(function (p) {
    if (p == 'granted') new Notification('Render finished', {body: 'clip 3 is ready'});
    report('asked=' + p);
  });
});
</script>)"));
    FServer.AddResource("/files/clip.bin", {"twelve bytes", "application/octet-stream",
                                            "Content-Disposition: attachment; filename=\"clip.bin\"\r\n"});
    ASSERT_NO_FATAL_FAILURE(StartBrowser("/"));
    ASSERT_NO_FATAL_FAILURE(ClickPage());
    ASSERT_TRUE(WaitForReport("asked=granted"));
    EXPECT_TRUE(PumpUntil([this] { return Shown("Render finished", "clip 3 is ready"); }, kPatience))
        << testing::PrintToString(FService.Shown);

    // Each save dialog is answered with the proposed name, so the file is saved as clip.bin in the
    // download folder.
    FAnswerer->FileChooser = [](GtkFileChooser*, const TDialogSeen&) { return std::string("_Save"); };
    ASSERT_TRUE(FBrowser->Navigate(rtl::Utf8ToString(FServer.Url("/files/clip.bin"))));
    // The completed download must also reach the notification service, with the saved path in its
    // body.
    EXPECT_TRUE(PumpUntil(
        [this] { return Shown("Download complete: clip.bin", "Saved to " + DownloadFolder() + "/clip.bin"); },
        kPatience))
        << testing::PrintToString(FService.Shown);
}

// Tiny clips made here with GStreamer's encoders (packages named in
// scripts/install-deps.sh): one second of test picture and tone.
bool MakeClip(const std::string& pipeline) {
    // Output is discarded; success means the pipeline exited with status 0.
    const std::string command = "gst-launch-1.0 -q " + pipeline + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

TEST_F(BrowserWebApp, H264AacAndVp9OpusVideosPlay) {
    ASSERT_TRUE(FServer.Running());
    const std::string mp4 = FHome.Path() + "/clip.mp4";
    const std::string webm = FHome.Path() + "/clip.webm";
    // 64×48 frames; the page counts a video as playing only when videoWidth is 64.
    const std::string video = "videotestsrc num-buffers=30 ! video/x-raw,width=64,height=48,framerate=15/1";
    const std::string audio = "audiotestsrc num-buffers=30 ! audioconvert ! audioresample";
    // One pipeline with two branches, video and audio, joined at the muxer named m.
    ASSERT_TRUE(MakeClip(
        video + " ! x264enc ! h264parse ! queue ! mp4mux faststart=true name=m ! filesink location=" + mp4 +
        " " + audio + " ! avenc_aac ! queue ! m."))
        << "gst-launch-1.0 could not make the H.264/AAC clip";
    ASSERT_TRUE(MakeClip(video + " ! vp9enc deadline=1 ! queue ! webmmux name=m ! filesink location=" + webm +
                         " " + audio + " ! opusenc ! queue ! m."))
        << "gst-launch-1.0 could not make the VP9/Opus clip";
    FServer.AddResource("/clip.mp4", {*ReadFile(mp4), "video/mp4"});
    FServer.AddResource("/clip.webm", {*ReadFile(webm), "video/webm"});
    // Each video reports "playing" once, when its time has advanced and its width is 64, or
    // reports an error with the media error code.
    FServer.AddPage("/", Page(R"(<video id=mp4 src="/clip.mp4" muted autoplay></video>
<video id=webm src="/clip.webm" muted autoplay></video><script>
['mp4', 'webm'].forEach(function (id) {
  var v = document.getElementById(id), told = false;
  v.addEventListener('timeupdate', function () {
    if (!told && v.currentTime > 0 && v.videoWidth == 64) { told = true; report('playing=' + id); }
  });
  v.addEventListener('error', function () { report('error=' + id + '&code=' + (v.error && v.error.code)); });
});
</script>)"));
    ASSERT_NO_FATAL_FAILURE(StartBrowser("/"));
    EXPECT_TRUE(WaitForReport("playing=mp4")) << testing::PrintToString(FServer.Requests());
    EXPECT_TRUE(WaitForReport("playing=webm")) << testing::PrintToString(FServer.Requests());
}

} // namespace
} // namespace desktop_test
