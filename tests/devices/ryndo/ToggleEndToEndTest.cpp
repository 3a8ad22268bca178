// Device actions of the Hesta, Kemba, Jarol and Gelvo polled against the device simulator over
// loopback TCP: the toggle written inside a log-on, then the state read one set delay apart (the
// test fires the delay) until the device has acted or 21 reads passed; the one-write toggles
// followed by a data poll; the failures shown to the user and in the device's status text.

#include "RyndoEndToEndWorld.h"
#include "common/ToggleWorld.h"

#include "polling/PollingWorld.h"
#include "simulator/RyndoToggle.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

using enum TMonitorType;

const QByteArray kTogglePassword = "secret";

// An action as the models' control elements hold one: its toggle item, and its state item (none
// for a Kemba action without one) polled with the real-time values.
class TActionOwner : public TMiniElement {
public:
    TActionOwner(TMiniRps& rps, QString toggle, QString state)
        : TMiniElement(rps), FToggleName(std::move(toggle)), FStateName(std::move(state))
    {
    }
    ~TActionOwner() override { TActionOwner::DestroyMibObjects(); }

    void MibSpecAvailable() override
    {
        Toggle = CreateRealTimeObject(FToggleName);
        if (!FStateName.isEmpty()) {
            State = CreateRealTimeObject(FStateName);
            RegisterRealTime2Object(State);
        }
        Hesta = std::make_unique<THestaToggleStateElement>(Rps, State, Toggle);
        Hesta->ActionText = QStringLiteral("start equalise");
        Hesta->ProgressText = QStringLiteral("Starting equalise");
        Jarol = std::make_unique<TJarolToggleStateElement>(Rps, QStringLiteral("reset alarms"), Toggle);
    }
    void PollingDisabled() override
    {
        if (Hesta) {
            Hesta->PollingDisabled();
            Jarol->PollingDisabled();
        }
    }
    void DestroyMibObjects() override
    {
        Hesta.reset();
        Jarol.reset();
        if (State)
            UnregisterRealTime2Object(State);
        ReleaseMibObject(Toggle);
        ReleaseMibObject(State);
    }

    TMibObject* Toggle = nullptr;
    TMibObject* State = nullptr;
    std::unique_ptr<THestaToggleStateElement> Hesta;
    std::unique_ptr<TJarolToggleStateElement> Jarol;

private:
    const QString FToggleName;
    const QString FStateName;
};

// The status text at each control-state notification: an element notifies as its command ends.
class TControlStateRecorder : public IRpsObserver {
public:
    explicit TControlStateRecorder(TRps& rps) : FRps(rps) {}
    void RpsMessage(TMessage& message) override
    {
        if (message.Msg == WM_RPS_CHANGED && (message.WParam_ & 0xFF) == kChangedControlState)
            Notified << FRps.StatusText;
    }
    QStringList Notified;

private:
    TRps& FRps;
};

class ToggleEndToEnd : public RyndoEndToEnd {
protected:
    void SetUp() override
    {
        RyndoEndToEnd::SetUp();
        ResetAppConfig();
        WriteConfig("[DataLog]\nDataLog File=" + FPath.toUtf8() + "\nDataLog Enabled=1\n" + kStateDelayConfig);
    }
    void TearDown() override
    {
        StopAction();
        RyndoEndToEnd::TearDown();
    }

