// The program end to end on a desktop under Xvfb and openbox, with and
// without a compositor: the build whose start address is a loopback port
// this test serves, started and driven as a user would (XTEST input), and
// checked from what the user sees (the screen's pixels, the window
// manager's view of its windows), what the server was asked, what reached
// the desktop's opener, and how its processes end.

#include "desktop/ChildProcess.h"
#include "desktop/DesktopSession.h"
#include "desktop/PortTurn.h"
#include "desktop/ProcessTree.h"
#include "desktop/ProgramSession.h"
#include "desktop/ScreenGrab.h"
#include "desktop/TestHttpServer.h"
#include "desktop/XClients.h"
#include "desktop/XInput.h"
#include "desktop/XWindowList.h"
#include "support/NamedRows.h"

#include <X11/keysym.h>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

namespace desktop_test {
namespace {

using namespace std::chrono_literals;

constexpr char kMainClass[] = "TfrmLumoraAI";
constexpr char kAboutClass[] = "TfrmAbout";
constexpr char kShadowClass[] = "TRdFormShadowBg";

// The screen and, under openbox without panels, the work area.
constexpr TXRect kWorkArea{0, 0, 1920, 1080};
// The design size, centred on the screen: where Restore goes first.
constexpr TXRect kCentred{240, 60, 1440, 960};

constexpr std::uint32_t kTitleBar = 0xF2F3F3;
constexpr std::uint32_t kBorder = 0xA0A0A0;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kPage = 0x2060C0;

const std::string kPageHtml = "<!DOCTYPE html><html><head><meta charset='utf-8'><title>Lumora AI</title>"
                              "<style>html,body{margin:0;height:100%;background:#2060c0;color:#fff;"
                              "font:32px sans-serif}h1{margin:0;padding:80px}</style></head>"
                              "<body><h1>Lumora AI</h1></body></html>";

struct TPoint {
    int X;
    int Y;
};

// Where the main window's parts are, by its form's design: the title-bar
// buttons keep their distance to the right edge, the pages centre their
// contents in the area below the 46-pixel title bar, inside a 1-pixel border.
struct TMainLayout {
    TXRect R;

    // A title-bar button by its design position in the 1438-pixel-wide bar.
    [[nodiscard]] TPoint Button(int designLeft, int designTop) const {
        const int right = 1438 - designLeft - 32;
        return {R.Left + 1 + (R.Width - 2) - right - 32 + 16, R.Top + 1 + designTop + 16};
    }
    [[nodiscard]] TPoint Home() const { return Button(1209, 8); }
    [[nodiscard]] TPoint About() const { return Button(1249, 8); }
    [[nodiscard]] TPoint Minimize() const { return Button(1306, 7); }
    [[nodiscard]] TPoint Maximize() const { return Button(1346, 7); }
    [[nodiscard]] TPoint Restore() const { return Button(1346, 8); }
    [[nodiscard]] TPoint Close() const { return Button(1386, 7); }
    // Empty title bar between the logo and the buttons.
    [[nodiscard]] TPoint Title() const { return {R.Left + 600, R.Top + 24}; }
    [[nodiscard]] TPoint Logo() const { return {R.Left + 1 + 7 + 57, R.Top + 1 + 7 + 16}; }
    [[nodiscard]] int PageWidth() const { return R.Width - 2; }
    [[nodiscard]] int PageHeight() const { return R.Height - 2 - 46; }
    [[nodiscard]] TPoint PageOrigin() const { return {R.Left + 1, R.Top + 1 + 46}; }
    [[nodiscard]] TPoint PageCentre() const {
        return {PageOrigin().X + PageWidth() / 2, PageOrigin().Y + PageHeight() / 2};
    }
    // The loading picture's 128 x 128 square (its label is about 21 high).
    [[nodiscard]] TXRect Animation() const {
        return {PageOrigin().X + (PageWidth() - 128) / 2, PageOrigin().Y + (PageHeight() - 128 - 21 - 10) / 2,
                128, 128};
    }
    [[nodiscard]] int ErrorImageTop() const { return (PageHeight() - 112 - 41 - 40 - 30) / 2; }
    [[nodiscard]] TPoint ErrorImageCentre() const {
        return {PageOrigin().X + (PageWidth() - 112) / 2 + 56, PageOrigin().Y + ErrorImageTop() + 56};
    }
    [[nodiscard]] TPoint TryAgain() const {
        return {PageOrigin().X + (PageWidth() - 162) / 2 + 81,
                PageOrigin().Y + ErrorImageTop() + 112 + 20 + 41 + 10 + 20};
    }
};

int Brightness(std::uint32_t rgb) {
    return static_cast<int>(((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF));
}

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

bool WaitForColor(int x, int y, std::uint32_t color, std::chrono::milliseconds timeout = 20s) {
    return WaitFor([&] { return ColorNear(ScreenPixel(x, y), color, 2); }, timeout);
}

std::vector<std::uint32_t> Region(const TScreenShot& shot, const TXRect& r) {
    std::vector<std::uint32_t> out;
    for (int y = r.Top; y < r.Top + r.Height; ++y)
        for (int x = r.Left; x < r.Left + r.Width; ++x)
            out.push_back(shot.At(x, y));
    return out;
}

class ProgramDesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_DESKTOP();
        if (!TProgramSession::Built())
            GTEST_SKIP() << "this build has no program for the loopback address (target lumora-ai-e2e)";
        // On the display the session has just started.
        FX = std::make_unique<TXClients>();
        FInput = std::make_unique<TXInput>();
        FTurn = std::make_unique<TPortTurn>(TProgramSession::Port());
        FWindowManager = std::make_unique<TDesktopHelper>(TDesktopHelper::dhWindowManager);
        ASSERT_TRUE(FWindowManager->Running()) << FWindowManager->Error();
        ASSERT_TRUE(FX->Ready());
        ASSERT_TRUE(FInput->Ready());
    }
    void TearDown() override {
        for (auto& program : FPrograms)
            program->Kill();
        FPrograms.clear();
        FCompositor.reset();
        FWindowManager.reset();
    }

