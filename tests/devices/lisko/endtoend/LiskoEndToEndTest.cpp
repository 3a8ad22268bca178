// A Lisko of the program's own class in an RPS list, enabled, polled and registered against the
// device simulator speaking Lisko over loopback TCP through the real comm manager and polling
// engine, with its registration, data-log rows and clock events in an embedded database. The comm
// manager runs on live Qt timers; the polling engine's timers belong to the test, and every wait
// is bounded.

#include "db/facade/EventLogFixture.h"
#include "devices/framework/SimulatorLine.h"
#include "polling/PollingWorld.h"

#include "alarms/AlarmList.h"
#include "app/eventlog/FacadeRegisteredSerialStore.h"
#include "comms/CommManager.h"
#include "comms/LiveTimers.h"
#include "core/AppConfig.h"
#include "db/facade/FacadeEventLogs.h"
#include "devices/framework/DeviceEventLog.h"
#include "devices/framework/FormatClockError.h"
#include "devices/framework/RegisteredSerialStore.h"
#include "devices/framework/RpsClasses.h"
#include "alarms/Alarm.h"
#include "alarms/RpsAlarmList.h"
#include "devices/lisko/LiskoAlarmPolledAnalogues.h"
#include "devices/lisko/LiskoAlarmResetElement.h"
#include "devices/lisko/LiskoAlarms.h"
#include "devices/lisko/LiskoBatteryTest.h"
#include "devices/lisko/LiskoCallBack.h"
#include "devices/lisko/LiskoClock.h"
#include "devices/lisko/LiskoModel.h"
#include "devices/lisko/LiskoPollingManager.h"
#include "devices/lisko/LiskoRps.h"
#include "devices/lisko/LiskoSystem.h"
#include "polling/RpsPendingChangeList.h"
#include "mib/MibSpec.h"
#include "mib/MibSpecCatalogue.h"
#include "mib/readers/MibSpecFileReader.h"
#include "simulator/DeviceSimulator.h"
#include "simulator/LiskoBatteryTestProcess.h"
#include "simulator/HandServed.h"
#include "simulator/ItemText.h"
#include "simulator/LiskoDevice.h"
#include "devices/lisko/LiskoAnalogueChannels.h"
#include "devices/lisko/LiskoEqualise.h"
#include "devices/lisko/LiskoLowVoltsDisconnect.h"
#include "devices/lisko/LiskoTemperatureCompensation.h"
#include "devices/lisko/LiskoAlarmState.h"
#include "mib/EditableMibObject.h"
#include "mib/FreeRangingEditableMibObject.h"
#include "polling/RpsPendingChangeList.h"

#include "core/Writer.h"
#include "comms/AtModemSim.h"
#include "comms/CallBackServer.h"
#include "devices/framework/CallbackRegistry.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// Follows data from a simulated controller through the comm manager and the polling engine into
// the device object and on to database rows. A test changes items on the simulator or gives the
// device a command, then waits until its condition holds and the polling machine is idle. It
// compares three records: the simulator's request log and written ids, the device object's state,
// and the rows in the database. Rows are stored by a writer in the background, so queries wait for
// it first. The derived fixtures add configuration of their own, and the last one a second
// simulator behind a modem.
constexpr int kDefaultConfigurationId = 338;
constexpr int kClockId = 339;
constexpr int kConfigChangeEvent = 10;
constexpr double kSecondsPerDayE2e = 86400.0;

// The simulator answers on the test's own thread, so a wait has to keep the event loop running; a
// blocking one would hold up the answer it is waiting for.
class LiskoEndToEnd : public EventLogTest {
protected:
    LiskoEndToEnd() : Catalogue(BuiltFixturesPath("interfaces/")) {}

    void SetUp() override
    {
        EventLogTest::SetUp();
        ResetAppConfig();
        // The data log is pointed at the same database file the tests query. ExtraConfig is
        // appended after the DataLog section, so its text has to open with a section header of its
        // own.
        WriteConfig("[DataLog]\nDataLog File=" + FPath.toUtf8() + "\nDataLog Enabled=1\nLocal Datalogging=1\n"
                    + ExtraConfig());
        FreeMibSpecCatalogue();
        FreeGlobalAlarmList();
        UseAlarmList();
        Catalogue.SetFileReader(std::make_unique<TMibSpecFileReader>());
        // The program loads its interface from the data directory, while Catalogue reads the
        // fixtures directly. Only version 2 is copied, and the test for a missing version 3 file
        // depends on that.
        QFile::copy(BuiltFixturesPath("interfaces/Lisko-MIB-2.bin"), GetAppConfig().GetDataPath() + "Lisko-MIB-2.bin");
        // The store and the event log are set globally, so the earlier ones are kept and put back
        // in TearDown.
        FPrevious = SetRegisteredSerialStore(&FacadeRegisteredSerialStore());
        FPreviousEventLog = SetDeviceEventLog(&FacadeDeviceEventLog());
        CreateCommManager(CommTimers.Factory());
        // Has to be set before a test makes its Lisko, or the device would not run on the test's
        // timers.
        TLisko::SetNextServices(TPollingServices{.Comms = DefaultPollingServices().Comms, .Timers = Timers.Factory()});
        RegisterLiskoModel();
        Spec = &Catalogue.LoadInterface(TMonitorType::Lisko, 2, false);
        Device = std::make_unique<TDeviceSimulator>(*Spec, 1, TDeviceSimulator::TProtocol::Lisko);
        FillLiskoDevice(*Device, *Spec, 2);
        // The id is noted before the simulated controller reacts, so Written holds the writes in
        // the order they arrived.
        Device->OnWritten = [this](int dataId) {
            Written << dataId;
            LiskoDeviceWritten(*Device, *Spec, dataId);
        };
        Device->OnRead = [this](int dataId) { LiskoDeviceRead(*Device, *Spec, dataId); };
    }
    void TearDown() override
    {
        // Comes first because the log-off needs an answer from the simulator, which is destroyed
        // further down.
        LogOffIdleLines();
        StopListedDevices();
        FreeGlobalAlarmList();
        Device.reset();
        // Objects given to deleteLater are destroyed now, before the services and stores they may
        // still use are taken away.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TLisko::SetNextServices(std::nullopt);
        SetRegisteredSerialStore(FPrevious);
        SetDeviceEventLog(FPreviousEventLog);
        ResetRpsClasses();
        FreeMibSpecCatalogue();
        EventLogTest::TearDown();
    }
    // Called from SetUp and not from the constructor, so the override of a derived fixture is the
    // one that runs.
    virtual QByteArray ExtraConfig() const { return {}; }
    // The devices stop and their idle line is shut, so that the connection logs off as the program
    // closes an idle line, and the simulator, on this thread, answers.
    void LogOffIdleLines()
    {
        for (int i = 0; i < GetRpsList().GetCount(); ++i)
            GetRpsList().GetRps(i)->DisableComms();
        // The line's idle timer is found by its interval, so the configured timeout also picks the
        // timer to fire.
        const int idleMs = GetAppConfig().GetCommsAutoDisconnectTimeout();
        // Done when the last LogOff stands at or after the last LogOn. A device that was never
        // contacted has neither, both searches give -1, and the wait ends at once.
        RunUntil([this] { return !Device || Device->Log.lastIndexOf(QStringLiteral("LogOn")) <= Device->Log.lastIndexOf(QStringLiteral("LogOff")); },
                 [this, idleMs] { CommTimers.FireOne(idleMs); });
    }

