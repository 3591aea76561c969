/*
 * Describes a GDI pen by color, width, style and mode and creates the handle lazily. A change to
 * color, width or style drops the handle through DescriptionChanged, and the next Handle call
 * builds a new one. Mode only reports a change, since Handle does not use it; Rop2Of turns a mode
 * into a raster operation code.
 */
#include "platform/vcl/Pen.h"

#include "platform/rtl/Published.h"
#include "platform/vcl/Colors.h"
#include "platform/win/gdi/Gdi.h"

namespace vcl {

RTL_IMPLEMENT_CLASS(TPen)

RTL_PUBLISHED(TPen) {
    Property(u"Color", &TPen::Color, &TPen::SetColor).Type(ColorTypeInfo()).Default(clBlack);
    Property(u"Mode", &TPen::Mode, &TPen::SetMode).Default(pmCopy);
    Property(u"Style", &TPen::Style, &TPen::SetStyle).Default(psSolid);
    Property(u"Width", &TPen::Width, &TPen::SetWidth).Default(1);
}

TPen::~TPen() {
    if (FHandle)
        win::DeleteObject(FHandle);
}

void TPen::Assign(rtl::TPersistent* source) {
    auto* pen = rtl::ObjectCast<TPen>(source);
    if (!pen) {
        inherited::Assign(source);
        return;
    }
    if (pen == this)
        return;
    // All four fields change under one lock, followed by a single DescriptionChanged.
    TGraphicsObjectLock lock(*this);
    FColor = pen->FColor;
    FWidth = pen->FWidth;
    FStyle = pen->FStyle;
    FMode = pen->FMode;
    DescriptionChanged();
}

win::HPEN TPen::Handle() {
    TGraphicsObjectLock lock(*this);
    if (!FHandle) {
        // The GDI pen styles have the same numbers as the enumeration.
        FHandle = win::CreatePen(static_cast<int>(FStyle), FWidth, ColorToColorRef(FColor));
    }
    return FHandle;
}

// The handle is cleared before Changed, so a listener that calls Handle gets a pen of the new
// description. The old GDI object is deleted only after the listeners have run.
void TPen::DescriptionChanged() {
    win::HPEN old = FHandle;
    FHandle = nullptr;
    Changed();
    if (old)
        win::DeleteObject(old);
}

void TPen::SetColor(TColor value) {
    if (value == FColor)
        return;
    FColor = value;
    DescriptionChanged();
}

void TPen::SetWidth(int value) {
    // A negative width is ignored without an event.
    if (value < 0 || value == FWidth)
        return;
    FWidth = value;
    DescriptionChanged();
}

void TPen::SetStyle(TPenStyle value) {
    if (value == FStyle)
        return;
    FStyle = value;
    DescriptionChanged();
}

void TPen::SetMode(TPenMode value) {
    if (value == FMode)
        return;
    FMode = value;
    Changed();
}

// Maps a mode to a raster operation code by the mode's position in the table.
int TPen::Rop2Of(TPenMode mode) noexcept {
    static constexpr int Codes[] = {
        win::R2_BLACK,       win::R2_WHITE,      win::R2_NOP,         win::R2_NOT,
        win::R2_COPYPEN,     win::R2_NOTCOPYPEN, win::R2_MERGEPENNOT, win::R2_MASKPENNOT,
        win::R2_MERGENOTPEN, win::R2_MASKNOTPEN, win::R2_MERGEPEN,    win::R2_NOTMERGEPEN,
        win::R2_MASKPEN,     win::R2_NOTMASKPEN, win::R2_XORPEN,      win::R2_NOTXORPEN,
    };
    return Codes[mode];
}

} // namespace vcl
