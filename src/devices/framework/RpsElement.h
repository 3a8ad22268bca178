#pragma once
// The base of every functional part of a device model (a rectifier group, a channel, an alarm set,
// a log, a control function). It binds MIB objects by name once the device's interface
// specification is known, and the device notifies it at fixed points of its life.

#include <QList>
#include <QString>

namespace ovd {

class TMibObject;

class TRpsElement {
public:
    virtual ~TRpsElement() = default;

    // Each model's element base implements these against its device. Names are used as they stand
    // in the interface file, kind prefix included ("rst-Trap-Acknowledged").
    virtual TMibObject* CreateConfigObject(const QString& name) = 0;
    virtual TMibObject* CreateConfigTableObject(const QString& name, const QList<int>& indexes, int count) = 0;
    virtual TMibObject* CreateEditableObject(const QString& name) = 0;
    virtual TMibObject* CreateEditableTableObject(const QString& name, const QList<int>& indexes, int count) = 0;
    virtual TMibObject* CreateRealTimeObject(const QString& name) = 0;
    virtual TMibObject* CreateRealTimeTableObject(const QString& name, const QList<int>& indexes, int count) = 0;

    // The interface specification was (re)loaded: look the element's objects up and keep them.
    virtual void MibSpecAvailable() {}
    // The first complete poll has been processed.
    virtual void RpsRegistered() {}
    virtual void PollComplete() {}
    virtual void ConfigCrcReset() {}
    // Polling stops: drop queued writes, log uploads and control states.
    virtual void PollingDisabled() {}
    // Release the looked-up objects; called before the specification is reloaded and by destructors.
    virtual void DestroyMibObjects() {}
};

}  // namespace ovd
