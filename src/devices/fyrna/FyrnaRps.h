#pragma once
// The device object of the Fyrna controller. It loads the controller's two interfaces (the
// real-time and the configuration database, each in the version the controller reports), keeps
// the one shared set of MIB objects built from them, owns the elements that bind those objects and
// hold the behaviour, and passes every poll event of its polling manager on to them. A controller
// that reports another release replaces the object by one of that release's class.

#include "devices/framework/PollingComms.h"
#include "devices/framework/Rps.h"
#include "devices/framework/RpsElementsOf.h"
#include "core/Reader.h"
#include "devices/fyrna/FyrnaElement.h"
#include "mib/MibSpec.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ovd {

class TFyrnaAlarmConfigElement;
class TFyrnaAlarmStateElement;
class TFyrnaAnalogStateTable;
class TFyrnaBatteries;
class TFyrnaBatteryCurrentLimit;
class TFyrnaBatteryTest;
class TFyrnaClockElement;
class TFyrnaCurrentShare;
class TFyrnaFastCharge;
class TFyrnaLVD;
class TFyrnaManualEqualise;
class TFyrnaPeriodicEqualise;
class TFyrnaSimpleBatteryTestElement;
class TFyrnaTemperatureCompensation;
class TFyrnaVoltageControl;
class TFyrnaDataAgeElement;
class TFyrnaDischargeTestElement;
class TFyrnaDataLogElement;
class TFyrnaEventLogElement;
class TFyrnaIdentity;
class TFyrnaLoad;
class TFyrnaPendingChangeElement;
class TFyrnaRackLayout;
class TFyrnaRectifiers;
class TFyrnaRelays;
class TFyrnaSystem;
class TFyrnaSystemAnalogs;
class TFyrnaVoltages;

// The log page's messages: the state of a log upload changed; an upload of this kind (LParam,
// 0 to 3) runs.
constexpr unsigned WM_FYRNA_LOG_UPLOAD_STATE_CHANGED = 1474;
constexpr unsigned WM_FYRNA_LOG_UPLOAD_KIND = 1475;

// The properties of a Fyrna device are not acceptable.
class EFyrnaPropertiesError : public Exception {
public:
    using Exception::Exception;
};

class TFyrna : public TRps, public IFyrnaDevice {
public:
    TFyrna();
    ~TFyrna() override;

    // The alarm-state element's list; null before the elements are made.
    TRpsAlarmList* GetRpsAlarmList() override;
    TRpsPendingChangeList* GetPendingChangeList() override;
    // After the device's fields: a device stored with a RAS link comes back disabled, and from
    // list version 21 the two log elements' states follow.
    void ReadFromStream(TReader& reader, int listVersion) override;
    // The polling manager, then the elements.
    void Initialise() override;
    // The new object makes its elements and takes over the log switches.
    void NotifyReplaced(TRps& newRps) override;
    // Drops every MIB object before the move.
    TRps* CreateReplacement(std::unique_ptr<TRps>& replaced) override;
    double GetAlarmDataAge() override;
    double GetRealTimeDataAge() override;
    // Writes a changed CPU serial number and software version to the database.
    void RpsRegistered() override;
    bool UsesTransactionSession() const override { return true; }
    // Another release replaces the object; otherwise both interfaces are loaded. Raises
    // EDontLikeThoseMibObjects when a file is missing or unreadable.
    void ApplyIdentity(const TRpsIdentity& identity) override;
    // The alarm-state element drives the comms-lost alarm.
    void CommsFailed(const QString& reason) override;
    void CommsRestored() override;
    void ConnectUsing(const TCommsSettings& settings) override;
    void NotifyLogsReloaded() override;
    // Refuses comms enabled with the expected serial number of another enabled Fyrna.
    bool ValidateProperties(TRpsProperties& props) override;
    void WriteToStream(TWriter& writer) const override;
    void SendPendingChanges() override;
    bool IsSendingPendingChanges() const override;

