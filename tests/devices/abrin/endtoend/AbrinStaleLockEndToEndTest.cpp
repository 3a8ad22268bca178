// A download cut short by the death of the program: a child process (this test program, the case
// below that only runs as such a child) polls an Abrin that the simulator here serves, downloads a
// change and is killed with SIGKILL as soon as it holds the device's configuration-database lock,
// before it asked for it, or once the device took its update. A fresh instance over the same data
// directory then releases the lock its record proves its own at its first session, and offers the
// change again, which downloads, or logs the change the device took; a lock its record does not
// prove (the front panel's, which the device reports as it reports this system's) is left alone. A
// link lost inside the lock is released the same way.

#include "devices/mini/MiniModelEndToEnd.h"

#include "devices/abrin/AbrinElements.h"
#include "devices/abrin/AbrinModel.h"
#include "devices/abrin/AbrinRps.h"
#include "mib/EditableMibObject.h"
#include "mib/MibObject.h"
#include "polling/PendingChangeRecord.h"
#include "polling/Trace.h"
#include "simulator/AbrinDevice.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>
#include <utility>

namespace ovd::test {
namespace {

// Set in the child: the port of the parent's simulator, and the trace line of the download at
// which it stops.
constexpr char kChildPortVariable[] = "OVD_STALE_LOCK_CHILD_PORT";
constexpr char kChildStopVariable[] = "OVD_STALE_LOCK_CHILD_STOP";
// Writing inside the lock; reading the old values, before the lock is asked for; none: the child
// is killed as the device takes its update, before it hears the answer.
constexpr char kInsideTheLock[] = "Writing";
constexpr char kBeforeTheLock[] = "CommandStarted";
constexpr char kAtTheUpdate[] = "";
constexpr int kVersion = 7;

// In the child: once the download traces that line, says so and waits to be killed.
class TStopInsideTheDownload : public ITraceSink {
public:
    explicit TStopInsideTheDownload(QString at) : At(std::move(at)) {}
    void TraceLine(const QString& category, const QString& line) override
    {
        if (At.isEmpty() || category != QLatin1String("Rps Pending Change Command") || !line.startsWith(At))
            return;
        std::printf("STOPPED\n");
        std::fflush(stdout);
        for (;;)
            ::pause();
    }
    const QString At;
};

class AbrinStaleLockEndToEnd : public MiniModelEndToEnd<TAbrin> {
protected:
    AbrinStaleLockEndToEnd() : MiniModelEndToEnd(BuiltFixturesPath("interfaces/"), true) {}

    void SetUp() override
    {
        MiniModelEndToEnd::SetUp();
        Install(BuiltFixturesPath("interfaces/"), {"Abrin-MIB-7.bin"});
        RegisterAbrinModel();
        Spec = &Catalogue.LoadInterface(TMonitorType::Abrin, kVersion, false);
    }
    void TearDown() override
    {
        SetTraceSink(nullptr);
        MiniModelEndToEnd::TearDown();
    }