    // A device of the model with the action over those items, enabled and registered; its stored
    // password is the device's when it learns the log-in.
    void StartWithAction(TMonitorType model, int version, const char* toggle, const char* state = "",
                         bool learnLogin = true)
    {
        StopAction();
        Rps = &Start(model, version, "TG-0001");
        ToggleId = RyndoDataId(*Spec, QString::fromLatin1(toggle));
        StateId = RyndoDataId(*Spec, QString::fromLatin1(state));
        ASSERT_GE(ToggleId, 0);
        dynamic_cast<TRyndoPontal&>(*Rps).Password = QString::fromLatin1(kTogglePassword);
        if (learnLogin)
            LearnRyndoLogin(*Device, *Spec, kTogglePassword);
        Actions = std::make_unique<TRyndoToggleActions>(*Device, *Spec);
        if (StateId >= 0) {
            Device->SetData(StateId, QByteArray(1, 5));
            Actions->Add(ToggleId, StateId, QByteArray(1, 8));
        }
        Owner = std::make_unique<TActionOwner>(*Rps, QString::fromLatin1(toggle), QString::fromLatin1(state));
        Rps->AddElement(Owner.get());
        Recorder = std::make_unique<TControlStateRecorder>(*Rps);
        Rps->AddObserver(Recorder.get());
        Rps->EnableComms();
        ASSERT_TRUE(WaitForIdle(*Rps, [this] { return Rps->Registered; })) << Trail();
        Device->Log.clear();
    }
    // The device no longer polled, the action gone.
    void StopAction()
    {
        if (!Rps)
            return;
        Rps->RemoveObserver(Recorder.get());
        Rps->DisableComms();
        Rps->RemoveElement(Owner.get());
        Owner.reset();
        Actions.reset();
        Rps = nullptr;
    }
    void StartHesta()
    {
        StartWithAction(Hesta, 68, "rControl-Equalise-Toggle", "rControl-Equalise-State");
        ASSERT_EQ(Owner->State->GetIntegerValue(), 5);
    }
    std::string Trail() { return RyndoEndToEnd::Trail(*Rps); }
    // The log-in items of the Hesta and Kemba, the Jarol or the Gelvo.
    int LevelId() const { return FirstId({"r-Remote-Access-Level", "r-Serial-Access-Level", "rac-Serial-Access-Level"}); }
    int LoginId() const { return FirstId({"r-Remote-Access-Login", "r-Login", "rac-Login"}); }
    int FirstId(std::initializer_list<const char*> items) const
    {
        for (const char* item : items) {
            if (const int dataId = RyndoDataId(*Spec, QString::fromLatin1(item)); dataId >= 0)
                return dataId;
        }
        return -1;
    }
    // The log-in with the stored password, as the simulator's log shows it.
    QStringList LogIn() const
    {
        return {Op("Read", LevelId()), Op("Write", LoginId()), Op("Read", LevelId())};
    }
    QStringList WrittenAndLoggedOut() const { return {Op("Write", ToggleId), Op("Write", LoginId())}; }
    static QString Op(const char* kind, int dataId) { return QStringLiteral("%1 %2").arg(QLatin1String(kind)).arg(dataId); }
    // The simulator's reads and writes of the action's items.
    QStringList ActionLog() const
    {
        const QString ids = QStringList{QString::number(LevelId()), QString::number(LoginId()),
                                        QString::number(ToggleId), QString::number(StateId)}
                                .join(QLatin1Char('|'));
        return Device->Log.filter(QRegularExpression(QStringLiteral("^(Read|Write) (%1)$").arg(ids)));
    }
    bool StateCheckWaits() const
    {
        const std::vector<int> running = Timers.Running();
        return std::find(running.begin(), running.end(), kStateDelayMs) != running.end();
    }
    // The delay passes once the state check waits for it.
    bool CheckState()
    {
        return RunUntil([this] { return Timers.Fire(kStateDelayMs); });
    }
    // The state read answered and the next check waiting, or the command ended.
    bool StateRead(const std::function<bool()>& busy)
    {
        return RunUntil([&] { return StateCheckWaits() || !busy(); });
    }
    bool WaitUntilIdle(const std::function<bool()>& busy)
    {
        return WaitForIdle(*Rps, [&] { return !busy(); });
    }

    TMiniRps* Rps = nullptr;
    std::unique_ptr<TActionOwner> Owner;
    std::unique_ptr<TRyndoToggleActions> Actions;
    std::unique_ptr<TControlStateRecorder> Recorder;
    TUserMessageRecorder Messages;
    int ToggleId = -1;
    int StateId = -1;
};

