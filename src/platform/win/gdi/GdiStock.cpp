/*
 * Builds the process-wide stock objects once, on the first call to Instance. Each GetStockObject
 * index gets its object and a handle marked stock; then the default 1 x 1 monochrome bitmap and
 * one solid brush per system colour are registered the same way. Handle, Object and SysColorBrush
 * range-check their index, and any index that no add call fills stays null in both arrays.
 */
#include "platform/win/gdi/GdiStock.h"

#include "platform/win/gdi/GdiHandleTable.h"
#include "platform/win/gdi/SysColors.h"

#include <cstring>

namespace win {

namespace {

// Copies at most LF_FACESIZE - 1 characters of `face`, stopping at its terminator. The
// zero-initialised LOGFONTW supplies the final zero and zero for every field not set here.
LOGFONTW MakeLogFont(LONG height, LONG weight, BYTE pitchAndFamily, const char16_t* face) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfPitchAndFamily = pitchAndFamily;
    for (int i = 0; i < LF_FACESIZE - 1 && face[i]; ++i)
        lf.lfFaceName[i] = face[i];
    return lf;
}

} // namespace

const TGdiStock& TGdiStock::Instance() {
    // The object is never deleted, so stock handles stay valid even for static destructors. The
    // function-local static makes construction run once, even when first called from several
    // threads.
    static const TGdiStock* stock = new TGdiStock();
    return *stock;
}

HGDIOBJ TGdiStock::Register(std::shared_ptr<TGdiObject> object) {
    // The mark must be set before insertion: RequestDelete returns at once for stock objects, so
    // DeleteObject leaves these handles in the table.
    object->MarkStock();
    return TGdiHandleTable::Instance().Insert(std::move(object));
}

TGdiStock::TGdiStock() {
    auto add = [this](int index, std::shared_ptr<TGdiObject> object) {
        // FObjects keeps its own reference, so Object returns the object without going through the
        // handle table.
        FObjects[index] = object;
        FHandles[index] = Register(std::move(object));
    };
    add(WHITE_BRUSH, TGdiBrush::Solid(RGB(255, 255, 255)));
    add(LTGRAY_BRUSH, TGdiBrush::Solid(RGB(192, 192, 192)));
    add(GRAY_BRUSH, TGdiBrush::Solid(RGB(128, 128, 128)));
    add(DKGRAY_BRUSH, TGdiBrush::Solid(RGB(64, 64, 64)));
    add(BLACK_BRUSH, TGdiBrush::Solid(RGB(0, 0, 0)));
    add(NULL_BRUSH, TGdiBrush::Null());
    add(WHITE_PEN, std::make_shared<TGdiPen>(false, PS_SOLID, 0, RGB(255, 255, 255)));
    add(BLACK_PEN, std::make_shared<TGdiPen>(false, PS_SOLID, 0, RGB(0, 0, 0)));
    add(NULL_PEN, std::make_shared<TGdiPen>(false, PS_NULL, 0, RGB(0, 0, 0)));
    add(OEM_FIXED_FONT, std::make_shared<TGdiFont>(MakeLogFont(12, FW_NORMAL, 1, u"Terminal")));
    add(ANSI_FIXED_FONT, std::make_shared<TGdiFont>(MakeLogFont(12, FW_NORMAL, 1, u"Courier")));
    add(ANSI_VAR_FONT, std::make_shared<TGdiFont>(MakeLogFont(12, FW_NORMAL, 2, u"MS Sans Serif")));
    add(SYSTEM_FONT, std::make_shared<TGdiFont>(MakeLogFont(16, FW_BOLD, 2, u"System")));
    add(DEVICE_DEFAULT_FONT, std::make_shared<TGdiFont>(MakeLogFont(16, FW_BOLD, 2, u"System")));
    add(DEFAULT_PALETTE, std::make_shared<TGdiPalette>(TGdiPalette::DefaultEntries()));
    add(SYSTEM_FIXED_FONT, std::make_shared<TGdiFont>(MakeLogFont(16, FW_NORMAL, 1, u"Fixedsys")));
    add(DEFAULT_GUI_FONT, std::make_shared<TGdiFont>(MakeLogFont(-11, FW_NORMAL, 0, u"MS Shell Dlg")));
    add(DC_BRUSH, TGdiBrush::DcBrush());
    auto dcPen = std::make_shared<TGdiPen>(false, PS_SOLID, 0, RGB(0, 0, 0));
    dcPen->MarkDcPen();
    add(DC_PEN, dcPen);

    DWORD error;
    // This is the 1 x 1, 1 bit per pixel device-dependent bitmap that new memory DCs start with.
    // It is registered through Register, so it is stock as well.
    FDefaultBitmap = TGdiBitmap::Create(TBitmapKind::bkDeviceDependent, 1, 1, 1, true, nullptr, 0, error);
    FDefaultBitmapHandle = static_cast<HBITMAP>(Register(FDefaultBitmap));

    // There is one solid brush per colour index, coloured with the value SysColorValue gives at
    // construction.
    for (int i = 0; i < COLOR_COUNT; ++i) {
        FSysBrushObjects[i] = TGdiBrush::Solid(SysColorValue(i));
        FSysBrushes[i] = static_cast<HBRUSH>(Register(FSysBrushObjects[i]));
    }
}

HGDIOBJ TGdiStock::Handle(int index) const {
    // STOCK_LAST is the highest valid index, which is why both arrays hold STOCK_LAST + 1 entries.
    if (index < 0 || index > STOCK_LAST)
        return nullptr;
    return FHandles[index];
}

std::shared_ptr<TGdiObject> TGdiStock::Object(int index) const {
    if (index < 0 || index > STOCK_LAST)
        return nullptr;
    return FObjects[index];
}

HBRUSH TGdiStock::SysColorBrush(int index) const {
    if (index < 0 || index >= COLOR_COUNT)
        return nullptr;
    return FSysBrushes[index];
}

} // namespace win
