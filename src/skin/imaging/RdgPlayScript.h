#pragma once

// The frame animation of an RDG image. An image name that ends with ">"
// carries one: "pattern<script>", where the pattern is a picture name with
// one integer placeholder and the script a comma-separated list of frames
// (N), ranges (N-M, which loop back) and mirrored ranges (N-Mr), and group
// durations (d=T or duration=T: the frames since the previous duration are
// shown T milliseconds in total). The script compiles to a list of steps
// that the image's timer walks.

#include "platform/rtl/String.h"

#include <cstdint>
#include <vector>

namespace skin {

enum TRdgStepKind : std::uint8_t {
    rskFrame,   // shows frame Value
    rskLoop,    // continues at step Value
    rskDuration // the group that follows lasts Value ms, Interval ms per frame
};

struct TRdgPlayStep {
    TRdgStepKind Kind = rskFrame;
    std::int32_t Value = 0;
    std::int32_t Interval = 0;

    bool operator==(const TRdgPlayStep&) const = default;
};

using TRdgPlaySteps = std::vector<TRdgPlayStep>;

// A range of more frames than this is an item the compiler does not
// understand, and so is any item that would make the list longer than
// MaxRdgPlaySteps: a short script must not compile to billions of steps.
inline constexpr int MaxRdgRangeFrames = 10000;
inline constexpr int MaxRdgPlaySteps = 100000;

// Compiles Script (any case, spaces ignored) up to its first item not
// understood. With DurationOnImage the image's own duration times the
// frames and duration items are skipped.
[[nodiscard]] TRdgPlaySteps CompileRdgPlayScript(rtl::StringView Script, bool DurationOnImage);

// The frame steps of Steps.
[[nodiscard]] int RdgFrameStepCount(const TRdgPlaySteps& Steps) noexcept;

// The frame shown while Steps stand at Index: the frame step at Index or the
// nearest before it, else the first after it. False without a frame step.
[[nodiscard]] bool RdgFrameAt(const TRdgPlaySteps& Steps, int Index, std::int32_t& Frame) noexcept;

// The duration step that times step Index (the nearest at or before it),
// nullptr when none does.
[[nodiscard]] const TRdgPlayStep* RdgDurationStepAt(const TRdgPlaySteps& Steps, int Index) noexcept;

// Splits an image name that ends with ">" at its first "<" into the frame
// name pattern and the script; false for a name without an animation.
[[nodiscard]] bool SplitRdgAnimationName(rtl::StringView Name, rtl::String& Pattern, rtl::String& Script);

// The picture name of Frame: Pattern formatted with it. False when the
// pattern is not a name with at most one integer placeholder ("%d", "%u",
// "%x", with an optional "-", width and precision of at most two digits
// each; "%%" for a percent sign): such a pattern names no frame.
[[nodiscard]] bool FormatRdgFrameName(rtl::StringView Pattern, std::int32_t Frame, rtl::String& Name);

// One line per step ("frame N", "loop", "duration T"), as tools print them.
[[nodiscard]] rtl::String RdgStepText(const TRdgPlayStep& Step);

} // namespace skin