    // A listed Lisko reaching the simulator as Lisko device 1; its comms enabled.
    TLisko& AddLisko()
    {
        // Needs the model registration done in SetUp. The cast is to a reference, so a device of
        // another class raises here instead of giving null.
        auto& rps = dynamic_cast<TLisko&>(GetRpsList().AddNewRps(CreateRpsIdentity(TMonitorType::Lisko)));
        RunStatements(FPath, {QStringLiteral("INSERT INTO Rps (RpsID, Name) VALUES (%1, 'Lisko')").arg(rps.RpsId)});
        // The simulator picks a port for itself, which is why the settings are filled in
        // afterwards; 0 would mean that it is not listening.
        const quint16 port = Device->ListenTcp();
        EXPECT_NE(port, 0);
        rps.CommsSettings->LinkType = ltEthernet;
        rps.CommsSettings->Protocol = cpLisko;
        rps.CommsSettings->Address = QStringLiteral("1");
        rps.CommsSettings->IpHost = QStringLiteral("127.0.0.1");
        rps.CommsSettings->IpPort = QString::number(port);
        // Comes after the settings, since enabling starts a connection with them.
        rps.EnableComms();
        return rps;
    }
    TLisko& StartLisko()
    {
        TLisko& rps = AddLisko();
        // A failed wait is reported but does not stop the test, because an ASSERT cannot be used
        // in a function that returns a reference. The trail tells where the session stood.
        EXPECT_TRUE(WaitForIdleAnd(rps, [&] { return rps.Registered; })) << Trail(rps);
        return rps;
    }
    static TOvdPollingMachine& Machine(TLisko& rps)
    {
        return *static_cast<TLiskoPollingManager&>(*rps.PollingManager).Coordinator->Machine;
    }
    // The default argument is evaluated at the call, so a wait that runs out is traced to the test
    // that made it.
    static bool WaitForIdleAnd(TLisko& rps, const std::function<bool()>& condition, const std::source_location& where = std::source_location::current())
    {
        // Idle is required as well because a condition can turn true in the middle of a session;
        // the next step would then meet a session still running.
        return RunUntil([&] { return condition() && QLatin1String(Machine(rps).StateName()) == QLatin1String("TPSIdle"); }, {}, where);
    }
    // One full data poll, done when it completed.
    static bool PollData(TLisko& rps)
    {
        // The request marks the poll as full and its completion removes the mark, so the wait
        // cannot end before this poll has run.
        rps.PollDataNow();
        return WaitForIdleAnd(rps, [&] { return !rps.IsFullPoll(); });
    }
    std::string Trail(TLisko& rps)
    {
        // Joins the machine's state, its last error, the status text and the simulator's log for
        // failure messages.
        return (QStringList{Machine(rps).StateName(), Machine(rps).LastErrorText, rps.StatusText} + Device->Log)
            .join(" | ")
            .toStdString();
    }
    QStringList DataLogRows(int rpsId)
    {
        // Rows still queued in the writer would be missing from the query.
        WaitForWriter();
        return Rows(QStringLiteral("SELECT ACVoltage, BusVoltage, LoadCurrent, BatteryCurrent, BatteryTemperature, "
                                   "CapacityRemaining, AhDischarged, AuxTemp FROM DataLog WHERE RpsID = %1")
                        .arg(rpsId));
    }

    // "<state>|<priority>|<alarm number>|<description>" of the device's rows of its own alarms.
    QStringList AlarmRows(int rpsId)
    {
        WaitForWriter();
        return Rows(QStringLiteral("SELECT s.StateID, s.PriorityID, s.AlarmNumber, s.Description FROM EventLog e "
                                   "JOIN SystemAlarm s ON s.EventID = e.EventID WHERE e.RpsID = %1 AND s.AlarmNumber > 0 "
                                   "ORDER BY e.EventID")
                        .arg(rpsId));
    }
    // Gives null until the device has an alarm with that code; AlarmActive treats this as not
    // active.
    static TSystemAlarm* Alarm(TLisko& rps, int code) { return rps.Alarms->AlarmList->FindSystemAlarm(code); }
    static bool AlarmActive(TLisko& rps, int code) { return Alarm(rps, code) && Alarm(rps, code)->IsActive(); }
    // One alarm poll, done when the condition holds.
    static bool PollAlarmsUntil(TLisko& rps, const std::function<bool()>& condition)
    {
        // One poll is requested, however long the wait. The condition should be false beforehand,
        // as its change is what shows that the poll has run.
        rps.PollAlarmsNow();
        return WaitForIdleAnd(rps, condition);
    }

    // A data poll of the schedule's, not a full one the operator asked for.
    bool PollDataQuietly(TLisko& rps)
    {
        // This poll does not set the full-poll mark, so its progress is seen from the simulator's
        // log: item 352 is read in each data poll, and one more read means that a new one took
        // place.
        const qsizetype floatReads = Device->Log.count(QStringLiteral("Read 352"));
        rps.PollingManager->PollDataNow();
        return WaitForIdleAnd(rps, [&] { return Device->Log.count(QStringLiteral("Read 352")) > floatReads; });
    }
    // Looked up in the interface by name, so the tests need not repeat the number.
    int ItemId(const char* name) const { return Spec->GetItemSpec(QLatin1String(name)).DataId; }
    QStringList ControlRows(int rpsId)
    {
        WaitForWriter();
        return Rows(QStringLiteral("SELECT c.StateID, c.Description FROM ControlFunction c JOIN EventLog e ON "
                                   "e.EventID = c.EventID WHERE e.RpsID = %1 ORDER BY e.EventID")
                        .arg(rpsId));
    }
    static bool CommandDone(TLisko& rps, const TLiskoControlElement& element)
    {
        // Waits for the command to end and not for it to succeed: a refused write ends the wait
        // too, so tests check the outcome separately.
        return WaitForIdleAnd(rps, [&] { return !element.IsCommandPending(); });
    }