    // Creates, lists and keeps the release's elements.
    virtual void CreateElements();
    virtual void RealTime2Available();
    virtual void Config2Changed();
    virtual void RealTime2Changed();
    virtual void PollComplete();
    void AlarmStateAvailable();
    void Config1Available();
    void Config2Available();
    void RealTime1Available();
    void Config1Changed();
    void RealTime1Changed();
    void NotifyMonitorReset(TDateTime timeStamp);
    void NotifyLogUploadStateChanged();
    void NotifyLogUploadKind(std::uint8_t kind);

    // The identity's variant: 0 the first release, 1 to 3 releases 2 to 4.
    int GetRelease() const override;
    const TFyrnaIdentity& FyrnaIdentity() const;
    // The system element's "csv-CPU-Board", else "<configuration>-<real-time>" of the versions.
    QString GetSoftwareVersion() const;
    bool RtdbVersionAbove38() const;
    // Only a device with a discharge-test element whose interfaces have the test: the later
    // real-time interfaces of the first two releases have none.
    bool SupportsDischargeTest() const;
    bool ConfigVersionAbove190() const;
    bool RtdbVersionAbove105() const;

    // Control-state codes of the control pages (FyrnaControlStates.cpp).
    int GetVoltageControlState() const;
    int GetTemperatureCompensationState() const;
    int GetBatteryCurrentLimitState() const;
    int GetLvdState() const;
    int GetFastChargeState() const;
    int GetManualEqualiseState() const;
    int GetPeriodicEqualiseState() const;
    int GetBatteryTestState() const override;
    int GetDischargeTestState() const override;

    // The polled CPU serial number: a changed one (or a device not registered) rebuilds the
    // objects. Raises EDontLikeThoseMibObjects for an empty, unexpected or duplicate number.
    void SerialNumberReceived(const QString& serialNumber);
    // Every object dropped and made anew from the interfaces; the device is unregistered.
    void RebuildMibObjects();
    // Every session: raises EDontLikeThoseMibObjects for another serial number, and
    // ERPSInterfaceVersionsHaveChanged (unregistering the device) for other versions.
    void VerifyIdentity(const QString& serialNumber, int configVersion, int realTimeVersion);

    // IFyrnaDevice
    TRps& AsRps() override { return *this; }
    TIMibSpec* GetConfigMibSpec() const override { return ConfigSpec; }
    const TMibSpec* GetRealTimeMibSpec() const override { return RealTimeSpec; }
    TMibObject* GetConfigObject(const TMibObjectClass& objClass, const QString& name) override;
    TMibObject* GetConfigTableObject(const TMibObjectClass& objClass, const QString& column,
                                     const QList<int>& indices) override;
    TMibObject* GetRealTimeObject(const TMibObjectClass& objClass, const QString& name) override;
    TMibObject* GetRealTimeTableObject(const TMibObjectClass& objClass, const QString& column,
                                       const QList<int>& indices) override;
    void ReleaseMibObject(TMibObject*& obj) override;
    TFyrnaPendingChangeElement* GetPendingChangeElement() override { return PendingChange; }
    int GetConfigVersion() const override;
    int GetRealTimeVersion() const override;
    // Over the rectifiers whose values have been read since they became fitted; 0 with none (and
    // for the first release, which has no rectifiers element).
    float GetTotalPowerLimit() const override;
    float GetAverageHeatsinkTemperature() const;
    float GetAverageRectifierCurrent() const;
    float GetTotalCurrentLimit() const;
    const TFyrnaRectifiers* GetRectifiers() const override { return Rectifiers; }
    TPollingServices GetPollingServices() const override { return Services; }

