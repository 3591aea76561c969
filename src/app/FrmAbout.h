#pragma once

// TfrmAbout: the small frameless About window with the product logo and a
// link to the public web site. The main window creates it owned by itself,
// shows it modally and frees it. Everything it shows comes from its form
// resource ("TFRMABOUT"): the form skin gives it its rounded region, the
// corner arcs over that region's jagged edge and a start without a black
// flash.

#include "platform/vcl/ControlTypes.h"
#include "platform/vcl/Form.h"

namespace skin {
class TRdFormSkin;
class TRdImage;
class TRdImageButton;
class TRdLabel;
} // namespace skin

namespace app {

class TfrmAbout : public vcl::TForm {
    RTL_CLASS(TfrmAbout, vcl::TForm)
public:
    using TForm::TForm;

    // Components of the form resource, set as the reader creates them.
    skin::TRdImage* img_BG = nullptr;
    skin::TRdImageButton* btn_Close = nullptr;
    skin::TRdLabel* lbl_Title = nullptr;
    skin::TRdImage* img_About = nullptr;
    skin::TRdLabel* lbl_URL = nullptr;
    skin::TRdFormSkin* formSkin_Main = nullptr;

    // Pressing any button on the background, the title or the logo drags
    // the window: the window has no caption of its own.
    void img_BGMouseDown(rtl::TObject* sender, vcl::TMouseButton button, vcl::TShiftState shift, int x,
                         int y);
    // Opens the public web site in the user's browser; the window stays.
    void lbl_URLClick(rtl::TObject* sender);
    void btn_CloseClick(rtl::TObject* sender);

protected:
    void DoCreate() override;
};

} // namespace app
