#pragma once
// A real-time output pair: the editable object that carries the output value a user requests and
// the real-time object that shows the device's actual output. The real-time pending-change
// command writes the request through the lists these give and waits for the device to take it.
// One descendant per kind of output and device model.

#include "mib/MibObject.h"

namespace ovd {

class TEditableMibObject;
class TMibObjectList;

class TEditableRealTimeObject {
public:
    // Neither object is owned.
    TEditableRealTimeObject(TEditableMibObject& editable, TMibObject& realTime);
    virtual ~TEditableRealTimeObject();
    TEditableRealTimeObject(const TEditableRealTimeObject&) = delete;
    TEditableRealTimeObject& operator=(const TEditableRealTimeObject&) = delete;

    // Read before the change.
    virtual void AddOldValueObjects(TMibObjectList& list);
    // Written to the device.
    virtual void AddNewValueObjects(TMibObjectList& list);
    // Read again while waiting for the device to apply the value.
    virtual void AddSetCheckObjects(TMibObjectList& list);
    // Read to confirm the change.
    virtual void AddProcessObjects(TMibObjectList& list);
    virtual bool CanSet() = 0;
    virtual bool IsSet() = 0;
    virtual bool IsProcessed();

    TEditableMibObject& GetEditable() const { return FEditable; }
    TMibObject& GetRealTime() const { return FRealTime; }
    TMibObject* GetCopy() const { return FCopy.get(); }

protected:
    // A copy of source on first use; later uses leave it alone.
    TMibObject& CopyOnce(const TMibObject& source);

    TEditableMibObject& FEditable;
    TMibObject& FRealTime;
    std::unique_ptr<TMibObject> FCopy;
};

// An output the device reports as 152 while it may be set.
class TFyrnaDigOutEditableRealtimeObject : public TEditableRealTimeObject {
public:
    using TEditableRealTimeObject::TEditableRealTimeObject;
    bool CanSet() override;
    bool IsSet() override;
};

// An analogue output: real values, idle while the device reports no number.
class TFyrnaExtAnaOutEditableRealtimeObject : public TEditableRealTimeObject {
public:
    using TEditableRealTimeObject::TEditableRealTimeObject;
    void AddNewValueObjects(TMibObjectList& list) override;
    void AddProcessObjects(TMibObjectList& list) override;
    bool CanSet() override;
    bool IsSet() override;
    // The device's value is within half a unit of the request.
    bool IsProcessed() override;
};

// An output the device reports as 35 while it may be set.
class TBelkoExtDigOutEditableRealTimeObject : public TEditableRealTimeObject {
public:
    using TEditableRealTimeObject::TEditableRealTimeObject;
    bool CanSet() override;
    bool IsSet() override;
};

// An internal output whose state (on 30, off 31) a Boolean object carries.
class TBelkoIntDigOutEditableRealTimeObject : public TEditableRealTimeObject {
public:
    TBelkoIntDigOutEditableRealTimeObject(TEditableMibObject& editable, TMibObject& realTime, TMibObject& state);
    void AddOldValueObjects(TMibObjectList& list) override;
    void AddProcessObjects(TMibObjectList& list) override;
    bool CanSet() override;
    bool IsSet() override;
    bool IsProcessed() override;

private:
    TMibObject& FState;
};

class TGelvoDigOutEditableRealtimeObject : public TEditableRealTimeObject {
public:
    using TEditableRealTimeObject::TEditableRealTimeObject;
    void AddSetCheckObjects(TMibObjectList& list) override { AddProcessObjects(list); }
    bool CanSet() override;
    bool IsSet() override { return IsProcessed(); }
};

// A digital output whose state combines the output value with the output mode: 5 off, 6 on,
// 7 automatic, 1 to 4 the modes themselves.
class TKembaDigOutEditableRealtimeObject : public TEditableRealTimeObject {
public:
    TKembaDigOutEditableRealtimeObject(TEditableMibObject& editable, TMibObject& realTime, TMibObject& mode);
    ~TKembaDigOutEditableRealtimeObject() override;

    static int CombinedState(int output, int mode);
    int GetCombinedState() const;
    // The editable object's polled value := the combined state.
    void UpdateEditableValue();

    void AddOldValueObjects(TMibObjectList& list) override;
    void AddNewValueObjects(TMibObjectList& list) override;
    void AddSetCheckObjects(TMibObjectList& list) override { AddProcessObjects(list); }
    void AddProcessObjects(TMibObjectList& list) override;
    bool CanSet() override;
    bool IsSet() override;
    bool IsProcessed() override;

private:
    TMibObject& FMode;
    std::unique_ptr<TMibObject> FOutputCopy;
};

}  // namespace ovd