    // The simulated Abrin, listening: its port.
    quint16 Serve()
    {
        Device = std::make_unique<TDeviceSimulator>(*Spec);
        FillAbrinDevice(*Device, *Spec, kVersion);
        return Device->ListenTcp();
    }
    // A listed Abrin reaching the simulator at that port, enabled and registered.
    TAbrin& AddRegistered(quint16 port)
    {
        auto& rps = dynamic_cast<TAbrin&>(GetRpsList().AddNewRps(CreateRpsIdentity(TMonitorType::Abrin)));
        RunStatements(FPath, {QStringLiteral("INSERT INTO Rps (RpsID, Name) VALUES (%1, 'Abrin')").arg(rps.RpsId)});
        ReachOverTcp(*rps.CommsSettings, port);
        rps.EnableComms();
        EXPECT_TRUE(WaitForIdleAnd(rps, [&] { return rps.Registered; })) << Machine(rps).LastErrorText.toStdString();
        return rps;
    }
    static TEditableMibObject& Capacity(TAbrin& rps)
    {
        return dynamic_cast<TEditableMibObject&>(*rps.Batteries->TotalBatteryCapacity);
    }
    int CapacityId() const { return Spec->GetItemSpec(QStringLiteral("cb-Total-Battery-Capacity")).DataId; }
    // The simulator's database: locked after its last "Open" unless a "Close" followed.
    bool DeviceLocked() const
    {
        return Device->Log.lastIndexOf(QStringLiteral("Open")) > Device->Log.lastIndexOf(QStringLiteral("Close"));
    }
    // A child polling the simulator at that port downloads capacity + 50 and is killed at that
    // trace line of the download (or, at kAtTheUpdate, as the device takes the update); what it
    // left in its data directory is copied into this one.
    void KillTheChildAt(quint16 port, const char* stop)
    {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(kChildPortVariable), QString::number(port));
        environment.insert(QLatin1String(kChildStopVariable), QLatin1String(stop));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=AbrinStaleLockEndToEnd.ChildDownloadsUntilKilled")});
        ASSERT_TRUE(child.waitForStarted());
        const auto pid = static_cast<pid_t>(child.processId());
        bool updated = false;
        Device->OnUpdated = [&] {
            if (*stop == '\0' && !std::exchange(updated, true))
                ::kill(pid, SIGKILL);
        };
        QByteArray said;
        const bool stopped = RunUntil([&] {
            said += child.readAllStandardOutput();
            return updated || said.contains("STOPPED\n");
        });
        Device->OnUpdated = nullptr;
        ::kill(pid, SIGKILL);
        child.waitForFinished();
        said += child.readAllStandardOutput();
        ASSERT_TRUE(stopped) << "the child never reached " << (*stop ? stop : "the update") << ": " << said.toStdString()
                             << Device->Log.join(" | ").toStdString();
        // The fresh instance finds in its data directory what the killed one left in its own.
        const qsizetype named = said.indexOf("DATA ");
        ASSERT_GE(named, 0) << said.toStdString();
        const QString childData = QString::fromUtf8(said.mid(named + 5, said.indexOf('\n', named) - named - 5));
        const QStringList left = QDir(childData).entryList({QStringLiteral("PendingChanges-*")}, QDir::Files);
        ASSERT_EQ(left.size(), 1) << "the killed child left no record of its download";
        ASSERT_TRUE(QFile::copy(childData + left[0], GetAppConfig().GetRpsDataDirectory() + left[0]));
    }
};

// Runs only as the child of the case below.
TEST_F(AbrinStaleLockEndToEnd, ChildDownloadsUntilKilled)
{
    const quint16 port = static_cast<quint16>(qEnvironmentVariableIntValue(kChildPortVariable));
    if (port == 0)
        GTEST_SKIP() << "the child of the cases that kill a program during its download";
    TAbrin& rps = AddRegistered(port);
    ASSERT_TRUE(rps.Registered);
    std::printf("DATA %s\n", qPrintable(GetAppConfig().GetRpsDataDirectory()));
    std::fflush(stdout);
    TEditableMibObject& capacity = Capacity(rps);
    capacity.BeginEdit();
    capacity.SetNewIntegerValue(capacity.GetIntegerValue() + 50);
    TStopInsideTheDownload stop(qEnvironmentVariable(kChildStopVariable));
    SetTraceSink(&stop);
    rps.SendPendingChanges();
    RunUntil([] { return false; });
    FAIL() << "the download never traced " << stop.At.toStdString() << ": " << Machine(rps).LastErrorText.toStdString();
}

TEST_F(AbrinStaleLockEndToEnd, AProgramKilledInsideTheLockReleasesItAtTheNextRunAndOffersTheChangeAgain)
{
    const quint16 port = Serve();
    ASSERT_NE(port, 0);
    const QByteArray before = Device->Data(CapacityId());
    KillTheChildAt(port, kInsideTheLock);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(DeviceLocked()) << Device->Log.join(" | ").toStdString();

    Device->Log.clear();
    TAbrin& rps = AddRegistered(port);
    ASSERT_TRUE(rps.Registered);
    TEditableMibObject& capacity = Capacity(rps);
    ASSERT_TRUE(WaitForIdleAnd(rps, [&] {
        return Device->Log.contains(QStringLiteral("Close")) && !DeviceLocked()
               && !QFile::exists(PendingChangeRecordFileName(rps.RpsId));
    })) << Trail(rps);
    // Released without an update: the device still holds the old value, the change is offered again.
    EXPECT_EQ(Device->Data(CapacityId()), before);
    EXPECT_FALSE(Device->Log.contains(QStringLiteral("Update"))) << Trail(rps);
    ASSERT_EQ(capacity.GetState(), TEditableItemState::pcsPending) << Trail(rps);
    const int wanted = capacity.GetPolledIntegerValue() + 50;
    EXPECT_EQ(capacity.GetNewIntegerValue(), wanted);

    // And now it downloads.
    Device->Log.clear();
    rps.SendPendingChanges();
    ASSERT_TRUE(WaitForIdleAnd(rps, [&] { return !rps.IsSendingPendingChanges() && capacity.GetState() == TEditableItemState::pcsNormal; }))
        << Trail(rps);
    EXPECT_NE(Device->Data(CapacityId()), before);
    EXPECT_EQ(capacity.GetIntegerValue(), wanted);
    EXPECT_FALSE(DeviceLocked());
    EXPECT_FALSE(QFile::exists(PendingChangeRecordFileName(rps.RpsId)));
}

// Killed after the device took the update, before the answer came: the change was made, but no
// event said so. The fresh instance finds the device holding the value its record names: the
// change is logged, once, with the value it replaced, and is not offered again.
TEST_F(AbrinStaleLockEndToEnd, AProgramKilledAtItsUpdateLogsTheChangeOnceAtTheNextRun)
{
    const quint16 port = Serve();
    ASSERT_NE(port, 0);
    const QByteArray before = Device->Data(CapacityId());
    KillTheChildAt(port, kAtTheUpdate);
    if (HasFatalFailure())
        return;
    ASSERT_NE(Device->Data(CapacityId()), before) << Device->Log.join(" | ").toStdString();

    Device->Log.clear();
    TAbrin& rps = AddRegistered(port);
    ASSERT_TRUE(rps.Registered);
    TEditableMibObject& capacity = Capacity(rps);
    ASSERT_TRUE(WaitForIdleAnd(rps, [&] {
        return Device->Log.contains(QStringLiteral("Close")) && !DeviceLocked()
               && !QFile::exists(PendingChangeRecordFileName(rps.RpsId));
    })) << Trail(rps);
    EXPECT_EQ(capacity.GetState(), TEditableItemState::pcsNormal) << Trail(rps);
    const QString changes = QStringLiteral("SELECT c.ConfigItem, c.OldValue, c.NewValue FROM EventLog e JOIN ConfigChange c "
                                           "ON c.EventID = e.EventID WHERE e.RpsID = %1")
                                .arg(rps.RpsId);
    // The value it replaced as the page showed it.
    const std::unique_ptr<TMibObject> old = TMibObject::CreateClone(capacity.GetNewValueObject());
    old->SetIntegerValue(capacity.GetPolledIntegerValue() - 50);
    const QString logged = capacity.GetVariableCaption() + QLatin1Char('|') + old->GetValueAsString() + QLatin1Char('|')
                           + capacity.GetPolledValueAsString();
    WaitForWriter();
    EXPECT_EQ(Rows(changes), QStringList{logged});

    // Polled again: nothing more is logged.
    ASSERT_TRUE(PollData(rps)) << Trail(rps);
    WaitForWriter();
    EXPECT_EQ(Rows(changes), QStringList{logged});
}

// Killed after its record was saved but before it asked for the lock; the front panel then takes
// the database. The device reports the panel's lock as it would this system's, and the record does
// not prove it ours: the fresh instance leaves it alone and offers the change again, which
// downloads once the panel has let go.
TEST_F(AbrinStaleLockEndToEnd, AProgramKilledBeforeItsLockLeavesThePanelsLockAloneAndOffersTheChangeAgain)
{
    const quint16 port = Serve();
    ASSERT_NE(port, 0);
    const QByteArray before = Device->Data(CapacityId());
    KillTheChildAt(port, kBeforeTheLock);
    if (HasFatalFailure())
        return;
    ASSERT_FALSE(Device->Log.contains(QStringLiteral("Open"))) << Device->Log.join(" | ").toStdString();

    Device->HoldDatabaseElsewhere(true);
    Device->Log.clear();
    TAbrin& rps = AddRegistered(port);
    ASSERT_TRUE(rps.Registered);
    TEditableMibObject& capacity = Capacity(rps);
    ASSERT_TRUE(WaitForIdleAnd(rps, [&] {
        return capacity.GetState() == TEditableItemState::pcsPending && !QFile::exists(PendingChangeRecordFileName(rps.RpsId));
    })) << Trail(rps);
    // One more session, in which a takeover queued at the start would have run by now.
    ASSERT_TRUE(PollData(rps)) << Trail(rps);
    EXPECT_FALSE(Device->Log.contains(QStringLiteral("Close"))) << Trail(rps);
    EXPECT_FALSE(Device->Log.contains(QStringLiteral("Write %1").arg(TDeviceSimulator::kDatabaseStateId))) << Trail(rps);
    EXPECT_EQ(Device->Database(), TDeviceSimulator::dbHeldElsewhere);
    const int wanted = capacity.GetPolledIntegerValue() + 50;
    EXPECT_EQ(capacity.GetNewIntegerValue(), wanted);

    Device->HoldDatabaseElsewhere(false);
    rps.SendPendingChanges();
    ASSERT_TRUE(WaitForIdleAnd(rps, [&] { return !rps.IsSendingPendingChanges(); })) << Trail(rps);
    EXPECT_EQ(capacity.GetState(), TEditableItemState::pcsNormal) << Trail(rps);
    EXPECT_EQ(capacity.GetIntegerValue(), wanted);
    EXPECT_NE(Device->Data(CapacityId()), before);
}

// The link lost while the download holds the lock: the device stays locked by this system, which
// ends the lock without an update at its next session; the failed change then downloads.
TEST_F(AbrinStaleLockEndToEnd, ALinkLostInsideTheLockIsReleasedAtTheNextSession)
{
    const quint16 port = Serve();
    ASSERT_NE(port, 0);
    const QByteArray before = Device->Data(CapacityId());
    TAbrin& rps = AddRegistered(port);
    ASSERT_TRUE(rps.Registered);
    TEditableMibObject& capacity = Capacity(rps);
    capacity.BeginEdit();
    const int wanted = capacity.GetIntegerValue() + 50;
    capacity.SetNewIntegerValue(wanted);
    Device->DropLineAtWrite(CapacityId());
    Device->Log.clear();
    rps.SendPendingChanges();
    ASSERT_TRUE(WaitForIdleAnd(rps, [&] { return !rps.IsSendingPendingChanges(); })) << Trail(rps);
    ASSERT_TRUE(Device->Log.contains(QStringLiteral("Drop"))) << Trail(rps);
    EXPECT_EQ(capacity.GetState(), TEditableItemState::pcsFailed);
    ASSERT_TRUE(DeviceLocked()) << Trail(rps);

    ASSERT_TRUE(PollData(rps)) << Trail(rps);
    ASSERT_TRUE(WaitForIdleAnd(rps, [&] {
        return !DeviceLocked() && !QFile::exists(PendingChangeRecordFileName(rps.RpsId));
    })) << Trail(rps);
    EXPECT_EQ(Device->Data(CapacityId()), before);
    EXPECT_FALSE(Device->Log.contains(QStringLiteral("Update"))) << Trail(rps);

    Device->Log.clear();
    rps.SendPendingChanges();
    ASSERT_TRUE(WaitForIdleAnd(rps, [&] { return !rps.IsSendingPendingChanges(); })) << Trail(rps);
    EXPECT_EQ(capacity.GetState(), TEditableItemState::pcsNormal) << Trail(rps);
    EXPECT_EQ(capacity.GetIntegerValue(), wanted);
    EXPECT_NE(Device->Data(CapacityId()), before);
    EXPECT_FALSE(DeviceLocked());
}

// The link lost at the lock's request, before the device answered it: a lock the device reports
// later is not known for this system's. The front panel takes the database meanwhile and keeps its
// lock through the next session; the failed change downloads once the panel has let go.
TEST_F(AbrinStaleLockEndToEnd, ALinkLostBeforeTheLockWasAnsweredLeavesThePanelsLockAlone)
{
    const quint16 port = Serve();
    ASSERT_NE(port, 0);
    TAbrin& rps = AddRegistered(port);
    ASSERT_TRUE(rps.Registered);
    TEditableMibObject& capacity = Capacity(rps);
    capacity.BeginEdit();
    const int wanted = capacity.GetIntegerValue() + 50;
    capacity.SetNewIntegerValue(wanted);
    Device->DropLineAtWrite(TDeviceSimulator::kDatabaseStateId);
    Device->Log.clear();
    rps.SendPendingChanges();
    ASSERT_TRUE(WaitForIdleAnd(rps, [&] { return !rps.IsSendingPendingChanges(); })) << Trail(rps);
    ASSERT_TRUE(Device->Log.contains(QStringLiteral("Drop"))) << Trail(rps);
    ASSERT_FALSE(Device->Log.contains(QStringLiteral("Open"))) << Trail(rps);
    EXPECT_EQ(capacity.GetState(), TEditableItemState::pcsFailed);

    Device->HoldDatabaseElsewhere(true);
    Device->Log.clear();
    ASSERT_TRUE(PollData(rps)) << Trail(rps);
    EXPECT_FALSE(Device->Log.contains(QStringLiteral("Close"))) << Trail(rps);
    EXPECT_EQ(Device->Database(), TDeviceSimulator::dbHeldElsewhere);
    EXPECT_FALSE(QFile::exists(PendingChangeRecordFileName(rps.RpsId)));

    Device->HoldDatabaseElsewhere(false);
    rps.SendPendingChanges();
    ASSERT_TRUE(WaitForIdleAnd(rps, [&] { return !rps.IsSendingPendingChanges(); })) << Trail(rps);
    EXPECT_EQ(capacity.GetState(), TEditableItemState::pcsNormal) << Trail(rps);
    EXPECT_EQ(capacity.GetIntegerValue(), wanted);
}

}  // namespace
}  // namespace ovd::test
