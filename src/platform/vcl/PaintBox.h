#pragma once

// TPaintBox: a non-windowed area its owner draws on in OnPaint.

#include "platform/vcl/GraphicControl.h"

namespace vcl {

class TPaintBox : public TGraphicControl {
    RTL_CLASS(TPaintBox, TGraphicControl)
public:
    explicit TPaintBox(rtl::TComponent* owner);

    rtl::TNotifyEvent OnPaint;

protected:
    void Paint() override;
};

} // namespace vcl
