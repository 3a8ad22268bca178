// The toggle-state elements of the Mini test model polled against the device simulator over
// loopback TCP: the log-in, the toggle write and the log-out in the simulator's log, then the state
// reads one delay apart (the test fires the delay) until the device has acted or 21 reads passed.

#include "ToggleWorld.h"

#include "devices/mini/MiniEndToEndWorld.h"
#include "polling/PollingWorld.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// Runs toggle-state commands against a simulated device from Execute() to their end and compares
// the traffic, the messages and the status texts. SetUp registers the device in state 5 and then
// clears the log, so a test sees just what its own command caused. Tests that follow the state
// alternate CheckState, which fires the delay, with StateRead, which waits for the answer, and
// finish with WaitForIdleAnd. The device's log, Toggles, Messages and the model's Notified list
// collect what is compared.
class ToggleEndToEnd : public MiniEndToEndWorld<TToggleMini> {
protected:
    // CheckState and StateCheckWaits find the timer by its length alone, so the configured delay
    // must stay equal to kStateDelayMs.
    QByteArray ConfigBody() const override { return MiniEndToEndWorld::ConfigBody() + kStateDelayConfig; }
    void SetUp() override
    {
        MiniEndToEndWorld::SetUp();
        // Read-only until the password is written.
        Device->SetLogin(kLoginId, kAccessLevelId, "secret");
        Device->SetData(kAccessLevelId, QByteArray(1, 80));
        Device->SetData(kStateId, QByteArray(1, 5));
        Device->OnWritten = [this](int dataId) {
            if (dataId == kToggleId)
                ++Toggles;
        };
        // Comms start only after the device holds its data, so that registration already reads
        // state 5.
        Rps->EnableComms();
        ASSERT_TRUE(WaitForIdleAnd([this] { return Rps->Registered; })) << Trail();
        ASSERT_EQ(Rps->Owner->State->GetIntegerValue(), 5);
        Device->Log.clear();
    }

    // The simulator's reads and writes of the action's items.
    QStringList ActionLog() const
    {
        // The pattern is anchored at both ends and names the action's items, so the session's
        // other reads stay out of the comparison. 16414 is the password, 16415 the access level,
        // 16416 the toggle and 16417 the state.
        return Device->Log.filter(QRegularExpression(QStringLiteral("^(Read|Write) 164(14|15|16|17)$")));
    }
    bool StateCheckWaits() const
    {
        const std::vector<int> running = Timers.Running();
        return std::find(running.begin(), running.end(), kStateDelayMs) != running.end();
    }
    // The delay passes once the state check waits for it.
    bool CheckState()
    {
        // Fire is itself the condition: it is tried again until a timer of this length is running.
        return RunUntil([this] { return Timers.Fire(kStateDelayMs); });
    }
    // The state read answered and the next check waiting, or the command ended.
    bool StateRead(const std::function<bool()>& busy)
    {
        // The last read starts no further timer, so the end of the command has to count as well,
        // or this would wait in vain.
        return RunUntil([&] { return StateCheckWaits() || !busy(); });
    }

    TUserMessageRecorder Messages;
    int Toggles = 0;
};

TEST_F(ToggleEndToEnd, TheToggleIsWrittenInsideALogOnAndTheStateReadOneDelayApartUntilTheDeviceActed)
{
    THestaToggleStateElement& hesta = Rps->Hesta();
    hesta.Execute();
    ASSERT_TRUE(CheckState()) << Trail();
    EXPECT_EQ(Rps->StatusText, "Starting equalise");
    // Logged out before the first read.
    EXPECT_EQ(Device->Data(kAccessLevelId), QByteArray(1, 0));
    ASSERT_TRUE(StateRead([&] { return hesta.IsBusy(); })) << Trail();
    // The first read still found state 5, so the command goes on.
    ASSERT_TRUE(hesta.IsBusy());
    // The device acts between the reads.
    Device->SetData(kStateId, QByteArray(1, 8));
    ASSERT_TRUE(CheckState()) << Trail();
    ASSERT_TRUE(WaitForIdleAnd([&] { return !hesta.IsBusy(); })) << Trail();

    EXPECT_EQ(ActionLog(), (QStringList{"Read 16415", "Write 16414", "Read 16415", "Write 16416", "Write 16414",
                                        "Read 16417", "Read 16417"}))
        << Trail();
    EXPECT_EQ(Toggles, 1);
    EXPECT_EQ(Rps->Owner->State->GetIntegerValue(), 8);
    EXPECT_TRUE(Messages.Entries.empty());
    // The session reads the alarm state again after the command.
    EXPECT_TRUE(Device->Log.mid(Device->Log.lastIndexOf("Read 16417")).contains(QStringLiteral("Read %1").arg(kMiniLoadId)))
        << Trail();
}

