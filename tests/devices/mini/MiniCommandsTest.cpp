// The set-process-state command against a recording comm manager: its write, the reads of the
// state object compared by type, the bound on them and the follow-up read.

#include "polling/PollingWorld.h"
#include "mib/MibTestItems.h"

#include "devices/mini/MiniCommands.h"
#include "mib/MibSpec.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

const QString kPrefix = QStringLiteral("1.3.6.1.4.1.32473.2.");
constexpr std::uint32_t kSession = 40;

// The recording comm manager holds a request until the test answers it with Complete or Fail, so
// the command advances one request at a time.
class MiniSetProcessState : public PollingWorld {
protected:
    void SetUp() override
    {
        PollingWorld::SetUp();
        TMibSpecBuilder(FSpec)
            .Type(Primitive(TSysType::stInteger, 4, true, "Int"))
            .Type(Primitive(TSysType::stBoolean, 1, false, "Bool"))
            .Type(Primitive(TSysType::stString, 8, false, "Text"))
            .Item("c-Control", kPrefix + "1.1", "Int", 9)
            .Item("c-State", kPrefix + "1.2", "Int", 10)
            .Item("c-Running", kPrefix + "1.3", "Bool", 11)
            .Item("c-Name", kPrefix + "1.4", "Text", 12)
            .Item("c-Volts", kPrefix + "1.5", "Int", 13);
        // The order fixes the indexes used below: 0 control, 1 to 3 the integer, boolean and text
        // states, 4 volts.
        for (const char* name : {"c-Control", "c-State", "c-Running", "c-Name", "c-Volts"})
            Objects.push_back(FSpec.CreateMibObject(name));
        Control().SetIntegerValue(1);
        // As last polled.
        Objects[1]->SetIntegerValue(0);
        Objects[2]->SetBooleanValue(false);
        Objects[3]->SetStringValue("Idle");
        // The same object is added twice, yet the follow-up read is expected to name c-Volts once.
        FollowUps.Add(&Volts());
        FollowUps.Add(&Volts());
    }
    TMibObject& Control() { return *Objects[0]; }
    TMibObject& Volts() { return *Objects[4]; }

    // Made and executed in a session of the recording comm manager; its outcome goes to Outcome.
    std::unique_ptr<TCMiniSetProcessState> Run(TMibObject& state, bool followUps = true)
    {
        // The session fields and callbacks are set before Execute, which sends the write at once.
        // The caller keeps the returned command while requests are open, since their answers drive
        // it.
        auto command = std::make_unique<TCMiniSetProcessState>(Control(), followUps ? &FollowUps : nullptr, state);
        command->SessionSettings = Rps.CommsSettings.get();
        command->SessionHandle = kSession;
        command->Comms = &Comms;
        command->SetRps(&Rps);
        command->OnSuccess = [this](TCommandHandle) { Outcome = "success"; };
        command->OnFailure = [this](TCommandHandle, const QString& text) { Outcome = "failure " + text; };
        command->Execute();
        return command;
    }
    // Needs a pending request; the loops ask Comms.Last() first, which is null once nothing is
    // outstanding.
    TSessionDataRequest& Last() { return *Comms.Last<TSessionDataRequest>(); }
    QString Names(const TSessionDataRequest& r)
    {
        QStringList names;
        for (int i = 0; i < r.Objects().Count(); ++i)
            names << r.Objects().GetMibObject(i)->GetSpec()->ComponentName;
        return names.join(",");
    }
    // Answers state reads with the state unchanged until one is the nth; counts them.
    int ReadStateUntil(const TMibObject& state, int nth, const std::function<void()>& atNth)
    {
        int reads = 0;
        while (Comms.Last() && Last().Objects().GetMibObject(0) == &state) {
            // The change is made before the nth read is answered, so the command finds it when it
            // compares that read. The loop ends when the command sends something else or nothing,
            // so the result can exceed nth: 81 when a change at read 2 isn't accepted.
            if (++reads == nth)
                atNth();
            Comms.Complete();
        }
        return reads;
    }

    // Declared before the objects made from it, so it is destroyed after them.
    TMibSpec FSpec;
    std::vector<std::unique_ptr<TMibObject>> Objects;
    TMibObjectList FollowUps;
    TPollRps Rps;
    QString Outcome;
};

