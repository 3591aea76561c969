#include "platform/vcl/WinControl.h"
#include "skin/framework/RdWindowedSkin_p.h"
#include "skin/framework/SkinClass.h"
#include "skin/framework/WindowedPaint.h"
#include "skin/framework/WindowedPaint_p.h"

namespace skin {

vcl::TRect ZoomedClientRect(const vcl::TWinControl* control, const TRdSkinClass* skin,
                            const vcl::TRect& unzoomed) {
    if (!skin || skin->DrawScale() == 100)
        return unzoomed;
    const vcl::TPoint size = UnzoomedSize(control, skin);
    return vcl::Rect(0, 0, size.x, size.y);
}

void PaintSkinnedWindow(vcl::TWinControl* control, rtl::TMessage& message, TRdSkinClass* skin,
                        int colourAlpha) {
    control->SetDoubleBuffered(true);
    TStateFlag customPaint(control, vcl::csCustomPaint);
    skin->SetDrawParentBg(skin->DrawScale() < 100 || skin->DrawAlpha() < 255 || colourAlpha < 255);
    RdWindowedPaint(control, message, skin);
}

} // namespace skin
