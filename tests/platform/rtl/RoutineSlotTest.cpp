#include "platform/rtl/RoutineSlot.h"

#include <algorithm>
#include <optional>

#include <gtest/gtest.h>

using namespace rtl;

namespace {

int Twice(int value) {
    return value * 2;
}
int Thrice(int value) {
    return value * 3;
}
int Negate(int value) {
    return -value;
}

} // namespace

TEST(RoutineSlot, ExchangeChainsAndRestores) {
    TRoutineSlot<int(int)> slot{"Test.Twice", &Twice};
    EXPECT_EQ(slot(5), 10);
    EXPECT_FALSE(slot.IsRedirected());

    // A replacement keeps what it replaced; a second one stacks on top.
    EXPECT_EQ(slot.Exchange(&Thrice), &Twice);
    EXPECT_EQ(slot(5), 15);
    EXPECT_TRUE(slot.IsRedirected());
    EXPECT_EQ(slot.Exchange(&Negate), &Thrice);
    EXPECT_EQ(slot(5), -5);

    // Putting the saved routines back in reverse order unwinds the stack.
    EXPECT_EQ(slot.Exchange(&Thrice), &Negate);
    EXPECT_EQ(slot.Exchange(&Twice), &Thrice);
    EXPECT_FALSE(slot.IsRedirected());

    slot.Exchange(&Negate);
    slot.Restore();
    EXPECT_EQ(slot.Current(), &Twice);
    EXPECT_EQ(slot.Original(), &Twice);

    // Null means the original: the slot never holds something it cannot call.
    slot.Exchange(&Thrice);
    EXPECT_EQ(slot.Exchange(nullptr), &Thrice);
    EXPECT_EQ(slot(4), 8);
}

TEST(RoutineSlot, RegistryFindsByNameAndSignature) {
    std::optional<TRoutineSlot<int(int)>> slot{std::in_place, "Test.Lookup", &Twice};
    EXPECT_EQ(FindRoutineSlot("Test.Lookup"), &*slot);
    EXPECT_EQ(FindRoutineSlot("test.lookup"), nullptr) << "names are exact";
    EXPECT_EQ(FindRoutineSlot<int(int)>("Test.Lookup"), &*slot);
    EXPECT_EQ(FindRoutineSlot<long(int)>("Test.Lookup"), nullptr) << "another signature is not this slot";
    EXPECT_EQ(FindRoutineSlot<int(int)>("Test.Missing"), nullptr);

    // Restoring through the registry needs no knowledge of the signature.
    slot->Exchange(&Negate);
    TRoutineSlotBase* found = FindRoutineSlot("Test.Lookup");
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(found->IsRedirected());
    found->Restore();
    EXPECT_EQ((*slot)(3), 6);

    TRoutineSlot<int(int)> other{"Test.Another", &Thrice};
    const std::vector<TRoutineSlotBase*> all = RoutineSlots();
    EXPECT_TRUE(std::ranges::is_sorted(all, {}, &TRoutineSlotBase::Name));
    EXPECT_NE(std::ranges::find(all, &other), all.end());

    slot.reset();
    EXPECT_EQ(FindRoutineSlot("Test.Lookup"), nullptr) << "a destroyed slot leaves the registry";
}