    TLiveTimers CommTimers;
    TTestTimers Timers;
    // Declared before the simulator and so destroyed after it, because the simulator is built on
    // the interface loaded here.
    TMibSpecCatalogue Catalogue;
    const TMibSpec* Spec = nullptr;
    std::unique_ptr<TDeviceSimulator> Device;
    // One entry for each item written, so a table adds one for each of its rows.
    QList<int> Written;

private:
    IRegisteredSerialStore* FPrevious = nullptr;
    IDeviceEventLog* FPreviousEventLog = nullptr;
};

TEST_F(LiskoEndToEnd, RegistersAndWritesADataLogRowForEachRealTimePoll)
{
    TLisko& rps = StartLisko();
    // The site identity is asked for before the log-on.
    EXPECT_EQ(Device->Log.mid(0, 2), (QStringList{"SiteIdentity", "LogOn"}));
    EXPECT_EQ(rps.LastSerialNumber, kLiskoSerial);
    EXPECT_EQ(rps.ModelText, kLiskoModel);
    EXPECT_EQ(rps.SiteIdText, QString::number(kLiskoSiteId));
    EXPECT_EQ(rps.GetControllerVariant(), 0);
    EXPECT_EQ(rps.System->Location->GetStringValue(), "Yard");
    EXPECT_EQ(rps.System->GetInstallationDateText(), "25/12/2007 14:30:00");
    EXPECT_EQ(rps.System->FloatVoltage->GetRealValue(), 54.5f);
    EXPECT_GE(rps.GetRealTimeDataAge(), 0);
    EXPECT_GE(rps.GetAlarmDataAge(), 0);
    // Bus voltage, battery current and temperature from the fitted channels; no AC voltage,
    // capacity, discharge or aux temperature.
    EXPECT_EQ(DataLogRows(rps.RpsId), QStringList{"nan|53.5|20|-2|25|nan|nan|nan"});

    // The identity is read once per binding; the float values at every poll.
    const qsizetype identityReads = Device->Log.count(QStringLiteral("Read 336"));
    // The identity reads were counted after registration, so an unchanged count shows that this
    // second poll left them out.
    ASSERT_TRUE(PollData(rps)) << Trail(rps);
    EXPECT_EQ(Device->Log.count(QStringLiteral("Read 336")), identityReads);
    EXPECT_EQ(DataLogRows(rps.RpsId).size(), 2);
    EXPECT_TRUE(Written.isEmpty()) << "the clock is right and nothing was changed";
}

TEST_F(LiskoEndToEnd, AVersionWithoutAnInterfaceFileFailsEnablingWithItsText)
{
    // Set before the device is enabled, so that its first session already meets version 3.
    Device->SetData(kLiskoVersionId, QByteArray(1, '\3'));
    TLisko& rps = AddLisko();
    const QString text = QStringLiteral("The interface file Lisko-MIB-3 for the Lisko's interface version 3 is not installed "
                                        "in %1.")
                             .arg(GetAppConfig().GetDataPath());
    // Only the error text is awaited, not an idle machine, because enabling never completes here.
    EXPECT_TRUE(RunUntil([&] { return Machine(rps).LastErrorText.contains(text); })) << Trail(rps);
    EXPECT_FALSE(rps.Registered);
}

TEST_F(LiskoEndToEnd, AChangedSerialNumberFailsTheNextSessionAndIsAcceptedWhenEnabledAgain)
{
    TLisko& rps = StartLisko();
    // Changed behind a registered device, so the difference is found by the identity check of the
    // next session.
    SetLiskoItem(*Device, *Spec, QStringLiteral("cp-Serial-Number LK-00043"));
    rps.PollDataNow();
    const QString text =
        QStringLiteral("The CPU serial number of this RPS is not the same as the expected CPU serial number.");
    ASSERT_TRUE(RunUntil([&] { return Machine(rps).LastErrorText.contains(text); })) << Trail(rps);
    // The refused session does not take over the new number: the program still holds the old one.
    EXPECT_EQ(rps.LastSerialNumber, kLiskoSerial);

    // The operator accepts the new unit: the expected serial number is cleared, comms enabled again.
    rps.DisableComms();
    // Disabling only begins the stop; Stopping stays set until the session has ended, and the
    // properties are changed after that.
    ASSERT_TRUE(RunUntil([&] { return !rps.Stopping; })) << Trail(rps);
    // The properties are edited apart from the device and take effect with SetProperties.
    std::unique_ptr<TRpsProperties> props = rps.GetProperties();
    props->CommsSettings.SerialNumber.clear();
    rps.SetProperties(*props);
    rps.EnableComms();
    ASSERT_TRUE(WaitForIdleAnd(rps, [&] { return rps.Registered && rps.LastSerialNumber == "LK-00043"; })) << Trail(rps);
    // A further poll passes the identity check, so the new number has replaced the old one for
    // later sessions too.
    ASSERT_TRUE(PollData(rps)) << Trail(rps);
}

TEST_F(LiskoEndToEnd, TheDefaultConfigurationWriteReachesTheDevice)
{
    TLisko& rps = StartLisko();
    rps.System->SetDefaultConfiguration();
    ASSERT_TRUE(WaitForIdleAnd(rps, [&] { return !rps.System->IsSettingDefaults(); })) << Trail(rps);
    // Exactly one write is expected, so neither a repeat nor a second item would pass.
    EXPECT_EQ(Written, QList<int>{kDefaultConfigurationId});
    EXPECT_EQ(Device->Data(kDefaultConfigurationId), QByteArray(1, '\1'));
    // The shortened word matches both "Error" and "error".
    EXPECT_TRUE(rps.StatusText.isEmpty() || !rps.StatusText.contains("rror")) << rps.StatusText.toStdString();
}

// The device as the list file holds it.
QByteArray Streamed(const TRps& rps)
{
    // The writer lives in a block of its own, so it is gone before the bytes are returned.
    QByteArray bytes;
    {
        TWriter writer(bytes);
        rps.WriteToStream(writer);
    }
    return bytes;
}

