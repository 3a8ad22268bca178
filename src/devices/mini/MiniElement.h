#pragma once
// The element base of the Mini family. Its object factories hand out the device's shared objects
// and register them in the right poll list, and it has one hook per polling result: the
// "Available" hooks fire for the first reading of a group after the device was (re)initialised,
// before it is registered; the "Changed" hooks for every later reading.

#include "devices/framework/RpsElement.h"
#include "mib/PackedObjectSlots.h"

#include <QList>
#include <QString>
#include <cstdint>

namespace ovd {

class TEditableMibObject;
class TMibObject;
struct TMibObjectClass;
class TMiniRps;

class TMiniElement : public TRpsElement {
public:
    explicit TMiniElement(TMiniRps& rps) : Rps(rps) {}
    // An element that holds objects releases them in its own destructor (DestroyMibObjects): the
    // base cannot reach the override from here.
    ~TMiniElement() override = default;
    TMiniElement(const TMiniElement&) = delete;
    TMiniElement& operator=(const TMiniElement&) = delete;

    // Configuration objects are polled in configuration group 2; editable ones also join the
    // device's pending-change element. Real-time objects are not registered: the element puts
    // them in real-time group 1 or 2 itself. Configuration group 1 holds only what elements
    // register there.
    TMibObject* CreateConfigObject(const QString& name) override;
    TMibObject* CreateConfigTableObject(const QString& name, const QList<int>& indexes, int count) override;
    TMibObject* CreateEditableObject(const QString& name) override;
    TMibObject* CreateEditableTableObject(const QString& name, const QList<int>& indexes, int count) override;
    TMibObject* CreateRealTimeObject(const QString& name) override;
    TMibObject* CreateRealTimeTableObject(const QString& name, const QList<int>& indexes, int count) override;

    virtual void Config1Available() {}
    virtual void Config2Available() {}
    virtual void RealTime1Available() {}
    virtual void RealTime2Available() {}
    virtual void AlarmStateAvailable() {}
    virtual void Config1Changed() {}
    virtual void Config2Changed() {}
    virtual void RealTime1Changed() {}
    virtual void RealTime2Changed() {}
    // The device's logs were reloaded from the database.
    virtual void LogDatabaseChanged() {}

    void RegisterConfig1Object(TMibObject* obj);
    void RegisterConfig2Object(TMibObject* obj);
    void RegisterRealTime1Object(TMibObject* obj);
    void RegisterRealTime2Object(TMibObject* obj);
    void UnregisterConfig2Object(TMibObject* obj);
    void UnregisterRealTime1Object(TMibObject* obj);
    void UnregisterRealTime2Object(TMibObject* obj);
    // One reference of the device's shared object; obj becomes null. Null is ignored.
    void ReleaseMibObject(TMibObject*& obj);
    void ReleaseMibObject(TPackedObjectRef& obj);

    TMibObject* GetMibObject(const TMibObjectClass& objClass, const QString& name);
    TMibObject* GetTableMibObject(const TMibObjectClass& objClass, const QString& name, const QList<int>& indexes,
                                  int count);
    TMibObject* GetRealTimeMibObject(const TMibObjectClass& objClass, const QString& name);
    TMibObject* GetRealTimeTableMibObject(const TMibObjectClass& objClass, const QString& name,
                                          const QList<int>& indexes, int count);
    // The device's interface specification has a component of that name.
    bool HasMibObject(const QString& name) const;
    // The value the interface specification gives the item.
    std::int32_t GetSpecIntegerValue(const QString& name) const;

    // The owner that hears of the object's changes: the device here, its Pontal for a member's.
    virtual void BindEditableObject(TEditableMibObject& obj);

    TMiniRps& Rps;

private:
    TMibObject* AttachEditable(TMibObject* obj);
};

}  // namespace ovd
