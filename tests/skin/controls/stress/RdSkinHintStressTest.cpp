// The skinned hint's two threads under load, on the real clock: a thousand
// show and hide cycles with random gaps, every second window freed while it
// fades out, a watchdog that ends a deadlock. Built on its own so the
// ThreadSanitizer build (make tsan) needs only this program.

#include "platform/rtl/Thread.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/GraphicControl.h"
#include "platform/vcl/Screen.h"
#include "platform/win/user/Desktop.h"
#include "platform/win/user/UserTesting.h"
#include "platform/win/user/WinUser.h"
#include "skin/controls/RdSkinHint.h"
#include "skin/controls/RdSkinHintWindow.h"
#include "skin/controls/RecordingDisplay.h"
#include "skin/controls/SkinHintUnit.h"
#include "support/Watchdog.h"

#include <chrono>
#include <random>

#include <gtest/gtest.h>

namespace {

using namespace skin;
using TSteadyClock = std::chrono::steady_clock;

// Serves the GUI thread's queue and messages for a while.
void PumpFor(std::chrono::microseconds span) {
    const auto until = TSteadyClock::now() + span;
    do {
        rtl::CheckSynchronize(0);
        vcl::Application->ProcessMessages();
    } while (TSteadyClock::now() < until);
}

class TBox : public vcl::TGraphicControl {
public:
    explicit TBox(vcl::TWinControl* parent) : TGraphicControl(parent) {
        SetParent(parent);
        SetBounds(700, 10, 32, 32);
    }
};

TEST(SkinHintStressTest, ShowHideCyclesWithWindowsFreedMidFade) {
    win::ResetWindowManager();
    auto display = std::make_unique<controlstest::TRecordingDisplay>();
    controlstest::TRecordingDisplay* recorder = display.get();
    win::SetDisplayBackend(std::move(display));
    vcl::Screen->ResetMonitors();
    InitializeSkinHintUnit();
    auto* form = new vcl::TForm(nullptr, vcl::TCustomForm::TCreateNew{});
    form->SetBorderStyle(vcl::form_enums::bsNone);
    form->SetPosition(vcl::poDesigned);
    form->SetBounds(100, 100, 800, 600);
    auto* box = new TBox(form);
    form->Show();
    auto* hint = new TRdSkinHint(form);
    hint->AlphaBlendValue = 240;
    hint->AlphaBlendAnimationInterval = 1;
    hint->AlphaBlendAnimationTimes = 4;

    {
        const testsupport::TWatchdog watchdog("1,000 show and hide cycles", std::chrono::seconds(240));
        std::mt19937 random(20261213);
        std::uniform_int_distribution<int> gap(0, 3000);
        int freed = 0;
        for (int cycle = 0; cycle < 1000; ++cycle) {
            hint->ShowHint(box, u"Close", nullptr, 0);
            TRdSkinHintWindow* window = hint->CustomHintWnd();
            ASSERT_TRUE(window);
            PumpFor(std::chrono::microseconds(gap(random)));
            window->HideHint();
            PumpFor(std::chrono::microseconds(gap(random)));
            if (cycle % 2 == 1) {
                window->Free();
                ++freed;
            }
        }
        EXPECT_EQ(freed, 500);
        recorder->ClearOpacities();
        hint->ShowHint(box, u"Close", nullptr, 0);
        // Late steps of an earlier fade-out, if any were pending, must not apply.
        PumpFor(std::chrono::milliseconds(50));
    }
    TRdSkinHintWindow* window = hint->CustomHintWnd();
    ASSERT_TRUE(window);
    ASSERT_TRUE(window->HandleAllocated());
    EXPECT_TRUE(win::IsWindowVisible(window->WindowHandle()));
    EXPECT_EQ(window->AlphaBlendValue(), 240);
    win::BYTE alpha = 0;
    ASSERT_TRUE(win::GetLayeredWindowAttributes(window->WindowHandle(), nullptr, &alpha, nullptr));
    EXPECT_EQ(alpha, 240);
    EXPECT_EQ(recorder->ShownOpacity(u"TRdSkinHintWindow"), 240)
        << "the desktop shows the hint at its target opacity";

    form->Free();
    FinalizeSkinHintUnit();
}

} // namespace