    void StartCompositor() {
        FCompositor = std::make_unique<TDesktopHelper>(TDesktopHelper::dhCompositor);
        ASSERT_TRUE(FCompositor->Running()) << FCompositor->Error();
    }

    // A server on the program's start address serving page at "/".
    std::unique_ptr<TTestHttpServer> Serve(const std::string& page = kPageHtml) {
        auto server = std::make_unique<TTestHttpServer>(TProgramSession::Port());
        EXPECT_TRUE(server->Running()) << "port " << TProgramSession::Port() << " is taken";
        server->AddPage("/", page);
        return server;
    }

    // Starts the program and waits for its main window on the screen,
    // filling the work area as its first tick leaves it.
    TChildProcess& StartProgram() {
        FPrograms.push_back(FSession.Start());
        TChildProcess& program = *FPrograms.back();
        EXPECT_TRUE(program.Started());
        const bool shown = WaitFor(
            [&] {
                FMain = FX->FindOne(program.Pid(), kMainClass).value_or(0);
                return FMain != 0 && FX->Viewable(FMain) && FX->Bounds(FMain) == kWorkArea;
            },
            20s);
        EXPECT_TRUE(shown) << "no main window filling the work area; " << Describe(FMain);
        return program;
    }

    [[nodiscard]] std::string Describe(::Window window) {
        if (!window)
            return "no window";
        const auto bounds = FX->Bounds(window);
        return "window at " + (bounds ? RectText(*bounds) : std::string("(gone)")) +
               (FX->Viewable(window) ? " viewable" : " not viewable");
    }
    [[nodiscard]] TMainLayout Layout() { return {FX->Bounds(FMain).value_or(TXRect{})}; }
    bool WaitForBounds(::Window window, const TXRect& bounds, std::chrono::milliseconds timeout = 10s) {
        return WaitFor([&] { return FX->Bounds(window) == bounds; }, timeout);
    }

