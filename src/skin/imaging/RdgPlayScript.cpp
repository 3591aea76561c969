/*
 * Compiles a play script into a flat list of steps; the script is lowercased and stripped of
 * spaces, then split into comma-separated items. The list holds frame steps, a loop step after
 * each range, and duration steps inserted at the start of the group they time. Compiling stops at
 * the first item not understood and keeps the steps built so far. The other functions read such a
 * list or its name: counting frames, finding the frame or duration step that governs an index,
 * splitting a "pattern<script>" name, and formatting a frame name once its pattern holds at most
 * one integer conversion.
 */
#include "skin/imaging/RdgPlayScript.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringUtils.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <optional>

namespace skin {

namespace {

bool IsDigit(char16_t c) noexcept {
    return c >= u'0' && c <= u'9';
}

// A whole number at pos: an optional "-" followed by at least one digit,
// within 32 bits.
std::optional<std::int32_t> ReadNumber(rtl::StringView item, std::size_t& pos) {
    // pos moves only on success, so a failed read leaves the caller's position unchanged.
    std::size_t at = pos;
    const bool negative = at < item.size() && item[at] == u'-';
    if (negative)
        ++at;
    if (at >= item.size() || !IsDigit(item[at]))
        return std::nullopt;
    std::int64_t value = 0;
    for (; at < item.size() && IsDigit(item[at]); ++at) {
        value = value * 10 + (item[at] - u'0');
        // One past the 32-bit maximum is allowed so that "-2147483648" still reads; the positive
        // value is rejected below.
        if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1)
            return std::nullopt;
    }
    value = negative ? -value : value;
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    pos = at;
    return static_cast<std::int32_t>(value);
}

class TScriptCompiler {
public:
    explicit TScriptCompiler(bool durationOnImage) : FDurationOnImage(durationOnImage) {}

    // False for an item not understood, which ends the script.
    bool Item(rtl::StringView item) {
        // Both "d=400" and "duration=400" reach Duration with the text after "=".
        if (item.starts_with(u"d=") || item.starts_with(u"duration="))
            return Duration(item.substr(item.find(u'=') + 1));
        std::size_t pos = 0;
        const std::optional<std::int32_t> first = ReadNumber(item, pos);
        if (!first)
            return false;
        if (pos == item.size())
            return AddFrames(*first, *first, false, false);
        if (item[pos] != u'-')
            return false;
        ++pos;
        const std::optional<std::int32_t> last = ReadNumber(item, pos);
        if (!last)
            return false;
        // A trailing "r" plays the range back down, so "2-5r" gives frames 2, 3, 4, 5, 4, 3
        // followed by a loop step.
        const bool mirrored = pos < item.size() && item[pos] == u'r';
        if (mirrored)
            ++pos;
        return pos == item.size() && AddFrames(*first, *last, true, mirrored);
    }

    TRdgPlaySteps Take() { return std::move(FSteps); }

private:
    bool AddFrames(std::int32_t first, std::int32_t last, bool range, bool mirrored) {
        // Limits are checked before anything is added, so a rejected item leaves the list as it
        // was. For "2-5r", span is 3, back is 2, and added is 3+1+2+1 = 7 steps.
        const std::int64_t span = std::abs(std::int64_t{last} - first);
        // The way back leaves out both ends, so a span of 0 or 1 has none, and the first frame is
        // not shown twice before the loop.
        const std::int64_t back = mirrored && span > 1 ? span - 1 : 0;
        const std::int64_t added = span + 1 + back + (range ? 1 : 0);
        if (span + 1 > MaxRdgRangeFrames || std::int64_t(FSteps.size()) + added > MaxRdgPlaySteps)
            return false;
        // The loop-back step continues at the last step present before the
        // range (0 for a range at the start).
        const auto loopTarget = static_cast<std::int32_t>(FSteps.empty() ? 0 : FSteps.size() - 1);
        const std::int32_t direction = last >= first ? 1 : -1;
        for (std::int64_t i = 0; i <= span; ++i)
            FSteps.push_back({rskFrame, static_cast<std::int32_t>(first + direction * i), 0});
        for (std::int64_t i = 1; i <= back; ++i)
            FSteps.push_back({rskFrame, static_cast<std::int32_t>(last - direction * i), 0});
        if (range)
            FSteps.push_back({rskLoop, loopTarget, 0});
        return true;
    }

    bool Duration(rtl::StringView text) {
        std::size_t pos = 0;
        const std::optional<std::int32_t> total = ReadNumber(text, pos);
        if (!total || pos != text.size())
            return false;
        // With the duration set on the image, duration items are accepted and add nothing.
        if (FDurationOnImage)
            return true;
        // A group is every step since the last inserted duration step, or since the start of the
        // list.
        const auto groupStart = static_cast<std::ptrdiff_t>(FGroupStart);
        const auto frames = static_cast<std::int32_t>(
            std::count_if(FSteps.begin() + groupStart, FSteps.end(),
                          [](const TRdgPlayStep& s) { return s.Kind == rskFrame; }));
        // A group without frames has nothing to time (and nothing to divide by).
        if (frames == 0)
            return true;
        if (FSteps.size() + 1 > std::size_t{MaxRdgPlaySteps})
            return false;
        // Steps that continued at or after the insertion point keep their target.
        for (TRdgPlayStep& step : FSteps)
            if (step.Kind == rskLoop && step.Value >= static_cast<std::int32_t>(FGroupStart))
                ++step.Value;
        // Example "0-3,d=400": the steps are frames 0 to 3 and a loop to 0. Four frames give an
        // interval of 100, and the duration step goes in at index 0. The loop's target then moves
        // to 1, and the next group starts at 6.
        FSteps.insert(FSteps.begin() + groupStart, {rskDuration, *total, std::max(1, *total / frames)});
        FGroupStart = FSteps.size();
        return true;
    }