TEST_F(LiskoEndToEnd, TheSavedRpsListReadsBackTheSame)
{
    TLisko& rps = StartLisko();
    // Copied now because resetting the list destroys the device that rps refers to.
    const int id = rps.RpsId;
    rps.Name = QStringLiteral("Lisko at the yard");
    rps.DisableComms();
    ASSERT_TRUE(RunUntil([&] { return !rps.Stopping; })) << Trail(rps);
    // Taken after the device has stopped, so that no session can change it between this copy and
    // the saved file.
    const QByteArray saved = Streamed(rps);
    ASSERT_TRUE(GetRpsList().SaveToFile());
    ResetRpsList();
    GetRpsList().LoadFromFile();
    auto* back = dynamic_cast<TLisko*>(GetRpsList().FindRps(id));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Name, "Lisko at the yard");
    EXPECT_EQ(back->CommsSettings->ExpectedSerialNumber, kLiskoSerial);
    EXPECT_EQ(back->Identity->Version, 2);
    // Comparing the bytes covers everything the device streams, beyond the values named above.
    EXPECT_EQ(Streamed(*back), saved);
}

TEST_F(LiskoEndToEnd, AMainsFailSetOnTheDeviceIsRaisedUrgentAndClearedWithoutATableRead)
{
    constexpr int kMainsFail = 15;
    TLisko& rps = StartLisko();
    // A mark in the log: only requests made after it are counted, so those of the registration
    // stay out.
    const qsizetype before = Device->Log.size();
    SetLiskoAlarm(*Device, *Spec, kMainsFail, true);
    ASSERT_TRUE(PollAlarmsUntil(rps, [&] { return AlarmActive(rps, kMainsFail); })) << Trail(rps);
    // The fitted alarms once, the active ones in each session the summary calls for (the data
    // poll after the raise has one), each in one request for the whole column.
    EXPECT_EQ(Device->Log.mid(before).count(QStringLiteral("Read 356")), 1) << Trail(rps);
    EXPECT_GE(Device->Log.mid(before).count(QStringLiteral("Read 357")), 1) << Trail(rps);
    // Single-cell reads are logged with a row in brackets, and none may appear for 356 or 357:
    // both columns are fetched whole.
    EXPECT_TRUE(Device->CellLog.filter(QRegularExpression(QStringLiteral("35[67]\\["))).isEmpty());
    TSystemAlarm* alarm = Alarm(rps, kMainsFail);
    EXPECT_TRUE(alarm->IsUrgent());
    EXPECT_EQ(alarm->DeviceDescription(), "Mains Fail");
    bool listed = false;
    // Compared by address, so the global list has to hold the device's own alarm object.
    for (int i = 0; i < GetGlobalAlarmList().GetCount(); ++i)
        listed = listed || GetGlobalAlarmList().GetAlarm(i) == alarm;
    EXPECT_TRUE(listed);

    // New marks, so that the reads made while the alarm was raised do not count towards the
    // clearing.
    const qsizetype reads = Device->Log.size();
    const qsizetype cellReads = Device->CellLog.size();
    SetLiskoAlarm(*Device, *Spec, kMainsFail, false);
    ASSERT_TRUE(PollAlarmsUntil(rps, [&] { return !AlarmActive(rps, kMainsFail); })) << Trail(rps);
    // Cleared from the summary alone: the active table is not read (the analogues are).
    EXPECT_FALSE(Device->Log.mid(reads).contains(QStringLiteral("Read 357"))) << Trail(rps);
    EXPECT_FALSE(Device->CellLog.mid(cellReads).filter(QStringLiteral("Read 360[")).isEmpty())
        << Device->CellLog.mid(cellReads).join(" ").toStdString();
    EXPECT_EQ(rps.AlarmPolledAnalogues->BatteryTemperature->GetRealValue(), 25.0f);
    const QStringList rows = AlarmRows(rps.RpsId);
    ASSERT_EQ(rows.size(), 2) << rows.join(", ").toStdString();
    // The state is 1 for the raised alarm and 2 for the cleared one. The priority in the second
    // column is left out of the comparison.
    EXPECT_TRUE(rows[0].startsWith("1|") && rows[0].endsWith("|15|Mains Fail")) << rows[0].toStdString();
    EXPECT_TRUE(rows[1].startsWith("2|") && rows[1].endsWith("|15|Mains Fail")) << rows[1].toStdString();
}

// What a person types to the simulator program reaches the program as the Lisko codes it.
TEST_F(LiskoEndToEnd, TypedValuesAndAlarmsReachTheProgramInTheLiskosCoding)
{
    TLisko& rps = StartLisko();
    QString error;
    ASSERT_TRUE(SetItemFromText(*Device, *Spec, QStringLiteral("rana-Float-Voltage 53.25"), error)) << error.toStdString();
    // A table item takes its row before the value: row 5 becomes 30.5, which the program reads as
    // the battery temperature.
    ASSERT_TRUE(SetItemFromText(*Device, *Spec, QStringLiteral("rave-Analogue-Value 5 30.5"), error)) << error.toStdString();
    ASSERT_TRUE(PollData(rps)) << Trail(rps);
    EXPECT_NEAR(rps.System->FloatVoltage->GetRealValue(), 53.25f, 0.01f);
    EXPECT_NEAR(rps.AnalogueChannels->GetChannel(TLiskoAnalogueChannels::acBatteryTemperature).Value(), 30.5f, 0.01f);

    QString message;
    ASSERT_TRUE(SetNamedAlarm(*Device, {Spec}, QStringLiteral("Mains-Fail"), true, message)) << message.toStdString();
    ASSERT_TRUE(PollAlarmsUntil(rps, [&] { return AlarmActive(rps, 15); })) << Trail(rps);
    // The same alarm was raised as "Mains-Fail", so the name is matched without regard to case.
    ASSERT_TRUE(SetNamedAlarm(*Device, {Spec}, QStringLiteral("mains-fail"), false, message)) << message.toStdString();
    ASSERT_TRUE(PollAlarmsUntil(rps, [&] { return !AlarmActive(rps, 15); })) << Trail(rps);
    // A name that is not fitted changes nothing and returns false, with the usable names in the
    // message.
    EXPECT_FALSE(SetNamedAlarm(*Device, {Spec}, QStringLiteral("fuse-fail"), true, message));
    EXPECT_TRUE(message.startsWith("No alarm fuse-fail is fitted; the alarms: mains-fail")) << message.toStdString();
}

