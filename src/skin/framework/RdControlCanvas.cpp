#include "skin/framework/RdControlCanvas.h"

#include "platform/rtl/Published.h"
#include "platform/vcl/Control.h"
#include "skin/framework/RdFont.h"

namespace skin {

RTL_IMPLEMENT_CLASS(TRdControlCanvas)

TRdControlCanvas::TRdControlCanvas(vcl::TControl* control)
    : TControlCanvas(control), FFont(new TRdFont(control, nullptr)) {
    // The canvas owns the font from here on and frees it.
    ReplaceFont(FFont);
}

void TRdControlCanvas::SetFont(vcl::TFont* value) {
    FFont->Assign(value);
}

} // namespace skin
