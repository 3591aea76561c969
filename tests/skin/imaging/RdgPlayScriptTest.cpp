// The animation scripts of RDG images: compiling, frame names.

#include "skin/imaging/RdgPlayScript.h"

#include "platform/rtl/StringUtils.h"
#include "support/NamedRows.h"

#include <string>

#include <gtest/gtest.h>

using namespace skin;

namespace {

// "f1 f2 L0 d300/100": frames, loop-backs with their target, durations with
// their per-frame interval.
std::string Steps(const TRdgPlaySteps& steps) {
    // Renders compiled steps compactly, so a table row compares against one string; the interval
    // is printed only for durations.
    std::string text;
    for (const TRdgPlayStep& s : steps) {
        text += text.empty() ? "" : " ";
        switch (s.Kind) {
        case rskFrame:
            text += "f" + std::to_string(s.Value);
            break;
        case rskLoop:
            text += "L" + std::to_string(s.Value);
            break;
        case rskDuration:
            text += "d" + std::to_string(s.Value) + "/" + std::to_string(s.Interval);
            break;
        }
    }
    return text;
}

// One row: a label, the script, whether the image has its own duration, and the expected steps
// text.
struct TScriptRow {
    const char* Name;
    const char16_t* Script;
    bool DurationOnImage;
    const char* Expected;
};

// Step indices count durations too. In "1-2,4-5,d=800" the steps are d800/200, f1, f2, L1, f4, f5,
// L3: the first range loops to index 1 and the second to index 3, and 800 over four frames gives
// 200. In "d=100,1,d=1,d=2" only d=1 covers a frame. In "1,2,3,d=2", 2 over three frames rounds to
// 0 and is raised to 1.
const TScriptRow ScriptRows[] = {
    {"single frames, spaces ignored", u" 4 , 7,1", false, "f4 f7 f1"},
    {"a range loops back to the start", u"1-3", false, "f1 f2 f3 L0"},
    {"a falling range", u"3-1", false, "f3 f2 f1 L0"},
    {"a mirrored range does not repeat its ends", u"1-4r", false, "f1 f2 f3 f4 f3 f2 L0"},
    {"a short mirrored range adds nothing", u"1-2R", false, "f1 f2 L0"},
    {"negative frames", u"-2--4,-1", false, "f-2 f-3 f-4 L0 f-1"},
    {"a later range loops to the step before it", u"5,1-2", false, "f5 f1 f2 L0"},
    {"divided by frames, not steps", u"1-3,d=300", false, "d300/100 f1 f2 f3 L1"},
    {"mirrored frames count as added", u"1-3r,D=400", false, "d400/100 f1 f2 f3 f2 L1"},
    {"groups time their own frames", u"1,2,d=200,3,duration=900", false, "d200/100 f1 f2 d900/900 f3"},
    {"loop targets follow inserted durations", u"1-2,4-5,d=800", false, "d800/200 f1 f2 L1 f4 f5 L3"},
    {"a group without frames is skipped", u"d=100,1,d=1,d=2", false, "d1/1 f1"},
    {"a per-frame interval is at least 1 ms", u"1,2,3,d=2", false, "d2/1 f1 f2 f3"},
    {"the image's duration skips duration items", u"1,d=200,2", true, "f1 f2"},
    {"stops at the first item not understood", u"1,2,x,3", false, "f1 f2"},
    {"an empty item is not understood", u"1,,2", false, "f1"},
    {"a broken duration stops", u"1,d=x,2", false, "f1"},
    {"a number past 32 bits stops", u"1,99999999999,2", false, "f1"},
    {"two billion frames are not compiled", u"1,1-2000000000,2", false, "f1"},
    {"garbage after a range stops", u"1-3q,5", false, ""},
    {"an empty script", u"", false, ""},
};

class RdgPlayScript : public testing::TestWithParam<TScriptRow> {};

// Shows each parameter by its label in test output, not as a dump of the struct's bytes.
void PrintTo(const TScriptRow& row, std::ostream* os) {
    *os << row.Name;
}

} // namespace

