#pragma once
// The device model's side of the polling engine: every device owns one, of its model's class. It
// holds the object lists that each polling step reads, and the engine's states, the device and the
// commands hand it their results and ask it for decisions through its virtual operations. The
// shared engine knows nothing of any model; each model overrides the slots.

#include "core/Exception.h"
#include "core/MonitorType.h"
#include "devices/framework/OvdCommand.h"
#include "mib/MibObjectList.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>

namespace ovd {

class TCommsSettings;
class TMibTableType;
class TRps;

// The device's identity, interface version, serial number or comms setting is not acceptable;
// the message becomes the device's status and error text. Raised by the operations from
// MibVersionsPolled to PollComplete; the polling state turns it into a data error of the session.
class EDontLikeThoseMibObjects : public Exception {
public:
    using Exception::Exception;
};

// The refusal of a device whose interface version has no installed file or is refused, naming its
// model with the article the name takes ("a Kemba", "an Abrin").
QString UnsupportedInterfaceText(const QString& modelName, int version);
// The refusal of a device whose interface file is not installed, naming the file and the folder
// where it was looked for.
QString MissingInterfaceFileText(TMonitorType model, int version);

// CheckIdentity: the device now reports another interface version than it was enabled with; its
// polling restarts instead of the session failing.
class ERPSInterfaceVersionsHaveChanged : public EDontLikeThoseMibObjects {
public:
    using EDontLikeThoseMibObjects::EDontLikeThoseMibObjects;
};

// Kinds of the poll lists; the top bit of a kind is ignored.
constexpr int kPollAlarmState = 0;
constexpr int kPollConfig1 = 1;
constexpr int kPollConfig2 = 2;
constexpr int kPollRealTime1 = 3;
constexpr int kPollRealTime2 = 4;
constexpr int kPollKindCount = 5;

class TPollingManager {
public:
    TPollingManager();
    // Call FreeMibObjects from the model's destructor when it must run the model's own version:
    // the base destructor only empties the lists.
    virtual ~TPollingManager();
    TPollingManager(const TPollingManager&) = delete;
    TPollingManager& operator=(const TPollingManager&) = delete;

    // The device: the polled-value cache header and the identity checks.
    virtual int GetConfigCrc() const = 0;
    virtual QString GetCpuSerialNumber() const = 0;
    virtual TMonitorType GetMonitorType() const = 0;
    virtual int GetInterfaceMajorVersion() const = 0;
    virtual int GetInterfaceMinorVersion() const = 0;

    // Comms enabled: the coordinator starts.
    virtual void StartPolling() = 0;
    // Comms disabled; the device's PollingStopped follows once polling has stopped.
    virtual void StopPolling() = 0;
    // Device (re)initialisation: ConfigCrcObject, the comms-enable object and the model's lists.
    virtual void CreateMibObjects() = 0;
    // The device was replaced by an object of another class.
    virtual void SetRps(TRps& rps) { (void)rps; }
    // Empties the poll lists and the comms-enable list and drops the alarm-report-flag object;
    // the interface-version and serial-number lists are the model's.
    virtual void FreeMibObjects();
    virtual void PollAlarmsNow() = 0;
    virtual void PollDataNow() = 0;
    virtual void RequestDataPoll() = 0;
    // Queues the command; the result is its handle.
    virtual TCommandHandle AddCommand(std::unique_ptr<TOvdCommand> command) = 0;
    // A queued or running command.
    virtual void CancelCommand(TCommandHandle handle) = 0;
    // The device reached the program over other comms settings.
    virtual void ConnectUsing(const TCommsSettings& settings) = 0;

