/*
 * Covers class information (name, parent, InheritsFrom, ObjectCast) and the by-name class registry
 * with creation through a class reference. It also checks that TPersistent::Assign falls back and
 * reports both class names, that exceptions carry their class and message, and that each object's
 * monitor can be re-entered by its owner while excluding other threads. The TShape hierarchy is
 * registered only inside the registry test and removed again at its end.
 */
#include "platform/rtl/Exception.h"
#include "platform/rtl/Persistent.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

using namespace rtl;

namespace {

class TShape : public TPersistent {
    RTL_CLASS(TShape, TPersistent)
public:
    int Sides = 0;
    // Copies from any TShape, including descendants. Any other source goes to the inherited
    // Assign, whose failure the Persistent test checks.
    void Assign(TPersistent* source) override {
        if (auto* shape = ObjectCast<TShape>(source)) {
            Sides = shape->Sides;
            return;
        }
        inherited::Assign(source);
    }
};
RTL_IMPLEMENT_CLASS(TShape)

class TSquare : public TShape {
    RTL_CLASS(TSquare, TShape)
public:
    // The class reference must run this constructor, which the registry test checks through Sides
    // being 4.
    TSquare() { Sides = 4; }
};
RTL_IMPLEMENT_CLASS(TSquare)

class TAbstractThing : public TObject {
    RTL_CLASS(TAbstractThing, TObject)
};
// Registered as abstract, so creating it through its class reference throws EAbstractError.
RTL_IMPLEMENT_ABSTRACT_CLASS(TAbstractThing)

} // namespace

TEST(ClassInfo, KnowsNamesAndAncestry) {
    TSquare square;
    TObject* object = &square;
    EXPECT_EQ(object->ClassName(), u"TSquare");
    EXPECT_EQ(object->ClassParent(), TShape::StaticClass());
    EXPECT_TRUE(object->InheritsFrom(TPersistent::StaticClass()));
    EXPECT_TRUE(object->InheritsFrom(TObject::StaticClass()));
    EXPECT_FALSE(TShape::StaticClass()->InheritsFrom(TSquare::StaticClass()));
    EXPECT_EQ(ObjectCast<TSquare>(object), &square);
    // ObjectCast returns nullptr for an unrelated class rather than throwing.
    EXPECT_EQ(ObjectCast<Exception>(object), nullptr);
}

TEST(ClassRegistry, FindsRegisteredClassesIgnoringCaseAndCreatesThem) {
    // Only TSquare is registered, so a lookup for "TShape" misses even though it is a known class.
    RegisterClass(TSquare::StaticClass());
    EXPECT_EQ(GetClass(u"tsquare"), TSquare::StaticClass());
    EXPECT_EQ(GetClass(u"TShape"), nullptr);
    EXPECT_THROW((void)FindClass(u"TShape"), EClassNotFound);

    // FindClass ignores case, and Create goes through the class reference, so the result is a real
    // TSquare.
    TObject* made = FindClass(u"TSQUARE")->Create();
    ASSERT_NE(ObjectCast<TSquare>(made), nullptr);
    EXPECT_EQ(static_cast<TSquare*>(made)->Sides, 4);
    made->Free();
    // After unregistering, a lookup misses again, so the registry is back to its starting state.
    UnRegisterClass(TSquare::StaticClass());
    EXPECT_EQ(GetClass(u"TSquare"), nullptr);
    EXPECT_THROW((void)TAbstractThing::StaticClass()->Create(), EAbstractError);
}

TEST(Persistent, AssignFallsBackToAssignToAndReportsBothClasses) {
    TSquare square;
    TShape shape;
    // TSquare is a TShape, so TShape::Assign copies Sides directly.
    shape.Assign(&square);
    EXPECT_EQ(shape.Sides, 4);
    TPersistent plain;
    try {
        plain.Assign(&square);
        FAIL() << "assignment between unrelated classes must fail";
    } catch (const EConvertError& e) {
        // The message names the source class first and the destination second. what() gives the
        // same text as narrow characters.
        EXPECT_EQ(e.Message(), u"Cannot assign a TSquare to a TPersistent");
        EXPECT_STREQ(e.what(), "Cannot assign a TSquare to a TPersistent");
    }
}

TEST(Exception, CarriesClassAndCopiesMessage) {
    try {
        throw EOutOfResources(u"no more handles");
    } catch (const EOutOfMemory& e) {
        EXPECT_EQ(e.ClassName(), u"EOutOfResources");
        EXPECT_TRUE(e.InheritsFrom(Exception::StaticClass()));
        EXPECT_EQ(e.Message(), u"no more handles");
    }
}

TEST(Monitor, IsReentrantAndExcludesOtherThreads) {
    TObject object;
    std::atomic<bool> otherEntered{false};
    object.Lock();
    object.Lock(); // re-entrant on the owning thread
    std::thread other([&] {
        object.Lock();
        otherEntered = true;
        object.UnLock();
    });
    // The pause gives the other thread time to try to take the lock while it is held.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(otherEntered) << "a second thread entered a held monitor";
    object.UnLock();
    // The lock was entered twice, so after one UnLock it is still held.
    EXPECT_FALSE(otherEntered) << "one UnLock released a monitor entered twice";
    object.UnLock();
    // The second UnLock frees the monitor, so the other thread can enter before the join returns.
    other.join();
    EXPECT_TRUE(otherEntered);
}