TEST_P(RdgPlayScript, Compiles) {
    const TScriptRow& row = GetParam();
    EXPECT_EQ(Steps(CompileRdgPlayScript(row.Script, row.DurationOnImage)), row.Expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, RdgPlayScript, testing::ValuesIn(ScriptRows),
                         testsupport::RowName<TScriptRow>);

TEST(RdgPlayScriptLimits, RangesAreCappedAndSoIsTheWholeList) {
    // 1-10000 is 10000 frames plus the loop step, so it reaches the cap exactly; one more frame
    // drops the range, which leaves nothing.
    EXPECT_EQ(CompileRdgPlayScript(u"1-10000", false).size(), std::size_t(MaxRdgRangeFrames) + 1);
    EXPECT_TRUE(CompileRdgPlayScript(u"1-10001", false).empty());
    // Ranges within the cap still stop once the list would grow too long.
    std::u16string many;
    for (int i = 0; i < 20; ++i)
        many += u"1-10000,";
    // Each range adds cap + 1 steps; only nine fit under MaxRdgPlaySteps, and the tenth stops
    // compiling.
    const TRdgPlaySteps steps = CompileRdgPlayScript(many, false);
    EXPECT_LE(steps.size(), std::size_t(MaxRdgPlaySteps));
    EXPECT_EQ(steps.size(), 9 * (std::size_t(MaxRdgRangeFrames) + 1));
}

TEST(RdgPlayScriptFrames, ShownFrameAndTimingOfAStep) {
    // Compiles to d200/100, f1, f2, d900/900, f3, at indices 0 to 4.
    const TRdgPlaySteps steps = CompileRdgPlayScript(u"1,2,d=200,3,d=900", false);
    std::int32_t frame = 0;
    ASSERT_TRUE(RdgFrameAt(steps, 0, frame)); // a leading duration shows the frame after it
    EXPECT_EQ(frame, 1);
    ASSERT_TRUE(RdgFrameAt(steps, 3, frame)); // a later one the frame before it
    EXPECT_EQ(frame, 2);
    EXPECT_FALSE(RdgFrameAt({}, 0, frame));
    // The step at index 4 (f3) belongs to the 900 group, and index 2 (f2) to the 200 group.
    ASSERT_NE(RdgDurationStepAt(steps, 4), nullptr);
    EXPECT_EQ(RdgDurationStepAt(steps, 4)->Value, 900);
    EXPECT_EQ(RdgDurationStepAt(steps, 2)->Value, 200);
    // Only frame steps count: three, with the durations left out.
    EXPECT_EQ(RdgFrameStepCount(steps), 3);
}

TEST(RdgAnimationName, SplitsAtTheFirstAngleBracket) {
    rtl::String pattern, script;
    // Splits at the first '<', drops the closing '>' and lowercases the script, so here btn is the
    // pattern and all the rest is the script.
    ASSERT_TRUE(SplitRdgAnimationName(u"btn<%d>.png<1-3R>", pattern, script));
    EXPECT_EQ(pattern, u"btn");
    EXPECT_EQ(script, u"%d>.png<1-3r");
    ASSERT_TRUE(SplitRdgAnimationName(u"f%d.png<1-3R>", pattern, script));
    EXPECT_EQ(pattern, u"f%d.png");
    EXPECT_EQ(script, u"1-3r");
    EXPECT_FALSE(SplitRdgAnimationName(u"f%d.png", pattern, script));
    // Without a '<', or with a name that does not end in '>', there is nothing to split.
    EXPECT_FALSE(SplitRdgAnimationName(u"f%d.png>", pattern, script));
    EXPECT_FALSE(SplitRdgAnimationName(u"f<1>.png", pattern, script));
}

TEST(RdgAnimationName, PatternsThatCannotTakeOneIntegerNameNoFrame) {
    struct TRow {
        const char16_t* Pattern;
        const char16_t* Expected; // nullptr: no frame
    };
    // Each pattern is formatted with 7. One integer conversion works, with flags, precision or %x,
    // and %% is a literal. Text, two conversions, a bare %, '*', an index or a huge width names no
    // frame.
    const TRow rows[] = {
        {u"f%d.png", u"f7.png"},     {u"f%.3d.png", u"f007.png"},  {u"f%x.png", u"f7.png"},
        {u"50%%_%d", u"50%_7"},      {u"plain.png", u"plain.png"}, {u"f%s.png", nullptr},
        {u"f%d%d.png", nullptr},     {u"f%.png", nullptr},         {u"100%", nullptr},
        {u"f%*d.png", nullptr},      {u"f%0:d.png", nullptr},      {u"f%999999999d.png", nullptr},
        {u"f%-3d.png", u"f7  .png"},
    };
    for (const TRow& row : rows) {
        rtl::String name;
        const bool made = FormatRdgFrameName(row.Pattern, 7, name);
        // Both the success flag and, on success, the name are compared, so an empty name cannot
        // hide a failure.
        EXPECT_EQ(made, row.Expected != nullptr) << rtl::StringToUtf8(row.Pattern);
        EXPECT_EQ(made ? name : rtl::String(), rtl::String(row.Expected ? row.Expected : u""))
            << rtl::StringToUtf8(row.Pattern);
    }
}
