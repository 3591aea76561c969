// The canvas selects its font, pen and brush into the DC only when a
// drawing call needs them, and takes them out again when they change.

#include "platform/vcl/Canvas.h"

#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Brush.h"
#include "platform/vcl/Font.h"
#include "platform/vcl/Pen.h"
#include "platform/win/gdi/Gdi.h"

#include <gtest/gtest.h>

namespace vcl {
namespace {

// Fixture that gives the canvas a memory DC holding a 4x4 32-bit bitmap, so that drawing calls
// have real pixels to write and GetCurrentObject can report what the canvas has selected.
class CanvasOverDC : public testing::Test {
protected:
    void SetUp() override {
        FDC = win::CreateCompatibleDC(nullptr);
        FBitmap = win::CreateBitmap(4, 4, 1, 32, nullptr);
        // The DC's original bitmap is kept so that TearDown can select it back before FBitmap is
        // deleted.
        FOld = win::SelectObject(FDC, FBitmap);
        FCanvas.SetHandle(FDC);
    }
    void TearDown() override {
        // The canvas is detached first, while the DC and bitmap it drew on still exist.
        FCanvas.SetHandle(nullptr);
        win::SelectObject(FDC, FOld);
        win::DeleteObject(FBitmap);
        win::DeleteDC(FDC);
    }
    [[nodiscard]] win::HGDIOBJ Current(win::UINT type) const { return win::GetCurrentObject(FDC, type); }