    // The polling manager's coordinator and the data-age timers use them; tests set their own
    // before Initialise.
    TPollingServices Services;
    // Services for the devices made from now on (the RPS list's class table makes them); tests
    // set their own timers, null goes back to the program's.
    static void SetNextServices(std::optional<TPollingServices> services);
    // Loaded by the catalogue, which keeps them; null until the first identity is applied.
    TMibSpec* RealTimeSpec = nullptr;
    TMibSpec* ConfigSpec = nullptr;
    QString LastRegisteredCpuSerial;
    QString LastRegisteredSoftwareVersion;

    // Owned through the element list below; null while the release has none.
    TFyrnaSystem* System = nullptr;
    TFyrnaSystemAnalogs* SystemAnalogs = nullptr;
    TFyrnaAnalogStateTable* AnalogStateTable = nullptr;
    TFyrnaVoltages* Voltages = nullptr;
    TFyrnaLoad* Load = nullptr;
    TFyrnaBatteries* Batteries = nullptr;
    TFyrnaVoltageControl* VoltageControl = nullptr;
    TFyrnaTemperatureCompensation* TemperatureCompensation = nullptr;
    TFyrnaCurrentShare* CurrentShare = nullptr;
    TFyrnaBatteryCurrentLimit* BatteryCurrentLimit = nullptr;
    TFyrnaLVD* Lvd = nullptr;
    TFyrnaFastCharge* FastCharge = nullptr;
    TFyrnaManualEqualise* ManualEqualise = nullptr;
    TFyrnaPeriodicEqualise* PeriodicEqualise = nullptr;
    TFyrnaAlarmConfigElement* AlarmConfig = nullptr;
    TFyrnaAlarmStateElement* AlarmState = nullptr;
    TFyrnaSimpleBatteryTestElement* BatteryTest = nullptr;
    // Releases 3 and 4 only.
    TFyrnaDischargeTestElement* DischargeTest = nullptr;
    TFyrnaPendingChangeElement* PendingChange = nullptr;
    TFyrnaDataLogElement* DataLog = nullptr;
    TFyrnaEventLogElement* EventLog = nullptr;
    TFyrnaDataAgeElement* DataAge = nullptr;
    TFyrnaRectifiers* Rectifiers = nullptr;
    TFyrnaRackLayout* RackLayout = nullptr;
    TFyrnaRelays* Relays = nullptr;
    TFyrnaClockElement* Clock = nullptr;

protected:
    // The base release's elements, in the order every notification reaches them.
    void CreateBaseElements();
    // The control functions and the battery test, in the order every release lists them; the
    // base list has the alarm elements before the battery test.
    void AdoptControlElements(bool withAlarmElements = false);
    void AdoptAlarmElements();
    // The data-log and event-log elements, unless read with the device.
    void AdoptLogElements();
    // Adds the element to the element list and keeps it; returns it.
    template <class T>
    T* Adopt(std::unique_ptr<T> element)
    {
        T* raw = element.get();
        AddElement(raw);
        FOwnedElements.push_back(std::move(element));
        return raw;
    }
    // Out of the element list and freed; the field becomes null.
    template <class T>
    void FreeElement(T*& element)
    {
        FreeOwnedElement(element);
        element = nullptr;
    }
    // The release classes' stored form: the rack layout (of the release's class) after the
    // device's fields, made when read.
    template <class T>
    void ReadRackLayout(TReader& reader, int listVersion)
    {
        reader.ReadIdent();
        auto layout = std::make_unique<T>(*this);
        layout->ReadFromStream(reader, listVersion);
        RackLayout = Adopt(std::move(layout));
    }
    void WriteRackLayout(TWriter& writer) const;

private:
    void FreeOwnedElement(TFyrnaElement* element);
    void ForEachElement(const std::function<void(TFyrnaElement&)>& call);
    void DropMibObjects();
    // The first polls after binding add a few objects for good (and take some back): the room the
    // lists kept for them is given back.
    void SqueezeLists();

    std::vector<std::unique_ptr<TFyrnaElement>> FOwnedElements;
    TRpsElementsOf<TFyrnaElement> FFyrnaElements;
};

}  // namespace ovd
