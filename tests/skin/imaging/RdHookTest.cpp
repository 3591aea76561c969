/*
 * Tests redirecting a registered routine slot with Rd_Hook and putting it back with Rd_Unhook,
 * with the state of each redirection kept in a TRdHookRec that the test owns. The fixture collects
 * every debug output line in Messages, so a test can assert both the result and exactly what was
 * reported. TearDown restores the previous output hook and puts TestRoutine back to Twice. A
 * record is installed first and only then unhooked through it, and refused calls leave the slot as
 * they found it.
 */
#include "skin/imaging/RdHook.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/StringUtils.h"
#include "platform/win/kernel/Debug.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

using namespace skin;

namespace {

// Three distinct functions, so one call tells which one a slot holds: 5 gives 10 through Twice, 15
// through Thrice and -5 through Negate.
int Twice(int x) {
    return 2 * x;
}
int Thrice(int x) {
    return 3 * x;
}
int Negate(int x) {
    return -x;
}

// The by-name tests look up this name, and Twice is what the slot answers with when nothing is
// hooked.
rtl::TRoutineSlot<int(int)> TestRoutine{"RdHookTest.Scale", &Twice};

class RdHookTest : public ::testing::Test {
protected:
    void SetUp() override {
        FPrevious = win::SetDebugOutputHook([this](rtl::StringView text) { Messages.emplace_back(text); });
    }
    void TearDown() override {
        win::SetDebugOutputHook(FPrevious);
        // Some tests exchange Negate in and never put Twice back; without this, later tests would
        // get -x where they expect 2x.
        TestRoutine.Restore();
    }
    std::vector<rtl::String> Messages;

private:
    win::TDebugOutputHook FPrevious;
};

TRdHookRec FilledRecord() {
    TRdHookRec rec;
    // Every byte is set to 0xAB, so a field the hook calls leave alone stands out; a null routine,
    // for one, still writes Target to 0.
    std::memset(&rec, 0xAB, sizeof(rec));
    return rec;
}

} // namespace

TEST_F(RdHookTest, RedirectsAndRestoresARoutine) {
    TRdHookRec rec = FilledRecord();
    Rd_Hook(&TestRoutine, &Thrice, rec);
    EXPECT_TRUE(Rd_HookInstalled(rec));
    // Target holds the slot's address, widened to 64 bits for the comparison.
    EXPECT_EQ(std::uint64_t{rec.Target}, reinterpret_cast<std::uint64_t>(&TestRoutine));
    EXPECT_EQ(TestRoutine(5), 15);
    EXPECT_TRUE(Messages.empty());

    Rd_Unhook(&TestRoutine, rec);
    EXPECT_FALSE(Rd_HookInstalled(rec));
    EXPECT_EQ(TestRoutine(5), 10);
    // A record that is not installed does nothing, even over a redirection.
    TestRoutine.Exchange(&Negate);
    Rd_Unhook(&TestRoutine, rec);
    EXPECT_EQ(TestRoutine(5), -5);
}

TEST_F(RdHookTest, FindsRoutinesByNameAndUnhooksByRecord) {
    TRdHookRec rec{};
    Rd_Hook<int(int)>("RdHookTest.Scale", &Thrice, rec);
    EXPECT_EQ(TestRoutine(2), 6);
    Rd_UnhookIfInstalled(rec);
    EXPECT_EQ(TestRoutine(2), 4);
    EXPECT_FALSE(Rd_HookInstalled(rec));
    // A second call on a record that is already unhooked changes nothing: 2 still gives 4.
    Rd_UnhookIfInstalled(rec);
    EXPECT_EQ(TestRoutine(2), 4);
}

TEST_F(RdHookTest, ARedirectedRoutineRaisesAndStaysAsItIs) {
    TestRoutine.Exchange(&Negate);
    TRdHookRec rec = FilledRecord();
    try {
        Rd_Hook(&TestRoutine, &Thrice, rec);
        FAIL() << "no EAssertionFailed";
    } catch (const rtl::EAssertionFailed& e) {
        // The expected text is built from two values: addr is the address of byte 6 of the
        // record's Code, and code is the first four bytes at Negate's address read as one 32-bit
        // value.
        const auto field = reinterpret_cast<std::uintptr_t>(rec.Code + 6);
        std::uint32_t code = 0;
        std::memcpy(&code, reinterpret_cast<const void*>(&Negate), sizeof(code));
        EXPECT_EQ(e.Message(), u"Rd_Hook: already hook? jump=25FF, null=0, addr=" +
                                   rtl::IntToHex(static_cast<std::uint64_t>(field), 1) + u", code=" +
                                   rtl::IntToHex(code, 1));
    }
    // Only the short prefix goes to debug output; the field values appear in the exception alone.
    EXPECT_EQ(Messages, std::vector<rtl::String>{u"Rd_Hook: already hook?"});
    EXPECT_FALSE(Rd_HookInstalled(rec));
    EXPECT_EQ(TestRoutine(5), -5);
}

TEST_F(RdHookTest, NullAndUnknownRoutinesAreReportedNotTouched) {
    TRdHookRec rec = FilledRecord();
    Rd_Hook<int(int)>(nullptr, &Thrice, rec);
    EXPECT_EQ(std::uint64_t{rec.Target}, 0u);
    EXPECT_FALSE(Rd_HookInstalled(rec));
    // A name nobody registered, and a registered name of another type.
    Rd_Hook<int(int)>("RdHookTest.Missing", &Thrice, rec);
    // With the null routine above, this makes three identical reports, and TestRoutine still
    // doubles.
    Rd_Hook<long(int)>("RdHookTest.Scale", nullptr, rec);
    EXPECT_EQ(Messages, std::vector<rtl::String>(3, u"Rd_Hook: BadReadPtr"));
    EXPECT_EQ(TestRoutine(1), 2);

    // Unhooking through an unknown routine keeps the record installed.
    Rd_Hook(&TestRoutine, &Thrice, rec);
    Messages.clear();
    // The record's own address stands in for a routine that is not a registered slot.
    Rd_Unhook(reinterpret_cast<rtl::TRoutineSlotBase*>(&rec), rec);
    EXPECT_EQ(Messages, std::vector<rtl::String>{u"Rd_Hook: BadReadPtr"});
    EXPECT_TRUE(Rd_HookInstalled(rec));
    EXPECT_EQ(TestRoutine(1), 3);
}
