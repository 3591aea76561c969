// Update regions, painting through window DCs onto the desktop, layered
// windows, window regions, printing and buffered painting.

#include "UserTestSupport.h"
#include "platform/win/gdi/GdiExports.h"
#include "platform/win/gdi/SurfacePixels.h"
#include "platform/win/user/WindowSurface.h"

#include <cstdio>
#include <map>

namespace win::test {
namespace {

// Pure primaries keep every channel at 0 or 255, so a composed pixel can be compared exactly, with
// no rounding.
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// What a desktop pixel of an opaque colour looks like (premultiplied BGRA).
constexpr std::uint32_t Opaque(COLORREF c) {
    // COLORREF keeps red in its low byte, but the desktop pixel wants red in bits 16 to 23 under a
    // full alpha byte. For example, kRed = RGB(255, 0, 0) becomes 0xFFFF0000 and kBlue becomes
    // 0xFF0000FF.
    return 0xFF000000u | (static_cast<std::uint32_t>(GetRValue(c)) << 16) | (GetGValue(c) << 8) |
           GetBValue(c);
}

// Fixture that paints each window registered through Painted in a single colour, so tests can read
// the composed screen and tell which window a pixel came from.
class PaintTest : public UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        // Each window paints its client area in its colour.
        gOverride = [this](HWND h, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (msg != WM_PAINT || !FColors.count(h))
                return std::nullopt;
            PAINTSTRUCT ps{};
            HDC dc = BeginPaint(h, &ps);
            // Fills the whole client rectangle whatever ps.rcPaint says. Only the DC's clipping
            // decides which pixels reach the surface.
            Fill(h, dc, FColors[h]);
            EndPaint(h, &ps);
            return 0;
        };
    }
    static void Fill(HWND h, HDC dc, COLORREF color) {
        RECT client{};
        GetClientRect(h, &client);
        // A fresh brush is made for each fill and deleted after it, so no GDI object outlives the
        // call.
        HBRUSH brush = direct::CreateSolidBrush(color);
        direct::FillRect(dc, &client, brush);
        direct::DeleteObject(brush);
    }
    // Returns the handle unchanged, so it can wrap Popup or Child inline. It must run before the
    // window's first WM_PAINT is handled, that is, before Pump.
    HWND Painted(HWND hwnd, COLORREF color) {
        FColors[hwnd] = color;
        return hwnd;
    }
    // Composes the whole desktop again on every call, so it always sees the latest presented
    // state.
    static std::uint32_t ScreenAt(int x, int y) { return HeadlessDisplay().ComposeScreen().PixelAt(x, y); }

    // Window-to-colour table used by the WM_PAINT hook; erasing an entry stops the hook from
    // painting that window.
    std::map<HWND, COLORREF> FColors;
};

std::vector<RECT> RegionRects(HRGN rgn) {
    // Two-call pattern: a null buffer first asks for the byte size, then the same call fills a
    // buffer of that size.
    const DWORD size = direct::GetRegionData(rgn, 0, nullptr);
    std::vector<BYTE> data(size);
    auto* rd = reinterpret_cast<RGNDATA*>(data.data());
    direct::GetRegionData(rgn, size, rd);
    // The rectangles follow the RGNDATAHEADER in Buffer, and rdh.nCount tells how many there are.
    const RECT* first = reinterpret_cast<const RECT*>(rd->Buffer);
    return {first, first + rd->rdh.nCount};
}