TEST_F(LiskoEndToEnd, ALatchedAlarmIsResetThroughTheWrite)
{
    constexpr int kBatteryTestFail = 21;
    TLisko& rps = StartLisko();
    SetLiskoAlarm(*Device, *Spec, kBatteryTestFail, true);
    ASSERT_TRUE(PollAlarmsUntil(rps, [&] { return AlarmActive(rps, kBatteryTestFail); })) << Trail(rps);
    EXPECT_TRUE(rps.AlarmReset->HasActiveLatchedAlarms());
    rps.AlarmReset->ResetLatchedAlarms();
    ASSERT_TRUE(WaitForIdleAnd(rps, [&] { return !rps.AlarmReset->IsResetting(); })) << Trail(rps);
    // The device has dropped the alarm at this point, but the program follows only after its own
    // next alarm poll.
    EXPECT_FALSE(LiskoAlarmActive(*Device, *Spec, kBatteryTestFail));
    ASSERT_TRUE(PollAlarmsUntil(rps, [&] { return !AlarmActive(rps, kBatteryTestFail); })) << Trail(rps);
    EXPECT_FALSE(rps.AlarmReset->HasActiveLatchedAlarms());
}

TEST_F(LiskoEndToEnd, ADroppedLineRaisesTheCommsLostAlarmAndTheNextSessionClearsIt)
{
    TLisko& rps = StartLisko();
    // Code 0 has no alarm object until communications are lost for the first time.
    ASSERT_EQ(Alarm(rps, 0), nullptr);
    // Only one request is dropped, so the session after the retry finds a working line.
    Device->DropNextRequest();
    rps.PollDataNow();
    ASSERT_TRUE(WaitForIdleAnd(rps, [&] { return AlarmActive(rps, 0); })) << Trail(rps);
    EXPECT_TRUE(Alarm(rps, 0)->DeviceDescription().startsWith("Remote Communications Lost - "))
        << Alarm(rps, 0)->DeviceDescription().toStdString();
    // The retry interval has passed: the next session clears it.
    Timers.FireEach(kRetryMs);
    ASSERT_TRUE(WaitForIdleAnd(rps, [&] { return !AlarmActive(rps, 0); })) << Trail(rps);
}

TEST_F(LiskoEndToEnd, AManualEqualiseIsStartedAndStoppedAndLoggedWithoutStarting)
{
    TLisko& rps = StartLisko();
    EXPECT_EQ(rps.GetEqualiseState(), 7);
    rps.ManualEqualise->Start();
    // Its command connects at once: no timer of the engine is fired.
    ASSERT_TRUE(CommandDone(rps, *rps.ManualEqualise)) << Trail(rps);
    // The device's own state is 6 while GetEqualiseState gives 8 for the same condition, so the
    // two numberings must not be mixed.
    EXPECT_EQ(LiskoReal(*Device, *Spec, QStringLiteral("re-Equalise-State"), {}), 6);
    EXPECT_TRUE(rps.ManualEqualise->IsActive());
    EXPECT_EQ(rps.GetEqualiseState(), 8);
    EXPECT_GT(rps.Equalise->MinutesRemaining->GetIntegerValue(), 0);

    rps.ManualEqualise->Stop();
    ASSERT_TRUE(CommandDone(rps, *rps.ManualEqualise)) << Trail(rps);
    EXPECT_FALSE(rps.ManualEqualise->IsActive());
    // State 1 marks the start and state 2 the stop.
    EXPECT_EQ(ControlRows(rps.RpsId), (QStringList{"1|Manual Equalise", "2|Manual Equalise"}));

    // A stop the device answers with an error still reads the state back and ends as done.
    rps.ManualEqualise->Start();
    ASSERT_TRUE(CommandDone(rps, *rps.ManualEqualise)) << Trail(rps);
    // The write is answered with an error from here on, so the stop can only learn the real state
    // by reading it back.
    Device->RefuseWrites(ItemId("re-Equalise-Control"));
    const qsizetype before = Device->Log.size();
    rps.ManualEqualise->Stop();
    ASSERT_TRUE(CommandDone(rps, *rps.ManualEqualise)) << Trail(rps);
    const QStringList stop = Device->Log.mid(before);
    ASSERT_TRUE(stop.contains(QStringLiteral("Refused %1").arg(ItemId("re-Equalise-Control")))) << Trail(rps);
    EXPECT_TRUE(stop.contains(QStringLiteral("Read %1").arg(ItemId("re-Equalise-State")))) << Trail(rps);
    EXPECT_TRUE(rps.ManualEqualise->IsActive()) << "the device kept equalising";
    // The two rows of the first round and the second start make three: the refused stop adds no
    // row.
    EXPECT_EQ(ControlRows(rps.RpsId).size(), 3);
}

TEST_F(LiskoEndToEnd, TogglingEqualiseOnTheDeviceReadsItsSettingsInTheNextDataPollOnly)
{
    TLisko& rps = StartLisko();
    const QString durationRead = QStringLiteral("Read %1").arg(ItemId("ce-Duration"));
    // Gets any reads left over from registration out of the way before the count is taken.
    ASSERT_TRUE(PollDataQuietly(rps)) << Trail(rps);
    const qsizetype reads = Device->Log.count(durationRead);
    SetLiskoItem(*Device, *Spec, QStringLiteral("ce-Equalise 0"));
    ASSERT_TRUE(PollDataQuietly(rps)) << Trail(rps);
    // The toggle causes exactly one more read of the settings; the poll after it shows that the
    // read is not repeated while nothing changes.
    EXPECT_EQ(Device->Log.count(durationRead), reads + 1);
    EXPECT_FALSE(rps.Equalise->IsEnabled());
    EXPECT_EQ(rps.GetEqualiseState(), 1);
    ASSERT_TRUE(PollDataQuietly(rps)) << Trail(rps);
    EXPECT_EQ(Device->Log.count(durationRead), reads + 1);
}

