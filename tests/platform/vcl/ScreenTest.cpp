// The screen, monitor and mouse objects on a headless desktop of two
// monitors: look-ups by point, window and rectangle, the work areas, the
// re-enumeration after a display change, the cursor table and the mouse.

#include "platform/vcl/Screen.h"

#include "HostWindow.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/CustomPanel.h"
#include "platform/vcl/Font.h"
#include "platform/vcl/Mouse.h"
#include "platform/vcl/Shape.h"
#include "platform/win/user/Desktop.h"
#include "platform/win/user/UserTesting.h"
#include "platform/win/user/WinUser.h"

#include <gtest/gtest.h>

namespace vcl {
namespace {

// Compares all four edges so that two rectangles can be checked. It is used inside EXPECT_TRUE, so
// a mismatch reports only false and does not print the edges.
bool operator==(const TRect& a, const TRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Makes a 100 by 100 popup window at x, y whose procedure is the default one, so the window has no
// behaviour of its own. The caller destroys it.
win::HWND PlainWindow(int x, int y, win::DWORD style) {
    win::WNDCLASSW wc{};
    wc.lpfnWndProc = &win::DefWindowProcW;
    wc.lpszClassName = u"ScreenTestWindow";
    win::RegisterClassW(&wc);
    return win::CreateWindowExW(0, u"ScreenTestWindow", u"", win::WS_POPUP | style, x, y, 100, 100, nullptr,
                                nullptr, nullptr, nullptr);
}

class ScreenTest : public testing::Test {
protected:
    void SetUp() override {
        // Every test starts from a fresh window manager. The order of the next steps matters: the
        // headless display gets its monitors, the change is applied, and only then is the screen
        // told to reset its monitors.
        win::ResetWindowManager();
        // The second monitor stands to the right and a little lower, its panel on the left.
        win::HeadlessDisplay().SetMonitors(
            {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true, u"DISPLAY1"},
             {{1920, 100, 3200, 1124}, {1980, 100, 3200, 1124}, false, u"DISPLAY2"}});
        win::ApplyDisplayChange();
        Screen->ResetMonitors();
    }
    // The reset runs again at the end because a test may change the display, as the display-change
    // test does, and the screen object is shared by all tests.
    void TearDown() override { Screen->ResetMonitors(); }
};

TEST_F(ScreenTest, MonitorsAreFoundByPointWindowAndRectangle) {
    ASSERT_EQ(Screen->MonitorCount(), 2);
    TMonitor* primary = Screen->PrimaryMonitor();
    TMonitor* second = Screen->Monitors(1);
    ASSERT_TRUE(primary && second);
    EXPECT_TRUE(primary->Primary());
    EXPECT_FALSE(second->Primary());
    EXPECT_EQ(second->MonitorNum(), 1);
    // Bounds of 1920..3200 by 100..1124 give the width of 1280 and the height of 1024 checked
    // below.
    EXPECT_TRUE(second->BoundsRect() == Rect(1920, 100, 3200, 1124));
    EXPECT_TRUE(second->WorkareaRect() == Rect(1980, 100, 3200, 1124));
    EXPECT_EQ(second->Width(), 1280);
    EXPECT_EQ(second->Height(), 1024);

    struct TCase {
        TPoint Point;
        TMonitorDefaultTo DefaultTo;
        TMonitor* Expected;
    };
    // The point 5000,500 lies past the right edge and -300,500 lies left of the primary, so
    // mdNearest picks the closer monitor. The point 2000,50 lies right of the primary, which ends
    // at x 1920, and above the second, which starts at y 100, so it is on no monitor. There the
    // default decides: mdNull gives null, mdPrimary gives the primary, and mdNearest gives the
    // second, which is 50 pixels away against 80 for the primary.
    const TCase cases[] = {
        {{10, 10}, mdNearest, primary},    {{2000, 500}, mdNearest, second}, {{5000, 500}, mdNearest, second},
        {{-300, 500}, mdNearest, primary}, {{2000, 50}, mdNull, nullptr},    {{2000, 50}, mdPrimary, primary},
        {{2000, 50}, mdNearest, second},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Screen->MonitorFromPoint(c.Point, c.DefaultTo), c.Expected)
            << c.Point.x << "," << c.Point.y << " default " << c.DefaultTo;

    // Most of the rectangle lies on the second monitor.
    EXPECT_EQ(Screen->MonitorFromRect(Rect(1800, 200, 2400, 400)), second);
    // The window covers 2500..2600 by 300..400, which lies wholly inside the second monitor.
    const win::HWND window = PlainWindow(2500, 300, 0);
    EXPECT_EQ(Screen->MonitorFromWindow(window), second);
    win::DestroyWindow(window);
    EXPECT_EQ(Screen->Monitors(0), primary);
    // Indices run from 0 to MonitorCount minus 1. Index 2 throws the list error instead of giving
    // null.
    EXPECT_THROW(static_cast<void>(Screen->Monitors(2)), rtl::EListError);
}

TEST_F(ScreenTest, DesktopAndWorkAreaComeFromThePrimaryMonitorAndTheirUnion) {
    // Width and Height are the primary's 1920 by 1080. DesktopRect is the union of both bounds:
    // left and top 0 come from the primary, right 3200 and bottom 1124 from the second. The work
    // area is the primary's alone.
    EXPECT_EQ(Screen->Width(), 1920);
    EXPECT_EQ(Screen->Height(), 1080);
    EXPECT_TRUE(Screen->DesktopRect() == Rect(0, 0, 3200, 1124));
    EXPECT_TRUE(Screen->WorkAreaRect() == Rect(0, 0, 1920, 1040));
    EXPECT_EQ(Screen->WorkAreaHeight(), 1040);
    EXPECT_EQ(Screen->PixelsPerInch(), 96);
    EXPECT_EQ(Screen->HintFont()->Name(), u"Segoe UI");
    EXPECT_EQ(Screen->HintFont()->Height(), -12);
    EXPECT_EQ(Screen->MessageFont()->Name(), u"Segoe UI");
}

TEST_F(ScreenTest, ADisplayChangeReachesTheScreenThroughTheApplicationWindow) {
    // Asking for the handle makes the application window, which is the path by which the display
    // change reaches the screen, as the test name says.
    static_cast<void>(Application->Handle());
    ASSERT_EQ(Screen->MonitorCount(), 2);
    // A single 1024 by 768 monitor replaces the pair, so the count drops to 1.
    win::HeadlessDisplay().SetMonitors({{{0, 0, 1024, 768}, {0, 0, 1024, 728}, true, u"DISPLAY1"}});
    win::ApplyDisplayChange();
    EXPECT_EQ(Screen->MonitorCount(), 1);
    EXPECT_TRUE(Screen->PrimaryMonitor()->WorkareaRect() == Rect(0, 0, 1024, 728));
    // A work-area change alone is read at once: monitors answer from the system.
    win::HeadlessDisplay().SetMonitors({{{0, 0, 1024, 768}, {0, 40, 1024, 768}, true, u"DISPLAY1"}});
    win::ApplyWorkAreaChange();
    EXPECT_TRUE(Screen->PrimaryMonitor()->WorkareaRect() == Rect(0, 40, 1024, 768));
}

TEST_F(ScreenTest, CursorTableStartsWithTheSystemCursorsAndIsWritable) {
    // Each of these standard indices holds the same handle that LoadStandardCursor returns. crNone
    // holds no handle at all.
    for (TCursor c : {crArrow, crIBeam, crHourGlass, crHandPoint, crSizeAll})
        EXPECT_EQ(Screen->Cursors(c), LoadStandardCursor(c)) << c;
    EXPECT_EQ(Screen->Cursors(crNone), nullptr);
    const win::HCURSOR arrow = LoadStandardCursor(crArrow);
    const win::HCURSOR hand = LoadStandardCursor(crHandPoint);
    EXPECT_EQ(Screen->Cursors(crDefault), arrow);
    EXPECT_EQ(Screen->Cursors(7), arrow) << "an index without a cursor gives the default one";

    // Replacing the hand point and the default, as the skin library does at start-up.
    const win::HCURSOR cross = LoadStandardCursor(crCross);
    // Replacing crDefault also changes what an index without a cursor falls back to, as the later
    // check of index 7 shows.
    Screen->SetCursors(crHandPoint, cross);
    Screen->SetCursors(crDefault, hand);
    EXPECT_EQ(Screen->Cursors(crHandPoint), cross);
    EXPECT_EQ(Screen->Cursors(crDefault), hand);
    EXPECT_EQ(Screen->Cursors(7), hand);
    Screen->SetCursors(5, cross);
    EXPECT_EQ(Screen->Cursors(5), cross);
    // Setting nullptr undoes each entry. Index 5 falls back to the default again, the hand point
    // returns to its system handle, and the default returns to the arrow.
    Screen->SetCursors(5, nullptr);
    Screen->SetCursors(crHandPoint, nullptr);
    Screen->SetCursors(crDefault, nullptr);
    EXPECT_EQ(Screen->Cursors(5), arrow);
    EXPECT_EQ(Screen->Cursors(crHandPoint), hand);
    EXPECT_EQ(Screen->Cursors(crDefault), arrow);
}

TEST_F(ScreenTest, ScreenCursorShowsAtOnceAndMouseReportsPositionAndCapture) {
    Screen->SetCursor(crHourGlass);
    EXPECT_EQ(Screen->Cursor(), crHourGlass);
    // The system cursor changes as soon as the screen cursor is set, without waiting for a mouse
    // move.
    EXPECT_EQ(win::GetCursor(), LoadStandardCursor(crHourGlass));
    Screen->SetCursor(crDefault);
    EXPECT_EQ(Screen->Cursor(), crDefault);

    Mouse->SetCursorPos(Point(300, 200));
    EXPECT_EQ(Mouse->CursorPos().x, 300);
    EXPECT_EQ(Mouse->CursorPos().y, 200);
    const win::HWND window = PlainWindow(0, 0, win::WS_VISIBLE);
    // Capture set and released through Mouse round-trips the same window handle.
    Mouse->SetCapture(window);
    EXPECT_EQ(Mouse->Capture(), window);
    Mouse->SetCapture(nullptr);
    EXPECT_EQ(Mouse->Capture(), nullptr);
    win::DestroyWindow(window);
}

TEST_F(ScreenTest, ControlsShowTheScreensCursorsAndAScreenCursorOverridesThem) {
    const win::HWND host = testing_host::CreateHostWindow(200, 100);
    auto* panel = new TPanel(nullptr);
    panel->SetParentWindow(host);
    panel->SetBounds(0, 0, 200, 100);
    auto* shape = new TShape(panel);
    shape->SetParent(panel);
    // The shape covers the right half, x 100..200, so x 50 hits the panel and x 150 hits the
    // shape.
    shape->SetBounds(100, 0, 100, 100);
    const win::HWND window = panel->Handle();
    // Moves the mouse to x,50 and clears the system cursor, so a cursor left over from an earlier
    // call cannot pass. It then sends WM_SETCURSOR as the system would for a client-area mouse
    // move and returns whatever cursor the handling set.
    const auto cursorAt = [&](int x) {
        Mouse->SetCursorPos(Point(x, 50));
        win::SetCursor(nullptr);
        win::SendMessageW(window, win::WM_SETCURSOR, reinterpret_cast<win::WPARAM>(window),
                          win::MAKELPARAM(win::HTCLIENT, win::WM_MOUSEMOVE));
        return win::GetCursor();
    };
    // The hand point as a skin replaces it: controls get the table's handle.
    const win::HCURSOR cross = LoadStandardCursor(crCross);
    Screen->SetCursors(crHandPoint, cross);
    panel->SetCursor(crHandPoint);
    EXPECT_EQ(cursorAt(50), cross);
    EXPECT_EQ(cursorAt(150), cross) << "a child with the default cursor shows its parent's";
    shape->SetCursor(crIBeam);
    EXPECT_EQ(cursorAt(150), LoadStandardCursor(crIBeam));

    // A screen cursor other than crDefault wins over the cursors of both the panel and the shape.
    Screen->SetCursor(crHourGlass);
    EXPECT_EQ(cursorAt(50), LoadStandardCursor(crHourGlass));
    EXPECT_EQ(cursorAt(150), LoadStandardCursor(crHourGlass));
    Screen->SetCursor(crDefault);
    // The screen is shared across tests, so both the screen cursor and the table entry are put
    // back before the test ends.
    Screen->SetCursors(crHandPoint, nullptr);
    panel->Free();
    win::DestroyWindow(host);
}

} // namespace
} // namespace vcl
