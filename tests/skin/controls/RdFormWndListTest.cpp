/*
 * Tests a per-control chain of window-message hooks, TRdFormWndList, which Obtain creates or
 * returns and Find looks up. A TWatched control logs the messages that reach its own window
 * procedure. THookTarget components log each message, may run an action, and call CallNextHook
 * unless they consume it. The fixture obtains the list in its constructor and adds targets owned
 * by the control. Send clears the log, performs one message and returns the log, so each test
 * compares the order in which hooks and control saw it. The cases cover order, consuming,
 * duplicate and empty hooks, removal and nesting during dispatch, exceptions, and cleanup when the
 * list, control or a hook target is freed.
 */
#include "skin/controls/RdFormWndList.h"

#include "platform/rtl/Exception.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using skin::TRdFormWndList;

// Messages at or above WM_PROBE are logged with their offset from it, so WM_PROBE logs as 0 and
// WM_NESTED as 1.
constexpr unsigned WM_PROBE = 0x8001;
constexpr unsigned WM_NESTED = 0x8002;

using TLog = std::vector<std::string>;

// The watched control: its own window procedure writes to the log.
class TWatched : public vcl::TControl {
public:
    TWatched(TLog* log) : TControl(nullptr), FLog(log) {}
    // Logs only probe messages and then always runs the inherited procedure, so "control n" means
    // the message got past every hook.
    void WndProc(rtl::TMessage& message) override {
        if (message.Msg >= WM_PROBE)
            FLog->push_back("control " + std::to_string(message.Msg - WM_PROBE));
        TControl::WndProc(message);
    }

private:
    TLog* FLog;
};

// A component whose hook logs, runs an optional action, and passes the
// message on unless told to consume it.
class THookTarget : public rtl::TComponent {
    using inherited = rtl::TComponent;

public:
    // Given an owner, the target is freed with it; given none, the test owns it on the stack.
    THookTarget(rtl::TComponent* owner, std::string name, TLog* log)
        : TComponent(owner), FName(std::move(name)), FLog(log) {}

    vcl::TWndMethod Method() { return vcl::TWndMethod(this, &THookTarget::Hook); }

    // Set by the test before the hook fires; Hook calls CallNextHook on it without a null check.
    TRdFormWndList* List = nullptr;
    bool Consume = false;
    std::function<void(rtl::TMessage&)> Before;
    bool HeardListFreed = false;

protected:
    // The list going away is seen only here, through an opRemove notification naming the stored
    // List.
    void Notification(rtl::TComponent* component, rtl::TOperation operation) override {
        inherited::Notification(component, operation);
        if (component == List && operation == rtl::opRemove)
            HeardListFreed = true;
    }

private:
    // Logs before running Before, so a nested Perform inside Before appears after this hook's own
    // entry; the message is then passed on unless Consume is set.
    void Hook(rtl::TMessage& message) {
        if (message.Msg >= WM_PROBE)
            FLog->push_back(FName + " " + std::to_string(message.Msg - WM_PROBE));
        if (Before)
            Before(message);
        if (!Consume)
            List->CallNextHook(message);
    }

    std::string FName;
    TLog* FLog;
};

class TFormWndListTest : public ::testing::Test {
protected:
    // Members are initialised in declaration order, so Control exists before OriginalProc reads
    // its WindowProc, which is captured before the list can replace it.
    TFormWndListTest() : Control(new TWatched(&Log)), OriginalProc(Control->WindowProc) {
        List = TRdFormWndList::Obtain(Control.get());
    }

    THookTarget* AddTarget(const std::string& name) {
        // Owned by the control, so the target is freed along with it when the fixture ends.
        auto* target = new THookTarget(Control.get(), name, &Log);
        target->List = List;
        List->AddHook(target->Method());
        return target;
    }

    // Defaults to WM_PROBE, so an unspecified send logs with offset 0.
    TLog Send(unsigned msg = WM_PROBE) {
        Log.clear();
        Control->Perform(msg, 0, 0);
        return Log;
    }

    TLog Log;
    std::unique_ptr<TWatched> Control;
    vcl::TWndMethod OriginalProc;
    TRdFormWndList* List = nullptr;
};

TEST_F(TFormWndListTest, IsFoundByItsNameAndNeverStreamed) {
    // Obtain on the same control a second time returns the existing list rather than creating
    // another.
    EXPECT_EQ(List->Name(), u"RdFormWndList");
    EXPECT_EQ(TRdFormWndList::Find(Control.get()), List);
    EXPECT_EQ(TRdFormWndList::Obtain(Control.get()), List);
    EXPECT_TRUE(List->ComponentStyle().Contains(rtl::csTransient));
    EXPECT_TRUE(List->ComponentStyle().Contains(rtl::csSubComponent));
    // No hook has been added yet, so the list has not replaced the control's window procedure.
    EXPECT_FALSE(List->Installed()) << "the window procedure is replaced with the first hook only";
}

TEST_F(TFormWndListTest, HooksSeeEveryMessageInOrderThenTheSavedProcedureOnce) {
    AddTarget("first");
    AddTarget("second");
    // Both hooks pass the message on, so the chain ends in the control's saved procedure exactly
    // once per message.
    EXPECT_EQ(Send(), (TLog{"first 0", "second 0", "control 0"}));
    EXPECT_EQ(Send(WM_PROBE + 1), (TLog{"first 1", "second 1", "control 1"}));
}

TEST_F(TFormWndListTest, AHookThatDoesNotPassTheMessageOnConsumesIt) {
    // The first hook never calls CallNextHook, so neither the second hook nor the control sees the
    // message.
    AddTarget("first")->Consume = true;
    AddTarget("second");
    EXPECT_EQ(Send(), (TLog{"first 0"}));
}