TEST_F(PaintTest, InvalidatedAreasMergeAndStayInsideTheClientArea) {
    HWND w = Popup({0, 0, 100, 100});
    Pump();
    RECT first{10, 10, 20, 20};
    InvalidateRect(w, &first, 0);
    // This rectangle reaches x = 200 on a 100-wide client, so the update region must clip it at
    // 100.
    RECT second{50, 50, 200, 60};
    InvalidateRect(w, &second, 0);
    HRGN rgn = direct::CreateRectRgn(0, 0, 0, 0);
    // The two rectangles are disjoint, so the region needs more than one rectangle and is reported
    // as complex.
    EXPECT_EQ(GetUpdateRgn(w, rgn, 0), COMPLEXREGION);
    const std::vector<RECT> rects = RegionRects(rgn);
    ASSERT_EQ(rects.size(), 2u);
    // Region rectangles come sorted by top edge, so rects[1] is the 50..60 band that was cut from
    // 200 back to 100.
    EXPECT_EQ(rects[1].right, 100) << "clipped to the client area";
    RECT box{};
    // The bounding box of both parts is {10, 10, 100, 60}.
    EXPECT_TRUE(GetUpdateRect(w, &box, 0));
    EXPECT_EQ(box.left, 10);
    EXPECT_EQ(box.bottom, 60);
    ValidateRect(w, &first);
    // Validating the first rectangle leaves only the clipped band, a single rectangle.
    EXPECT_EQ(GetUpdateRgn(w, rgn, 0), SIMPLEREGION);
    ValidateRect(w, nullptr);
    EXPECT_FALSE(GetUpdateRect(w, &box, 0));
    direct::DeleteObject(rgn);
    // Hidden windows collect nothing.
    ShowWindow(w, SW_HIDE);
    InvalidateRect(w, nullptr, 1);
    EXPECT_FALSE(GetUpdateRect(w, &box, 0));
}

TEST_F(PaintTest, InvalidationReachesChildrenUnlessTheParentClipsThem) {
    struct Row {
        DWORD ParentStyle;
        UINT Flags;
        bool ChildInvalidated;
    };
    const std::vector<Row> rows = {
        {WS_VISIBLE, RDW_INVALIDATE, true},
        {WS_VISIBLE | WS_CLIPCHILDREN, RDW_INVALIDATE, false},
        {WS_VISIBLE | WS_CLIPCHILDREN, RDW_INVALIDATE | RDW_ALLCHILDREN, true},
        {WS_VISIBLE, RDW_INVALIDATE | RDW_NOCHILDREN, false},
    };
    for (const Row& row : rows) {
        // A fresh parent for each row keeps invalidation left by one row from reaching the next.
        HWND parent = Popup({0, 0, 100, 100}, row.ParentStyle);
        HWND child = Child(parent, {10, 10, 30, 30});
        // This child lies wholly outside the 0..40 area, so no row may invalidate it.
        HWND away = Child(parent, {60, 60, 90, 90});
        Pump();
        // This area covers the child at 10..30 entirely. WS_CLIPCHILDREN keeps it from the child
        // unless RDW_ALLCHILDREN is given, and RDW_NOCHILDREN keeps it away in every case.
        RECT area{0, 0, 40, 40};
        RedrawWindow(parent, &area, nullptr, row.Flags);
        RECT box{};
        EXPECT_EQ(GetUpdateRect(child, &box, 0) != 0, row.ChildInvalidated)
            << row.ParentStyle << " " << row.Flags;
        EXPECT_FALSE(GetUpdateRect(away, &box, 0)) << "only children the area meets";
        DestroyWindow(parent);
    }
}

