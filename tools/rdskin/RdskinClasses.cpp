/*
 * Registers nine component classes by their class objects, so they can be named in skin and form
 * files.
 */
#include "RdskinClasses.h"

#include "platform/vcl/Shape.h"
#include "skin/controls/RdFormSkin.h"
#include "skin/controls/RdImageButton.h"
#include "skin/controls/RdLabel.h"
#include "skin/framework/RdCustomControl.h"
#include "skin/framework/RdImage.h"
#include "skin/framework/RdPaintBox.h"
#include "skin/framework/RdPanel.h"
#include "skin/resources/RdTimer.h"

namespace rdskin {

namespace {

// The fold expression calls RegisterClass once for each listed type, in order.
template <typename... T>
void Register() {
    (rtl::RegisterClass(T::StaticClass()), ...);
}

} // namespace

void RegisterSkinClasses() {
    Register<skin::TRdImage, skin::TRdPaintBox, skin::TRdPanel, skin::TRdCustomControl, skin::TRdLabel,
             skin::TRdImageButton, skin::TRdFormSkin, skin::TRdTimer, vcl::TShape>();
}

} // namespace rdskin