    win::HDC FDC = nullptr;
    win::HBITMAP FBitmap = nullptr;
    win::HGDIOBJ FOld = nullptr;
    TCanvas FCanvas;
};

// GDI's object-type codes for GetCurrentObject, declared locally for these tests.
constexpr win::UINT OBJ_PEN = 1, OBJ_BRUSH = 2, OBJ_FONT = 6;

TEST_F(CanvasOverDC, SelectsOnlyWhatTheCallNeeds) {
    // Attaching a handle marks only csHandleValid, so no font, pen or brush is in the DC yet.
    EXPECT_EQ(FCanvas.State(), TCanvasStates{csHandleValid});
    FCanvas.FillRect(Rect(0, 0, 2, 2));
    EXPECT_EQ(FCanvas.State(), (TCanvasStates{csHandleValid, csBrushValid}));
    EXPECT_EQ(Current(OBJ_BRUSH), FCanvas.Brush()->Handle());
    // FillRect needs only the brush, so the DC still holds a pen that is not the canvas's.
    EXPECT_NE(Current(OBJ_PEN), FCanvas.Pen()->Handle());
    FCanvas.LineTo(3, 3);
    EXPECT_EQ(Current(OBJ_PEN), FCanvas.Pen()->Handle());
    // LineTo selects the pen but still leaves the font out.
    EXPECT_NE(Current(OBJ_FONT), FCanvas.Font()->Handle());
}

// The brush, pen and font hand GDI the whole colour: a translucent colour
// keeps its alpha byte and clNone its $1F in what GDI describes, while the
// pixels are those of the low 24 bits.
TEST_F(CanvasOverDC, ColoursReachGdiWithTheirHighByte) {
    FCanvas.Brush()->SetColor(TColorOf(0x40336699));
    FCanvas.Pen()->SetColor(clNone);
    FCanvas.Font()->SetColor(TColorOf(0x40112233));
    FCanvas.FillRect(Rect(0, 0, 4, 4));
    win::LOGBRUSH lb{};
    ASSERT_EQ(win::GetObject(Current(OBJ_BRUSH), sizeof(lb), &lb), int(sizeof(lb)));
    EXPECT_EQ(lb.lbColor, 0x40336699u);
    // FillRect also sets the DC background colour from the brush, with the 0x40 high byte
    // included.
    EXPECT_EQ(win::GetBkColor(FDC), 0x40336699u);
    EXPECT_EQ(win::GetPixel(FDC, 1, 1), 0x00336699u);

    FCanvas.LineTo(3, 0);
    win::LOGPEN lp{};
    ASSERT_EQ(win::GetObject(Current(OBJ_PEN), sizeof(lp), &lp), int(sizeof(lp)));
    EXPECT_EQ(lp.lopnColor, static_cast<win::COLORREF>(clNone));
    // The line from (0,0) to (3,0) is drawn in the low 24 bits of clNone, and those give white
    // over the filled pixel.
    EXPECT_EQ(win::GetPixel(FDC, 1, 0), 0x00FFFFFFu);

    FCanvas.TextOut(0, 0, u"x");
    EXPECT_EQ(win::GetTextColor(FDC), 0x40112233u);
}

// After Rectangle has selected both, a colour change takes the pen or brush out at once and puts
// the DC's stock black pen or hollow brush back; the next FillRect selects the new blue brush.
TEST_F(CanvasOverDC, ChangedObjectsAreDeselectedAndSelectedAgain) {
    FCanvas.Rectangle(0, 0, 3, 3);
    FCanvas.Pen()->SetColor(clRed);
    EXPECT_FALSE(FCanvas.State().Contains(csPenValid));
    EXPECT_EQ(Current(OBJ_PEN), win::GetStockObject(win::BLACK_PEN));
    FCanvas.Brush()->SetColor(clBlue);
    EXPECT_EQ(Current(OBJ_BRUSH), win::GetStockObject(win::HOLLOW_BRUSH));
    FCanvas.FillRect(Rect(0, 0, 4, 4));
    EXPECT_EQ(win::GetPixel(FDC, 1, 1), win::RGB(0, 0, 255));
}

// RestoreDC puts back the brush that was in the DC before FillRect, so the canvas's csBrushValid
// no longer matches the DC until HandleStateChanged clears it.
TEST_F(CanvasOverDC, HandleStateChangedSelectsAgainOnNextUse) {
    const int saved = win::SaveDC(FDC);
    FCanvas.FillRect(Rect(0, 0, 1, 1));
    win::RestoreDC(FDC, saved);
    FCanvas.HandleStateChanged();
    EXPECT_FALSE(FCanvas.State().Contains(csBrushValid));
    FCanvas.FillRect(Rect(0, 0, 1, 1));
    EXPECT_EQ(Current(OBJ_BRUSH), FCanvas.Brush()->Handle());
}

TEST_F(CanvasOverDC, DrawingIsBracketedByNotifications) {
    // Log derives from rtl::TObject so that its member functions can be bound as TNotifyEvent
    // handlers.
    struct Log : rtl::TObject {
        std::string text;
        void Changing(rtl::TObject*) { text += "<"; }
        void Changed(rtl::TObject*) { text += ">"; }
    } log;
    FCanvas.OnChanging = rtl::TNotifyEvent(&log, &Log::Changing);
    FCanvas.OnChange = rtl::TNotifyEvent(&log, &Log::Changed);
    FCanvas.FillRect(Rect(0, 0, 1, 1));
    FCanvas.SetPixels(2, 2, clWhite);
    // Each drawing call fires OnChanging before it draws and OnChange after, which gives one "<>"
    // pair per call.
    EXPECT_EQ(log.text, "<><>");
    EXPECT_EQ(FCanvas.Pixels(2, 2), clWhite);
}

TEST_F(CanvasOverDC, TextSelectsTheFontAndMovesThePen) {
    FCanvas.Brush()->SetStyle(bsClear);
    const int width = FCanvas.TextWidth(u"Ag");
    EXPECT_GT(width, 0);
    EXPECT_EQ(Current(OBJ_FONT), FCanvas.Font()->Handle());
    FCanvas.TextOut(0, 0, u"Ag");
    // TextOut leaves the pen position at the end of the text, so x advances from 0 by the width
    // TextWidth measured.
    EXPECT_EQ(FCanvas.PenPos().x, width);
    FCanvas.Font()->SetSize(20);
    // Changing the font size takes the font out of the DC until the next text call needs it.
    EXPECT_FALSE(FCanvas.State().Contains(csFontValid));
    EXPECT_GT(FCanvas.TextHeight(u"Ag"), 20);
}

TEST(Canvas, WithoutHandleDrawingRaises) {
    TCanvas canvas;
    // With no handle there is no DC to select into, so drawing raises EInvalidOperation.
    EXPECT_THROW(canvas.FillRect(Rect(0, 0, 1, 1)), rtl::EInvalidOperation);
}

// Lock nests: TryLock succeeds for a caller that already holds the lock, each Lock or TryLock adds
// one to the count, and each Unlock takes one off.
TEST(Canvas, LockIsCountedAndReentrant) {
    TCanvas canvas;
    canvas.Lock();
    EXPECT_TRUE(canvas.TryLock());
    EXPECT_EQ(canvas.LockCount(), 2);
    canvas.Unlock();
    canvas.Unlock();
    EXPECT_EQ(canvas.LockCount(), 0);
}

} // namespace
} // namespace vcl