TEST_F(PaintTest, BeginPaintErasesFramesAndValidates) {
    // WS_BORDER gives the window a non-client frame, so RDW_FRAME has something to send WM_NCPAINT
    // for.
    HWND w = Popup({0, 0, 100, 100}, WS_VISIBLE | WS_BORDER);
    Pump();
    // Removing the hook lets the default handling run, since BeginPaint's own messages are what is
    // checked.
    gOverride = nullptr;
    // Clearing the log keeps only what RedrawWindow and BeginPaint send.
    gLog.Clear();
    RECT r{5, 5, 15, 15};
    RedrawWindow(w, &r, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(w, &ps);
    ASSERT_NE(dc, nullptr);
    // BeginPaint sends the frame paint and then the erase itself, before it returns the DC.
    EXPECT_EQ(gLog.Messages(w), (std::vector<UINT>{WM_NCPAINT, WM_ERASEBKGND}));
    EXPECT_TRUE(ps.fErase) << "the class has no brush, so the window must erase";
    // rcPaint is the invalidated 5..15 rectangle, not the whole client.
    EXPECT_EQ(ps.rcPaint.left, 5);
    EXPECT_EQ(ps.rcPaint.right, 15);
    EndPaint(w, &ps);
    EXPECT_EQ(Pump(), 0) << "painted windows get no more WM_PAINT";
}

TEST_F(PaintTest, RedrawWindowCanPaintAtOnce) {
    HWND w = Painted(Popup({0, 0, 100, 100}), kRed);
    Pump();
    gLog.Clear();
    // RDW_ERASENOW sends only the erase at once; the WM_PAINT stays pending.
    RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ERASENOW);
    EXPECT_EQ(gLog.Messages(w, {WM_ERASEBKGND, WM_PAINT}), (std::vector<UINT>{WM_ERASEBKGND}));
    // RDW_UPDATENOW delivers the pending WM_PAINT without pumping. The log was not cleared, so the
    // erase from the previous call is still listed first.
    RedrawWindow(w, nullptr, nullptr, RDW_UPDATENOW);
    EXPECT_EQ(gLog.Messages(w, {WM_ERASEBKGND, WM_PAINT}), (std::vector<UINT>{WM_ERASEBKGND, WM_PAINT}));
    EXPECT_EQ(ScreenAt(50, 50), Opaque(kRed));
}

TEST_F(PaintTest, WindowDcsLeaveOutChildrenAndHigherSiblings) {
    // The parent's client starts at screen (100, 100). lower covers screen 100..200, and upper,
    // created later and so above it, covers 150..250.
    HWND top = Painted(Popup({100, 100, 300, 300}, WS_VISIBLE | WS_CLIPCHILDREN), kRed);
    HWND lower = Painted(Child(top, {0, 0, 100, 100}, WS_VISIBLE | WS_CLIPSIBLINGS), kGreen);
    HWND upper = Painted(Child(top, {50, 50, 150, 150}, WS_VISIBLE | WS_CLIPSIBLINGS), kBlue);
    Pump();
    // Whatever order they paint in, each window shows only where it is visible.
    InvalidateRect(lower, nullptr, 0);
    UpdateWindow(lower);
    InvalidateRect(top, nullptr, 0);
    UpdateWindow(top);
    // (110, 110) lies only in lower. (160, 160) lies in both children, and lower's WS_CLIPSIBLINGS
    // leaves it to upper.
    EXPECT_EQ(ScreenAt(110, 110), Opaque(kGreen));
    EXPECT_EQ(ScreenAt(160, 160), Opaque(kBlue));
    // (240, 120) is at client offset (140, 20), right of lower and above upper, so only the parent
    // shows there. (290, 290) is past both children.
    EXPECT_EQ(ScreenAt(240, 120), Opaque(kRed));
    EXPECT_EQ(ScreenAt(290, 290), Opaque(kRed));
    (void)upper;
}

// Painting a window shows only its visible region: a parent whose child
// covers all but a border presents the border's rectangles, not its box.
TEST_F(PaintTest, APaintPresentsOnlyTheVisibleRegion) {
    // The child leaves a 2-pixel border of the parent visible on every side.
    HWND top = Painted(Popup({0, 0, 100, 80}, WS_VISIBLE | WS_CLIPCHILDREN), kRed);
    Painted(Child(top, {2, 2, 98, 78}, WS_VISIBLE), kGreen);
    Pump();
    InvalidateRect(top, nullptr, 0);
    UpdateWindow(top);
    const auto info = HeadlessDisplay().SurfaceInfo(GetWindowSurface(top));
    ASSERT_TRUE(info);
    long area = 0;
    for (const display::TRect& r : info->LastPresented) {
        // Sums the presented area and requires every rectangle to be a strip at most 2 pixels
        // thick, so the covered middle was never presented.
        area += static_cast<long>(r.Width()) * r.Height();
        EXPECT_TRUE(r.Width() <= 2 || r.Height() <= 2)
            << r.Left << "," << r.Top << " " << r.Width() << "x" << r.Height();
    }
    // 100 * 80 - 96 * 76 = 8000 - 7296 = 704 pixels, which is exactly the border.
    EXPECT_EQ(area, 100L * 80 - 96L * 76);
    EXPECT_EQ(ScreenAt(1, 40), Opaque(kRed));
    EXPECT_EQ(ScreenAt(50, 40), Opaque(kGreen));
}

