#pragma once
// The states of the Fyrna rectifier-alarm machine, one class per state, with the objects it keeps:
// one state cell per alarm kind and rectifier it has seen, and the view of the configuration that
// says where rectifiers can be fitted. A cycle starts at Poll in TRAIdle and always ends there
// again: after processing, on a failed read, or on Stop. Every read is made inside the alarm-poll
// session.

#include "devices/fyrna/FyrnaAlarmStateElement.h"

#include <memory>
#include <vector>

namespace ovd {

class TRectifierAlarm;

// One alarm kind of one rectifier: its state cell ("rrecta-State"), indexed by magazine, place in
// the magazine and alarm on a release-2 device, else by rectifier and alarm.
class TFyrnaRectifierAlarmState {
public:
    TFyrnaRectifierAlarmState(TFyrnaElement& element, int alarmNumber, int rectifierNumber, bool release2);
    ~TFyrnaRectifierAlarmState();
    TFyrnaRectifierAlarmState(const TFyrnaRectifierAlarmState&) = delete;
    TFyrnaRectifierAlarmState& operator=(const TFyrnaRectifierAlarmState&) = delete;
    // 2 active.
    bool IsActive() const;

    TFyrnaElement& Element;
    const int AlarmNumber;
    const int RectifierNumber;
    TMibObject* State = nullptr;
};

// The configuration that places the rectifiers, in objects of its own that are polled only here:
// the sixteen magazine statuses of a release-2 device, else the rectifiers per unit.
class TFyrnaAlarmConfigProxyRectifierObjects {
public:
    static constexpr int kMagazineCount = 16;

    explicit TFyrnaAlarmConfigProxyRectifierObjects(TFyrnaAlarmStateElement& element);
    ~TFyrnaAlarmConfigProxyRectifierObjects();

    // Made on first use; marked unset when the configuration CRC changed since the last refresh.
    void Refresh();
    // The magazine statuses; index 0 is magazine 1.
    int Count() const { return static_cast<int>(FMagazines.size()); }
    TMibObject* GetObject(int index) const;
    TMibObject* PerUnit() const { return FPerUnit.get(); }
    // Every object whose value must be read.
    void CollectUnset(TMibObjectList& list) const;
    void Clear();

private:
    TFyrnaAlarmStateElement& FElement;
    std::unique_ptr<TMibObject> FPerUnit;
    std::vector<std::unique_ptr<TMibObject>> FMagazines;
    int FLastCrc = 0;
};

// "Rectifier 8" of a controller with 3 rectifiers per unit is "03:2"; with one per unit "008".
QString FyrnaRectifierPositionText(int rectifierNumber, int perUnit);

class TRAIdle : public TRectifierAlarmPollState {
public:
    using TRectifierAlarmPollState::TRectifierAlarmPollState;
    // Every state cell unset, so that nothing stale is taken for active.
    void Enter() override;
    void Poll() override;
    const char* Name() const override { return "TRAIdle"; }
};

// Whether anything needs reading this time.
class TRACheckSummary : public TRectifierAlarmPollState {
public:
    using TRectifierAlarmPollState::TRectifierAlarmPollState;
    void Enter() override;
    const char* Name() const override { return "TRACheckSummary"; }
};

class TRACheckConfigCRC : public TRectifierAlarmPollState {
public:
    using TRectifierAlarmPollState::TRectifierAlarmPollState;
    void Enter() override;
    const char* Name() const override { return "TRACheckConfigCRC"; }
};

// Waits for one read at a time.
class TRASingleReadState : public TSingleReadState<TRectifierAlarmPollState, TRAIdle> {
public:
    using TSingleReadState::TSingleReadState;

protected:
    // Queues the collected objects, or goes on at once when there are none.
    void ReadCollected(int cacheIndex, const QString& statusText = {});
};

// Which alarm kinds are enabled, and the placing configuration, when not known yet.
class TRAUploadConfig : public TRASingleReadState {
public:
    using TRASingleReadState::TRASingleReadState;
    void Enter() override;
    const char* Name() const override { return "TRAUploadConfig"; }

protected:
    void ReadDone() override;

private:
    void DecodeConfigurationInfo();
};

// Which positions hold a rectifier (older interface).
class TRAUploadRegistered : public TRASingleReadState {
public:
    using TRASingleReadState::TRASingleReadState;
    void Enter() override;
    const char* Name() const override { return "TRAUploadRegistered"; }

protected:
    void ReadDone() override;

private:
    void UseMagazines();
    void UsePositions();
};

// The continuation objects of the packed table, each only when the one before it is full.
class TRAUploadExtraFastPollObjects : public TRASingleReadState {
public:
    using TRASingleReadState::TRASingleReadState;
    void Enter() override;
    const char* Name() const override { return "TRAUploadExtraFastPollObjects"; }

protected:
    void ReadDone() override;

private:
    void Continue(int readIndex);

    int FNext = 0;
};

// Which rectifiers have which alarms: decoded from the packed table, or read.
class TRAUploadActive : public TRASingleReadState {
public:
    using TRASingleReadState::TRASingleReadState;
    void Enter() override;
    const char* Name() const override { return "TRAUploadActive"; }

protected:
    void ReadDone() override;

private:
    void DecodePackedTable(const TMibObject* table);
};

// Reconciles the device's rectifier alarms with the states read.
class TRAProcessAlarms : public TProcessAlarmsState<TRectifierAlarmPollState, TRAIdle> {
public:
    using TProcessAlarmsState::TProcessAlarmsState;
    const char* Name() const override { return "TRAProcessAlarms"; }

protected:
    void Reconcile() override;

private:
    void ReconcileAlarm(TRectifierAlarm& alarm);
    void RaiseNewAlarms();
    bool Masked() const;
};

class TRAClearAlarms : public TClearAlarmsState<TRectifierAlarmPollState, TRAProcessAlarms> {
public:
    using TClearAlarmsState::TClearAlarmsState;
    const char* Name() const override { return "TRAClearAlarms"; }
};

}  // namespace ovd
