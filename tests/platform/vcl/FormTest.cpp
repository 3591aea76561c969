// Forms on a headless desktop: creation from the form resource, the window
// they make (style, owner, class name, layered attributes through the patch
// point), where they show, the show order, modal runs, the ways they close,
// activation and F1.

#include "platform/vcl/Form.h"

#include "FormResources.h"
#include "platform/rtl/Published.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/ApplicationInternals.h"
#include "platform/vcl/GraphicControl.h"
#include "platform/vcl/Icon.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/Screen.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/Desktop.h"
#include "platform/win/user/UserTesting.h"
#include "platform/win/user/WinUser.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vcl {

using TLog = std::vector<std::string>;

// The program's main form is named so; its window class carries the name.
class TfrmLumoraAI : public TForm {
    RTL_CLASS(TfrmLumoraAI, TForm)
public:
    using TForm::TForm;
};
RTL_IMPLEMENT_CLASS(TfrmLumoraAI)
RTL_PUBLISHED(TfrmLumoraAI) {}

// A form with a form resource; OnCreate sees what the resource set.
class TStreamedForm : public TForm {
    RTL_CLASS(TStreamedForm, TForm)
public:
    // The handler is hooked in the constructor body, so it is in place when OnCreate fires and can
    // see what the resource had applied by then.
    explicit TStreamedForm(rtl::TComponent* owner) : TForm(owner) {
        OnCreate = rtl::TNotifyEvent(this, &TStreamedForm::Created);
    }
    String CaptionAtCreate;
    // Starts true, so the test's expectation of false also proves that Created ran.
    bool CreatedVisible = true;

private:
    // Records the caption and whether the window already existed and was visible at OnCreate time;
    // the window appearing later comes from the resource's Visible = True.
    void Created(rtl::TObject*) {
        CaptionAtCreate = Caption();
        CreatedVisible = HandleAllocated() && win::IsWindowVisible(WindowHandle());
    }
};
RTL_IMPLEMENT_CLASS(TStreamedForm)
RTL_PUBLISHED(TStreamedForm) {}

// No resource carries this one's name.
class TUnstreamedForm : public TForm {
    RTL_CLASS(TUnstreamedForm, TForm)
public:
    using TForm::TForm;
};
RTL_IMPLEMENT_CLASS(TUnstreamedForm)
RTL_PUBLISHED(TUnstreamedForm) {}