// A window DC tells where its pixels are and which parts of a rectangle
// drawing reaches: a child clipped out is left out, and writing the pixels
// shows on the desktop once the DC is released.
TEST_F(PaintTest, AWindowDcGivesItsPixelsAndTheirVisibleParts) {
    HWND top = Popup({0, 0, 100, 80}, WS_VISIBLE | WS_CLIPCHILDREN);
    // The child takes the right half of the client, x 50..100, and top clips it out.
    Painted(Child(top, {50, 0, 100, 80}, WS_VISIBLE), kGreen);
    Pump();
    HDC dc = GetDC(top);
    std::ptrdiff_t stride = 0;
    std::vector<RECT> visible;
    const RECT area{10, 10, 70, 30};
    // Returns the pixel at area's top-left corner and the row stride in bytes, and fills visible
    // with the parts of area that drawing may reach.
    std::uint32_t* pixels = SurfaceDCPixels(dc, area, stride, visible);
    ASSERT_NE(pixels, nullptr);
    ASSERT_EQ(visible.size(), 1u);
    EXPECT_EQ(visible[0].left, 10);
    // The requested 10..70 is cut at 50, where the clipped child begins.
    EXPECT_EQ(visible[0].right, 50) << "the child is clipped out";
    EXPECT_EQ(visible[0].bottom, 30);
    // The stride is in bytes, and stride / 4 turns it into uint32 steps. Row 5 and column 3 from
    // (10, 10) is (13, 15).
    pixels[stride / 4 * 5 + 3] = Opaque(kBlue); // (13, 15)
    const RECT outside{90, 70, 110, 90};
    // This rectangle starts inside the 100 x 80 surface but runs past its edge, and the call
    // refuses it.
    EXPECT_EQ(SurfaceDCPixels(dc, outside, stride, visible), nullptr) << "beyond the surface";
    // The written pixel reaches the desktop only once the DC is released.
    ReleaseDC(top, dc);
    EXPECT_EQ(ScreenAt(13, 15), Opaque(kBlue));
    // The child was never written to, so its own green still shows.
    EXPECT_EQ(ScreenAt(60, 15), Opaque(kGreen));
    HDC memory = direct::CreateCompatibleDC(nullptr);
    EXPECT_EQ(SurfaceDCPixels(memory, area, stride, visible), nullptr) << "not a surface DC";
    direct::DeleteDC(memory);
}

TEST_F(PaintTest, TheClassBrushErasesTheBackground) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &DefWindowProcW;
    // The window is never registered with Painted, so any green at (25, 25) can only come from
    // erasing with this brush.
    wc.hbrBackground = direct::CreateSolidBrush(kGreen);
    wc.lpszClassName = u"Brushed";
    RegisterClassExW(&wc);
    CreateWindowExW(0, u"Brushed", u"", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr,
                    nullptr);
    Pump();
    EXPECT_EQ(ScreenAt(25, 25), Opaque(kGreen));
}

TEST_F(PaintTest, LockWindowUpdateHoldsPaintingBackUntilReleased) {
    HWND w = Painted(Popup({0, 0, 100, 100}), kRed);
    Pump();
    ASSERT_EQ(ScreenAt(10, 10), Opaque(kRed));
    // The colour changes before the lock, so red on screen means nothing was painted and blue
    // means the deferred paint ran.
    FColors[w] = kBlue;
    EXPECT_TRUE(LockWindowUpdate(w));
    EXPECT_FALSE(LockWindowUpdate(w)) << "one window at a time";
    // This invalidation is held back while the window is locked.
    InvalidateRect(w, nullptr, 1);
    gLog.Clear();
    Pump();
    // While locked, pumping delivers no WM_PAINT.
    EXPECT_EQ(gLog.Count(w, WM_PAINT), 0u);
    HDC dc = GetDC(w);
    // Drawing green through GetDC on the locked window must leave the red on screen.
    Fill(w, dc, kGreen);
    ReleaseDC(w, dc);
    EXPECT_EQ(ScreenAt(10, 10), Opaque(kRed)) << "a locked window's DC draws nothing";
    // Passing null releases the lock. The invalidation held back during it then yields exactly one
    // WM_PAINT, painted blue.
    EXPECT_TRUE(LockWindowUpdate(nullptr));
    Pump();
    EXPECT_EQ(gLog.Count(w, WM_PAINT), 1u);
    EXPECT_EQ(ScreenAt(10, 10), Opaque(kBlue));
}