    bool FDurationOnImage;
    std::size_t FGroupStart = 0;
    TRdgPlaySteps FSteps;
};

// One conversion "%[-][width][.precision]type" at pos (just after "%").
bool ReadIntegerSpec(rtl::StringView pattern, std::size_t& pos) {
    // digits(most) reads up to most+1 digits and fails when there are more than most, so "%12d"
    // passes and "%123d" fails.
    const auto digits = [&](std::size_t most) {
        std::size_t count = 0;
        while (pos < pattern.size() && IsDigit(pattern[pos]) && count <= most) {
            ++pos;
            ++count;
        }
        return count <= most;
    };
    if (pos < pattern.size() && pattern[pos] == u'-')
        ++pos;
    if (!digits(2))
        return false;
    if (pos < pattern.size() && pattern[pos] == u'.') {
        ++pos;
        if (!digits(2))
            return false;
    }
    if (pos >= pattern.size())
        return false;
    // The type letter is read case-insensitively, and only d, u and x are accepted.
    const char16_t type = rtl::LowerCase(pattern.substr(pos, 1)).front();
    ++pos;
    return type == u'd' || type == u'u' || type == u'x';
}

bool IsFramePattern(rtl::StringView pattern) {
    int conversions = 0;
    for (std::size_t pos = 0; pos < pattern.size();) {
        if (pattern[pos++] != u'%')
            continue;
        // "%%" is a literal percent sign and counts as no conversion.
        if (pos < pattern.size() && pattern[pos] == u'%') {
            ++pos;
            continue;
        }
        if (++conversions > 1 || !ReadIntegerSpec(pattern, pos))
            return false;
    }
    // A pattern with no conversion is accepted too and gives the same name for every frame.
    return true;
}

} // namespace

TRdgPlaySteps CompileRdgPlayScript(rtl::StringView Script, bool DurationOnImage) {
    // Items are split only after lowercasing and removing spaces, so "0 - 3, D=400" reads as "0-3"
    // and "d=400".
    rtl::String text = rtl::LowerCase(Script);
    std::erase(text, u' ');
    TScriptCompiler compiler(DurationOnImage);
    if (!text.empty()) {
        for (std::size_t start = 0;;) {
            const std::size_t comma = text.find(u',', start);
            // For the last item, comma is npos and substr takes the rest of the text.
            const rtl::StringView item = rtl::StringView(text).substr(start, comma - start);
            if (!compiler.Item(item) || comma == rtl::String::npos)
                break;
            start = comma + 1;
        }
    }
    return compiler.Take();
}

int RdgFrameStepCount(const TRdgPlaySteps& Steps) noexcept {
    return static_cast<int>(std::count_if(
        Steps.begin(), Steps.end(), [](const TRdgPlayStep& s) { return s.Kind == rskFrame; }));
}

bool RdgFrameAt(const TRdgPlaySteps& Steps, int Index, std::int32_t& Frame) noexcept {
    if (Steps.empty())
        return false;
    // The search goes backward from the clamped index, then forward. A loop or duration step
    // therefore maps to the frame before it, and a leading duration step maps to the first frame
    // after it.
    const int start = std::clamp(Index, 0, static_cast<int>(Steps.size()) - 1);
    for (int i = start; i >= 0; --i)
        if (Steps[std::size_t(i)].Kind == rskFrame) {
            Frame = Steps[std::size_t(i)].Value;
            return true;
        }
    for (std::size_t i = std::size_t(start) + 1; i < Steps.size(); ++i)
        if (Steps[i].Kind == rskFrame) {
            Frame = Steps[i].Value;
            return true;
        }
    return false;
}

const TRdgPlayStep* RdgDurationStepAt(const TRdgPlaySteps& Steps, int Index) noexcept {
    if (Steps.empty())
        return nullptr;
    // Finds the nearest duration step at or before Index, which times the group Index is in;
    // nullptr when there is none.
    for (int i = std::clamp(Index, 0, static_cast<int>(Steps.size()) - 1); i >= 0; --i)
        if (Steps[std::size_t(i)].Kind == rskDuration)
            return &Steps[std::size_t(i)];
    return nullptr;
}

bool SplitRdgAnimationName(rtl::StringView Name, rtl::String& Pattern, rtl::String& Script) {
    const std::size_t open = Name.find(u'<');
    // The name must end with ">", and the script runs from the first "<" up to it, so "a%d<0-3>"
    // splits into pattern "a%d" and script "0-3".
    if (!Name.ends_with(u'>') || open == rtl::StringView::npos)
        return false;
    Pattern = rtl::String(Name.substr(0, open));
    Script = rtl::LowerCase(Name.substr(open + 1, Name.size() - open - 2));
    return true;
}

bool FormatRdgFrameName(rtl::StringView Pattern, std::int32_t Frame, rtl::String& Name) {
    if (!IsFramePattern(Pattern))
        return false;
    // An rtl::Exception from rtl::Format gives false and leaves Name as it was.
    try {
        Name = rtl::Format(Pattern, {Frame});
    } catch (rtl::Exception&) {
        return false;
    }
    return true;
}

// Frame and duration steps show their value; loop steps do not show their target.
rtl::String RdgStepText(const TRdgPlayStep& Step) {
    switch (Step.Kind) {
    case rskFrame:
        return u"frame " + rtl::IntToStr(Step.Value);
    case rskLoop:
        return u"loop";
    case rskDuration:
        return u"duration " + rtl::IntToStr(Step.Value);
    }
    return {};
}

} // namespace skin
