// The RDG image's frame animation: the compiled steps, the timer that walks
// them while the image is drawn, and the frames-per-second count.

#include "platform/rtl/Clock.h"
#include "skin/imaging/RdgImage.h"
#include "skin/resources/RdTimer.h"

#include <algorithm>

namespace skin {

namespace {

// Every draw reads the clock: the cheap reading will do for counting
// seconds and idle time, and the timer compares only with it.
std::uint32_t DrawTick() noexcept {
    return static_cast<std::uint32_t>(rtl::TClock::NowCoarse());
}

// A timer that has not seen a draw for this long (and three intervals) goes.
constexpr std::uint32_t MinIdleBeforeFree = 3000;

} // namespace

void TRdgImage::ClearAnimation() {
    FPlaySteps.clear();
    FPlayIndex = -1;
    FPlayFirst = FPlayLast = 0;
    FPlayImgName_Base.clear();
    FPlayScript.clear();
    SetLink(FPlayImgLnk, nullptr);
}

void TRdgImage::CompileAnimation() {
    rtl::String pattern;
    rtl::String script;
    if (!SplitRdgAnimationName(FImgName, pattern, script))
        return;
    FPlayImgName_Base = pattern;
    FPlayScript = script;
    FPlaySteps = CompileRdgPlayScript(script, FDurationCustom);
    // A leading duration step only times the group: playing starts on the
    // first frame, which is then shown for one interval, not two.
    const auto first = std::find_if(FPlaySteps.begin(), FPlaySteps.end(),
                                    [](const TRdgPlayStep& s) { return s.Kind == rskFrame; });
    FPlayIndex = first == FPlaySteps.end() ? 0 : static_cast<int>(first - FPlaySteps.begin());
    FPlayFirst = 0;
    FPlayLast = std::max(0, static_cast<int>(FPlaySteps.size()) - 1);
}

int TRdgImage::PlayInterval() const {
    if (!FDurationCustom && !FPlaySteps.empty() && FPlaySteps.front().Kind == rskDuration)
        return FPlaySteps.front().Interval;
    const int frames = FPlaySteps.empty() ? FPlayLast - FPlayFirst + 1 : RdgFrameStepCount(FPlaySteps);
    if (FDuration <= 0 || frames <= 0)
        return 0;
    // Frames, not steps: a loop-back step shows nothing of its own.
    return std::max(1, FDuration / frames);
}

void TRdgImage::StopTimer() {
    if (FTimer)
        FTimer->SetEnabled(false);
}

void TRdgImage::FreeTimer() {
    if (TRdTimer* timer = std::exchange(FTimer, nullptr))
        timer->Free();
}

void TRdgImage::CountDraw() {
    const std::uint32_t now = DrawTick();
    ++FLastFPS;
    if (now - lastFPSTick >= 1000) {
        FCurFPS = FLastFPS;
        FLastFPS = 0;
        lastFPSTick = now;
    }
}

void TRdgImage::PrepareDraw() {
    CountDraw();
    const int interval = PlayInterval();
    if (FDuration <= 0 || FPlayIndex < 0 || interval <= 0) {
        StopTimer();
        return;
    }
    if (!FTimer) {
        FTimer = rtl::New<TRdTimer>(nullptr);
        FTimer->SetEnabled(false);
        FTimer->SetInterval(static_cast<std::uint32_t>(interval));
        FTimer->SetOnTimer(rtl::TNotifyEvent(this, &TRdgImage::PlayTimer));
    }
    lastPlayTick = DrawTick();
    FTimer->SetEnabled(true);
}

void TRdgImage::PlayTimer(rtl::TObject*) {
    const std::uint32_t interval = FTimer ? FTimer->Interval() : 0;
    if (DrawTick() - lastPlayTick > std::max(3 * interval, MinIdleBeforeFree)) {
        FreeTimer();
        return;
    }
    if (FPlaySteps.empty()) {
        if (FPlayLast >= FPlayFirst)
            FPlayIndex = FPlayIndex >= FPlayLast ? FPlayFirst : FPlayIndex + 1;
        else
            FPlayIndex = FPlayIndex <= FPlayLast ? FPlayFirst : FPlayIndex - 1;
    } else {
        const int last = static_cast<int>(FPlaySteps.size()) - 1;
        // Duration steps only retime what follows; at most one pass over the list.
        for (int guard = 0; guard <= last; ++guard) {
            FPlayIndex = std::clamp(FPlayIndex + 1, 0, last);
            const TRdgPlayStep& step = FPlaySteps[std::size_t(FPlayIndex)];
            if (step.Kind == rskFrame)
                break;
            if (step.Kind == rskLoop) {
                FPlayIndex = std::clamp(step.Value, 0, last);
                // The group continued at sets the pace again.
                if (const TRdgPlayStep* timing = RdgDurationStepAt(FPlaySteps, FPlayIndex);
                    timing && FTimer && !FDurationCustom) {
                    FDuration = timing->Value;
                    FTimer->SetInterval(static_cast<std::uint32_t>(timing->Interval));
                }
                break;
            }
            if (!FDurationCustom)
                FDuration = step.Value;
            if (FTimer)
                FTimer->SetInterval(static_cast<std::uint32_t>(FDurationCustom ? std::max(0, PlayInterval())
                                                                               : step.Interval));
            if (FPlayIndex == last)
                break;
        }
    }
    SetLink(FPlayImgLnk, nullptr);
    NotifyChanged(nmKeepToo, nullptr);
}

void TRdgImage::SetPlayIndex(int Value) {
    FPlayIndex = FPlaySteps.empty() ? Value : std::clamp(Value, -1, static_cast<int>(FPlaySteps.size()) - 1);
    SetLink(FPlayImgLnk, nullptr);
    NotifyChanged(nmKeepToo, nullptr);
}

void TRdgImage::SetDuration(int Value) {
    if (Value == -1) {
        FDurationCustom = false;
        FDuration =
            !FPlaySteps.empty() && FPlaySteps.front().Kind == rskDuration ? FPlaySteps.front().Value : -1;
    } else {
        FDurationCustom = true;
        FDuration = Value;
    }
    const int interval = PlayInterval();
    if (FTimer) {
        if (interval > 0)
            FTimer->SetInterval(static_cast<std::uint32_t>(interval));
        if (interval <= 0 || FDuration <= 0)
            FTimer->SetEnabled(false);
    }
    NotifyChanged(nmKeep, nullptr);
}

} // namespace skin