    void Click(TPoint p) {
        FInput->MoveTo(p.X, p.Y);
        FInput->Click(1);
    }
    // Two clicks at a user's pace. The first press on the title bar starts
    // the window manager's move, which takes the pointer until the release;
    // XTEST's instant clicks would hand the second click to that move.
    void DoubleClick(TPoint p) {
        FInput->MoveTo(p.X, p.Y);
        for (int i = 0; i < 2; ++i) {
            FInput->Button(1, true);
            std::this_thread::sleep_for(60ms);
            FInput->Button(1, false);
            std::this_thread::sleep_for(120ms);
        }
    }
    // Presses at p and drags by (dx, dy); returns where the window ended.
    // The drag is live once the window manager has taken the pointer, which
    // a loaded machine may take a while to do: the pointer is nudged near
    // the press until the window follows, then walked to the end. With
    // follows false, the window must stay where it was for a second of
    // nudging (a drag starts far sooner). Where the window manager takes the
    // drag's start (the press, or a nudge a few pixels on) decides the
    // last pixels, so the end is checked within that.
    TXRect Drag(::Window window, TPoint p, int dx, int dy, bool follows) {
        const TXRect before = FX->Bounds(window).value_or(TXRect{});
        FInput->MoveTo(p.X, p.Y);
        FInput->Button(1, true);
        int nudge = 0;
        const bool moved = WaitFor(
            [&] {
                const int step = 1 + nudge++ % 2;
                FInput->MoveTo(p.X + 2 * step, p.Y + step);
                std::this_thread::sleep_for(30ms);
                return FX->Bounds(window) != before;
            },
            follows ? 10s : 1s);
        // Walked to the end also when the window stays: a press that moves
        // off a button must not click it, wherever the nudges left it.
        for (int step = 1; (moved || !follows) && step <= 10; ++step) {
            FInput->MoveTo(p.X + dx * step / 10, p.Y + dy * step / 10);
            std::this_thread::sleep_for(30ms);
        }
        FInput->Button(1, false);
        if (!follows) {
            EXPECT_FALSE(moved) << "dragged: " << Describe(window);
            return before;
        }
        EXPECT_TRUE(moved) << "the window did not follow the drag";
        TXRect after = before;
        const bool arrived = WaitFor(
            [&] {
                after = FX->Bounds(window).value_or(TXRect{});
                return std::abs(after.Left - before.Left - dx) <= 5 &&
                       std::abs(after.Top - before.Top - dy) <= 5 && after.Width == before.Width &&
                       after.Height == before.Height;
            },
            10s);
        EXPECT_TRUE(arrived) << Describe(window) << ", dragged by " << dx << "," << dy << " from "
                             << RectText(before);
        return after;
    }

    // Waits for the page's colour at the page's centre: the browser has
    // been moved over the page control.
    bool WaitForReveal() {
        const TPoint c = Layout().PageCentre();
        return WaitForColor(c.X, c.Y, kPage);
    }

    TProgramSession FSession;
    std::unique_ptr<TXClients> FX;
    std::unique_ptr<TXInput> FInput;
    std::unique_ptr<TPortTurn> FTurn;
    std::unique_ptr<TDesktopHelper> FWindowManager;
    std::unique_ptr<TDesktopHelper> FCompositor;
    std::vector<std::unique_ptr<TChildProcess>> FPrograms;
    ::Window FMain = 0;
};

// The visual cases run on a plain desktop and under a compositor.
class ProgramDesktopLookTest : public ProgramDesktopTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        ProgramDesktopTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (GetParam())
            StartCompositor();
    }
    std::string Shot(const std::string& name) const {
        return SaveArtifact(GrabScreen(), "program-" + name + (GetParam() ? "-composited" : ""));
    }
};

std::string DesktopName(const testing::TestParamInfo<bool>& info) {
    return info.param ? "Compositor" : "Plain";
}

