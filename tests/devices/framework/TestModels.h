/*
 * Replaces the real device classes, polling manager, observer and event log with ones that write
 * down what is done to them. The fixture registers the models before each test; a model's
 * Initialise gives it a recording manager that writes into the model's own ManagerLog, which the
 * test then compares. The observer and the event log keep their records in the same way, for
 * messages and logged events. At the end the fixture empties the device list before it unregisters
 * the classes.
 */
#pragma once
// Small device models for the framework tests: a polling manager that records what the device asks
// of it, a device with one model field of its own, a Pontal and a Gelvo-family stand-in, and an
// observer that records the messages it gets.

#include "QtPrintTo.h"
#include "core/AppConfig.h"
#include "core/FaultReporter.h"
#include "core/Reader.h"
#include "core/TempConfigDir.h"
#include "core/UserMessageRecorder.h"
#include "core/Writer.h"
#include "devices/framework/DeviceEventLog.h"
#include "devices/framework/OvdCommand.h"
#include "devices/framework/PollingManager.h"
#include "devices/framework/Rps.h"
#include "devices/framework/RpsClasses.h"
#include "devices/framework/RpsList.h"
#include "devices/framework/ShellState.h"
#include "devices/framework/StubPollingManager.h"

#include <QCoreApplication>
#include <QStringList>
#include <functional>
#include <ostream>
#include <vector>

namespace ovd::test {

// Writes a short word for each call it watches into a list it does not own, so that list has to
// outlive the calls. Calls not overridden here leave no trace.
class TRecordingPollingManager : public TStubPollingManager {
public:
    explicit TRecordingPollingManager(QStringList& log) : Log(&log) {}
    void StartPolling() override { *Log << "start"; }
    void StopPolling() override { *Log << "stop"; }
    // Logs into the new device's log from now on.
    void SetRps(TRps& rps) override;
    void PollAlarmsNow() override { *Log << "alarms"; }
    void PollDataNow() override { *Log << "data"; }
    void RequestDataPoll() override { *Log << "request"; }
    // Handles count up from 1, so a test can tell commands apart: the second command gets 2, and
    // cancelling it logs "cancel 2". The command itself is destroyed unrun, and adding it is not
    // logged.
    TCommandHandle AddCommand(std::unique_ptr<TOvdCommand>) override { return ++Handles; }
    void CancelCommand(TCommandHandle handle) override { *Log << QStringLiteral("cancel %1").arg(handle); }

    QStringList* Log;
    // Null until SetRps is called; the constructor sets only the log.
    TRps* Rps = nullptr;
    TCommandHandle Handles = 0;
};

// What every test model shares: the abstract slots answered trivially, a log of manager calls and
// of its own destruction.
class TTestRps : public TRps {
public:
    void Initialise() override
    {
        // The base goes first, and a manager already in place is kept, so a test can put in its
        // own before this call.
        TRps::Initialise();
        if (!PollingManager)
            PollingManager = std::make_unique<TRecordingPollingManager>(ManagerLog);
    }
    ~TTestRps() override
    {
        // Calling an empty std::function throws, hence the check. The id can still be read because
        // the base part is destroyed after this body.
        if (OnDestroyed)
            OnDestroyed(RpsId);
    }
    TRpsAlarmList* GetRpsAlarmList() override { return nullptr; }
    TRpsPendingChangeList* GetPendingChangeList() override { return nullptr; }
    double GetAlarmDataAge() override { return -1; }
    double GetRealTimeDataAge() override { return -1; }
    void ApplyIdentity(const TRpsIdentity&) override {}
    void CommsFailed(const QString&) override {}
    void CommsRestored() override {}
    void SendPendingChanges() override {}
    bool IsSendingPendingChanges() const override { return false; }

    // A model field behind the base fields.
    void ReadFromStream(TReader& reader, int listVersion) override
    {
        // The base fields come first in the stream and the password follows, in the order
        // WriteToStream uses. A list of version 6 or below holds no password, and reading one
        // would consume the data of whatever comes next.
        TRps::ReadFromStream(reader, listVersion);
        if (listVersion > 6)
            Password = reader.ReadString();
    }
    void WriteToStream(TWriter& writer) const override
    {
        // The password is written without regard to a version, so the result has to be read back
        // with a list version of at least 7.
        TRps::WriteToStream(writer);
        writer.WriteString(Password);
    }

