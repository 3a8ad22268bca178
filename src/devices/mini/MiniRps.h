#pragma once
// The device base of the Mini family (Abrin, Belko, Caspe, Gelvo, Hesta, Kemba, Jarol, Morra and
// their variants). It loads the device's interface specification once the device has told its
// interface version, keeps the device's shared MIB objects, and turns each polling result into
// calls on its elements.

#include "devices/framework/PollingComms.h"
#include "devices/framework/Rps.h"
#include "devices/framework/RpsElementsOf.h"

#include <bitset>
#include <functional>
#include <memory>
#include <optional>
#include <span>

namespace ovd {

class TMibObject;
struct TMibObjectClass;
class TMibSpec;
class TMiniAlarmElement;
class TMiniDataAgeElement;
class TMiniElement;
class TMiniPendingChangeElement;

// Interface versions 0 to 255; a version beyond them is never refused.
using TInterfaceVersions = std::bitset<256>;

// What tells one model of the family from another where the device hooks below are otherwise
// alike.
struct TMiniModelItems {
    // The interface versions the model's interface files come in.
    std::span<const int> SupportedVersions;
    // The item of the device's serial number.
    const char* SerialNumberItem = "";
};

// A data-log value: NaN where the object is missing or holds none.
float LoggedRealValue(const TMibObject* obj);

// The services for the devices of one model made from now on (the RPS list's class table makes
// them); tests set their own timers, null goes back to the program's.
template <class Model>
class TMiniNextServices {
public:
    static void SetNextServices(std::optional<TPollingServices> services) { NextServices() = std::move(services); }

protected:
    static std::optional<TPollingServices>& NextServices()
    {
        static std::optional<TPollingServices> services;
        return services;
    }
};

class TMiniRps : public TRps {
public:
    TMiniRps();
    // Null services: the program's.
    explicit TMiniRps(const TMiniModelItems& items, const std::optional<TPollingServices>& services = std::nullopt);
    ~TMiniRps() override;

    // The polling manager, the pending-change element and the data-age element.
    void Initialise() override;
    // Loads the configuration interface of the identity's model and version. Raises
    // EDontLikeThoseMibObjects when it is not installed, refused by the model or unreadable.
    void ApplyIdentity(const TRpsIdentity& identity) override;
    // Stores a changed serial number in the database.
    void RpsRegistered() override;
    TRpsPendingChangeList* GetPendingChangeList() override;
    void SendPendingChanges() override;
    bool IsSendingPendingChanges() const override;
    double GetAlarmDataAge() override;
    double GetRealTimeDataAge() override;
    void NotifyLogsReloaded() override;
    // The device reached the program over other comms settings (it called in): poll it over them.
    void ConnectUsing(const TCommsSettings& settings) override;
    // The alarm element's list; null while the model has none.
    TRpsAlarmList* GetRpsAlarmList() override;
    // The comms-lost alarm of the alarm element is raised or cleared.
    void CommsFailed(const QString& reason) override;
    void CommsRestored() override;

    // What the model supplies.
    // Versions the model refuses to poll; none in the base.
    virtual void GetRejectedInterfaceVersions(TInterfaceVersions& versions) const { versions.reset(); }
    // The model's items by default.
    virtual void GetSupportedInterfaceVersions(TInterfaceVersions& versions) const;
    virtual void CreatePendingChangeElement();
    // New objects, owned by the caller: one whose value changes with every configuration change (a
    // CRC or a write counter), the serial number, the alarm-report flag the alarm poll writes, and
    // the object the comms-enable check reads (null when the model has none).
    // By default the configuration CRC, the model's serial-number item and no comms-enable object.
    virtual std::unique_ptr<TMibObject> GetConfigCrcObject();
    virtual std::unique_ptr<TMibObject> GetSerialNumberObject();
    virtual std::unique_ptr<TMibObject> CreateAlarmReportFlagObject() = 0;
    virtual std::unique_ptr<TMibObject> GetCommsEnableObject() { return nullptr; }
    // The Gelvo model and the models derived from it.
    virtual bool IsGelvoClass() const { return false; }
    virtual void RealTime2Available();
    virtual void Config1Changed();
    virtual void Config2Changed();
    // Then LogRealTimeValues.
    virtual void RealTime2Changed();
    virtual void PollComplete();
    // A data-log row of the current real-time values.
    virtual void LogRealTimeValues() = 0;

    // The device's shared object of an item or cell, made from MibSpec when not held yet; each call
    // adds a reference. Configuration and real-time objects share one list.
    TMibObject* GetMibObject(const TMibObjectClass& objClass, const QString& name);
    TMibObject* GetRealTimeMibObject(const TMibObjectClass& objClass, const QString& name);
    TMibObject* GetTableMibObject(const TMibObjectClass& objClass, const QString& name, const QList<int>& indexes,
                                  int count);
    TMibObject* GetRealTimeTableMibObject(const TMibObjectClass& objClass, const QString& name,
                                          const QList<int>& indexes, int count);
    // One reference released (the object goes with its last); obj becomes null.
    void ReleaseMibObject(TMibObject*& obj);

    // The enabling read the serial number: a changed one (or a device not registered) rebuilds the
    // objects. Raises EDontLikeThoseMibObjects for an empty, unexpected or duplicate number.
    void SerialNumberPolled(const QString& serialNumber);
    // Every session: raises EDontLikeThoseMibObjects for another serial number, and
    // ERPSInterfaceVersionsHaveChanged (unregistering the device) for another interface version.
    void CheckIdentity(const QString& cpuSerialNumber, int interfaceVersion);
    // Drops every object and makes them anew from MibSpec; the device is unregistered.
    void Reinitialise();

    void Config1Available();
    void Config2Available();
    void RealTime1Available();
    void RealTime1Changed();
    void AlarmStateAvailable();

    // The polling manager's coordinator and the data-age timers use them; tests set their own
    // before Initialise.
    TPollingServices Services;
    // Loaded by the catalogue, which keeps it.
    TMibSpec* MibSpec = nullptr;
    TDateTime RegisteredTime = 0;
    TDateTime LastPollTime = 0;
    QString LastRegisteredCpuSerial;
    std::unique_ptr<TMiniPendingChangeElement> PendingChangeElement;
    std::unique_ptr<TMiniDataAgeElement> DataAgeElement;

protected:
    // A model's destructor starts here, before it frees its elements: the rules over the objects go
    // before the elements release them, and the manager's coordinator may still hold poll requests
    // over the elements' objects.
    void PrepareToFreeElements();
    // The pending-change element leaves the device and is freed.
    void FreePendingChangeElement();
    // Each element leaves the device and is freed, in order; null ones are passed over.
    template <class... T>
    void FreeElements(std::unique_ptr<T>&... elements)
    {
        (FreeElement(elements), ...);
    }

private:
    template <class T>
    void FreeElement(std::unique_ptr<T>& element)
    {
        if (element) {
            RemoveElement(element.get());
            element.reset();
        }
    }

    // The alarm element enters itself as it is made and leaves as it goes.
    friend class TMiniAlarmElement;

    void ForEachElement(const std::function<void(TMiniElement&)>& call);

    TRpsElementsOf<TMiniElement> FMiniElements;
    const TMiniModelItems FItems;
    TMiniAlarmElement* FAlarmElement = nullptr;
};

}  // namespace ovd
