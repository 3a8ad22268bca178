#pragma once
// The element base of every Lisko element, and the device as its elements see it: a narrow
// interface that the Lisko device implements (its interface specification, its full-poll flag, its
// battery-test objects, which of its editable objects are callback-table items, the command that
// writes its alarm table from them), so that an element can be tried on a stand-in device.
//
// Every factory makes a new object of the device's interface specification that the caller owns;
// no object is shared between elements. The notification hooks run in element-list order, in the
// order the polling steps end; each element's destructor calls its own DestroyMibObjects first.

#include "devices/framework/RpsElement.h"
#include "devices/lisko/LiskoTypeDefs.h"
#include "mib/MibObject.h"

#include <cstdint>
#include <memory>

namespace ovd {

class TEditableMibObject;
class TFreeRangingEditableMibObject;
class TMibObject;
class TMibSpec;
class TOvdCommand;
class TRps;

class ILiskoDevice {
public:
    virtual ~ILiskoDevice() = default;
    virtual TRps& AsRps() = 0;
    // The interface specification of the device's version; null until it is loaded.
    virtual TMibSpec* GetInterfaceSpec() const { return nullptr; }
    // A full data poll was asked for and has not completed yet.
    virtual bool IsFullPoll() const { return false; }
    // 0 to 3 by the controller's model; 1 while it is not known.
    virtual int GetControllerVariant() const { return 1; }
    // As the low-volts disconnect learnt it; 24 V until then.
    virtual TSystemVoltage GetSystemVoltage() const { return sv24VSystem; }
    // The battery-test element's configuration object "cbt-Battery-Test" and its real-time objects
    // "rbt-Flags" and "rbt-State"; null while the device has none.
    virtual TMibObject* GetBatteryTestObject() = 0;
    virtual TMibObject* GetBatteryTestFlagsObject() = 0;
    virtual TMibObject* GetBatteryTestStateObject() = 0;
    virtual bool IsCallbackTableItem(const TMibObject& obj) const = 0;
    // A new command that writes the device's alarm table from the callback items that are set;
    // the caller sets its session kind and events and queues it.
    virtual std::unique_ptr<TOvdCommand> CreateSetAlarmTableCommand() = 0;
};

class TLiskoElement : public TRpsElement {
public:
    explicit TLiskoElement(ILiskoDevice& device);
    TLiskoElement(const TLiskoElement&) = delete;
    TLiskoElement& operator=(const TLiskoElement&) = delete;

    // New objects of the device's specification, owned by the caller; null while none is loaded.
    TMibObject* CreateConfigObject(const QString& name) override;
    TMibObject* CreateConfigTableObject(const QString& name, const QList<int>& indexes, int count) override;
    // Its owning device is this device.
    TMibObject* CreateEditableObject(const QString& name) override;
    // No Lisko element edits a table cell: null.
    TMibObject* CreateEditableTableObject(const QString& name, const QList<int>& indexes, int count) override;
    TMibObject* CreateRealTimeObject(const QString& name) override;
    TMibObject* CreateRealTimeTableObject(const QString& name, const QList<int>& indexes, int count) override;

    // What the polling steps found, before the device is registered...
    virtual void Config1Available() {}
    virtual void AfterConfig1Available() {}
    virtual void RealTime1Available() {}
    virtual void RealTime2Available() {}
    virtual void ConfigAvailable() {}
    virtual void AlarmStateAvailable() {}
    // ...and after.
    virtual void Config1Changed() {}
    virtual void ConditionalConfigChanged() {}
    virtual void RealTime1Changed() {}
    virtual void RealTime2Changed() {}

    // The same factories as owners.
    std::unique_ptr<TMibObject> NewConfigObject(const QString& name) { return std::unique_ptr<TMibObject>(CreateConfigObject(name)); }
    std::unique_ptr<TEditableMibObject> NewEditableObject(const QString& name);
    // An editable object whose range this device sets (by its system voltage), apart from every
    // other device of the interface version; it starts with the item's range.
    std::unique_ptr<TFreeRangingEditableMibObject> NewRangedObject(const QString& name);
    // A new object holding the interface file's default for the item: what the commands that
    // reset the device write.
    std::unique_ptr<TMibObject> NewDefaultObject(const QString& name);
    std::unique_ptr<TMibObject> NewRealTimeObject(const QString& name)
    {
        return std::unique_ptr<TMibObject>(CreateRealTimeObject(name));
    }
    std::unique_ptr<TMibObject> NewRealTimeTableObject(const QString& name, const QList<int>& indexes)
    {
        return std::unique_ptr<TMibObject>(CreateRealTimeTableObject(name, indexes, static_cast<int>(indexes.size())));
    }

    // Into and out of a poll list of the device (kPollAlarmState .. kPollRealTime2); an object
    // never leaves the alarm-state list.
    void RegisterPolledObject(std::uint8_t pollKind, TMibObject* obj);
    void UnregisterPolledObject(std::uint8_t pollKind, TMibObject* obj);

    ILiskoDevice& Device;
    TRps& Rps;

    // The descendants' bookkeeping; each says which it uses.
    bool ObjectsCreated = false;
    bool TableRegistered = false;
    bool EnableRegistered = false;
    bool ConditionalRegistered = false;
    bool RealTimeRegistered = false;
    bool RealTime2Registered = false;
};

}  // namespace ovd