// A 32-bit top-down DIB section in a memory DC, filled with one premultiplied pixel value.
struct TDib {
    HDC Dc = nullptr;
    HBITMAP Bitmap = nullptr;
    std::uint32_t* Bits = nullptr;
    // Builds a w x h DIB section, fills every pixel with pixel and selects it into its own memory
    // DC.
    TDib(int w, int h, std::uint32_t pixel) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = w;
        // A negative height makes the DIB top-down, so Bits[y * w + x] is row y from the top.
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        Dc = direct::CreateCompatibleDC(nullptr);
        Bitmap = direct::CreateDIBSection(Dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        Bits = static_cast<std::uint32_t*>(bits);
        // Bits points straight at the section's memory, so this fill needs no GDI call.
        std::fill_n(Bits, w * h, pixel);
        direct::SelectObject(Dc, Bitmap);
    }
    ~TDib() {
        direct::DeleteDC(Dc);
        direct::DeleteObject(Bitmap);
    }
};

TEST_F(PaintTest, LayeredPicturesAreComposedWithTheirAlpha) {
    Painted(Popup({0, 0, 400, 400}), kBlue);
    Pump();
    // A layered window with no picture yet shows nothing, so the blue beneath stays.
    HWND layered = Popup({100, 100, 200, 200}, WS_VISIBLE, WS_EX_LAYERED);
    EXPECT_EQ(ScreenAt(150, 150), Opaque(kBlue)) << "nothing shows before the first picture";
    // Half-transparent red, premultiplied: 0x80 alpha, 0x80 red.
    TDib picture(100, 100, 0x80800000u);
    // Bits[0] is the picture's top-left, which lands on screen (100, 100).
    picture.Bits[0] = 0; // one fully transparent pixel
    POINT src{0, 0};
    SIZE size{100, 100};
    // Straight over-blend with constant alpha 255 and the per-pixel alpha used.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ASSERT_TRUE(
        UpdateLayeredWindow(layered, nullptr, nullptr, &size, picture.Dc, &src, 0, &blend, ULW_ALPHA));
    // red = 0x80 + 0 * 127/255; blue = 0xFF * (255 - 128) / 255 = 127.
    EXPECT_EQ(ScreenAt(150, 150), 0xFF80007Fu);
    // The fully transparent pixel lets the blue through unchanged.
    EXPECT_EQ(ScreenAt(100, 100), Opaque(kBlue));
    // The mouse passes through transparent pixels only.
    EXPECT_NE(WindowFromPoint({100, 100}), layered);
    EXPECT_EQ(WindowFromPoint({150, 150}), layered);
    // A new constant alpha changes the picture without a new one.
    blend.SourceConstantAlpha = 0;
    ASSERT_TRUE(
        UpdateLayeredWindow(layered, nullptr, nullptr, nullptr, nullptr, nullptr, 0, &blend, ULW_ALPHA));
    EXPECT_EQ(ScreenAt(150, 150), Opaque(kBlue));
    // A moved picture goes along with its window.
    POINT to{250, 250};
    blend.SourceConstantAlpha = 255;
    // Moving to (250, 250) puts the picture's middle at (300, 300) and uncovers (150, 150).
    ASSERT_TRUE(UpdateLayeredWindow(layered, nullptr, &to, nullptr, nullptr, nullptr, 0, &blend, ULW_ALPHA));
    EXPECT_EQ(ScreenAt(150, 150), Opaque(kBlue));
    EXPECT_EQ(ScreenAt(300, 300), 0xFF80007Fu);
    // Only layered windows take pictures.
    HWND plain = Popup({0, 0, 10, 10});
    // plain lacks WS_EX_LAYERED, so the picture is refused.
    EXPECT_FALSE(UpdateLayeredWindow(plain, nullptr, nullptr, &size, picture.Dc, &src, 0, &blend, ULW_ALPHA));
}

