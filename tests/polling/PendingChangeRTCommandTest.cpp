// The real-time pending-change command run in a session by a machine that plays the polling
// states' command step, over the recording comm manager, its one-second timers fired by the test.

#include "CommandWorld.h"

#include "polling/RpsPendingChangeRTCommand.h"
#include "mib/EditableMibObject.h"
#include "mib/EditableRealTimeObject.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

constexpr int kSecond = 1000;

// An output that the device shows set when a read answers 1, and confirms on the given read.
class TTestPair : public TEditableRealTimeObject {
public:
    TTestPair(QString name, TEditableMibObject& editable, TMibObject& realTime)
        : TEditableRealTimeObject(editable, realTime), Name(std::move(name))
    {
    }
    bool CanSet() override { return Settable; }
    bool IsSet() override { return GetRealTime().GetIntegerValue() == 1; }
    bool IsProcessed() override { return ++ProcessReads >= ConfirmOnRead; }

    const QString Name;
    bool Settable = true;
    int ConfirmOnRead = 1;
    int ProcessReads = 0;
};

class PendingChangeRTCommand : public CommandFixture {
protected:
    void SetUp() override
    {
        CommandFixture::SetUp();
        TMibSpec& gelvo = Fixtures.LoadFile(QStringLiteral("Gelvo-MIB-15-test"));
        EditA = std::make_unique<TEditableMibObject>(gelvo.GetItemSpec(QStringLiteral("rctl-Alarm-Reset")));
        EditB = std::make_unique<TEditableMibObject>(gelvo.GetItemSpec(QStringLiteral("rclk-Date")));
        for (TEditableMibObject* edit : {EditA.get(), EditB.get()}) {
            edit->SetIntegerValue(0);
            edit->GetNewValueObject().SetIntegerValue(1);
        }
        A = std::make_unique<TTestPair>(QStringLiteral("A"), *EditA, *Time);
        B = std::make_unique<TTestPair>(QStringLiteral("B"), *EditB, *Level);
        OpenSession();
    }
    void TearDown() override
    {
        A.reset();
        B.reset();
        CommandFixture::TearDown();
    }
    void Start()
    {
        auto command = std::make_unique<TRpsPendingChangeRTCommand>(TRealTimePairs{A.get(), B.get()}, Timers.Factory());
        command->OnItemRejected = [this](TCommandHandle, TEditableRealTimeObject& item) {
            Events << "rejected " + static_cast<TTestPair&>(item).Name;
        };
        command->OnItemSet = [this](TCommandHandle, TEditableRealTimeObject& item) {
            Events << "set " + static_cast<TTestPair&>(item).Name;
        };
        Add(std::move(command));
    }
    // Fires the one-second timer and answers the read it makes with value; the reads made.
    int RunReads(int value)
    {
        int reads = 0;
        while (Timers.Fire(kSecond)) {
            if (Comms.Last<TDataRequest>()) {
                Comms.CompleteRead(value);
                ++reads;
            }
        }
        return reads;
    }

    std::unique_ptr<TEditableMibObject> EditA;
    std::unique_ptr<TEditableMibObject> EditB;
    std::unique_ptr<TTestPair> A;
    std::unique_ptr<TTestPair> B;
};

TEST_F(PendingChangeRTCommand, PairsThatMayNotBeSetAreRejectedAndNothingIsWritten)
{
    A->Settable = false;
    B->Settable = false;
    Start();
    Comms.Complete();
    EXPECT_EQ(Comms.Trail.size(), 1);
    EXPECT_TRUE(Comms.Trail.first().startsWith("read 1 in 7")) << Trail();
    EXPECT_EQ(Events, (QStringList{"rejected B", "rejected A", "success 1"}));
    EXPECT_EQ(HostLog.last(), "finished 1");
}

// Written outside any lock, then read at most nine times a second apart; a device that never
// shows the outputs set gets every pair rejected, and the command still succeeds.
TEST_F(PendingChangeRTCommand, OutputsNeverShownSetAreRejectedAfterNineChecks)
{
    B->Settable = false;
    Start();
    Comms.Complete();
    ASSERT_TRUE(Comms.Trail.last().startsWith("write 1 in 7 [")) << Trail();
    Comms.Complete();
    EXPECT_EQ(Rps.StatusText, "Writing realtime changes..");
    EXPECT_EQ(RunReads(0), 9);
    EXPECT_TRUE(Comms.Trail.filter("open").isEmpty()) << Trail();
    EXPECT_TRUE(Comms.Trail.filter("txmLock").isEmpty()) << Trail();
    EXPECT_EQ(Events, (QStringList{"rejected B", "rejected A", "success 1"}));
}

// Set at the first check; A is confirmed on the second confirmation read and reported once, B
// is read until its retries run out (three reads).
TEST_F(PendingChangeRTCommand, EveryPairIsReportedOnceAsSetOrRejected)
{
    A->ConfirmOnRead = 2;
    B->ConfirmOnRead = 99;
    Start();
    Comms.Complete();
    Comms.Complete();
    EXPECT_EQ(RunReads(1), 1);
    // The first confirmation read goes at once, the others a second apart.
    Comms.CompleteRead(1);
    EXPECT_EQ(RunReads(1), 2);
    EXPECT_EQ(A->ProcessReads, 2);
    EXPECT_EQ(B->ProcessReads, 3);
    EXPECT_EQ(Events, (QStringList{"set A", "rejected B", "success 1"}));
    EXPECT_EQ(HostLog.last(), "finished 1");
}

}  // namespace
}  // namespace ovd::test
