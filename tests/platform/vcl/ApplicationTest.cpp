// The application object on a headless desktop: its hidden window, the
// message loop and its exit procedures, minimising, and how exceptions are
// shown.

#include "platform/vcl/Application.h"

#include "FormResources.h"
#include "platform/rtl/Published.h"
#include "platform/rtl/Thread.h"
#include "platform/vcl/ApplicationInternals.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Screen.h"
#include "platform/win/user/UserTesting.h"
#include "platform/win/user/WinUser.h"

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace vcl {

// A main form whose close query can be made to throw, for testing how the message loop handles
// exceptions.
class TAppMainForm : public TForm {
    RTL_CLASS(TAppMainForm, TForm)
public:
    explicit TAppMainForm(rtl::TComponent* owner) : TForm(owner) {
        // The handler is installed at construction, so every instance has it, including those made
        // by CreateForm.
        OnCloseQuery = TCloseQueryEvent(this, &TAppMainForm::Querying);
    }
    bool RaiseOnCloseQuery = false;

private:
    // Throws instead of vetoing through the bool, so the close is cut short by an exception.
    void Querying(rtl::TObject*, bool&) {
        if (RaiseOnCloseQuery)
            throw rtl::EInvalidOperation(u"Cannot close now");
    }
};
RTL_IMPLEMENT_CLASS(TAppMainForm)
RTL_PUBLISHED(TAppMainForm) {}

namespace {

class ApplicationTest : public testing::Test {
protected:
    void SetUp() override {
        // A function-local static registers the form resource once for the whole run, however many
        // tests call SetUp.
        static const bool registered = [] {
            // CreateForm builds TAppMainForm from this text: a borderless form at a fixed
            // position.
            test::RegisterForm(u"TAPPMAINFORM", "object AppMainForm: TAppMainForm\n  BorderStyle = bsNone\n"
                                                "  Position = poDesigned\n  Left = 10\n  Top = 10\nend\n");
            return true;
        }();
        ASSERT_TRUE(registered);
        // Each test starts from a fresh headless window manager and monitor list, with the
        // Terminated flag cleared, since Run in one test leaves Application terminated.
        win::ResetWindowManager();
        Screen->ResetMonitors();
        TApplicationInternals::ClearTerminated(Application);
        Application->SetTitle(u"Lumora AI");
    }
    // Restores what the tests change on the global Application, so the tests do not depend on
    // their order.
    void TearDown() override {
        if (FMain)
            FMain->Free();
        Application->OnException = TExceptionEvent();
        Application->SetShowMainForm(true);
        Application->SetMainFormOnTaskBar(false);
    }
    // The message boxes recorded by the headless display; the tests read its last entry.
    static const std::vector<display::TMessageBoxRequest>& Boxes() {
        return win::HeadlessDisplay().MessageBoxes();
    }

    TAppMainForm* FMain = nullptr;
};

TEST_F(ApplicationTest, TheHiddenWindowCarriesTheTitle) {
    const win::HWND handle = Application->Handle();
    char16_t text[64]{};
    win::GetWindowTextW(handle, text, 64);
    EXPECT_EQ(String(text), u"Lumora AI");
    EXPECT_FALSE(win::IsWindowVisible(handle));
    Application->SetTitle(u"Other");
    win::GetWindowTextW(handle, text, 64);
    EXPECT_EQ(String(text), u"Other");
    EXPECT_EQ(Application->Handle(), handle) << "made once";
}

TEST_F(ApplicationTest, ShowExceptionShowsTheMessageEndedByAFullStopUnderTheTitle) {
    struct TCase {
        const char16_t* Message;
        const char16_t* Shown;
    };
    // A last character above '.' gets the full stop, as the class library's display does.
    const TCase cases[] = {
        {u"Boom", u"Boom."}, {u"Done.", u"Done."}, {u"Stop!", u"Stop!"}, {u"Why?", u"Why?."}};
    // '?' sorts above '.' and so gains a full stop, while '!' sorts below it and is left alone.
    for (const TCase& c : cases) {
        rtl::Exception e(c.Message);
        Application->ShowException(e);
        ASSERT_FALSE(Boxes().empty());
        EXPECT_EQ(Boxes().back().Text, c.Shown);
        EXPECT_EQ(Boxes().back().Caption, u"Lumora AI");
        EXPECT_EQ(Boxes().back().Icon, display::mbiError);
    }
}

// Records what OnException receives.
struct TExceptionSpy : rtl::TObject {
    std::vector<String> Messages;
    void Handle(rtl::TObject*, rtl::Exception& e) { Messages.push_back(e.Message()); }
};

TEST_F(ApplicationTest, HandleExceptionIsSilentForAbortAndPrefersOnException) {
    // Throws any value and handles it inside the catch block, where HandleException can find the
    // current exception.
    auto raise = [](auto error) {
        try {
            throw error;
        } catch (...) {
            Application->HandleException(Application);
        }
    };
    raise(rtl::EAbort(u"quiet"));
    EXPECT_TRUE(Boxes().empty());
    // A standard library exception is shown too, with its what() text and an added full stop.
    raise(std::runtime_error("from the standard library"));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes().back().Text, u"from the standard library.");

    TExceptionSpy spy;
    Application->OnException = TExceptionEvent(&spy, &TExceptionSpy::Handle);
    raise(rtl::EInvalidOperation(u"handled"));
    // EAbort stays silent even with a handler set: the spy sees only "handled", and no new box
    // appears.
    raise(rtl::EAbort(u"still quiet"));
    EXPECT_EQ(spy.Messages, (std::vector<String>{u"handled"}));
    EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(ApplicationTest, AnExceptionInAWindowProcedureIsShownAndTheLoopGoesOn) {
    Application->CreateForm(FMain);
    FMain->Show();
    FMain->RaiseOnCloseQuery = true;
    // The WM_CLOSE reaches OnCloseQuery, which throws. ProcessMessages shows the error instead of
    // letting it escape, and the form stays open.
    win::PostMessageW(FMain->Handle(), win::WM_CLOSE, 0, 0);
    Application->ProcessMessages();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes().back().Text, u"Cannot close now.");
    EXPECT_TRUE(FMain->Visible());
}

TEST_F(ApplicationTest, RunShowsTheMainFormUntilTerminatedThenRunsTheExitProcsLastFirst) {
    Application->CreateForm(FMain);
    std::vector<std::string> log;
    Application->AddExitProc([&] { log.push_back("first"); });
    Application->AddExitProc([&] { log.push_back("second"); });
    // Terminate posts the quit message; the loop ends when it takes it.
    Application->Terminate();
    // Terminated turns true only when the loop takes the quit message, not at Terminate itself.
    EXPECT_FALSE(Application->Terminated());
    Application->Run();
    EXPECT_TRUE(Application->Terminated());
    EXPECT_TRUE(win::IsWindowVisible(FMain->Handle()));
    // The exit procedures run in the reverse order of their registration.
    EXPECT_EQ(log, (std::vector<std::string>{"second", "first"}));

    // Without ShowMainForm the loop runs with the main form hidden.
    FMain->Hide();
    Application->SetShowMainForm(false);
    Application->Terminate();
    Application->Run();
    EXPECT_FALSE(win::IsWindowVisible(FMain->Handle()));
    EXPECT_EQ(log.size(), 2u) << "exit procedures run once";
}

TEST_F(ApplicationTest, ProcessMessagesHandlesWhatWaitsAndReturns) {
    Application->CreateForm(FMain);
    FMain->Show();
    FMain->SetModalResult(mrNone);
    // Three no-op messages wait in the queue; ProcessMessages must take them all and return
    // instead of waiting for more.
    for (int i = 0; i < 3; ++i)
        win::PostMessageW(FMain->Handle(), win::WM_NULL, 0, 0);
    Application->ProcessMessages();
    win::MSG msg{};
    // PM_NOREMOVE only peeks, so this confirms the queue is empty without changing it.
    EXPECT_FALSE(win::PeekMessageW(&msg, nullptr, 0, 0, win::PM_NOREMOVE));
}

TEST_F(ApplicationTest, MinimizeAndRestoreActOnTheMainFormOnTheTaskBar) {
    // Set before CreateForm, so that Minimize and Restore act on the main form's own window, as
    // the IsIconic checks expect.
    Application->SetMainFormOnTaskBar(true);
    Application->CreateForm(FMain);
    FMain->Show();
    int minimized = 0;
    int restored = 0;
    struct TSpy : rtl::TObject {
        int* Count = nullptr;
        void Fired(rtl::TObject*) { ++*Count; }
    } onMinimize, onRestore;
    onMinimize.Count = &minimized;
    onRestore.Count = &restored;
    Application->OnMinimize = rtl::TNotifyEvent(&onMinimize, &TSpy::Fired);
    Application->OnRestore = rtl::TNotifyEvent(&onRestore, &TSpy::Fired);
    Application->Minimize();
    EXPECT_TRUE(win::IsIconic(FMain->Handle()));
    EXPECT_EQ(FMain->WindowState(), wsMinimized);
    Application->Restore();
    EXPECT_FALSE(win::IsIconic(FMain->Handle()));
    EXPECT_EQ(FMain->WindowState(), wsNormal);
    // Each event fired once for its one call.
    EXPECT_EQ(minimized, 1);
    EXPECT_EQ(restored, 1);
    Application->OnMinimize = rtl::TNotifyEvent();
    Application->OnRestore = rtl::TNotifyEvent();
}

// A worker that runs the body the test gives it.
class TWorker : public rtl::TThread {
public:
    explicit TWorker(std::function<void(TWorker*)> body) : FBody(std::move(body)) {}
    void Execute() override { FBody(this); }
    using rtl::TThread::Queue;
    using rtl::TThread::Synchronize;

private:
    std::function<void(TWorker*)> FBody;
};

// A private message id in the WM_USER range, which the watchdog posts to end a hung modal loop.
constexpr win::UINT WM_GIVE_UP = win::WM_USER + 21;

// A form whose modal run a message can end (the watchdog's way out of a hang).
class TEndableForm : public TForm {
public:
    // TCreateNew builds the form without a resource, and with no owner the test must free it.
    TEndableForm() : TForm(nullptr, TCreateNew{}) { SetBorderStyle(form_enums::bsNone); }
    void WndProc(rtl::TMessage& message) override {
        if (message.Msg == WM_GIVE_UP) {
            // Ending the modal run with mrAbort makes the result check fail instead of leaving the
            // test hung.
            SetModalResult(mrAbort);
            return;
        }
        TForm::WndProc(message);
    }
};

TEST_F(ApplicationTest, AWorkersSynchronizeRunsInsideAModalLoopWithoutIdling) {
    // Makes sure the application window exists before the worker starts, since the wake-up is
    // delivered through it.
    static_cast<void>(Application->Handle());
    auto* dialog = new TEndableForm;
    const win::HWND dialogHandle = dialog->Handle();
    // Started once the modal loop waits: only the wake-up message can reach it then.
    std::atomic<bool> ran{false};
    auto* worker = rtl::New<TWorker>([&](TWorker* self) {
        // The delay lets ShowModal enter its wait first.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        self->Synchronize([&] {
            ran = true;
            // Ending the modal loop from the synchronised call proves that the call ran inside
            // that loop.
            dialog->SetModalResult(mrOk);
        });
    });
    std::atomic<bool> done{false};
    std::thread watchdog([&] {
        // Up to 1000 steps of 10 ms, about ten seconds, before it gives up on the modal loop.
        for (int i = 0; i < 1000 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!done)
            win::PostMessageW(dialogHandle, WM_GIVE_UP, 0, 0);
    });
    const int result = dialog->ShowModal();
    done = true;
    watchdog.join();
    EXPECT_EQ(result, mrOk) << "the synchronised call never ran in the modal loop";
    EXPECT_TRUE(ran);
    worker->WaitFor();
    // The worker is freed before the dialog, because its call captured the dialog.
    worker->Free();
    dialog->Free();
}

TEST_F(ApplicationTest, AQueuedCallThatRaisesIsShownByTheApplication) {
    static_cast<void>(Application->Handle());
    auto* worker = rtl::New<TWorker>(
        [](TWorker* self) { self->Queue([] { throw rtl::EInvalidOperation(u"queued call failed"); }); });
    // The wake-up message brings the call to the application window's procedure.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Pumps messages until the queued call's error box appears or ten seconds pass.
    while (Boxes().empty() && std::chrono::steady_clock::now() < deadline)
        Application->ProcessMessages();
    ASSERT_EQ(Boxes().size(), 1u);
    // The application shows the call's exception with the full stop added.
    EXPECT_EQ(Boxes().back().Text, u"queued call failed.");
    worker->WaitFor();
    worker->Free();
}

} // namespace
} // namespace vcl