TEST_F(MiniSetProcessState, WritesThenReadsTheStateUntilItChangesThenTheFollowUps)
{
    TMibObject& state = *Objects[1];
    // The value before the run is what the reads are compared with: three answers leave 3, the
    // fourth brings 4 and ends the reading.
    state.SetIntegerValue(3);
    auto command = Run(state);
    ASSERT_FALSE(Last().IsGet);
    EXPECT_EQ(Last().Priority, 1);
    EXPECT_EQ(Last().SessionHandle, kSession);
    EXPECT_EQ(Last().TransactionMode, txmNone);
    EXPECT_EQ(Names(Last()), "c-Control");
    EXPECT_EQ(Last().Objects().GetMibObject(0)->GetIntegerValue(), 1);
    // The write carries a separate object with the control's value, not Control() itself.
    EXPECT_NE(Last().Objects().GetMibObject(0), &Control());
    Comms.Complete();

    EXPECT_EQ(ReadStateUntil(state, 4, [&] { state.SetIntegerValue(4); }), 4);
    EXPECT_EQ(command->ReadCount, 4);
    EXPECT_EQ(command->Step, 3);
    ASSERT_TRUE(Last().IsGet);
    EXPECT_EQ(Names(Last()), "c-Volts");
    // Success waits for the answer to the follow-up read.
    EXPECT_TRUE(Outcome.isEmpty());
    Comms.Complete();
    EXPECT_EQ(Outcome, "success");

    // A state that already differs at the first read, and no follow-ups: done at once.
    state.SetIntegerValue(3);
    command = Run(state, false);
    Comms.Complete();
    EXPECT_EQ(ReadStateUntil(state, 1, [&] { state.SetIntegerValue(0); }), 1);
    EXPECT_FALSE(Comms.Last());
    EXPECT_EQ(Outcome, "success");
}

TEST_F(MiniSetProcessState, TheStateIsComparedByItsTypeAndGivenUpAfterTheBound)
{
    struct TCase {
        int Object;
        std::function<void(TMibObject&)> Change;
        int Reads;
        const char* Outcome;
    };
    // The boolean turns true at read 2 and confirms there. The other two run to the bound: 81
    // reads, then a failure with empty text, hence the trailing space.
    const TCase cases[] = {
        {2, [](TMibObject& o) { o.SetBooleanValue(true); }, 2, "success"},
        {1, [](TMibObject&) {}, 81, "failure "},
        // A text never confirms.
        {3, [](TMibObject& o) { o.SetStringValue("Running"); }, 81, "failure "},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Object);
        Outcome.clear();
        TMibObject& state = *Objects[c.Object];
        auto command = Run(state, false);
        Comms.Complete();
        EXPECT_EQ(ReadStateUntil(state, 2, [&] { c.Change(state); }), c.Reads);
        EXPECT_EQ(Outcome, c.Outcome);
        EXPECT_FALSE(Comms.Last());
    }
}

TEST_F(MiniSetProcessState, FailedRequestsFailTheCommandAndFailedStateReadsCountTowardTheBound)
{
    auto command = Run(*Objects[1]);
    // The request's own error text isn't passed on, so nothing follows the word.
    Comms.Fail(3, "refused");
    EXPECT_EQ(Outcome, "failure ");

    // State reads that fail are repeated, but not for ever.
    Outcome.clear();
    command = Run(*Objects[1]);
    Comms.Complete();
    int reads = 0;
    while (Comms.Last() && Names(Last()) == "c-State") {
        ++reads;
        // Odd reads fail and even ones answer with the unchanged state, so 41 failures and 40
        // answers make up the 81.
        if (reads % 2)
            Comms.Fail(119, "no answer");
        else
            Comms.Complete();
    }
    EXPECT_EQ(reads, 81);
    EXPECT_EQ(Outcome, "failure ");

    // A failed follow-up read fails it too.
    Outcome.clear();
    Objects[1]->SetIntegerValue(0);
    command = Run(*Objects[1]);
    Comms.Complete();
    // Changed after the write and before the first read is answered, so one read confirms and the
    // follow-up comes next.
    Objects[1]->SetIntegerValue(5);
    Comms.Complete();
    ASSERT_EQ(Names(Last()), "c-Volts");
    Comms.Fail(119, "no answer");
    EXPECT_EQ(Outcome, "failure ");
}

TEST_F(MiniSetProcessState, CancelWithdrawsTheRequestAndASessionErrorFailsWithItsText)
{
    auto command = Run(*Objects[1]);
    // The id is taken before Cancel, to be compared with the one withdrawn; cancelling calls
    // neither callback.
    const std::uint32_t write = Comms.LastId();
    command->Cancel();
    EXPECT_EQ(Comms.Cancelled, std::vector<std::uint32_t>{write});
    EXPECT_TRUE(Outcome.isEmpty());

    command = Run(*Objects[1]);
    // Unlike a failed request, a session error hands its text on to OnFailure.
    command->SessionError("line dropped");
    EXPECT_EQ(Outcome, "failure line dropped");
}

}  // namespace
}  // namespace ovd::test