TEST_F(PaintTest, LayeredAttributesDimPaintedWindows) {
    Painted(Popup({0, 0, 400, 400}), kBlue);
    HWND w = Painted(Popup({100, 100, 200, 200}, WS_VISIBLE, WS_EX_LAYERED), kRed);
    Pump();
    // A layered window shows nothing before its layered attributes are set, even though it was
    // painted red.
    EXPECT_EQ(ScreenAt(150, 150), Opaque(kBlue));
    ASSERT_TRUE(SetLayeredWindowAttributes(w, 0, 0x33, LWA_ALPHA));
    Pump();
    // 0xFF * 0x33/255 red over 0xFF * (255 - 0x33)/255 blue.
    EXPECT_EQ(ScreenAt(150, 150), 0xFF3300CCu);
    // Placeholder values, overwritten by the call that follows.
    COLORREF key = 1;
    BYTE alpha = 0;
    DWORD flags = 0;
    EXPECT_TRUE(GetLayeredWindowAttributes(w, &key, &alpha, &flags));
    EXPECT_EQ(alpha, 0x33);
    EXPECT_EQ(flags, LWA_ALPHA);
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    // A window whose attributes came from SetLayeredWindowAttributes refuses UpdateLayeredWindow.
    EXPECT_FALSE(UpdateLayeredWindow(w, nullptr, nullptr, nullptr, nullptr, nullptr, 0, &blend, ULW_ALPHA));
    // A colour key makes holes.
    SetLayeredWindowAttributes(w, kRed, 0, LWA_COLORKEY);
    InvalidateRect(w, nullptr, 0);
    Pump();
    EXPECT_EQ(ScreenAt(150, 150), Opaque(kBlue));
}

TEST_F(PaintTest, WindowRegionsShapeWhatTheDesktopShows) {
    // A black desktop tells the region's holes apart from the window's red.
    HeadlessDisplay().SetDesktopColor(0xFF000000u);
    HWND w = Painted(Popup({0, 0, 100, 100}), kRed);
    SetWindowRgn(w, direct::CreateEllipticRgn(0, 0, 100, 100), 1);
    Pump();
    EXPECT_EQ(ScreenAt(50, 50), Opaque(kRed));
    // (2, 2) is inside the window's box but outside the ellipse, so the desktop shows there.
    EXPECT_EQ(ScreenAt(2, 2), 0xFF000000u);
}

TEST_F(PaintTest, PrintDrawsTheWindowAndItsChildrenIntoAnyDc) {
    // Style 0 leaves the parent hidden, so only WM_PRINT, not a paint, can put its pixels
    // anywhere.
    HWND top = Painted(Popup({0, 0, 100, 100}, 0), kRed);
    Painted(Child(top, {10, 20, 30, 40}), kGreen);
    // Replaces the WM_PAINT hook: WM_PRINTCLIENT carries the target DC in wParam, and each window
    // fills its client there.
    gOverride = [this](HWND h, UINT msg, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
        if (msg == WM_PRINTCLIENT && FColors.count(h)) {
            Fill(h, reinterpret_cast<HDC>(wp), FColors[h]);
            return 0;
        }
        return std::nullopt;
    };
    TDib target(100, 100, 0);
    SendMessageW(top, WM_PRINT, reinterpret_cast<WPARAM>(target.Dc), PRF_CLIENT | PRF_CHILDREN);
    // Flushes batched GDI drawing before the DIB memory is read directly.
    direct::GdiFlush();
    // GDI leaves alpha 0 in what it draws.
    EXPECT_EQ(target.Bits[5 * 100 + 5], Opaque(kRed) & 0xFFFFFF);
    // The child at client (10, 20)..(30, 40) covers (15, 25), index 25 * 100 + 15.
    EXPECT_EQ(target.Bits[25 * 100 + 15], Opaque(kGreen) & 0xFFFFFF);
    TDib checked(100, 100, 0);
    // The parent is hidden, so PRF_CHECKVISIBLE leaves the target untouched.
    SendMessageW(top, WM_PRINT, reinterpret_cast<WPARAM>(checked.Dc), PRF_CLIENT | PRF_CHECKVISIBLE);
    EXPECT_EQ(checked.Bits[5 * 100 + 5], 0u) << "an invisible window prints nothing with PRF_CHECKVISIBLE";
}