    // The enabling and polling states. The operations from MibVersionsPolled to PollComplete may
    // raise EDontLikeThoseMibObjects.
    virtual void EnablingComplete() = 0;
    virtual void PollingStopped() = 0;
    virtual void MibVersionsPolled() = 0;
    virtual void SerialNumberPolled() = 0;
    virtual void CheckCommsEnabled() = 0;
    virtual void CheckIdentity() = 0;
    virtual void AlarmStatePolled() = 0;
    virtual void ConfigCrcPolled() = 0;
    virtual void Config1Polled() = 0;
    virtual void Config2Polled() = 0;
    virtual void RealTime1Polled() = 0;
    virtual void RealTime2Polled() = 0;
    // Once per full data poll, after real-time group 2.
    virtual void PollComplete() = 0;
    // True: the configuration groups are read in this session.
    virtual bool hasConfigCrcChanged() = 0;
    // Remembers the current CRC as the known one.
    virtual void resetConfigCrcValue() = 0;

    // Through the polled-value cache file of cache index 1 or 2.
    virtual void SavePolledValues(const TMibObjectList& objects, int cacheIndex);
    virtual void AppendPolledValues(const TMibObjectList& objects, int cacheIndex);
    // Objects the cache cannot supply go to toFetch.
    virtual void LoadPolledValues(TMibObjectList& objects, int cacheIndex, TMibObjectList& toFetch);

    // A copy made under the lock, owned by the caller; null when none is held.
    std::unique_ptr<TMibObject> GetAlarmReportFlagObject();
    // The same, with the stamp of the held object for ClearAlarmReportFlagObject.
    std::unique_ptr<TMibObject> GetAlarmReportFlagObject(std::uint64_t& stamp);
    // Frees the held object and keeps obj (null clears).
    void SetAlarmReportFlagObject(std::unique_ptr<TMibObject> obj);
    // The copy of that stamp has been written: the held object goes, unless a newer one has
    // taken its place meanwhile, which the next alarm poll then writes.
    void ClearAlarmReportFlagObject(std::uint64_t stamp);

    // Kinds 0 to 4 (top bit ignored); other kinds do nothing. An object the list holds already
    // only gets one more reference. A table cell that would go on the line as the same instance as
    // another cell of the list (its interface file gives the table fewer indexes than the device
    // binds it by) refuses its whole table, with a message naming the file, the item and the
    // device: none of the table's cells is polled again, and the device's other objects are.
    void RegisterPolledObject(std::uint8_t pollKind, TMibObject* obj, const QString& deviceName = {});
    // Drops one reference.
    void UnregisterPolledObject(std::uint8_t pollKind, TMibObject* obj);
    // The list of a poll kind (top bit ignored); null for other kinds.
    TMibObjectList* PollList(std::uint8_t pollKind) const;
    // The device's objects are bound: the poll lists give back the room kept for their growth.
    void SqueezeLists();
    // An object about to be freed leaves every poll list, whatever references were counted.
    void ForgetPolledObject(const TMibObject& obj);

    // Runs a device notification of the model. An exception is reported and shown, and does not
    // reach the polling state.
    static void CallRpsHandler(const QString& name, const std::function<void(TRps&)>& handler, TRps& rps);

    // Owned by the model: the configuration CRC (or configuration write counter).
    TMibObject* ConfigCrcObject = nullptr;
    // The lists hold references; the objects belong to the device's MIB object list or the model.
    const TMibObjectListRef InterfaceVersionsList;
    const TMibObjectListRef SerialNumberList;
    const TMibObjectListRef CommsEnableList;
    const TMibObjectListRef AlarmStateList;
    const TMibObjectListRef Config1List;
    const TMibObjectListRef Config2List;
    const TMibObjectListRef RealTime1List;
    const TMibObjectListRef RealTime2List;

private:
    std::array<TMibObjectList*, 8> AllLists() const;
    void RefuseTable(const TMibTableType& table, const TMibObject& cell, const QString& deviceName);

    // Tables refused by RegisterPolledObject, until the objects are freed.
    std::set<const TMibTableType*> FRefusedTables;

    // Guards FAlarmReportFlagObject alone, which the next alarm poll writes to the device: a trap's
    // acknowledgement or the clearing of the device's report flag.
    std::mutex FLock;
    std::unique_ptr<TMibObject> FAlarmReportFlagObject;
    // Counts the objects set, so that a written copy is known from a newer object.
    std::uint64_t FAlarmReportFlagStamp = 0;
};

}  // namespace ovd
