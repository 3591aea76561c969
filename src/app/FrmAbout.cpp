#include "app/FrmAbout.h"

#include "app/SystemRoutines.h"
#include "platform/rtl/Published.h"
#include "platform/win/user/WinUser.h"
#include "skin/controls/RdFormSkin.h"
#include "skin/controls/RdImageButton.h"
#include "skin/controls/RdLabel.h"
#include "skin/framework/RdImage.h"

namespace app {

namespace {

// SC_MOVE combined with HTCAPTION: the system's move loop, as if the press
// had been on a caption.
constexpr win::WPARAM SC_DRAGMOVE = 0xF012;

} // namespace

// The link's place in the form centres the host name it was designed with
// under the logo; the caption is the host this program was built for, which
// the label's auto size makes wider or narrower, so it is centred again.
void TfrmAbout::DoCreate() {
    if (lbl_URL)
        lbl_URL->SetLeft((ClientWidth() - lbl_URL->Width()) / 2);
    TForm::DoCreate();
}

void TfrmAbout::img_BGMouseDown(rtl::TObject* /*sender*/, vcl::TMouseButton /*button*/,
                                vcl::TShiftState /*shift*/, int /*x*/, int /*y*/) {
    win::ReleaseCapture();
    win::SendMessageW(Handle(), win::WM_SYSCOMMAND, SC_DRAGMOVE, 0);
}

void TfrmAbout::lbl_URLClick(rtl::TObject* /*sender*/) {
    OpenURL(LUMORA_SITE_URL, win::SW_SHOWNORMAL, nullptr, u"open", u"", u"");
}

void TfrmAbout::btn_CloseClick(rtl::TObject* /*sender*/) {
    Close();
}

RTL_IMPLEMENT_CLASS(TfrmAbout)
RTL_PUBLISHED(TfrmAbout) {
    Field(u"img_BG", &TfrmAbout::img_BG);
    Field(u"btn_Close", &TfrmAbout::btn_Close);
    Field(u"lbl_Title", &TfrmAbout::lbl_Title);
    Field(u"img_About", &TfrmAbout::img_About);
    Field(u"lbl_URL", &TfrmAbout::lbl_URL);
    Field(u"formSkin_Main", &TfrmAbout::formSkin_Main);
    Method(u"img_BGMouseDown", &TfrmAbout::img_BGMouseDown);
    Method(u"lbl_URLClick", &TfrmAbout::lbl_URLClick);
    Method(u"btn_CloseClick", &TfrmAbout::btn_CloseClick);
}

} // namespace app