TEST_F(ToggleEndToEnd, AHestaWritesItsToggleInsideALogOnAndReadsTheStateOneDelayApartUntilTheDeviceActed)
{
    StartHesta();
    TRecordingTrace trace;
    THestaToggleStateElement& hesta = *Owner->Hesta;
    hesta.Execute();
    ASSERT_TRUE(CheckState()) << Trail();
    EXPECT_EQ(Rps->StatusText, "Starting equalise");
    // Logged out before the first read.
    EXPECT_EQ(Device->Data(LevelId()), QByteArray(1, 80));
    ASSERT_TRUE(StateRead([&] { return hesta.IsBusy(); })) << Trail();
    ASSERT_TRUE(hesta.IsBusy());
    // The device acts between the reads.
    ASSERT_EQ(Actions->Act(), 1);
    ASSERT_TRUE(CheckState()) << Trail();
    ASSERT_TRUE(WaitUntilIdle([&] { return hesta.IsBusy(); })) << Trail();

    const QStringList acted{Op("Write", ToggleId), Op("Write", LoginId()), Op("Read", StateId), Op("Read", StateId)};
    EXPECT_EQ(ActionLog(), LogIn() + acted) << Trail();
    EXPECT_EQ(Owner->State->GetIntegerValue(), 8);
    EXPECT_TRUE(Messages.Entries.empty());
    EXPECT_EQ(Recorder->Notified, QStringList{"Starting equalise"});
    // The session polls the alarm state again after the command.
    EXPECT_EQ(trace.Lines.filter("Repeating alarm poll because we processed a command that requested it").size(), 1);
}

TEST_F(ToggleEndToEnd, AStateThatNeverChangesEndsTheCommandAfterThe21stRead)
{
    StartHesta();
    Actions->Stuck = true;
    TRecordingTrace trace;
    THestaToggleStateElement& hesta = *Owner->Hesta;
    hesta.Execute();
    int reads = 0;
    while (hesta.IsBusy() && reads < 25) {
        ASSERT_TRUE(CheckState()) << Trail();
        ++reads;
        ASSERT_TRUE(StateRead([&] { return hesta.IsBusy(); })) << Trail();
    }
    EXPECT_EQ(reads, 21);
    EXPECT_FALSE(hesta.IsBusy());
    EXPECT_EQ(ActionLog().filter(Op("Read", StateId)).size(), 21);
    EXPECT_EQ(Actions->Act(), 0);
    EXPECT_TRUE(trace.Lines.contains("HestaToggleStateCommand: Giving up on state change after 21 checks."));
    EXPECT_TRUE(Messages.Entries.empty());
    EXPECT_FALSE(StateCheckWaits());
}