TEST_F(LiskoEndToEnd, AFortyVoltThresholdMakesAFortyEightVoltSystemWhoseSlopeIsWrittenAsAPendingChange)
{
    // Set before the device starts, because the system voltage is derived from the threshold it
    // reads.
    SetLiskoItem(*Device, *Spec, QStringLiteral("clvd-Threshold-Voltage 40"));
    TLisko& rps = StartLisko();
    EXPECT_EQ(rps.GetSystemVoltage(), sv48VSystem);
    TFreeRangingEditableMibObject& slope = *rps.TemperatureCompensation->Slope;
    // The range comes from the system voltage: with 48 V the slope runs from -192 to -24, so 5 is
    // refused and -100 accepted.
    EXPECT_EQ(slope.GetRange()->Minimum, -192.0);
    EXPECT_EQ(slope.GetRange()->Maximum, -24.0);
    EXPECT_EQ(rps.LowVoltsDisconnect->ThresholdVoltage->GetRange()->Minimum, 38.0);
    // A 24 V controller's slope is out of this one's range.
    slope.BeginEdit();
    // The refused text leaves the edit open, which is why -100 can follow without another
    // BeginEdit.
    EXPECT_ANY_THROW(slope.SetNewValueAsString(QStringLiteral("5")));

    slope.SetNewValueAsString(QStringLiteral("-100"));
    ASSERT_EQ(rps.GetPendingChangeList()->GetCount(), 1);
    rps.SendPendingChanges();
    // The written id is awaited too, since a send that has not begun would also look finished.
    ASSERT_TRUE(WaitForIdleAnd(rps, [&] { return !rps.IsSendingPendingChanges() && Written.contains(ItemId("ctc-Slope")); }))
        << Trail(rps);
    EXPECT_FLOAT_EQ(LiskoReal(*Device, *Spec, QStringLiteral("ctc-Slope"), {}), -100.0f);
    // The polled value changes only when the device is read again, so this shows the slope coming
    // back and not just the text that was typed.
    ASSERT_TRUE(WaitForIdleAnd(rps, [&] { return slope.GetPolledRealValue() == -100.0f; })) << Trail(rps);
    // The Lisko's transaction opens without an exchange of its own.
    EXPECT_FALSE(Device->Log.contains(QStringLiteral("Open")));
}

// The four alarm thresholds travel in one command: one of them is written with the other three
// as the device holds them; a write the device refuses is told on the change, which stays to be
// sent again.
TEST_F(LiskoEndToEnd, OneAlarmThresholdIsWrittenInItsCommandAndARefusedWriteIsTold)
{
    const QStringList thresholds{"ca-Load-Voltage-High", "ca-Float-Voltage-High", "ca-Float-Voltage-Low",
                                 "ca-Load-Voltage-Low"};
    // Paired with the names by position: the float-high threshold edited below starts at 56.
    const float held[] = {58.0f, 56.0f, 50.0f, 44.0f};
    for (int i = 0; i < thresholds.size(); ++i)
        SetLiskoItem(*Device, *Spec, QStringLiteral("%1 %2").arg(thresholds[i]).arg(held[i]));
    TLisko& rps = StartLisko();
    TEditableMibObject& floatHigh = *rps.Alarms->FindAlarmStateByCode(4)->ThresholdObject;
    // An ASSERT inside the lambda leaves only the lambda, so the caller checks the outcome again
    // after each edit.
    const auto edit = [&](const char* value) {
        floatHigh.BeginEdit();
        floatHigh.SetNewValueAsString(QLatin1String(value));
        ASSERT_EQ(rps.GetPendingChangeList()->GetCount(), 1);
        rps.SendPendingChanges();
        ASSERT_TRUE(WaitForIdleAnd(rps, [&] { return !rps.IsSendingPendingChanges(); })) << Trail(rps);
    };

    edit("56.5");
    ASSERT_EQ(rps.GetPendingChangeList()->GetCount(), 0) << Trail(rps);
    QList<float> device;
    for (const QString& name : thresholds)
        device << LiskoReal(*Device, *Spec, name, {});
    // Only the second value has moved, from 56 to 56.5; the other three went out in the same
    // command with what the device already held.
    EXPECT_EQ(device, (QList<float>{58.0f, 56.5f, 50.0f, 44.0f}));
    WaitForWriter();
    EXPECT_EQ(Rows(QStringLiteral("SELECT c.OldValue, c.NewValue FROM EventLog e JOIN ConfigChange c "
                                  "ON c.EventID = e.EventID WHERE e.RpsID = %1")
                       .arg(rps.RpsId)),
              QStringList{"56|56.5"});

    // Refusing this one item is enough to fail the command that carries all four.
    Device->RefuseWrites(ItemId("ca-Float-Voltage-High"));
    edit("57");
    EXPECT_EQ(floatHigh.GetState(), TEditableItemState::pcsFailed);
    // The item by its name, with its data id.
    EXPECT_EQ(floatHigh.GetFailureReason(),
              QStringLiteral("Link Error: 504 Command Failed - There was an Error in the Command Message Format. at "
                             "item \"ca-Float-Voltage-High\" Data ID %1")
                  .arg(ItemId("ca-Float-Voltage-High")));
    // The failed change stays in the list, and the device keeps the 56.5 of the first write.
    EXPECT_EQ(rps.GetPendingChangeList()->GetCount(), 1);
    EXPECT_FLOAT_EQ(LiskoReal(*Device, *Spec, QStringLiteral("ca-Float-Voltage-High"), {}), 56.5f);
}

TEST_F(LiskoEndToEnd, TheDisconnectedBatteryIsReconnected)
{
    constexpr int kDisconnect = 17;
    TLisko& rps = StartLisko();
    SetLiskoAlarm(*Device, *Spec, kDisconnect, true);
    ASSERT_TRUE(PollAlarmsUntil(rps, [&] { return AlarmActive(rps, kDisconnect); })) << Trail(rps);
    // The state is 8 while the battery is disconnected and goes to 7 after the reconnection.
    EXPECT_EQ(rps.GetLvdState(), 8);
    // No alarm poll is requested after this, so the new state has to arrive with the command
    // itself.
    rps.LowVoltsDisconnect->Reconnect();
    ASSERT_TRUE(CommandDone(rps, *rps.LowVoltsDisconnect)) << Trail(rps);
    EXPECT_FALSE(LiskoAlarmActive(*Device, *Spec, kDisconnect));
    // The alarm's flag was read back with the write.
    EXPECT_EQ(rps.GetLvdState(), 7);
}

class LiskoClockEndToEnd : public LiskoEndToEnd {
protected:
    QByteArray ExtraConfig() const override { return "[Polling]\nEnable RPS Clock Updates=1\n"; }
};

