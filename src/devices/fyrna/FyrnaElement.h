#pragma once
// The base of every Fyrna element: a piece of Fyrna behaviour that binds the device's shared MIB
// objects by name once the device's two interfaces are loaded, registers them in the poll groups
// that must read them, and reacts to the device's poll events. Names beginning with c are objects
// of the configuration interface, names beginning with r of the real-time interface.

#include "core/DateTime.h"
#include "devices/framework/PollingComms.h"
#include "devices/framework/RpsElement.h"

#include <QList>
#include <QString>
#include <span>

namespace ovd {

class IPontal;
class TEditableMibObject;
class TFyrnaPendingChangeElement;
class TFyrnaRectifiers;
class TIMibSpec;
class TMibObject;
struct TMibObjectClass;
class TMibSpec;
class TRps;

// What an element needs of its device. The Fyrna device implements all of it; a test device may
// implement only the first two, and then hands out no objects.
class IFyrnaDevice {
public:
    virtual ~IFyrnaDevice() = default;
    virtual TRps& AsRps() = 0;
    // The loaded configuration interface; null before the identity is known.
    virtual TIMibSpec* GetConfigMibSpec() const = 0;
    virtual const TMibSpec* GetRealTimeMibSpec() const { return nullptr; }

    // The device's shared instance of an item or cell, made with the class on first request; each
    // call adds a reference. Raise when the device has no interface loaded.
    virtual TMibObject* GetConfigObject(const TMibObjectClass& objClass, const QString& name);
    virtual TMibObject* GetConfigTableObject(const TMibObjectClass& objClass, const QString& column,
                                             const QList<int>& indices);
    virtual TMibObject* GetRealTimeObject(const TMibObjectClass& objClass, const QString& name);
    virtual TMibObject* GetRealTimeTableObject(const TMibObjectClass& objClass, const QString& column,
                                               const QList<int>& indices);
    // One reference released; obj becomes null.
    virtual void ReleaseMibObject(TMibObject*& obj);
    // Null while the device has none.
    virtual TFyrnaPendingChangeElement* GetPendingChangeElement() { return nullptr; }
    // Interface versions of the device's identity.
    virtual int GetConfigVersion() const { return 0; }
    virtual int GetRealTimeVersion() const { return 0; }
    // The identity's variant: 0 the first release, 1 to 3 releases 2 to 4.
    virtual int GetRelease() const { return 0; }
    // Watts the fitted rectifiers can deliver together; 0 while none is counted.
    virtual float GetTotalPowerLimit() const { return 0; }
    // The comms and timers of the device's own requests.
    virtual TPollingServices GetPollingServices() const { return DefaultPollingServices(); }
    // The discharge test's control-state code; 0 while the device has none.
    virtual int GetDischargeTestState() const { return 0; }
    // The battery test's control-state code; 0 while the device has none.
    virtual int GetBatteryTestState() const { return 0; }
    // Null for a release without rectifiers.
    virtual const TFyrnaRectifiers* GetRectifiers() const { return nullptr; }
    // The Pontal that holds a release-4 device; null otherwise.
    virtual IPontal* GetPontal() const { return nullptr; }
};

// The rows to bind of a table whose length the count object gives (as read from the device, or as
// the interface file sets it): none while it is unread, and never more than the column's table
// allows. The rows the interface allows are no count: a table may allow tens of thousands.
int FyrnaCountedRows(const TMibObject* count, const TIMibSpec* spec, const QString& columnName);

// How an element binds one object of its table.
enum class TFyrnaObjectKind {
    // Configuration group 2 (editable ones also go to the pending-change element).
    Config,
    Editable,
    // A configuration object read with real-time group 1.
    ConfigInRealTime1,
    // Real-time group 2.
    RealTime2,
    // A real-time object in no poll list (commands, objects read on demand).
    RealTime,
};

struct TFyrnaObjectRow {
    // Null: the slot stays null (a function without that object).
    const char* Name;
    TFyrnaObjectKind Kind;
    // The cell of a table column; 0 for a scalar.
    int Cell = 0;
    // Only bound when the interface has the item; otherwise its slot stays null.
    bool OnlyWhenPresent = false;
    // Only bound from this release (variant) on.
    int FromRelease = 0;
};

// Poll lists of the Fyrna groups (the alarm-state list 0 is the alarm element's).
class TFyrnaElement : public TRpsElement {
public:
    explicit TFyrnaElement(IFyrnaDevice& device);
    TFyrnaElement(const TFyrnaElement&) = delete;
    TFyrnaElement& operator=(const TFyrnaElement&) = delete;

    // Configuration group 2 (editable ones also go to the pending-change element); real-time
    // objects go in no list, the element registers them where it needs them.
    TMibObject* CreateConfigObject(const QString& name) override;
    TMibObject* CreateConfigTableObject(const QString& name, const QList<int>& indexes, int count) override;
    TMibObject* CreateEditableObject(const QString& name) override;
    TMibObject* CreateEditableTableObject(const QString& name, const QList<int>& indexes, int count) override;
    TMibObject* CreateRealTimeObject(const QString& name) override;
    TMibObject* CreateRealTimeTableObject(const QString& name, const QList<int>& indexes, int count) override;

    // Configuration group 1, or no list at all.
    virtual TMibObject* GetConfig1Object(const QString& name);
    TMibObject* GetConfig1TableObject(const QString& name, const QList<int>& indices);
    TMibObject* GetEditableConfig1TableObject(const QString& name, const QList<int>& indices);
    virtual TMibObject* GetUnpolledTableObject(const QString& name, const QList<int>& indices);
    TMibObject* GetUnpolledObject(const QString& name);
    // Into the pending-change element's editable list, owned by the device.
    virtual void AttachEditableObject(TMibObject* obj);
    // Out of the pending-change element's editable list again, before the object is released.
    void DetachEditableObject(TMibObject* obj);
    void ReleaseConfig1Object(TMibObject* obj);
    void ReleaseConfig2Object(TMibObject* obj);
    TMibObject* CreateRealTimePrecisionTableObject(const QString& name, const QList<int>& indices);
    void ReleaseObject(TMibObject*& obj);
    void RegisterRealTime1(TMibObject* obj);
    void RegisterRealTime2(TMibObject* obj);
    void UnregisterRealTime1(TMibObject* obj);
    void UnregisterRealTime2(TMibObject* obj);

    // Each row's object into the slot of the same position; slots of rows not bound stay null.
    void BindObjects(std::span<const TFyrnaObjectRow> rows, std::span<TMibObject*> objects);

    // The device object was replaced.
    virtual void SetRps(IFyrnaDevice& device);
    // Poll events: a group read for the first time (Available) or read again (Changed).
    virtual void AlarmStateAvailable() {}
    virtual void Config1Available() {}
    virtual void Config2Available() {}
    virtual void RealTime1Available() {}
    virtual void RealTime2Available() {}
    virtual void Config1Changed() {}
    virtual void Config2Changed() {}
    virtual void RealTime1Changed() {}
    virtual void RealTime2Changed() {}
    virtual void MonitorReset(TDateTime timeStamp) { (void)timeStamp; }
    virtual void LogsReloaded() {}
    virtual void ResetCommandState() {}

    IFyrnaDevice& Device() const { return *FDevice; }
    TRps& Rps() const { return *FRps; }

private:
    TMibObject* Editable(TMibObject* obj, int pollList);

    IFyrnaDevice* FDevice;
    TRps* FRps;
};

}  // namespace ovd