namespace {

// A private message number above WM_USER that only TLoggedForm::WndProc answers; its WParam
// carries the modal result to set.
constexpr win::UINT WM_TEST_RESULT = win::WM_USER + 7;

// Formats a rectangle as (left,top,right,bottom), so a failed comparison prints all four edges at
// once.
std::string Str(const TRect& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

// A form that logs its events and answers WM_TEST_RESULT by setting its modal result.
class TLoggedForm : public TForm {
public:
    // TCreateNew skips the resource lookup, which would throw for this class as it does for
    // TUnstreamedForm; bsNone and poDesigned keep the form frameless and at the bounds the test
    // gives unless a test sets another position.
    TLoggedForm(rtl::TComponent* owner, const char* name, TLog& log) : TForm(owner, TCreateNew{}), FLog(log) {
        FName = name;
        OnShow = rtl::TNotifyEvent(this, &TLoggedForm::Shown);
        OnHide = rtl::TNotifyEvent(this, &TLoggedForm::Hidden);
        OnActivate = rtl::TNotifyEvent(this, &TLoggedForm::Activated);
        OnDeactivate = rtl::TNotifyEvent(this, &TLoggedForm::Deactivated);
        OnCloseQuery = TCloseQueryEvent(this, &TLoggedForm::Querying);
        OnClose = TCloseEvent(this, &TLoggedForm::Closing);
        SetBorderStyle(form_enums::bsNone);
        SetPosition(poDesigned);
    }
    // Logs its own destruction, so a test can see when caFree actually deleted the form.
    ~TLoggedForm() override { FLog.push_back(FName + " destroyed"); }

    // Read by Querying and Closing on every close, so a test can change the answers between
    // closes.
    bool AllowClose = true;
    TCloseAction Action = caHide;
    // Windows whose enabled state Shown samples, in this order, into EnabledAtShow; each OnShow
    // appends one entry per watched window.
    std::vector<win::HWND> WatchedAtShow;
    std::vector<bool> EnabledAtShow;
    bool VisibleAtShow = true;

    // Catches WM_TEST_RESULT before the form's own handling; when posted before ShowModal, the
    // modal loop delivers it and the loop ends with that result.
    void WndProc(rtl::TMessage& message) override {
        if (message.Msg == WM_TEST_RESULT) {
            SetModalResult(static_cast<TModalResult>(message.WParam));
            return;
        }
        TForm::WndProc(message);
    }

private:
    // Samples visibility and the watched windows' enabled state at the moment OnShow fires, which
    // is what the ordering tests check.
    void Shown(rtl::TObject*) {
        FLog.push_back(FName + " OnShow");
        VisibleAtShow = win::IsWindowVisible(WindowHandle()) != 0;
        for (win::HWND hwnd : WatchedAtShow)
            EnabledAtShow.push_back(win::IsWindowEnabled(hwnd) != 0);
    }
    void Hidden(rtl::TObject*) { FLog.push_back(FName + " OnHide"); }
    void Activated(rtl::TObject*) { FLog.push_back(FName + " OnActivate"); }
    void Deactivated(rtl::TObject*) { FLog.push_back(FName + " OnDeactivate"); }
    // Both close handlers log first and then hand back the test's configured answer through the
    // reference parameter.
    void Querying(rtl::TObject*, bool& canClose) {
        FLog.push_back(FName + " OnCloseQuery");
        canClose = AllowClose;
    }
    void Closing(rtl::TObject*, TCloseAction& action) {
        FLog.push_back(FName + " OnClose");
        action = Action;
    }

    TLog& FLog;
    std::string FName;
};

// The form resources: the main form's, as the program carries one, and a richer one.
void RegisterFormResources() {
    // The static initialiser runs once per process, so the SetUp of every test registers each
    // resource only once; RegisterForm keeps the bytes alive.
    static const bool registered = [] {
        // The resource is named after the class in upper case; its text sets Visible, alpha
        // blending and a PixelsPerInch other than the one the test expects back.
        test::RegisterForm(u"TSTREAMEDFORM",
                           "object StreamedForm: TStreamedForm\n"
                           "  Left = 30\n  Top = 40\n  BorderStyle = bsNone\n"
                           "  Caption = 'From the resource'\n  ClientWidth = 520\n"
                           "  ClientHeight = 300\n  AlphaBlend = True\n  AlphaBlendValue = 0\n"
                           "  Position = poOwnerFormCenter\n  Scaled = False\n"
                           "  PixelsPerInch = 120\n  TextHeight = 15\n  ScreenSnap = True\n"
                           "  GlassFrame.Enabled = True\n  GlassFrame.Top = 4\n"
                           "  Visible = True\n"
                           "end\n");
        test::RegisterForm(u"TFRMLUMORAAI", "object frmLumoraAI: TfrmLumoraAI\n  BorderStyle = bsNone\n"
                                            "  Caption = 'Lumora AI'\n  Position = poDesigned\nend\n");
        return true;
    }();
    static_cast<void>(registered);
}

class FormTest : public testing::Test {
protected:
    // Every test starts from a fresh window manager and monitor list; the terminated flag is
    // cleared because the close test runs Application->Run until it terminates.
    void SetUp() override {
        RegisterFormResources();
        win::ResetWindowManager();
        Screen->ResetMonitors();
        TApplicationInternals::ClearTerminated(Application);
        Application->SetMainFormOnTaskBar(false);
        HelpRequests().clear();
    }
    // Frees every form the test put in FForms, then processes messages so anything posted during
    // the test is handled before the next test resets the window manager.
    void TearDown() override {
        for (TCustomForm* form : FForms)
            form->Free();
        Application->SetMainFormOnTaskBar(false);
        Application->ProcessMessages();
    }
    // Bounds come as left, top, right, bottom and are turned into width and height: the default
    // Rect(100, 100, 400, 300) gives a 300 x 200 form at (100, 100).
    TLoggedForm* Make(const char* name, TRect bounds = Rect(100, 100, 400, 300)) {
        auto* form = new TLoggedForm(nullptr, name, FLog);
        form->SetBounds(bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top);
        FForms.push_back(form);
        return form;
    }
    // Asking for Handle() creates the window if it does not exist yet.
    TRect WindowRect(TCustomForm* form) {
        TRect r{};
        win::GetWindowRect(form->Handle(), &r);
        return r;
    }

    TLog FLog;
    std::vector<TCustomForm*> FForms;
};

TEST_F(FormTest, AFormIsStreamedFromItsResourceBeforeOnCreate) {
    // rtl::New runs the constructor and the streaming from the TSTREAMEDFORM resource; the form
    // goes into FForms so TearDown frees it.
    auto* form = rtl::New<TStreamedForm>(nullptr);
    FForms.push_back(form);
    EXPECT_EQ(form->Name(), u"StreamedForm");
    EXPECT_EQ(form->CaptionAtCreate, u"From the resource");
    // With bsNone there is no frame, so the resource's ClientWidth 520 and ClientHeight 300 come
    // back as Width and Height.
    EXPECT_EQ(form->Width(), 520);
    EXPECT_EQ(form->Height(), 300);
    EXPECT_EQ(form->BorderStyle(), form_enums::bsNone);
    EXPECT_TRUE(form->AlphaBlend());
    EXPECT_EQ(form->AlphaBlendValue(), 0);
    EXPECT_EQ(form->Position(), poOwnerFormCenter);
    EXPECT_FALSE(form->Scaled());
    EXPECT_EQ(form->PixelsPerInch(), 96) << "the forms are never scaled";
    EXPECT_TRUE(form->ScreenSnap());
    EXPECT_TRUE(form->GlassFrame()->Enabled());
    EXPECT_EQ(form->GlassFrame()->Top(), 4);
    // "Visible = True" shows the form once it is made, after OnCreate.
    EXPECT_FALSE(form->CreatedVisible);
    EXPECT_TRUE(win::IsWindowVisible(form->Handle()));
    // The newest form is expected last in the screen's form list.
    EXPECT_EQ(Screen->CustomForms(Screen->CustomFormCount() - 1), form);

    // With no resource for its class the constructor throws EResNotFound, so ADD_FAILURE is
    // reached only if construction succeeds.
    try {
        static_cast<void>(rtl::New<TUnstreamedForm>(nullptr));
        ADD_FAILURE() << "a form without a resource was made";
    } catch (const rtl::EResNotFound& e) {
        EXPECT_EQ(e.Message(), u"Resource TUnstreamedForm not found");
    }
    // CreateNew reads nothing.
    auto* empty = new TUnstreamedForm(nullptr, TCustomForm::TCreateNew{});
    EXPECT_EQ(empty->Width(), 320);
    empty->Free();
}

TEST_F(FormTest, WindowStyleFollowsBorderStyleAndFormStyle) {
    // For each border and form style pair, every StyleOn bit must be set, no StyleOff bit may be
    // set, and every ExOn bit must be set in the extended style; a zero mask checks nothing.
    struct TCase {
        TFormBorderStyle Border;
        TFormStyle Style;
        win::DWORD StyleOn, StyleOff, ExOn;
    };
    const TCase cases[] = {
        {form_enums::bsNone, fsNormal, win::WS_POPUP | win::WS_CLIPCHILDREN, win::WS_CAPTION | win::WS_CHILD,
         0},
        {form_enums::bsSizeable, fsNormal, win::WS_CAPTION | win::WS_THICKFRAME | win::WS_SYSMENU,
         win::WS_POPUP, 0},
        {form_enums::bsDialog, fsNormal, win::WS_POPUP | win::WS_CAPTION, win::WS_THICKFRAME,
         win::WS_EX_DLGMODALFRAME},
        {form_enums::bsToolWindow, fsNormal, win::WS_CAPTION, win::WS_THICKFRAME, win::WS_EX_TOOLWINDOW},
        {form_enums::bsNone, fsStayOnTop, win::WS_POPUP, 0, win::WS_EX_TOPMOST},
    };
    for (const TCase& c : cases) {
        auto* form = new TForm(nullptr, TCustomForm::TCreateNew{});
        form->SetBorderStyle(c.Border);
        form->SetFormStyle(c.Style);
        // Reading through Handle() creates the window if needed, so the checks see the styles of a
        // real window made after both setters ran.
        const auto style = static_cast<win::DWORD>(win::GetWindowLongW(form->Handle(), win::GWL_STYLE));
        const auto ex = static_cast<win::DWORD>(win::GetWindowLongW(form->Handle(), win::GWL_EXSTYLE));
        EXPECT_EQ(style & c.StyleOn, c.StyleOn) << c.Border;
        EXPECT_EQ(style & c.StyleOff, 0u) << c.Border;
        EXPECT_EQ(ex & c.ExOn, c.ExOn) << c.Border;
        form->Free();
    }
    // Without a window the client area is the bounds less the frame to come.
    auto* framed = new TForm(nullptr, TCustomForm::TCreateNew{});
    framed->SetClientWidth(400);
    framed->SetClientHeight(300);
    // The default border adds a frame, so Width exceeds the 400 asked for while ClientWidth still
    // reports 400; creating the window must change neither client size.
    EXPECT_GT(framed->Width(), 400);
    EXPECT_EQ(framed->ClientWidth(), 400);
    static_cast<void>(framed->Handle());
    EXPECT_EQ(framed->ClientWidth(), 400);
    EXPECT_EQ(framed->ClientHeight(), 300);
    framed->Free();
}

TEST_F(FormTest, MainFormClassNamesItsWindowAndStandsOnTheTaskBar) {
    // Switched on before CreateForm, so the main form is made with WS_EX_APPWINDOW and no owner
    // window.
    Application->SetMainFormOnTaskBar(true);
    TfrmLumoraAI* main = nullptr;
    // CreateForm fills in main, and as the first form created it becomes Application's main form.
    Application->CreateForm(main);
    FForms.push_back(main);
    ASSERT_EQ(Application->MainForm(), main);
    ASSERT_TRUE(main->HandleAllocated()) << "the main form's window is made at once";
    char16_t name[64]{};
    win::GetClassNameW(main->WindowHandle(), name, 64);
    EXPECT_EQ(String(name), u"TfrmLumoraAI");
    // The window is found by the form's class name together with the caption from the resource.
    EXPECT_EQ(win::FindWindowW(u"TfrmLumoraAI", u"Lumora AI"), main->WindowHandle());
    EXPECT_EQ(win::GetWindow(main->WindowHandle(), win::GW_OWNER), nullptr);
    EXPECT_TRUE(win::GetWindowLongW(main->WindowHandle(), win::GWL_EXSTYLE) & win::WS_EX_APPWINDOW);

    // Other forms belong to the main form; without the task-bar switch, to the application window.
    TLoggedForm* dialog = Make("Dialog");
    EXPECT_EQ(win::GetWindow(dialog->Handle(), win::GW_OWNER), main->WindowHandle());
    EXPECT_FALSE(win::GetWindowLongW(dialog->Handle(), win::GWL_EXSTYLE) & win::WS_EX_APPWINDOW);
    Application->SetMainFormOnTaskBar(false);
    TLoggedForm* other = Make("Other");
    EXPECT_EQ(win::GetWindow(other->Handle(), win::GW_OWNER), Application->Handle());

    TStreamedForm* second = nullptr;
    // A second CreateForm leaves MainForm unchanged and makes Application the new form's owner.
    Application->CreateForm(second);
    FForms.push_back(second);
    EXPECT_EQ(Application->MainForm(), main) << "only the first form becomes the main form";
    EXPECT_EQ(second->Owner(), Application);
}

// WM_GETICON with ICON_BIG returns the big icon's handle, or null when none is set.
win::HICON BigIcon(win::HWND window) {
    return reinterpret_cast<win::HICON>(win::SendMessageW(window, win::WM_GETICON, win::ICON_BIG, 0));
}

TEST_F(FormTest, EveryFormsWindowShowsTheApplicationsIcon) {
    TfrmLumoraAI* main = nullptr;
    Application->CreateForm(main);
    FForms.push_back(main);
    EXPECT_EQ(BigIcon(main->WindowHandle()), nullptr) << "no icon while the application's is empty";

    // Builds a 16 x 16 icon from a 32-bit colour bitmap and a 1-bit mask; the bitmaps are deleted
    // once the icon is made, so the icon must not depend on them.
    win::ICONINFO info{};
    info.fIcon = 1;
    info.hbmColor = win::CreateBitmap(16, 16, 1, 32, nullptr);
    info.hbmMask = win::CreateBitmap(16, 16, 1, 1, nullptr);
    Application->Icon()->SetHandle(win::CreateIconIndirect(&info));
    win::DeleteObject(info.hbmColor);
    win::DeleteObject(info.hbmMask);
    // Setting the application icon is expected to reach the application window, the existing main
    // form and any form created afterwards.
    const win::HICON icon = Application->IconHandle();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(BigIcon(Application->Handle()), icon);
    EXPECT_EQ(BigIcon(main->WindowHandle()), icon) << "the main form changes at once";
    EXPECT_EQ(BigIcon(Make("Later")->Handle()), icon) << "a form made later takes it with its window";

    // Clearing the application's icon must clear it from the main form again.
    Application->Icon()->SetHandle(nullptr);
    EXPECT_EQ(BigIcon(main->WindowHandle()), nullptr);
}

// Records each call of the layered-attributes patch point, then chains.
struct TLayeredSpy {
    // Counts every call made through the patch point since the test reset it.
    static inline int Calls = 0;
    // The slot's previous function, as returned by Exchange; Replacement forwards to it so the
    // form still applies its attributes, and the test puts it back at the end.
    static inline void (*Saved)(TCustomForm*) = nullptr;
    static void Replacement(TCustomForm* form) {
        ++Calls;
        Saved(form);
    }
};

TEST_F(FormTest, LayeredAttributesGoThroughThePatchPointOnCreationAndEachChange) {
    TLayeredSpy::Calls = 0;
    // Installs the spy before any form exists, so the count covers both the setters and the
    // window's creation.
    TLayeredSpy::Saved = TCustomForm::SetLayeredAttribsSlot.Exchange(&TLayeredSpy::Replacement);
    TLoggedForm* form = Make("Layered");
    form->SetAlphaBlend(true);
    form->SetAlphaBlendValue(0);
    EXPECT_EQ(TLayeredSpy::Calls, 2) << "the setters call it, also before the window exists";
    static_cast<void>(form->Handle());
    EXPECT_EQ(TLayeredSpy::Calls, 3) << "the window's creation applies them";
    // Starts at 99 so that a read which leaves it untouched cannot pass as alpha 0.
    win::BYTE alpha = 99;
    win::DWORD flags = 0;
    ASSERT_TRUE(win::GetLayeredWindowAttributes(form->Handle(), nullptr, &alpha, &flags));
    EXPECT_EQ(alpha, 0);
    EXPECT_EQ(flags, win::LWA_ALPHA);
    EXPECT_TRUE(win::GetWindowLongW(form->Handle(), win::GWL_EXSTYLE) & win::WS_EX_LAYERED);

    // Raising the value on the live window is how the main window becomes visible.
    form->SetAlphaBlendValue(255);
    EXPECT_EQ(TLayeredSpy::Calls, 4);
    ASSERT_TRUE(win::GetLayeredWindowAttributes(form->Handle(), nullptr, &alpha, &flags));
    EXPECT_EQ(alpha, 255);
    // Setting the same value again must not reach the patch point, so the count stays at 4.
    form->SetAlphaBlendValue(255);
    EXPECT_EQ(TLayeredSpy::Calls, 4) << "an unchanged value does nothing";
    // The colour key is stored first and then switched on, which adds LWA_COLORKEY to LWA_ALPHA in
    // the window's attributes.
    form->SetTransparentColorValue(0x00FF00);
    form->SetTransparentColor(true);
    win::COLORREF key = 0;
    ASSERT_TRUE(win::GetLayeredWindowAttributes(form->Handle(), &key, &alpha, &flags));
    EXPECT_EQ(key, 0x00FF00u);
    EXPECT_EQ(flags, win::LWA_ALPHA | win::LWA_COLORKEY);
    // With both the colour key and alpha blending off, the window loses WS_EX_LAYERED.
    form->SetTransparentColor(false);
    form->SetAlphaBlend(false);
    EXPECT_FALSE(win::GetWindowLongW(form->Handle(), win::GWL_EXSTYLE) & win::WS_EX_LAYERED);
    // Puts the original function back so later tests run without the spy.
    TCustomForm::SetLayeredAttribsSlot.Exchange(TLayeredSpy::Saved);
}

TEST_F(FormTest, OnShowRunsBeforeTheWindowAppearsAndOnHideWhenItGoes) {
    // OnShow sees the window still hidden, and showing also activates the form, so the log has
    // OnActivate between OnShow and OnHide.
    TLoggedForm* form = Make("Form");
    form->Show();
    EXPECT_FALSE(form->VisibleAtShow);
    EXPECT_TRUE(win::IsWindowVisible(form->Handle()));
    EXPECT_TRUE(form->Showing());
    form->Hide();
    EXPECT_FALSE(win::IsWindowVisible(form->Handle()));
    EXPECT_EQ(FLog, (TLog{"Form OnShow", "Form OnActivate", "Form OnHide"}));
}

TEST_F(FormTest, PositionCentresOnThePrimaryMonitorOrOnTheOwnerInsideTheDesktop) {
    // A primary monitor of 1920 x 1080 with a 1920 x 1040 work area, and a 1280 x 1024 monitor to
    // its left, so the desktop spans x from -1280 to 1920.
    win::HeadlessDisplay().SetMonitors({{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true, u"DISPLAY1"},
                                        {{-1280, 0, 0, 1024}, {-1280, 0, 0, 1024}, false, u"DISPLAY2"}});
    // The new monitors go to the window manager first and are then reloaded by Screen.
    win::ApplyDisplayChange();
    Screen->ResetMonitors();
    TLoggedForm* centred = Make("Centred", Rect(0, 0, 300, 200));
    centred->SetPosition(poScreenCenter);
    centred->Show();
    // Centring uses the monitor's full bounds, not its work area: x = (1920 - 300) / 2 = 810 and y
    // = (1080 - 200) / 2 = 440.
    EXPECT_EQ(Str(WindowRect(centred)), Str(Rect(810, 440, 1110, 640)));

    struct TCase {
        TRect Owner;
        TRect Expected;
    };
    // The dialog is 200 x 100. Owner centre (300, 250) gives (200, 200, 400, 300). Centre (2000,
    // 1150) gives (1900, 1100, 2100, 1200), moved left and up to end at 1920 and 1080. Centre
    // (-1350, -150) gives (-1450, -200, -1250, -100), moved right and down to start at -1280 and
    // 0.
    const TCase cases[] = {
        {Rect(100, 100, 500, 400), Rect(200, 200, 400, 300)},         // centred on the owner
        {Rect(1800, 1000, 2200, 1300), Rect(1720, 980, 1920, 1080)},  // pushed back from right and bottom
        {Rect(-1400, -200, -1300, -100), Rect(-1280, 0, -1080, 100)}, // from the left and top of the desktop
    };
    for (const TCase& c : cases) {
        TLoggedForm* owner = Make("Owner", c.Owner);
        owner->Show();
        // Owned by the owner form and not put in FForms, so it goes when TearDown frees its owner.
        auto* dialog = new TLoggedForm(owner, "Dialog", FLog);
        dialog->SetBounds(0, 0, 200, 100);
        dialog->SetPosition(poOwnerFormCenter);
        dialog->Show();
        EXPECT_EQ(Str(WindowRect(dialog)), Str(c.Expected)) << "owner " << Str(c.Owner);
        dialog->Hide();
        owner->Hide();
    }
}

TEST_F(FormTest, DefaultMonitorMovesTheFormToTheMainFormsMonitor) {
    // The second monitor, 1280 x 1024, lies right of the primary and holds the main form, which is
    // placed at x = 2000.
    win::HeadlessDisplay().SetMonitors({{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true, u"DISPLAY1"},
                                        {{1920, 0, 3200, 1024}, {1920, 0, 3200, 1024}, false, u"DISPLAY2"}});
    win::ApplyDisplayChange();
    Screen->ResetMonitors();
    TfrmLumoraAI* main = nullptr;
    Application->CreateForm(main);
    FForms.push_back(main);
    main->SetBorderStyle(form_enums::bsNone);
    main->SetBounds(2000, 100, 400, 300);
    TLoggedForm* form = Make("Form", Rect(0, 0, 300, 200));
    form->SetPosition(poScreenCenter);
    // dmMainForm centres on the main form's monitor: x = 1920 + (1280 - 300) / 2 = 2410 and y =
    // (1024 - 200) / 2 = 412.
    form->SetDefaultMonitor(dmMainForm);
    form->Show();
    EXPECT_EQ(Str(WindowRect(form)), Str(Rect(2410, 412, 2710, 612)));
}

TEST_F(FormTest, WindowStateFollowsTheWindow) {
    TLoggedForm* form = Make("Form");
    form->Show();
    // Changes made straight through ShowWindow must show in WindowState; the last step checks the
    // opposite direction.
    win::ShowWindow(form->Handle(), win::SW_MAXIMIZE);
    EXPECT_EQ(form->WindowState(), wsMaximized);
    win::ShowWindow(form->Handle(), win::SW_RESTORE);
    EXPECT_EQ(form->WindowState(), wsNormal);
    win::ShowWindow(form->Handle(), win::SW_MINIMIZE);
    EXPECT_EQ(form->WindowState(), wsMinimized);
    win::ShowWindow(form->Handle(), win::SW_RESTORE);
    EXPECT_EQ(form->WindowState(), wsNormal);
    form->SetWindowState(wsMinimized);
    EXPECT_TRUE(win::IsIconic(form->Handle()));
}

TEST_F(FormTest, ShowModalDisablesTheOtherWindowsAndReturnsTheModalResult) {
    TLoggedForm* main = Make("Main");
    TLoggedForm* side = Make("Side", Rect(500, 100, 600, 200));
    // Disabled is disabled before the modal run and must still be disabled after it.
    TLoggedForm* disabled = Make("Disabled", Rect(700, 100, 800, 200));
    main->Show();
    side->Show();
    disabled->Show();
    win::EnableWindow(disabled->Handle(), 0);
    // Showing Main again makes it the active form before the dialog takes over.
    main->Show();
    TLoggedForm* dialog = Make("Dialog", Rect(150, 150, 250, 250));
    dialog->WatchedAtShow = {main->Handle(), side->Handle()};
    // Clearing OnShow keeps the dialog from logging it, so the log holds only the activation and
    // close events.
    dialog->OnShow = rtl::TNotifyEvent();
    // The dialog's first message inside the loop sets the result.
    win::PostMessageW(dialog->Handle(), WM_TEST_RESULT, mrOk, 0);
    // Cleared after the setup shows, so only the modal run's events are compared.
    FLog.clear();
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    // The explicit CM_ACTIVATE and CM_DEACTIVATE of the modal run come on top of the activation's.
    EXPECT_EQ(FLog, (TLog{"Main OnDeactivate", "Dialog OnActivate", "Dialog OnActivate",
                          "Dialog OnCloseQuery", "Dialog OnClose", "Dialog OnDeactivate", "Dialog OnHide",
                          "Dialog OnDeactivate", "Main OnActivate"}));
    EXPECT_FALSE(dialog->Visible());
    // Leaving the modal run re-enables the windows it disabled, and only those.
    EXPECT_TRUE(win::IsWindowEnabled(main->Handle()));
    EXPECT_TRUE(win::IsWindowEnabled(side->Handle()));
    EXPECT_FALSE(win::IsWindowEnabled(disabled->Handle())) << "a window disabled before stays disabled";
    EXPECT_EQ(win::GetActiveWindow(), main->Handle());
    EXPECT_FALSE(dialog->FormState().Contains(fsModal));

    // While modal, the others were disabled: OnShow runs inside the modal run.
    TLoggedForm* second = Make("Second", Rect(150, 150, 250, 250));
    second->WatchedAtShow = {main->Handle(), side->Handle()};
    // Second keeps its OnShow, which samples Main and Side while the modal run has them disabled.
    win::PostMessageW(second->Handle(), WM_TEST_RESULT, mrYes, 0);
    EXPECT_EQ(second->ShowModal(), mrYes);
    EXPECT_EQ(second->EnabledAtShow, (std::vector<bool>{false, false}));

    // ShowModal on a form that is already visible throws EInvalidOperation.
    try {
        static_cast<void>(main->ShowModal());
        ADD_FAILURE();
    } catch (const rtl::EInvalidOperation& e) {
        EXPECT_EQ(e.Message(), u"Cannot make a visible window modal");
    }
}

TEST_F(FormTest, ClosePathsAskCloseQueryAndFollowTheCloseAction) {
    TLoggedForm* form = Make("Form");
    // Shows the form, sets both answers, clears the log and delivers a WM_CLOSE through the
    // message loop.
    auto closeWith = [&](bool allow, TCloseAction action) {
        form->Show();
        form->AllowClose = allow;
        form->Action = action;
        FLog.clear();
        win::PostMessageW(form->Handle(), win::WM_CLOSE, 0, 0);
        Application->ProcessMessages();
    };
    // Refused by CloseQuery, so OnClose is never asked and the form stays visible.
    closeWith(false, caHide);
    EXPECT_EQ(FLog, (TLog{"Form OnCloseQuery"}));
    EXPECT_TRUE(form->Visible());
    // With caNone, OnClose runs but the form stays visible.
    closeWith(true, caNone);
    EXPECT_EQ(FLog, (TLog{"Form OnCloseQuery", "Form OnClose"}));
    EXPECT_TRUE(form->Visible());
    closeWith(true, caHide);
    EXPECT_FALSE(form->Visible());
    closeWith(true, caMinimize);
    EXPECT_EQ(form->WindowState(), wsMinimized);
    form->SetWindowState(wsNormal);
    // With caFree the form is freed once its posted messages are handled, so it is removed from
    // FForms to keep TearDown from freeing it a second time.
    closeWith(true, caFree);
    EXPECT_EQ(FLog.back(), "Form destroyed") << "freed once its messages were handled";
    std::erase(FForms, form);

    // A modal form's Close only sets the result; the loop then asks CloseQuery.
    TLoggedForm* dialog = Make("Dialog");
    // Posted before ShowModal, the close is handled inside the modal run, which returns mrCancel
    // after a single OnCloseQuery.
    win::PostMessageW(dialog->Handle(), win::WM_CLOSE, 0, 0);
    FLog.clear();
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    EXPECT_EQ(std::count(FLog.begin(), FLog.end(), "Dialog OnCloseQuery"), 1);

    // Closing the main form ends the application.
    TfrmLumoraAI* main = nullptr;
    Application->CreateForm(main);
    FForms.push_back(main);
    main->Show();
    win::PostMessageW(main->Handle(), win::WM_CLOSE, 0, 0);
    // Run handles the posted WM_CLOSE and returns once the application is terminated; SetUp clears
    // the flag again for the next test.
    Application->Run();
    EXPECT_TRUE(Application->Terminated());
    EXPECT_TRUE(main->Visible()) << "the main form is not hidden: the application ends";
}

// The form's help handler: records the call, and says whether the help system may follow.
struct THelpSpy : rtl::TObject {
    std::vector<win::WORD> Commands;
    bool AllowHelp = true;
    // Logs each command and passes AllowHelp back through callHelp, which decides whether the
    // request reaches HelpRequests.
    bool Help(win::WORD command, win::LONG_PTR, bool& callHelp) {
        Commands.push_back(command);
        callHelp = AllowHelp;
        return false;
    }
};

TEST_F(FormTest, F1AsksOnHelpAndTheHelpSystemOnlyWhenAllowed) {
    TLoggedForm* form = Make("Form");
    form->Show();
    THelpSpy spy;
    form->OnHelp = THelpEvent(&spy, &THelpSpy::Help);
    // Posts an F1 key-down to the form and lets the message loop deliver it.
    auto pressF1 = [&] {
        win::PostMessageW(form->Handle(), win::WM_KEYDOWN, static_cast<win::WPARAM>(win::VK_F1), 0);
        Application->ProcessMessages();
    };
    spy.AllowHelp = false;
    pressF1();
    EXPECT_EQ(spy.Commands.size(), 1u);
    EXPECT_TRUE(HelpRequests().empty()) << "OnHelp said CallHelp = false";
    spy.AllowHelp = true;
    pressF1();
    ASSERT_EQ(HelpRequests().size(), 1u);
    // The help system must get the same command that OnHelp was given on the second press.
    EXPECT_EQ(HelpRequests()[0].Command, spy.Commands[1]);
    // Another key is no help request.
    win::PostMessageW(form->Handle(), win::WM_KEYDOWN, 'A', 0);
    Application->ProcessMessages();
    // An 'A' key-down must not call OnHelp again, so the count stays at two.
    EXPECT_EQ(spy.Commands.size(), 2u);
}

TEST_F(FormTest, ActivationMovesBetweenFormsAndGetParentFormFindsTheForm) {
    TLoggedForm* first = Make("First");
    TLoggedForm* second = Make("Second", Rect(500, 100, 700, 300));
    first->Show();
    second->Show();
    // Showing Second deactivates First before it activates Second.
    EXPECT_EQ(FLog, (TLog{"First OnShow", "First OnActivate", "Second OnShow", "First OnDeactivate",
                          "Second OnActivate"}));
    EXPECT_EQ(Screen->ActiveForm(), second);
    EXPECT_TRUE(second->Active());
    EXPECT_FALSE(first->Active());

    // The control is owned by the form but parented to child, so GetParentForm has to walk up
    // through child; a form is its own parent form.
    auto* child = new TWinControl(second);
    child->SetParent(second);
    auto* leaf = new TGraphicControl(second);
    leaf->SetParent(child);
    EXPECT_EQ(GetParentForm(leaf), second);
    EXPECT_EQ(GetParentForm(second), second);
    // With no owner and no parent, GetParentForm gives null, and the test frees the control
    // itself.
    auto* orphan = new TGraphicControl(nullptr);
    EXPECT_EQ(GetParentForm(orphan), nullptr);
    orphan->Free();
}

} // namespace
} // namespace vcl