TEST_P(ProgramDesktopLookTest, LoadingPageAnimatesThenThePageIsRevealedAfterOneRequest) {
    auto server = Serve();
    server->HoldPath("/");
    StartProgram();
    ASSERT_TRUE(server->WaitForRequests("/", 1, 20s)) << "the program never asked for its start address";
    const TMainLayout layout = Layout();
    const TPoint c = layout.PageCentre();
    ASSERT_TRUE(WaitForColor(layout.R.Left + 600, layout.R.Top + 10, kTitleBar));

    // The animation turns while the answer is held.
    const TXRect square = layout.Animation();
    const std::vector<std::uint32_t> first = Region(GrabScreen(), square);
    EXPECT_TRUE(WaitFor([&] { return Region(GrabScreen(), square) != first; }, 5s))
        << "the animation stands still";
    const std::string shot = Shot("loading");
    const TScreenShot loading = GrabScreen();
    const TScreenSpot spots[] = {
        {"title bar", layout.R.Left + 600, layout.R.Top + 10, kTitleBar},
        {"left border", 0, 500, kBorder},
        {"page, left of the animation", square.Left - 40, square.Top + 64, kWhite},
        {"page, far right", layout.R.Left + layout.R.Width - 40, c.Y, kWhite},
    };
    for (const TScreenSpot& s : spots)
        EXPECT_EQ(ColorText(loading.At(s.X, s.Y)), ColorText(s.Color)) << s.Name << " (" << shot << ")";
    int violet = 0;
    for (const std::uint32_t p : Region(loading, square))
        violet += ((p >> 16) & 0xFF) < 0xC0 && (p & 0xFF) > 0xC0 ? 1 : 0;
    EXPECT_GT(violet, 50) << "no violet arc in the animation's square (" << shot << ")";

    server->ReleaseHeld();
    ASSERT_TRUE(WaitForReveal()) << ColorText(ScreenPixel(c.X, c.Y));
    const std::vector<std::string> requests = server->Requests();
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "/"), 1) << testing::PrintToString(requests);
    Shot("page");
}

TEST_P(ProgramDesktopLookTest, ErrorPageWhenNothingListensAndTryAgainRecovers) {
    StartProgram();
    const TMainLayout layout = Layout();
    const TPoint disc = layout.ErrorImageCentre();
    const TPoint button = layout.TryAgain();
    // Coral red, with a white exclamation mark over the disc's middle.
    const auto coral = [](std::uint32_t p) { return ((p >> 16) & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) < 0x90; };
    ASSERT_TRUE(WaitFor([&] { return coral(ScreenPixel(button.X - 60, button.Y)); }, 20s))
        << "no Try again button at " << button.X << "," << button.Y;
    EXPECT_TRUE(coral(ScreenPixel(disc.X - 40, disc.Y))) << ColorText(ScreenPixel(disc.X - 40, disc.Y));
    const std::string shot = Shot("error");

    auto server = Serve();
    Click(button);
    ASSERT_TRUE(WaitForReveal()) << "Try again did not bring the page (" << shot << ")";
    const std::vector<std::string> requests = server->Requests();
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "/"), 1) << testing::PrintToString(requests);
}

// (testing::Bool is out of reach: Xlib defines Bool.)
INSTANTIATE_TEST_SUITE_P(Desktops, ProgramDesktopLookTest, testing::Values(false, true), DesktopName);

TEST_F(ProgramDesktopTest, MaximiseRestoreByButtonsAndDoubleClicksDragOnlyWhenRestoredF1DoesNothing) {
    auto server = Serve();
    TChildProcess& program = StartProgram();
    ASSERT_TRUE(WaitForReveal());

    // The maximised window is not dragged; F1 opens nothing: the restore
    // that follows shows the input arrived.
    const std::set<::Window> before = ViewableTopLevels();
    Drag(FMain, Layout().Title(), 80, 60, false);
    FInput->MoveTo(Layout().Title().X, Layout().Title().Y);
    FInput->Chord({}, XK_F1);
    Click(Layout().Restore());
    ASSERT_TRUE(WaitForBounds(FMain, kCentred)) << Describe(FMain);
    // The page follows the restored window before the next input.
    EXPECT_TRUE(WaitForReveal()) << "the page follows the window";
    EXPECT_TRUE(NewWindows(before, ViewableTopLevels()).empty()) << "F1 opened a window";
    EXPECT_FALSE(program.Wait(0ms).has_value());

    const TXRect moved = Drag(FMain, Layout().Title(), 100, 50, true);
    DoubleClick(Layout().Title());
    EXPECT_TRUE(WaitForBounds(FMain, kWorkArea)) << "a title double click maximises; " << Describe(FMain);
    DoubleClick(Layout().Logo());
    EXPECT_TRUE(WaitForBounds(FMain, moved))
        << "so does the logo's, back to where it was dragged; " << Describe(FMain);
    Click(Layout().Maximize());
    EXPECT_TRUE(WaitForBounds(FMain, kWorkArea)) << Describe(FMain);
    EXPECT_TRUE(WaitForReveal()) << "the page follows the window";
}

