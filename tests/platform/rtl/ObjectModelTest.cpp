// Two-phase creation, messages to plain objects, and thread identities.

#include "platform/rtl/Component.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/ThreadId.h"

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using namespace rtl;

namespace {

// A shared log of construction steps. Each test that checks it clears it first.
std::vector<std::string> gLog;

class TBase : public TComponent {
    RTL_CLASS(TBase, TComponent)
public:
    explicit TBase(TComponent* owner) : TComponent(owner) { gLog.push_back("construct base"); }
    ~TBase() override { gLog.push_back("destroy"); }
    // Describe is virtual, so the log records which override was in force when AfterConstruction
    // ran.
    void AfterConstruction() override { gLog.push_back("after construction: " + Describe()); }

protected:
    virtual std::string Describe() const { return "base"; }
};
RTL_IMPLEMENT_CLASS(TBase)

// A descendant whose override reads a member that exists only once its own
// constructor ran: AfterConstruction must see it, a base constructor could not.
class TDerived : public TBase {
    RTL_CLASS(TDerived, TBase)
public:
    // FWhat is set only after TBase's constructor has returned, so reading it from the base
    // constructor would not see "derived".
    explicit TDerived(TComponent* owner) : TBase(owner), FWhat("derived") {}

protected:
    std::string Describe() const override { return FWhat; }

private:
    std::string FWhat;
};
RTL_IMPLEMENT_CLASS(TDerived)

class TFailing : public TBase {
    RTL_CLASS(TFailing, TBase)
public:
    using TBase::TBase;
    // The base step is logged first, then the throw tests how a failure in the second phase is
    // cleaned up.
    void AfterConstruction() override {
        inherited::AfterConstruction();
        throw EInvalidOperation(u"not now");
    }
};
RTL_IMPLEMENT_CLASS(TFailing)

} // namespace

TEST(TwoPhaseCreation, AfterConstructionSeesTheWholeObject) {
    gLog.clear();
    TComponent owner(nullptr);
    // New runs the constructor and then AfterConstruction, as the two log entries in order show.
    TDerived* made = New<TDerived>(&owner);
    EXPECT_EQ(gLog, (std::vector<std::string>{"construct base", "after construction: derived"}));
    EXPECT_EQ(made->Owner(), &owner);

    gLog.clear();
    // Creating through the class reference must log the same two steps as New.
    TObject* byClass = TDerived::StaticClass()->Create(&owner);
    EXPECT_NE(ObjectCast<TDerived>(byClass), nullptr);
    EXPECT_EQ(gLog, (std::vector<std::string>{"construct base", "after construction: derived"}))
        << "the virtual constructor runs the second phase too";
    // Both objects were created with owner, so it now lists two components.
    EXPECT_EQ(owner.ComponentCount(), 2);
}

TEST(TwoPhaseCreation, AFailingSecondPhaseFreesTheObject) {
    TComponent owner(nullptr);
    // The unary + turns each captureless lambda into a function pointer so the initializer list
    // has a single element type. The first lambda needs an explicit TObject* return to match the
    // second.
    for (auto create : {+[](TComponent* o) -> TObject* { return New<TFailing>(o); },
                        +[](TComponent* o) { return TFailing::StaticClass()->Create(o); }}) {
        gLog.clear();
        EXPECT_THROW(create(&owner), EInvalidOperation);
        // The last log entry shows the object's destructor ran after AfterConstruction threw.
        EXPECT_EQ(gLog.back(), "destroy");
        EXPECT_EQ(owner.ComponentCount(), 0) << "the owner keeps no pointer to the freed object";
    }
}

namespace {

constexpr std::uint32_t WM_PING = 0x0400;
constexpr std::uint32_t WM_OTHER = 0x0401;

class TReceiver : public TObject {
public:
    std::vector<std::uint32_t> Unhandled;
    // WM_PING is answered with WParam + 1, and any other message goes to the base Dispatch, which
    // the test expects to reach DefaultHandler.
    void Dispatch(TMessage& message) override {
        switch (message.Msg) {
        case WM_PING:
            message.Result = static_cast<std::intptr_t>(message.WParam + 1);
            break;
        default:
            inherited::Dispatch(message);
        }
    }
    // Records each message that no case handled and sets its Result to -1.
    void DefaultHandler(TMessage& message) override {
        Unhandled.push_back(message.Msg);
        message.Result = -1;
    }

private:
    using inherited = TObject;
};

} // namespace