TEST_F(TFormWndListTest, EqualHooksAreKeptOnceAndEmptyOnesIgnored) {
    THookTarget* target = AddTarget("only");
    // Adding the same method again and adding an empty method both leave the count at 1.
    List->AddHook(target->Method());
    List->AddHook(vcl::TWndMethod());
    EXPECT_EQ(List->HookCount(), 1);
    EXPECT_EQ(Send(), (TLog{"only 0", "control 0"}));
}

// Removal while a dispatch runs keeps the successor of the running hook.
TEST_F(TFormWndListTest, RemovalDuringDispatchSkipsNoHook) {
    THookTarget* first = AddTarget("first");
    THookTarget* second = AddTarget("second");
    AddTarget("third");
    // The second hook removes itself and still passes the message on; the dispatch continues to
    // the third hook, and the next send skips the second.
    second->Before = [&](rtl::TMessage&) { List->RemoveHook(second->Method()); };
    EXPECT_EQ(Send(), (TLog{"first 0", "second 0", "third 0", "control 0"}));
    EXPECT_EQ(Send(), (TLog{"first 0", "third 0", "control 0"}));

    // A hook removing one that ran before it.
    THookTarget* fourth = AddTarget("fourth");
    // Removing the first hook, which has already run, does not change the current dispatch; only
    // the next send omits it.
    fourth->Before = [&](rtl::TMessage&) { List->RemoveHook(first->Method()); };
    EXPECT_EQ(Send(), (TLog{"first 0", "third 0", "fourth 0", "control 0"}));
    EXPECT_EQ(Send(), (TLog{"third 0", "fourth 0", "control 0"}));
}

TEST_F(TFormWndListTest, AnEmptiedListKeepsItsDispatcherAndCallsTheSavedProcedure) {
    THookTarget* target = AddTarget("gone");
    // The window procedure stays replaced after the last hook goes, and messages still reach the
    // control.
    List->RemoveHook(target->Method());
    EXPECT_TRUE(List->Installed());
    EXPECT_EQ(Send(), (TLog{"control 0"}));
}

// A message sent from inside a hook starts again at the first hook, and the
// outer dispatch then goes on where it was.
TEST_F(TFormWndListTest, NestedMessagesStartAtTheFirstHook) {
    THookTarget* first = AddTarget("first");
    AddTarget("second");
    // Only the outer WM_PROBE sends WM_NESTED, so the nested message does not recurse.
    first->Before = [&](rtl::TMessage& message) {
        if (message.Msg == WM_PROBE)
            Control->Perform(WM_NESTED, 0, 0);
    };
    // Trace: first logs 0, sends the nested message, which runs first 1, second 1, control 1; back
    // in the outer call first passes 0 on to second and control.
    EXPECT_EQ(Send(), (TLog{"first 0", "first 1", "second 1", "control 1", "second 0", "control 0"}));
}

TEST_F(TFormWndListTest, AFailingHookLeavesTheListReadyForTheNextMessage) {
    THookTarget* first = AddTarget("first");
    AddTarget("second");
    // Throws before CallNextHook, so the exception leaves the dispatch from inside the first hook.
    first->Before = [](rtl::TMessage&) { throw rtl::Exception(u"hook failed"); };
    EXPECT_THROW(Send(), rtl::Exception);
    // With the action cleared, a normal send must run the whole chain again.
    first->Before = nullptr;
    EXPECT_EQ(Send(), (TLog{"first 0", "second 0", "control 0"}));
}

TEST_F(TFormWndListTest, FreeingTheListRestoresTheWindowProcedure) {
    AddTarget("first");
    ASSERT_TRUE(List->Installed());
    // After Free, Find returns null, and both the logged path and WindowProc show the control's
    // original procedure back in place.
    List->Free();
    EXPECT_EQ(TRdFormWndList::Find(Control.get()), nullptr);
    EXPECT_EQ(Send(), (TLog{"control 0"}));
    EXPECT_TRUE(Control->WindowProc == OriginalProc);
}

// A hook target that outlives the control hears the list go, so it never
// calls a freed list.
TEST_F(TFormWndListTest, FreeingTheWatchedControlFreesTheList) {
    // Has no owner, so it outlives Control.reset() and can observe the list being freed with the
    // control.
    THookTarget outside(nullptr, "outside", &Log);
    outside.List = List;
    List->AddHook(outside.Method());
    Control.reset();
    EXPECT_TRUE(outside.HeardListFreed);
}

// The list drops the hooks of a target freed without removing them, so no
// message reaches a freed object.
TEST_F(TFormWndListTest, AFreedHookTargetLosesItsHooks) {
    THookTarget* first = AddTarget("first");
    AddTarget("second");
    // Freeing the target removes its hook without a RemoveHook call, leaving only the second hook.
    first->Free();
    EXPECT_EQ(List->HookCount(), 1);
    EXPECT_EQ(Send(), (TLog{"second 0", "control 0"}));
}

// The owner is a plain component, not a control, so there is no watched control and AddHook stores
// nothing.
TEST(TFormWndList, AListWithoutAControlIgnoresHooks) {
    TLog log;
    rtl::TComponent owner(nullptr);
    auto* list = new TRdFormWndList(&owner);
    THookTarget target(nullptr, "target", &log);
    target.List = list;
    list->AddHook(target.Method());
    EXPECT_EQ(list->HookCount(), 0);
    EXPECT_EQ(list->WatchedControl(), nullptr);
}

} // namespace
