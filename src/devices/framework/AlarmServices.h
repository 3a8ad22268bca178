#pragma once
// What the device framework asks of the alarm subsystem: the global alarm list's update batch, a
// device's alarm list and the system alarms a device raises. The alarm subsystem sits above the
// framework: its global list registers itself here and its device lists and alarms implement these
// interfaces. While none is registered a batch does nothing and no alarm is made.

#include "core/DateTime.h"

#include <QString>
#include <memory>

namespace ovd {

class TRps;

enum TAlarmSeverity : int { asCritical = 0, asMajor = 1, asUrgent = 2, asMinor = 3, asNonUrgent = 4 };

class ISystemAlarm {
public:
    virtual ~ISystemAlarm() = default;
    virtual bool IsActive() const = 0;
    virtual void SetSeverity(TAlarmSeverity severity) = 0;
    virtual void SetActivationTime(TDateTime time) = 0;
    virtual void SetDeactivationTime(TDateTime time) = 0;
    virtual void SetDescription(const QString& text) = 0;
    // Marks the alarm active, logs it when log, puts it in the device's and the global alarm lists
    // (which own it from then on) and tells the notifier when notify. Raises when already active.
    virtual void Activate(bool log, int recordNumber, bool notify) = 0;
    // Marks it inactive and logs the clearing when log. Raises when not active.
    virtual void Deactivate(bool log, int recordNumber) = 0;
};

// One device's (or a Pontal's) own alarms.
class IRpsAlarmList {
public:
    virtual ~IRpsAlarmList() = default;
    // Null when none has that number.
    virtual ISystemAlarm* FindSystemAlarm(int alarmId) = 0;
};

// The single global alarm list.
class IAlarmList {
public:
    virtual ~IAlarmList() = default;
    // One batch of alarm changes: views and the notifier hear of them once, at EndUpdate.
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    // A new alarm of the device, not yet listed; owned by the caller until it is activated.
    virtual std::unique_ptr<ISystemAlarm> CreateSystemAlarm(TRps& rps, int alarmId) = 0;
};

// Registers the global list (not owned) and returns the previous one; null unregisters.
IAlarmList* SetAlarmList(IAlarmList* list);
IAlarmList& GetAlarmList();

// BeginUpdate on creation and EndUpdate on leaving the scope, an exception too.
class TAlarmUpdateBatch {
public:
    TAlarmUpdateBatch() : FList(GetAlarmList()) { FList.BeginUpdate(); }
    ~TAlarmUpdateBatch() { FList.EndUpdate(); }
    TAlarmUpdateBatch(const TAlarmUpdateBatch&) = delete;
    TAlarmUpdateBatch& operator=(const TAlarmUpdateBatch&) = delete;

private:
    IAlarmList& FList;
};

}  // namespace ovd