TEST_F(PaintTest, BufferedPaintingWritesThroughToTheTarget) {
    HWND w = Popup({0, 0, 100, 100});
    Pump();
    HDC dc = GetDC(w);
    RECT area{10, 10, 30, 30};
    HDC paintDc = nullptr;
    // BPPF_ERASE starts the buffer cleared.
    BP_PAINTPARAMS params{sizeof(params), BPPF_ERASE, nullptr, nullptr};
    HPAINTBUFFER buffer = BeginBufferedPaint(dc, &area, BPBF_TOPDOWNDIB, &params, &paintDc);
    ASSERT_NE(buffer, nullptr);
    HBRUSH brush = direct::CreateSolidBrush(kGreen);
    // The paint DC takes the target's coordinates, so the same area rectangle fills the whole
    // buffer.
    direct::FillRect(paintDc, &area, brush);
    direct::DeleteObject(brush);
    RGBQUAD* bits = nullptr;
    int row = 0;
    ASSERT_EQ(GetBufferedPaintBits(buffer, &bits, &row), S_OK);
    // row counts pixels per row, and the area is 20 wide.
    EXPECT_EQ(row, 20);
    EXPECT_EQ(bits[0].rgbGreen, 255);
    // GDI drawing leaves alpha at 0.
    EXPECT_EQ(bits[0].rgbReserved, 0);
    RECT half{10, 10, 20, 30};
    // half covers the buffer's left 10 columns. bits[0] at x = 10 gets alpha 255, while bits[15]
    // at x = 25 keeps 0.
    EXPECT_EQ(BufferedPaintSetAlpha(buffer, &half, 255), S_OK);
    EXPECT_EQ(bits[0].rgbReserved, 255);
    EXPECT_EQ(bits[15].rgbReserved, 0);
    // Passing true copies the buffer onto the target DC.
    EXPECT_EQ(EndBufferedPaint(buffer, 1), S_OK);
    EXPECT_EQ(EndBufferedPaint(buffer, 1), E_INVALIDARG) << "a finished buffer is refused";
    ReleaseDC(w, dc);
    EXPECT_EQ(ScreenAt(15, 15), Opaque(kGreen));
    RECT empty{5, 5, 5, 20};
    // A zero-width area gets no buffer.
    EXPECT_EQ(BeginBufferedPaint(dc, &empty, BPBF_TOPDOWNDIB, nullptr, &paintDc), nullptr);
}