TEST_F(ToggleEndToEnd, AStateThatNeverChangesEndsTheCommandAfterThe21stRead)
{
    TRecordingTrace trace;
    THestaToggleStateElement& hesta = Rps->Hesta();
    hesta.Execute();
    int reads = 0;
    // The bound of 25 lies above the expected 21, so a command that does not give up fails the
    // count instead of looping on.
    while (hesta.IsBusy() && reads < 25) {
        ASSERT_TRUE(CheckState()) << Trail();
        ++reads;
        ASSERT_TRUE(StateRead([&] { return hesta.IsBusy(); })) << Trail();
    }
    EXPECT_EQ(reads, 21);
    EXPECT_FALSE(hesta.IsBusy());
    EXPECT_EQ(ActionLog().filter("Read 16417").size(), 21);
    EXPECT_TRUE(trace.Lines.contains("HestaToggleStateCommand: Giving up on state change after 21 checks."));
    EXPECT_TRUE(Messages.Entries.empty());
    EXPECT_FALSE(StateCheckWaits());
}

TEST_F(ToggleEndToEnd, FailuresShowTheMessageWithTheLogInsTextOrTheDevicesErrorInTheStatusText)
{
    struct TCase {
        const char* Name;
        std::function<void()> Script;
        QStringList Log;
        QString Message;
        // As the command ended.
        QString Status;
    };
    const QString failed = QStringLiteral("Information: Failed to start equalise.\n\r");
    // A failed log-in ends before the toggle write. A refused write comes after a good log-in, and
    // its message has nothing after the line break because the error stands in the status text.
    const TCase cases[] = {
        {"a wrong stored password", [this] { Rps->Password = QStringLiteral("guess"); },
         {"Read 16415", "Write 16414", "Read 16415"}, failed + "The Belko password is incorrect.", "Starting equalise"},
        {"the toggle write refused", [this] { Device->RefuseWrites(kToggleId); },
         {"Read 16415", "Write 16414", "Read 16415", "Write 16416"}, failed,
         R"(Protocol Error: 301 Slave Command Failed at item "rctl-Equalise-Toggle" Data ID 16416.)"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Script();
        THestaToggleStateElement& hesta = Rps->Hesta();
        hesta.Execute();
        ASSERT_TRUE(WaitForIdleAnd([&] { return !hesta.IsBusy(); })) << Trail();
        EXPECT_EQ(ActionLog(), c.Log) << Trail();
        EXPECT_EQ(Shown(Messages), QStringList{c.Message});
        EXPECT_EQ(Toggles, 0);
        EXPECT_EQ(Rps->Notified, QStringList{c.Status});
        // What either script changed is undone after each case, so that the next one fails for its
        // own reason.
        Rps->Notified.clear();
        Device->Log.clear();
        Device->AcceptWrites();
        Messages.Entries.clear();
        Rps->Password = QStringLiteral("secret");
    }
}

TEST_F(ToggleEndToEnd, TheLineDroppedAtALaterStateReadFailsTheCommandWithTheSessionsText)
{
    THestaToggleStateElement& hesta = Rps->Hesta();
    hesta.Execute();
    ASSERT_TRUE(CheckState()) << Trail();
    ASSERT_TRUE(StateRead([&] { return hesta.IsBusy(); })) << Trail();
    // Armed after the first state read was answered, so the drop hits the second one.
    Device->DropLineAtRead(kStateId);
    ASSERT_TRUE(CheckState()) << Trail();
    ASSERT_TRUE(WaitForIdleAnd([&] { return !hesta.IsBusy(); })) << Trail();
    ASSERT_FALSE(Machine().LastErrorText.isEmpty());
    EXPECT_EQ(Shown(Messages), QStringList{"Information: Failed to start equalise.\n\r" + Machine().LastErrorText});
    // Not a request's error: the status text stays.
    EXPECT_EQ(Rps->Notified, QStringList{"Starting equalise"});
}

TEST_F(ToggleEndToEnd, AKembaElementWithoutAStateIsDoneOnceLoggedOutAndAOneWriteTogglePollsDataAfterIt)
{
    TKembaToggleStateElement& kemba = *Rps->Owner->Kemba;
    kemba.Execute();
    ASSERT_TRUE(WaitForIdleAnd([&] { return !kemba.IsBusy(); })) << Trail();
    const QStringList logOnWriteLogOff{"Read 16415", "Write 16414", "Read 16415", "Write 16416", "Write 16414"};
    EXPECT_EQ(ActionLog(), logOnWriteLogOff) << Trail();
    EXPECT_FALSE(StateCheckWaits());

    Device->Log.clear();
    Rps->Notified.clear();
    TGelvoToggleStateCommand& gelvo = *Rps->Owner->Gelvo;
    gelvo.Execute();
    // No event has run since Execute(), so this notification came from within the call.
    EXPECT_EQ(Rps->Notified.size(), 1);
    const QString outputRead = QStringLiteral("Read %1").arg(kMiniOutputId);
    ASSERT_TRUE(WaitForIdleAnd([&] { return !gelvo.IsBusy() && Device->Log.contains(outputRead); })) << Trail();
    // Just the first five entries are compared, since the data poll that follows may read the
    // action's items again.
    EXPECT_EQ(ActionLog().mid(0, 5), logOnWriteLogOff) << Trail();
    EXPECT_GT(Device->Log.indexOf(outputRead), Device->Log.lastIndexOf("Write 16414")) << Trail();
    EXPECT_EQ(Toggles, 2);
    EXPECT_TRUE(Messages.Entries.empty());
}

}  // namespace
}  // namespace ovd::test