TEST(Messages, AnyObjectDispatchesAndFallsBackToItsDefaultHandler) {
    TReceiver receiver;
    TMessage ping{WM_PING, 41, 0, 0};
    receiver.Dispatch(ping);
    EXPECT_EQ(ping.Result, 42);
    TMessage other{WM_OTHER, 0, 0, 0};
    receiver.Dispatch(other);
    EXPECT_EQ(other.Result, -1);
    EXPECT_EQ(receiver.Unhandled, (std::vector<std::uint32_t>{WM_OTHER}));

    TObject plain; // the base swallows every message
    TMessage any{WM_PING, 1, 2, 3};
    plain.Dispatch(any);
    // A plain TObject is expected to leave Result at 3 for this message.
    EXPECT_EQ(any.Result, 3);
}

namespace {

class TNamedOwner : public TComponent {
public:
    using TComponent::TComponent;
    std::vector<String> Inserted;

protected:
    // The base notification runs first, then the name is recorded, so the test sees whatever name
    // the component had when its owner was notified.
    void Notification(TComponent* component, TOperation operation) override {
        TComponent::Notification(component, operation);
        if (operation == opInsert)
            Inserted.push_back(component->Name());
    }
};

} // namespace

TEST(ComponentName, GivenAtConstructionIsSeenByTheOwnerOnInsert) {
    TNamedOwner owner(nullptr);
    auto* panel = new TComponent(&owner, u"pnl_Top");
    // The name was already set when the owner received opInsert.
    EXPECT_EQ(owner.Inserted, (std::vector<String>{u"pnl_Top"}));
    EXPECT_EQ(owner.FindComponent(u"PNL_TOP"), panel);

    // A bad or taken name refuses the component before the owner lists it.
    EXPECT_THROW(new TComponent(&owner, u"9lives"), EComponentError);
    // The name is refused because "Pnl_top" differs from "pnl_Top" only in case.
    EXPECT_THROW(new TComponent(&owner, u"Pnl_top"), EComponentError);
    EXPECT_EQ(owner.ComponentCount(), 1);
    EXPECT_EQ(owner.Inserted.size(), 1u);
}

namespace {

// Makes a component of its own while it is constructed.
class TMaker : public TComponent {
    RTL_CLASS(TMaker, TComponent)
public:
    // Part is made with this as its owner while TMaker is still being constructed.
    explicit TMaker(TComponent* owner) : TComponent(owner), Part(new TComponent(this)) {}
    TComponent* Part;
};
RTL_IMPLEMENT_CLASS(TMaker)

// No constructor the class reference can call.
class TUnmakeable : public TComponent {
    RTL_CLASS(TUnmakeable, TComponent)
public:
    TUnmakeable(TComponent* owner, int /*extra*/) : TComponent(owner) {}
};
RTL_IMPLEMENT_CLASS(TUnmakeable)

} // namespace

TEST(ComponentName, CreateNamedNamesTheClassesInstanceAndNothingElse) {
    TNamedOwner owner(nullptr);
    // The component is named before insertion, as the owner's insert log shows. Only the created
    // instance gets the name.
    auto* maker = static_cast<TMaker*>(TComponent::CreateNamed(TMaker::StaticClass(), &owner, u"Maker1"));
    EXPECT_EQ(owner.Inserted, (std::vector<String>{u"Maker1"})) << "named before the owner took it";
    EXPECT_EQ(maker->Name(), u"Maker1");
    EXPECT_EQ(maker->Part->Name(), u"") << "what the constructor makes is not named";

    // A refused name, a class that cannot be made or one that is no
    // component: nothing is inserted, and no name is left for the next one.
    EXPECT_THROW((void)TComponent::CreateNamed(TComponent::StaticClass(), &owner, u"9lives"),
                 EComponentError);
    // "MAKER1" clashes with "Maker1" regardless of case.
    EXPECT_THROW((void)TComponent::CreateNamed(TComponent::StaticClass(), &owner, u"MAKER1"),
                 EComponentError);
    // TUnmakeable is refused with EAbstractError, and TObject with EInvalidCast because it is not
    // a component.
    EXPECT_THROW((void)TComponent::CreateNamed(TUnmakeable::StaticClass(), &owner, u"Other"), EAbstractError);
    EXPECT_THROW((void)TComponent::CreateNamed(TObject::StaticClass(), &owner, u"Other"), EInvalidCast);
    // After every refusal above, the owner still holds only the first component.
    EXPECT_EQ(owner.ComponentCount(), 1);
    auto* plain = new TComponent(&owner);
    EXPECT_EQ(plain->Name(), u"");
}

TEST(ThreadId, MainThreadIsTheOneThatStartedTheProgram) {
    EXPECT_EQ(GetCurrentThreadId(), MainThreadID());
    std::uint32_t other = 0;
    // The id is read on a separate thread, then joined before the checks so other is complete.
    std::thread([&] { other = GetCurrentThreadId(); }).join();
    EXPECT_NE(other, 0u);
    EXPECT_NE(other, MainThreadID());
}