// A buffer starts cleared with BPPF_ERASE or without parameters; with
// parameters that leave it out, the caller paints every pixel and a reused
// buffer is not cleared first.
TEST_F(PaintTest, BufferedPaintErasesWhenAskedOrNotTold) {
    HWND w = Popup({0, 0, 100, 100});
    Pump();
    HDC dc = GetDC(w);
    RECT area{0, 0, 17, 13}; // a size no other paint uses
    // Begins a buffer on area, reads its first pixel and, if fill, sets alpha 255 across it. It
    // ends with no update, so the target is never touched. The next call can still see what this
    // one left.
    const auto firstPixel = [&](BP_PAINTPARAMS* params, bool fill) {
        HDC paintDc = nullptr;
        HPAINTBUFFER buffer = BeginBufferedPaint(dc, &area, BPBF_TOPDOWNDIB, params, &paintDc);
        EXPECT_NE(buffer, nullptr);
        RGBQUAD* bits = nullptr;
        int row = 0;
        EXPECT_EQ(GetBufferedPaintBits(buffer, &bits, &row), S_OK);
        // A missing bits pointer yields 1, which no expectation accepts.
        const std::uint32_t first = bits ? *reinterpret_cast<std::uint32_t*>(bits) : 1u;
        if (fill)
            BufferedPaintSetAlpha(buffer, nullptr, 255);
        EndBufferedPaint(buffer, 0);
        return first;
    };
    BP_PAINTPARAMS keep{sizeof(BP_PAINTPARAMS), 0, nullptr, nullptr};
    BP_PAINTPARAMS erase{sizeof(BP_PAINTPARAMS), BPPF_ERASE, nullptr, nullptr};
    // Traced in order: a new buffer reads 0 and is then filled to 0xFF000000. The next call
    // without BPPF_ERASE reuses it and reads that value. BPPF_ERASE clears it back to 0, and null
    // parameters clear it too.
    EXPECT_EQ(firstPixel(&keep, true), 0u) << "a new buffer is clear";
    EXPECT_EQ(firstPixel(&keep, true), 0xFF000000u) << "kept what the last paint left";
    EXPECT_EQ(firstPixel(&erase, true), 0u);
    EXPECT_EQ(firstPixel(nullptr, false), 0u);
    ReleaseDC(w, dc);
}

TEST_F(PaintTest, ResizedWindowsKeepWhatStillFits) {
    HWND w = Painted(Popup({0, 0, 100, 100}), kRed);
    Pump();
    // With no colour and no hook, the larger window gets nothing new painted, so red at (50, 50)
    // must be pixels kept from before the resize.
    FColors.erase(w);
    gOverride = nullptr;
    SetWindowPos(w, nullptr, 0, 0, 200, 200, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(ScreenAt(50, 50), Opaque(kRed));
}

TEST_F(PaintTest, CompositionFollowsTheDesktopsCompositor) {
    HWND w = Popup({0, 0, 10, 10});
    BOOL enabled = 0;
    EXPECT_EQ(DwmIsCompositionEnabled(&enabled), S_OK);
    EXPECT_TRUE(enabled);
    // The compositor stops: the windows hear of it through their input.
    SetCompositionEnabled(false);
    Pump();
    DwmIsCompositionEnabled(&enabled);
    EXPECT_FALSE(enabled);
    EXPECT_EQ(gLog.Count(w, WM_DWMCOMPOSITIONCHANGED), 1u);
    // Setting the same state again changes nothing and sends nothing.
    SetCompositionEnabled(false);
    Pump();
    EXPECT_EQ(gLog.Count(w, WM_DWMCOMPOSITIONCHANGED), 1u) << "no change, no message";
    SetCompositionEnabled(true);
    Pump();
    DwmIsCompositionEnabled(&enabled);
    EXPECT_TRUE(enabled);
    EXPECT_EQ(gLog.Count(w, WM_DWMCOMPOSITIONCHANGED), 2u);
    EXPECT_EQ(DwmIsCompositionEnabled(nullptr), E_INVALIDARG);
}

TEST_F(PaintTest, TheScreenCanBeSavedAsPng) {
    Painted(Popup({0, 0, 100, 100}), kRed);
    Pump();
    // Writes to the test framework's temporary directory and removes the file after reading it.
    const std::string path = ::testing::TempDir() + "/win_user_screen.png";
    ASSERT_TRUE(HeadlessDisplay().SaveScreen(path));
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    unsigned char signature[8]{};
    EXPECT_EQ(std::fread(signature, 1, 8, f), 8u);
    std::fclose(f);
    std::remove(path.c_str());
    // The PNG signature has 'P' as its second byte and '\n' as its eighth.
    EXPECT_EQ(signature[1], 'P');
    EXPECT_EQ(signature[7], '\n');
    // A path inside a directory that does not exist cannot be written, and the call reports
    // failure.
    EXPECT_FALSE(HeadlessDisplay().SaveScreen("/nonexistent-dir/x.png"));
}

} // namespace
} // namespace win::test