TEST_F(ProgramDesktopTest, MinimisedWindowIsRestoredAndActivatedByASecondStartThatExitsZero) {
    auto server = Serve();
    TChildProcess& first = StartProgram();
    Click(Layout().Minimize());
    ASSERT_TRUE(WaitFor([&] { return FX->Iconic(FMain); }, 10s)) << "not minimised";

    const std::unique_ptr<TChildProcess> second = FSession.Start();
    EXPECT_EQ(second->Wait(20s), 0) << "the second start";
    EXPECT_TRUE(
        WaitFor([&] { return !FX->Iconic(FMain) && FX->Viewable(FMain) && FX->Active() == FMain; }, 10s))
        << "not restored and active; " << Describe(FMain) << (FX->Iconic(FMain) ? " iconic" : "");
    EXPECT_FALSE(first.Wait(0ms).has_value()) << "the first program goes on";
    EXPECT_EQ(FX->Find(first.Pid(), kMainClass).size(), 1U);
}

struct TCloseRow {
    const char* Name;
    bool AltF4;
};

void PrintTo(const TCloseRow& row, std::ostream* out) {
    *out << row.Name;
}

class ProgramCloseTest : public ProgramDesktopTest, public ::testing::WithParamInterface<TCloseRow> {};

TEST_P(ProgramCloseTest, EndsWithExitCodeZeroAndLeavesNoEngineProcess) {
    auto server = Serve();
    TChildProcess& program = StartProgram();
    ASSERT_TRUE(WaitForReveal());
    const std::vector<TProcessEntry> helpers = Descendants(program.Pid());
    ASSERT_FALSE(helpers.empty()) << "the engine runs no helper process";
    if (GetParam().AltF4) {
        ASSERT_TRUE(WaitFor([&] { return FX->Active() == FMain; }, 10s)) << "the window is not active";
        FInput->Chord({XK_Alt_L}, XK_F4);
    } else {
        Click(Layout().Close());
    }
    EXPECT_EQ(program.Wait(10s), 0);
    for (const TProcessEntry& helper : helpers)
        EXPECT_TRUE(WaitFor([&] { return !StillRunning(helper); }, 10s))
            << helper.Name << " (" << helper.Pid << ") is left behind";
}

const TCloseRow kCloseRows[] = {{"close button", false}, {"alt F4", true}};
INSTANTIATE_TEST_SUITE_P(Ways, ProgramCloseTest, testing::ValuesIn(kCloseRows),
                         testsupport::RowName<TCloseRow>);

TEST_F(ProgramDesktopTest, CookiesAndLocalStorageWrittenJustBeforeCloseAreThereAtTheNextStart) {
    auto server = Serve("<!DOCTYPE html><body style='background:#2060c0'><script>"
                        "document.cookie = 'lumora=kept; max-age=86400; path=/';"
                        "localStorage.setItem('lumora', 'kept');"
                        "fetch('/report?wrote=1');"
                        "</script>");
    TChildProcess& first = StartProgram();
    ASSERT_TRUE(server->WaitForRequests("/report?wrote", 1, 20s));
    ASSERT_TRUE(WaitForReveal());
    Click(Layout().Close());
    ASSERT_EQ(first.Wait(10s), 0);

    server->AddPage("/", "<!DOCTYPE html><script>"
                         "fetch('/report?cookie=' + encodeURIComponent(document.cookie) +"
                         " '&storage=' + encodeURIComponent(localStorage.getItem('lumora')));"
                         "</script>");
    StartProgram();
    const auto report = server->WaitForRequests("/report?cookie", 1, 20s);
    ASSERT_TRUE(report) << testing::PrintToString(server->Requests());
    EXPECT_NE(report->find("cookie=lumora%3Dkept"), std::string::npos) << *report;
    EXPECT_NE(report->find("storage=kept"), std::string::npos) << *report;
}

