#pragma once
// One monitored remote power system: the device object that the RPS list owns and every device
// model derives from. It holds what every model has (id, name, identity, comms settings, polling
// rates, elements, polling manager, MIB objects, status text, observers), runs the comms life
// cycle, tells its observers of every change at once, and checks the serial number the device
// reports.

#include "core/DateTime.h"
#include "core/Filer.h"
#include "devices/framework/CommsSettings.h"
#include "devices/framework/OvdCommand.h"
#include "devices/framework/RpsIdentity.h"
#include "devices/framework/RpsPollingRates.h"
#include "mib/MibObjectList.h"
#include "mib/PendingChangeOwners.h"
#include "platform/Messages.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace ovd {

class TMibObject;
class TPollingManager;
class TReader;
class TRps;
class TRpsAlarmList;
class TRpsElement;
class TRpsList;
class TWriter;

// A model without a registered device class: a stream error, so a list file naming one is
// reported as unreadable.
class EUnknownRpsModel : public EStreamError {
public:
    using EStreamError::EStreamError;
};

// Anything that watches a device: pages, tree nodes, browser windows, list rows.
class IRpsObserver {
public:
    virtual ~IRpsObserver() = default;
    // Runs at once; an observer ignores the numbers it does not handle.
    virtual void RpsMessage(TMessage& message) = 0;
    // Names the observer in the message about its failure.
    virtual QString ObserverClassName() const;
};

// The copy of a device's settings that the properties dialog edits.
struct TRpsProperties {
    bool CommsEnabled = false;
    std::unique_ptr<TRpsIdentity> Identity;
    TCommsSettingsProperties CommsSettings;
    TRpsPollingRatesProperties PollingRates;
    // Empty in the base; models with a login password fill it and take a changed one over.
    QString Password;
};

// Kinds of WM_RPS_CHANGED (low byte of WParam); the Pontal model adds 4 and 5.
constexpr std::uint8_t kChangedValues = 0;
constexpr std::uint8_t kChangedKind1 = 1;
constexpr std::uint8_t kChangedKind2 = 2;
constexpr std::uint8_t kChangedControlState = 3;

class TRps : public IEditableObjectOwner {
public:
    TRps();
    virtual ~TRps();
    TRps(const TRps&) = delete;
    TRps& operator=(const TRps&) = delete;

    // The bare object of the class that the identity's model selects; null when none is registered.
    static std::unique_ptr<TRps> CreateForIdentity(const TRpsIdentity& identity);
    // One device of the list file, after its class ident. Raises EStreamError descendants.
    static std::unique_ptr<TRps> CreateFromStream(TReader& reader, int listVersion);
    // A new device with the model's default settings. Raises EUnknownRpsModel.
    static std::unique_ptr<TRps> CreateNew(int rpsId, std::unique_ptr<TRpsIdentity> identity);
    // Frees the device at once or, while polling is stopping, once it has stopped.
    static void Release(std::unique_ptr<TRps> rps);
    // Frees a replaced device once control is back in the event loop: it may still be on the
    // stack of its own polling.
    static void FreeLater(std::unique_ptr<TRps> rps);

    virtual TRpsAlarmList* GetRpsAlarmList() = 0;
    TRpsPendingChangeList* GetPendingChangeList() override = 0;
    virtual void InitDefaults();
    // Models read their own fields after calling it.
    virtual void ReadFromStream(TReader& reader, int listVersion);
    // Models create their polling manager and elements here.
    virtual void Initialise();
    // Models first hand element state over to the new object.
    virtual void NotifyReplaced(TRps& newRps);
    // Builds the object of the class that the (updated) identity needs, moves this device's id,
    // identity, settings and polling manager to it and puts it in this one's place in the list.
    // Returns the new object; replaced receives this one, for the caller to free. Only a listed
    // device can be replaced. Raises EUnknownRpsModel when the identity has no class (nothing
    // changed then).
    virtual TRps* CreateReplacement(std::unique_ptr<TRps>& replaced);
    virtual void GetSerialNumber(QString& s) const;
    // Days since the last alarm-state (real-time) poll, -1 when none.
    virtual double GetAlarmDataAge() = 0;
    virtual double GetRealTimeDataAge() = 0;
    virtual void FillProperties(TRpsProperties& props) const;
    virtual bool IsOnline() const;
    virtual void RpsRegistered();
    // The alarm connector and enabling states open a device-database transaction session when True.
    virtual bool UsesTransactionSession() const { return false; }
    virtual void EnableComms();
    virtual void EnablingComplete();
    virtual void PollingStopped();
    virtual void ApplyIdentity(const TRpsIdentity& identity) = 0;
    virtual bool HasWebInterface() const { return false; }
    virtual void RestartPolling();
    // The queue handle of the monitor-reset event, -1 without a database.
    virtual int LogMonitorReset(TDateTime time);
    virtual bool GetDataLogKindFlag() const { return true; }
    virtual void CommsFailed(const QString& reason) = 0;
    virtual void CommsRestored() = 0;
    virtual void ConnectUsing(const TCommsSettings& settings) { (void)settings; }
    // False and the outputs cleared unless the model logs in for pending-change writes.
    virtual bool GetLoginDetails(TMibObject*& loginObject, TMibObject*& levelObject, QString& password);
    // False only for a Gelvo-family device of interface version 14 or lower, which takes no
    // password: its serial access level alone decides whether it may be written.
    virtual bool SupportsPasswordSecurity() const;
    void NotifyValuesChanged() override;
    virtual void NotifyChangedKind2();
    virtual void NotifyChangedKind1();
    virtual void NotifyControlStateChanged();
    virtual void NotifyAlarmsChanged();
    virtual void NotifyLogChanged();
    virtual void NotifyLogsReloaded();
    virtual void NotifyPropertiesChanged();
    virtual std::unique_ptr<TRpsProperties> GetProperties() const;
    // A refusal of the comms settings shows their error box.
    virtual bool ValidateProperties(TRpsProperties& props);
    virtual void SetProperties(const TRpsProperties& props);
    // Models write their own fields after calling it.
    virtual void WriteToStream(TWriter& writer) const;
    virtual void SendPendingChanges() = 0;
    bool IsSendingPendingChanges() const override = 0;
    virtual bool CanSendPendingChanges() const;
    virtual void PollAlarmsNow();
    virtual void PollDataNow();
    virtual void RequestDataPoll();

