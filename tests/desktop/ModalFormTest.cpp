// A modal dialog over its owner form on the GTK desktop: it opens centred on
// the owner, the owner takes no input while it is open, and after it closes
// the owner is enabled and shows again where the dialog was. The screen
// while the dialog is open is kept as artifacts/desktop/ModalDialog.png.

#include "desktop/GtkDesktopTest.h"
#include "desktop/XInput.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"

namespace desktop_test {
namespace {

using namespace std::chrono_literals;

constexpr win::COLORREF kOwnerColor = win::RGB(200, 30, 30);
constexpr win::COLORREF kDialogColor = win::RGB(30, 30, 200);
constexpr win::UINT WM_END_DIALOG = win::WM_USER + 11;

// A borderless form of one colour that counts the clicks it receives.
class TPlainForm : public vcl::TForm {
public:
    TPlainForm(rtl::TComponent* owner, win::COLORREF color) : vcl::TForm(owner, TCreateNew{}) {
        SetBorderStyle(vcl::form_enums::bsNone);
        SetColor(static_cast<vcl::TColor>(color));
        OnMouseDown = vcl::TMouseEvent(this, &TPlainForm::Pressed);
    }
    int Clicks = 0;

    void WndProc(rtl::TMessage& message) override {
        if (message.Msg == WM_END_DIALOG) {
            SetModalResult(static_cast<vcl::TModalResult>(message.WParam));
            return;
        }
        vcl::TForm::WndProc(message);
    }

private:
    void Pressed(rtl::TObject*, vcl::TMouseButton, vcl::TShiftState, int, int) { ++Clicks; }
};

class ModalFormTest : public GtkDesktopTest {};

TEST_F(ModalFormTest, AModalDialogOverItsOwnerBlocksTheOwnerUntilItCloses) {
    auto* owner = new TPlainForm(nullptr, kOwnerColor);
    owner->SetPosition(vcl::poDesigned);
    owner->SetBounds(100, 100, 400, 300);
    owner->Show();
    ASSERT_TRUE(WaitForPixel(150, 150, RgbOf(kOwnerColor), 8));

    auto* dialog = new TPlainForm(owner, kDialogColor);
    dialog->SetBounds(0, 0, 200, 100);
    dialog->SetPosition(vcl::poOwnerFormCenter);
    // What the test checks while the dialog is modal, from inside its loop.
    bool checked = false;
    bool dialogShown = false;
    bool ownerEnabled = true;
    int ownerClicks = -1;
    std::string saved;
    struct TProbe : rtl::TObject {
        std::function<void()> Run;
        void Activated(rtl::TObject*) {
            if (Run) {
                auto run = std::move(Run);
                Run = nullptr;
                run();
            }
        }
    } probe;
    probe.Run = [&] {
        checked = true;
        // Centred on the owner: (100 + (400 - 200) / 2, 100 + (300 - 100) / 2).
        dialogShown = WaitForPixel(210, 210, RgbOf(kDialogColor), 8) &&
                      WaitForPixel(390, 290, RgbOf(kDialogColor), 8) &&
                      WaitForPixel(195, 195, RgbOf(kOwnerColor), 8);
        ownerEnabled = win::IsWindowEnabled(owner->Handle()) != 0;
        saved = SaveArtifact(GrabScreen(), "ModalDialog");
        TXInput input;
        if (input.Ready()) {
            input.MoveTo(130, 380);
            input.Click(1);
            PumpFor(200ms);
            ownerClicks = owner->Clicks;
        }
        win::PostMessageW(dialog->Handle(), WM_END_DIALOG, vcl::mrOk, 0);
    };
    dialog->OnActivate = rtl::TNotifyEvent(&probe, &TProbe::Activated);
    EXPECT_EQ(dialog->ShowModal(), vcl::mrOk);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(dialogShown) << "the dialog did not show centred on its owner; the screen is in " << saved;
    EXPECT_FALSE(ownerEnabled) << "the owner stayed enabled under the modal dialog";
    EXPECT_EQ(ownerClicks, 0) << "a click on the owner reached it while the dialog was open";

    // Closed: the owner is enabled, shows again where the dialog was, and takes clicks.
    EXPECT_TRUE(win::IsWindowEnabled(owner->Handle()));
    EXPECT_TRUE(WaitForPixel(300, 250, RgbOf(kOwnerColor), 8));
    TXInput input;
    if (input.Ready()) {
        input.MoveTo(130, 380);
        input.Click(1);
        EXPECT_TRUE(PumpUntil([&] { return owner->Clicks == 1; }, 2s));
    }
    owner->Free();
}

} // namespace
} // namespace desktop_test