TEST_F(LiskoClockEndToEnd, AClockTwoMinutesBehindIsSetAndTheUpdateLogged)
{
    // One second past two minutes, an error that the clock element corrects.
    SetLiskoClock(*Device, *Spec, NowDateTime() - 121 / kSecondsPerDayE2e);
    TLisko& rps = StartLisko();
    // UpdateInProgress is also false before the update begins, so the write has to be seen as
    // well.
    ASSERT_TRUE(WaitForIdleAnd(rps, [&] { return Written.contains(kClockId) && !rps.Clock->UpdateInProgress; }))
        << Trail(rps);
    const double difference = rps.Clock->Difference;
    // The session takes time and the clock holds whole seconds, so the measured error may differ
    // from 121 by a few.
    EXPECT_NEAR(difference * kSecondsPerDayE2e, 121, 5);
    WaitForWriter();
    // The expected text is built from the error the device measured and not from 121, so it
    // matches whatever the exact difference was.
    EXPECT_EQ(Rows(QStringLiteral("SELECT e.EventTypeID, e.RecordNumber, c.InitiatedFromID, c.ConfigItem, c.OldValue, "
                                  "c.NewValue FROM EventLog e JOIN ConfigChange c ON c.EventID = e.EventID "
                                  "WHERE e.RpsID = %1")
                       .arg(rps.RpsId)),
              QStringList{QStringLiteral("%1|-1|4|Lisko Clock Updated. %2|N/A|N/A")
                              .arg(kConfigChangeEvent)
                              .arg(FormatClockError(difference))});
    EXPECT_TRUE(FormatClockError(difference).contains("behind")) << FormatClockError(difference).toStdString();

    // The device's clock is now the computer's: the next poll leaves it alone.
    ASSERT_TRUE(PollData(rps)) << Trail(rps);
    // The count is still 1 after another poll, so the clock is not set again once it is right.
    EXPECT_EQ(Written.count(kClockId), 1);
}

class LiskoBatteryTestEndToEnd : public LiskoEndToEnd {
protected:
    // Has to equal the interval configured below, one second, because the sample timer is found by
    // its length.
    static constexpr int kSampleMs = 1000;
    QByteArray ExtraConfig() const override { return "[Polling]\nBattery Test Poll Interval(sec)=1\n"; }
    // One tick of the sample timer, done when the sample is in.
    bool Sample(TLisko& rps)
    {
        // Taken before the tick, so that a new result can be told from those already there.
        const int count = rps.BatteryTest->GetResultCount();
        return Timers.Fire(kSampleMs)
               && WaitForIdleAnd(rps, [&] {
                      // A test that ends may add no result, as when it fails, so waiting for the
                      // count alone could go on until the time limit.
                      return !rps.BatteryTest->IsSampling() || rps.BatteryTest->GetResultCount() > count;
                  });
    }
};

TEST_F(LiskoBatteryTestEndToEnd, AStartedTestIsSampledUntilTheControllerEndsIt)
{
    constexpr int kBatteryTestControlId = 306;
    TLisko& rps = StartLisko();
    const qsizetype rows = DataLogRows(rps.RpsId).size();
    rps.BatteryTest->Start();
    ASSERT_TRUE(WaitForIdleAnd(rps, [&] { return !rps.BatteryTest->CommandPending; })) << Trail(rps);
    EXPECT_TRUE(Written.contains(kBatteryTestControlId));
    EXPECT_EQ(LiskoBatteryTestState(*Device, *Spec), kLiskoTestActive);
    EXPECT_TRUE(rps.BatteryTest->IsSampling());
    EXPECT_EQ(rps.GetBatteryTestState(), 8);
    // The first sample is taken with the start, before any tick of the timer.
    ASSERT_EQ(rps.BatteryTest->GetResultCount(), 1);

    ASSERT_TRUE(Sample(rps)) << Trail(rps);
    ASSERT_EQ(rps.BatteryTest->GetResultCount(), 2);
    // Results are numbered from 0, so this is the sample of the first tick.
    const TLiskoBatteryTestResult& sample = rps.BatteryTest->GetResult(1);
    EXPECT_EQ(sample.FloatVoltage, 54.5f);
    EXPECT_EQ(sample.BatteryTemperature, 25.0f);
    EXPECT_EQ(sample.BoostBusCurrent, -2.0f);

    // Changed before the test is ended, so that the closing sample picks it up as the final
    // voltage.
    SetLiskoItem(*Device, *Spec, QStringLiteral("rana-Float-Voltage 46.25"));
    EndLiskoBatteryTest(*Device, *Spec, false);
    ASSERT_TRUE(Sample(rps)) << Trail(rps);
    EXPECT_FALSE(rps.BatteryTest->IsSampling());
    EXPECT_EQ(rps.BatteryTest->GetResultCount(), 3);
    EXPECT_EQ(rps.BatteryTest->GetFinalFloatVoltage(), 46.25f);
    EXPECT_EQ(rps.GetBatteryTestState(), 7);
    // A data-log row for every sample.
    EXPECT_GE(DataLogRows(rps.RpsId).size(), rows + 3);
    EXPECT_TRUE(DataLogRows(rps.RpsId).contains("nan|53.5|20|-2|25|nan|nan|nan"));
}

TEST_F(LiskoBatteryTestEndToEnd, ATestStartedOnTheControllerIsSampledFromTheNextPollAndItsFailureShown)
{
    constexpr int kBatteryTestFail = 21;
    TLisko& rps = StartLisko();
    // Set on the controller itself, so the program has sent no command and learns of the test from
    // its poll.
    SetLiskoItem(*Device, *Spec, QStringLiteral("rbt-State 1"));
    ASSERT_TRUE(PollData(rps)) << Trail(rps);
    EXPECT_TRUE(rps.BatteryTest->IsSampling());
    EndLiskoBatteryTest(*Device, *Spec, true);
    ASSERT_TRUE(Sample(rps)) << Trail(rps);
    EXPECT_FALSE(rps.BatteryTest->IsSampling());
    // One result in all: the failed end adds none of its own, unlike the passed test above, which
    // closes with a last sample.
    EXPECT_EQ(rps.BatteryTest->GetResultCount(), 1);
    EXPECT_TRUE(rps.BatteryTest->IsFailed());
    // A failed test ends in 10, where a passed one goes back to 7.
    EXPECT_EQ(rps.GetBatteryTestState(), 10);
    ASSERT_TRUE(PollAlarmsUntil(rps, [&] { return AlarmActive(rps, kBatteryTestFail); })) << Trail(rps);
}