    // The Gelvo family clears the expected serial number of its settings (validated and applied).
    virtual void ClearExpectedSerialNumber() {}
    // Models whose alarms latch queue their reset commands.
    virtual void ClearLatchedAlarms() {}
    // The Pontal model: its member list holds the device / takes another object in its place.
    virtual bool HasMember(const TRps& member) const { (void)member; return false; }
    virtual void ReplaceMember(TRps& oldMember, TRps& newMember) { (void)oldMember; (void)newMember; }

    // Comms life cycle.
    void DisableComms();
    void StartPolling();
    void StopPolling();
    void SuspendComms();
    void ResumeComms();
    void MarkSuspended();
    void RestartComms();
    void Shutdown();
    void MarkRegistered();
    bool IsCommsActive() const { return CommsEnabled && Enabled && !Suspended; }

    // Observers and status.
    void AddObserver(IRpsObserver* observer);
    void RemoveObserver(IRpsObserver* observer);
    int ObserverCount() const { return static_cast<int>(FObservers.size()); }
    void NotifyObservers(TMessage& message);
    void NotifyChanged(std::uint8_t kind);
    void NotifyCommsStateChanged();
    // The text arrives translated.
    void SetStatusText(const QString& text);

    // Elements and polling.
    void AddElement(TRpsElement* element);
    void RemoveElement(TRpsElement* element);
    TRpsElement* GetElement(int index) const { return Elements.value(index); }
    int GetElementCount() const { return static_cast<int>(Elements.size()); }
    void ConfigCrcReset();
    void RegisterPolledObject(std::uint8_t pollKind, TMibObject* obj);
    void UnregisterPolledObject(std::uint8_t pollKind, TMibObject* obj);
    TCommandHandle AddCommand(std::unique_ptr<TOvdCommand> command);
    void CancelCommand(TCommandHandle handle);

    // Identity and serial number.
    int GetSlaveDeviceType() const;
    bool IsSerialNumberUnique(const QString& serialNumber) const;
    // Raises EDontLikeThoseMibObjects.
    void CheckSerialNumber(const QString& serialNumber, bool& changed);
    void SetExpectedSerialNumber(const QString& serialNumber);
    void SetNote(const QString& note);

    // Binding: the device's objects for its loaded interface are bound by bind, on the main
    // thread. A failed attempt counts against the device until one completes; the second, or an
    // attempt that never returned (the Guardian restarted a program that hung in it), sets
    // BindingGivenUp. A failure raises EDontLikeThoseMibObjects naming it, which fails the session.
    void BindMibObjects(const std::function<void()>& bind);
    // Comms disabled and the list saved, with the event that says why; the device may try twice
    // more once a user enables its comms again.
    void GiveUpComms();

    // The list that holds the device, null while none does.
    TRpsList* OwnerList() const { return FOwnerList; }

    TRpsPollingRates PollingRates;
    bool Suspended = false;
    bool RestartPending = false;
    QString Note;
    QString NoteSummary;
    TDateTime PropertiesChangedTime = 0;
    // In creation order; the model frees the elements.
    QList<TRpsElement*> Elements;
    // Created by the model's Initialise; a model whose manager uses its elements frees it first.
    std::unique_ptr<TPollingManager> PollingManager;
    std::unique_ptr<TCommsSettings> CommsSettings;
    std::unique_ptr<TRpsIdentity> Identity;
    int RpsId = 0;
    QString Location;
    QString Name;
    bool CommsEnabled = false;
    bool Registered = false;
    bool Enabling = false;
    bool Enabled = false;
    bool Stopping = false;
    bool FreePending = false;
    QString StatusText;
    bool ShuttingDown = false;
    QString LastSerialNumber;
    // Owns its objects: they are freed with the device.
    TMibObjectList MibObjects;
    // The device's objects cannot be bound (see BindMibObjects): its session's end gives up its comms.
    bool BindingGivenUp = false;

private:
    friend class TRpsList;
    void SetSuspendedStatus();
    void SetDisabledStatus();
    void SetNotEstablishedStatus();
    void DispatchDestroyed() noexcept;

    QList<IRpsObserver*> FObservers;
    TRpsList* FOwnerList = nullptr;
    // Why the comms were disabled when not by a user; shown as the status while disabled.
    QString FDisabledReason;
    // The serial number the list files the device under.
    QString FFiledSerial;
    bool FFreeScheduled = false;
};

// The slave-device code that a model must report while enabling; -1 for models without one.
int SlaveDeviceTypeOf(TMonitorType monitorType);

}  // namespace ovd