TEST_P(ProgramDesktopLookTest, HomeAndTheAboutWindowsLinkOpenTheSiteTheAboutWindowLooksAndDragsAsDesigned) {
    auto server = Serve();
    TChildProcess& program = StartProgram();
    ASSERT_TRUE(WaitForReveal());
    Click(Layout().Home());
    ASSERT_TRUE(FSession.WaitForOpened(1, 10s)) << "Home reached no opener";
    EXPECT_EQ(FSession.Opened()[0], LUMORA_SITE_ADDRESS);

    Click(Layout().About());
    ::Window about = 0;
    ASSERT_TRUE(WaitFor(
        [&] {
            about = FX->FindOne(program.Pid(), kAboutClass).value_or(0);
            return about && FX->Viewable(about);
        },
        10s));
    // Centred on the main window, 520 x 300.
    const TXRect centred{(1920 - 520) / 2, (1080 - 300) / 2, 520, 300};
    ASSERT_TRUE(WaitForBounds(about, centred)) << Describe(about);
    ASSERT_TRUE(WaitForColor(centred.Left + 260, centred.Top + 30, kTitleBar)) << "the background";
    const std::string shot = Shot("about");
    const TScreenShot screen = GrabScreen();
    // Rounded: the page shows through the cut corners.
    for (const TPoint corner :
         {TPoint{centred.Left, centred.Top}, TPoint{centred.Left + 519, centred.Top},
          TPoint{centred.Left, centred.Top + 299}, TPoint{centred.Left + 519, centred.Top + 299}})
        EXPECT_EQ(ColorText(screen.At(corner.X, corner.Y)), ColorText(kPage))
            << "corner " << corner.X << "," << corner.Y << " (" << shot << ")";
    // The corner arcs: a shadow window over the About window exactly, shown
    // only where a compositor blends it; it lightens the jagged top-left edge.
    const std::vector<::Window> shadows = FX->Find(program.Pid(), kShadowClass);
    bool shadowShown = false;
    for (const ::Window shadow : shadows)
        if (FX->Viewable(shadow)) {
            shadowShown = true;
            EXPECT_TRUE(FX->Bounds(shadow) == centred) << Describe(shadow);
        }
    EXPECT_EQ(shadowShown, GetParam());
    int lit = 0;
    for (int i = 1; i < 6; ++i)
        lit = std::max(lit, Brightness(screen.At(centred.Left + i, centred.Top + i)));
    EXPECT_TRUE(!GetParam() || lit > Brightness(kPage) + 60)
        << "no arc over the top-left corner: brightest " << lit << " (" << shot << ")";

    if (GetParam()) {
        GTEST_SKIP()
            << "FIXME: under openbox with a compositor the shadow window's frame (a managed window "
               "is framed by the window manager) takes the clicks meant for the About window below it";
    }

    // The link opens the site and leaves the window open.
    const TPoint link{centred.Left + 260, centred.Top + 206};
    Click(link);
    ASSERT_TRUE(FSession.WaitForOpened(2, 10s)) << "the link reached no opener";
    EXPECT_EQ(FSession.Opened()[1], LUMORA_SITE_ADDRESS);
    EXPECT_TRUE(FX->Viewable(about));

    // Dragged on the background, the title or the logo; not on the link or Close.
    TXRect at = Drag(about, {centred.Left + 60, centred.Top + 260}, 50, -40, true);
    at = Drag(about, {at.Left + 40, at.Top + 26}, -30, 20, true);
    const TXRect back = Drag(about, {at.Left + 260, at.Top + 110}, -20, 20, true);
    Drag(about, {back.Left + 260, back.Top + 206}, 60, 60, false);
    Drag(about, {back.Left + 496, back.Top + 24}, -60, 60, false);
    EXPECT_TRUE(FX->Viewable(about)) << "a press on Close that moved off it does not close";

    Click({back.Left + 496, back.Top + 24});
    EXPECT_TRUE(WaitFor([&] { return !FX->Viewable(about); }, 10s)) << "Close left the About window open";
    EXPECT_TRUE(FX->Viewable(FMain));
    EXPECT_FALSE(program.Wait(0ms).has_value()) << "closing the About window ends nothing else";
}

} // namespace
} // namespace desktop_test