TEST_F(ToggleEndToEnd, FailuresShowTheMessageWithTheLogInsTextOrTheDevicesErrorInTheStatusText)
{
    StartHesta();
    struct TCase {
        const char* Name;
        std::function<void()> Script;
        QStringList Log;
        QString Message;
        // As the command ended.
        QString Status;
    };
    const QString failed = QStringLiteral("Information: Failed to start equalise.\n\r");
    const TCase cases[] = {
        {"a wrong stored password",
         [this] { dynamic_cast<TRyndoPontal&>(*Rps).Password = QStringLiteral("guess"); }, LogIn(),
         failed + "The Hesta password is incorrect.", "Starting equalise"},
        {"the toggle write refused", [this] { Device->RefuseWrites(ToggleId); }, LogIn() << Op("Write", ToggleId),
         failed,
         QStringLiteral(R"(Protocol Error: 301 Slave Command Failed at item "rControl-Equalise-Toggle" Data ID %1.)")
             .arg(ToggleId)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Script();
        THestaToggleStateElement& hesta = *Owner->Hesta;
        hesta.Execute();
        ASSERT_TRUE(WaitUntilIdle([&] { return hesta.IsBusy(); })) << Trail();
        EXPECT_EQ(ActionLog(), c.Log) << Trail();
        EXPECT_EQ(Shown(Messages), QStringList{c.Message});
        // The device took no toggle write.
        EXPECT_EQ(Actions->Act(), 0);
        EXPECT_EQ(Recorder->Notified, QStringList{c.Status});
        Recorder->Notified.clear();
        Device->Log.clear();
        Device->AcceptWrites();
        Messages.Entries.clear();
        dynamic_cast<TRyndoPontal&>(*Rps).Password = QString::fromLatin1(kTogglePassword);
    }
}

TEST_F(ToggleEndToEnd, TheLineDroppedAtALaterStateReadFailsTheCommandWithTheSessionsText)
{
    StartHesta();
    THestaToggleStateElement& hesta = *Owner->Hesta;
    hesta.Execute();
    ASSERT_TRUE(CheckState()) << Trail();
    ASSERT_TRUE(StateRead([&] { return hesta.IsBusy(); })) << Trail();
    Device->DropLineAtRead(StateId);
    ASSERT_TRUE(CheckState()) << Trail();
    ASSERT_TRUE(WaitUntilIdle([&] { return hesta.IsBusy(); })) << Trail();
    ASSERT_FALSE(Machine(*Rps).LastErrorText.isEmpty());
    EXPECT_EQ(Shown(Messages), QStringList{"Information: Failed to start equalise.\n\r" + Machine(*Rps).LastErrorText});
    // Not a request's error: the status text stays.
    EXPECT_EQ(Recorder->Notified, QStringList{"Starting equalise"});
}

TEST_F(ToggleEndToEnd, AKembaActionWithoutAStateIsDoneOnceLoggedOut)
{
    StartWithAction(Kemba, 56, "rControl-Battery-Test-Toggle");
    THestaToggleStateElement& kemba = *Owner->Hesta;
    kemba.Execute();
    ASSERT_TRUE(WaitUntilIdle([&] { return kemba.IsBusy(); })) << Trail();
    EXPECT_EQ(ActionLog(), LogIn() + WrittenAndLoggedOut()) << Trail();
    EXPECT_FALSE(StateCheckWaits());
    EXPECT_TRUE(Messages.Entries.empty());
}

TEST_F(ToggleEndToEnd, AJarolAndAGelvoWriteTheirToggleOnceAndThenPollData)
{
    struct TCase {
        TMonitorType Model;
        int Version;
        const char* Toggle;
        // The Jarol's device lets writes through without the password.
        bool LogsIn;
        // A real-time item of the data poll.
        const char* Polled;
    };
    const TCase cases[] = {
        {Jarol, 14, "rControl-Alarm-Reset-Toggle", false, "rSystemAnalogs-Auxiliary-Temperature"},
        {Gelvo, 20, "rctl-Alarm-Reset-Toggle", true, "rsv-Seconds-On"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(MonitorTypeName(c.Model).toStdString());
        StartWithAction(c.Model, c.Version, c.Toggle, "", c.LogsIn);
        TJarolToggleStateElement& toggle = *Owner->Jarol;
        toggle.Execute();
        // The device is told at once.
        EXPECT_EQ(Recorder->Notified.size(), 1);
        const QString polled = Op("Read", RyndoDataId(*Spec, QString::fromLatin1(c.Polled)));
        ASSERT_TRUE(WaitForIdle(*Rps, [&] { return !toggle.IsBusy() && Device->Log.contains(polled); })) << Trail();
        const QStringList loggedIn = c.LogsIn ? LogIn() : QStringList{Op("Read", LevelId())};
        EXPECT_EQ(ActionLog().mid(0, loggedIn.size() + 2), loggedIn + WrittenAndLoggedOut()) << Trail();
        EXPECT_EQ(Device->Log.count(Op("Write", ToggleId)), 1) << Trail();
        EXPECT_GT(Device->Log.indexOf(polled), Device->Log.indexOf(Op("Write", ToggleId))) << Trail();
        EXPECT_TRUE(Messages.Entries.empty());
    }
}

}  // namespace
}  // namespace ovd::test