TEST_F(LiskoEndToEnd, TheCallbackTableIsReadIntoTicksAndTheTicksWrittenAsOneTable)
{
    constexpr int kCallbackTableId = 320;
    // The entries hold alarm codes: 15 is the mains failure and 17 the low-voltage disconnect.
    SetLiskoCallbackEntry(*Device, *Spec, 1, 15);
    SetLiskoCallbackEntry(*Device, *Spec, 2, 17);
    TLisko& rps = StartLisko();
    TLiskoCallBack& callback = *rps.CallBack;
    EXPECT_EQ(rps.GetCallbackState(), 2);
    QStringList ticked;
    // The check objects are numbered from 1, and the names are collected in that order and not in
    // the table's.
    for (int i = 1; i <= TLiskoCallBack::kAlarmCheckCount; ++i) {
        if (callback.GetAlarmCheckObject(i)->GetBooleanValue())
            ticked << callback.GetAlarmCheckObject(i)->AlarmName;
    }
    EXPECT_EQ(ticked, (QStringList{"Mains Fail", "Low Voltage Disconnect"}));

    // High load ticked, low-voltage disconnect unticked.
    for (const auto& [index, ticked] : {std::pair{1, 1}, std::pair{13, 0}}) {
        // Check 1 stands for the high load and check 13 for the disconnect. These are positions
        // among the checks, not alarm codes.
        callback.GetAlarmCheckObject(index)->BeginEdit();
        callback.GetAlarmCheckObject(index)->SetNewIntegerValue(ticked);
    }
    rps.SendPendingChanges();
    // A refused change would stay in the list, so an empty list is needed besides the end of
    // sending.
    ASSERT_TRUE(WaitForIdleAnd(rps, [&] {
        return !rps.IsSendingPendingChanges() && rps.GetPendingChangeList()->GetCount() == 0;
    })) << Trail(rps);
    // All eight entries are written although only two ticks changed, so no old code can be left
    // behind in the table.
    EXPECT_EQ(Written.count(kCallbackTableId), 8);
    QList<int> entries;
    for (int entry = 1; entry <= 8; ++entry)
        entries << LiskoCallbackEntry(*Device, *Spec, entry);
    // The high load's code 3 now stands before 15, 17 is gone, and the unused entries are 0.
    EXPECT_EQ(entries, (QList<int>{3, 15, 0, 0, 0, 0, 0, 0}));
    WaitForWriter();
    // The log has one row for each changed tick, not one for each table entry written.
    EXPECT_EQ(Rows(QStringLiteral("SELECT c.ConfigItem, c.OldValue, c.NewValue FROM EventLog e JOIN ConfigChange c "
                                  "ON c.EventID = e.EventID WHERE e.RpsID = %1 ORDER BY e.EventID")
                       .arg(rps.RpsId)),
              (QStringList{"Callback on a High Load alarm|False|True",
                           "Callback on a Low Voltage Disconnect alarm|True|False"}));
}


// A registered Lisko calls in: a callback server on a modem of the scripted AT modem answers, the
// Tarsel link finds no Tarsel device and the line is opened as Lisko, the caller is known by its
// Lisko identity and the registered Lisko polls over the answered call.
class LiskoCallInEndToEnd : public LiskoEndToEnd {
protected:
    // The modem's pauses after a call is answered pass at once.
    QByteArray ExtraConfig() const override { return "[Comms]\nModem Pause(msec)=1\nModem Carrier Pause(msec)=1\n"; }
    // The base fixture goes first, as the caller needs its interface and the callback services
    // need its timers and catalogue.
    void SetUp() override
    {
        LiskoEndToEnd::SetUp();
        // A second simulator filled with the same identity as Device. Each keeps its own log, so a
        // test can tell which line a request took.
        Caller = std::make_unique<TDeviceSimulator>(*Spec, 1, TDeviceSimulator::TProtocol::Lisko);
        FillLiskoDevice(*Caller, *Spec, 2);
        Caller->OnWritten = [this](int dataId) { LiskoDeviceWritten(*Caller, *Spec, dataId); };
        Caller->OnRead = [this](int dataId) { LiskoDeviceRead(*Caller, *Spec, dataId); };
        // What the modem receives goes to the caller, and the caller's answers go back through the
        // modem.
        Modem.OnData = [this](const QByteArray& bytes) { Caller->Receive(bytes); };
        Caller->SetWriter([this](const QByteArray& bytes) { Modem.SendData(bytes); });
        UseRpsListForCallbacks();
        TCallBackServices& services = GetCallBackServices();
        services.Timers = CommTimers.Factory();
        services.Catalogue = &Catalogue;
        services.Trace = [this](const QString& line) { TraceLines << line; };
    }
    void TearDown() override
    {
        // The answered line logs off on the caller's answer, the modem's line pumped meanwhile.
        RunInEventLoop([this] { Server.reset(); });
        // The devices are stopped here, before the base fixture does so, because one may still be
        // on the modem's line and that line has to be pumped for the log-off.
        StopListedDevices([this] { Pty.Pump(); });
        // Drops the trace callback and the catalogue pointer, both of which belong to this
        // fixture, before its parts are destroyed.
        GetCallBackServices() = {};
        LiskoEndToEnd::TearDown();
        Caller.reset();
    }
    // Pumps the modem's line during the wait; without that no byte would pass between the server
    // and the caller.
    bool WaitFor(const std::function<bool()>& done) { return WaitUntil(done, kEventBoundMs, {&Pty}); }

    // Declared before the modem, which is built on it, and so destroyed after it.
    TPseudoTerminal Pty;
    TAtModemSim Modem{Pty};
    std::unique_ptr<TDeviceSimulator> Caller;
    std::unique_ptr<TCallBackServer> Server;
    QStringList TraceLines;
};

TEST_F(LiskoCallInEndToEnd, TheCallerIsKnownByItsIdentityAndAcknowledgesItsAlarmsOnTheAnsweredCall)
{
    // Registers over TCP first, so that the serial number is already known when the same identity
    // calls in.
    TLisko& rps = StartLisko();
    Server = std::make_unique<TCallBackServer>(Pty.SlaveName(), -100);
    // The server has set up the modem once an answering ring count is there; rings sent earlier
    // could go unanswered.
    ASSERT_TRUE(WaitFor([this] { return Modem.AutoAnswerRings() > 0; }));
    // Rings exactly as often as the server asked for, which is when the modem picks up.
    for (int i = 0; i < Modem.AutoAnswerRings(); ++i)
        Modem.Ring();
    const QString acknowledge = QStringLiteral("Write %1").arg(ItemId("ramc-Acknowledge-Active-Alarm"));
    // This write is the last link of the chain: the caller has been identified, matched to the
    // registered device and polled on the call.
    ASSERT_TRUE(WaitFor([&] { return Caller->Log.contains(acknowledge); }))
        << (TraceLines + Caller->Log).join('\n').toStdString();
    EXPECT_TRUE(TraceLines.contains(QStringLiteral("Found RPS, serial number : %1 at %2\\%3").arg(kLiskoSerial, rps.Location, rps.Name)))
        << TraceLines.join('\n').toStdString();
    // No dial command was sent, so the modem was used for the incoming call alone.
    EXPECT_FALSE(Modem.Commands().join(' ').contains("ATD"));
    EXPECT_FALSE(Device->Log.contains(acknowledge)) << "polled on the call, not over its own line";
}

}  // namespace
}  // namespace ovd::test