    QString Password;
    QStringList ManagerLog;
    // Shared by all the test models; the fixture clears it in TearDown so that one test's callback
    // is not called in the next.
    static inline std::function<void(int)> OnDestroyed;
};

// Defined down here because the cast needs the complete TTestRps. The cast is unchecked: the
// device must be a TTestRps. Calls logged earlier stay in the former device's log.
inline void TRecordingPollingManager::SetRps(TRps& rps)
{
    Rps = &rps;
    Log = &static_cast<TTestRps&>(rps).ManagerLog;
}

class TTestGelvo : public TTestRps {
public:
    void ClearExpectedSerialNumber() override
    {
        // Works on a copy and stores it only if it validates without the serial number; otherwise
        // the settings stay as they were.
        TCommsSettingsProperties props = CommsSettings->GetProperties();
        props.SerialNumber.clear();
        if (TCommsSettings::ValidateProperties(props))
            CommsSettings->SetProperties(props);
    }
};

class TTestPontal : public TTestRps {
public:
    // Members are compared by address, not by id, and are not owned.
    bool HasMember(const TRps& member) const override { return Members.contains(&member); }
    void ReplaceMember(TRps& oldMember, TRps& newMember) override
    {
        // The new member takes the old one's place: with A, B, C, replacing B by D gives A, D, C.
        // The old member must be in the list, as indexOf gives -1 for one that is not.
        Members.replace(Members.indexOf(&oldMember), &newMember);
    }
    QList<const TRps*> Members;
};

// Adds nothing but a type of its own, by which a test can tell that variant 2 chose this class.
class TTestFyrnar3 : public TTestRps {};

// Registers the test models: Abrin, Belko, Lisko plain; Gelvo the family stand-in; Pontal; Fyrna
// release 3 for variant 2 and plain for the others. Zorvel and the like stay without a class.
inline void RegisterTestModels()
{
    // Starts from an empty registry, so nothing registered earlier remains beside the test models.
    ResetRpsClasses();
    for (TMonitorType t : {TMonitorType::Abrin, TMonitorType::Belko, TMonitorType::Lisko, TMonitorType::Morra})
        RegisterRpsClass(t, [] { return std::make_unique<TTestRps>(); });
    RegisterRpsClass(TMonitorType::Gelvo, [] { return std::make_unique<TTestGelvo>(); });
    RegisterRpsClass(TMonitorType::Pontal, [] { return std::make_unique<TTestPontal>(); });
    for (int variant : {0, 1, 3})
        RegisterFyrnaRelease(variant, [] { return std::make_unique<TTestRps>(); });
    RegisterFyrnaRelease(2, [] { return std::make_unique<TTestFyrnar3>(); });
}

// Keeps only the message numbers. The number is stored before the callback runs, so the callback
// finds its own message last in the list, and it may change the message for the sender.
class TRecordingObserver : public IRpsObserver {
public:
    void RpsMessage(TMessage& message) override
    {
        Messages.push_back(message.Msg);
        if (OnMessage)
            OnMessage(message);
    }
    std::vector<unsigned> Messages;
    std::function<void(TMessage&)> OnMessage;
};

// Installs itself on construction and puts the previous log back on destruction, so several at
// once must be destroyed in the reverse order of their creation.
class TRecordingEventLog : public IDeviceEventLog {
public:
    TRecordingEventLog() : FPrevious(SetDeviceEventLog(this)) {}
    ~TRecordingEventLog() override { SetDeviceEventLog(FPrevious); }
    int LogCommsEnabled(int rpsId) override { return Add(QStringLiteral("enabled %1").arg(rpsId)); }
    int LogCommsDisabled(int rpsId) override { return Add(QStringLiteral("disabled %1").arg(rpsId)); }
    int LogCommsDisabledFor(int rpsId, const QString& reason) override
    {
        return Add(QStringLiteral("disabled %1: %2").arg(rpsId).arg(reason));
    }
    int LogMonitorReset(int rpsId, TSystemAlarm* alarm, std::uint8_t source, int recordNumber, TDateTime) override
    {
        // Device 3 reset without an alarm, from source 1 with record 12, reads "reset 3 nil 1 12".
        // The time is left out, so the text does not vary from run to run.
        return Add(QStringLiteral("reset %1 %2 %3 %4").arg(rpsId).arg(alarm ? "alarm" : "nil").arg(source).arg(recordNumber));
    }
    int LogConfigChange(int rpsId, std::uint8_t initiatedFrom, TDateTime, const QString& configItem,
                        const QString& oldValue, const QString& newValue, int groupId, TSystemAlarm* alarm,
                        int recordNumber, bool updateLatestNumber) override
    {
        // The three texts are filled in by one call, so a marker such as %4 inside the item's name
        // is not replaced by the old value. The flag comes last, as 0 or 1.
        return Add(QStringLiteral("config %1 %2 %3: %4 -> %5 group %6 %7 %8 %9")
                       .arg(rpsId)
                       .arg(initiatedFrom)
                       .arg(configItem, oldValue, newValue)
                       .arg(groupId)
                       .arg(alarm ? "alarm" : "nil")
                       .arg(recordNumber)
                       .arg(updateLatestNumber));
    }
    QStringList Events;

private:
    int Add(const QString& e)
    {
        Events << e;
        // The count after adding serves as the record number: 1 for the first event, 2 for the
        // second.
        return static_cast<int>(Events.size());
    }
    IDeviceEventLog* FPrevious;
};

// A temporary data directory with its configuration, the test models registered, and a recorder
// in place of the message boxes.
class FrameworkFixture : public TempConfigDir {
protected:
    void SetUp() override
    {
        // The directory has to exist first, as both the configuration and the fault file are
        // placed in it.
        TempConfigDir::SetUp();
        WriteConfig(ConfigBody());
        SetFaultFileName(Dir() + QStringLiteral("/Ovidane.RIP"));
        RegisterTestModels();
        SetStartingUp(false);
        SetMapLayoutEditMode(false);
    }
    void TearDown() override
    {
        // Devices go while their classes are still registered. Objects left to deleteLater are
        // then deleted explicitly, since no event loop runs here to do it, and before the
        // directory is removed.
        ResetRpsList();
        ResetRpsClasses();
        TTestRps::OnDestroyed = nullptr;
        SetStartingUp(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TempConfigDir::TearDown();
    }
    // Overridden by fixtures that need settings. SetUp calls it, not a constructor, so the
    // override takes effect.
    virtual QByteArray ConfigBody() const { return {}; }

    // The caller owns the device.
    static std::unique_ptr<TRps> NewRps(int id, TMonitorType type = TMonitorType::Abrin)
    {
        return TRps::CreateNew(id, CreateRpsIdentity(type));
    }
    // Throws std::bad_cast when the device is not one of the test models.
    static TTestRps& AsTest(TRps& rps) { return dynamic_cast<TTestRps&>(rps); }
    QString FaultText() const { return QString::fromUtf8(ReadFile(FaultFileName())); }

    TUserMessageRecorder Messages;
};

}  // namespace ovd::test
