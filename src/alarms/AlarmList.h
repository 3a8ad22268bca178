#pragma once
// The one list of every alarm the system lists, over all devices. All listing and unlisting goes
// through it and it fans each change out: to the device's own list, the notifier, the alarm views,
// the rectifier window, the main window's indicators and the observers of each device whose alarms
// changed. It batches the changes of one alarm-state poll so that all of them hear once per poll,
// and it holds the clear threshold that decides which cleared alarms stay until acknowledged.
// Main thread only.
//
// The notifier, the views, the rectifier window and the main window live above this library and
// register themselves through the narrow interfaces below; unregistered ones are simply not told.

#include "db/EventLogContext.h"
#include "devices/framework/AlarmServices.h"

#include <QString>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <unordered_map>
#include <vector>

namespace ovd {

class TAlarm;
class TRps;

// The alarm notifier: it collects the notifications of a batch and creates them at its end.
class IAlarmNotifier {
public:
    virtual ~IAlarmNotifier() = default;
    virtual void BeginUpdate() = 0;
    // May raise; the list reports it and goes on.
    virtual void EndUpdate() = 0;
    virtual void AlarmActivated(TAlarm& alarm) = 0;
    virtual void AlarmChanged(TAlarm& alarm) = 0;
    virtual void AlarmRemoved(TAlarm& alarm) = 0;
};
// Registers the notifier (not owned) and returns the previous one; null unregisters.
IAlarmNotifier* SetAlarmNotifier(IAlarmNotifier* notifier);

// An open alarm view.
class IAlarmView {
public:
    virtual ~IAlarmView() = default;
    virtual void BeginAlarmBatch() = 0;
    // Changed: some device's alarms changed in the batch.
    virtual void EndAlarmBatch(bool changed) = 0;
    virtual void AlarmAdded(TAlarm& alarm) = 0;
    virtual void AlarmChanged(TAlarm& alarm) = 0;
    virtual void AlarmRemoved(TAlarm& alarm) = 0;
};

// The rectifier window; it ignores alarms that are not of its rectifier.
class IRectifierAlarmWindow {
public:
    virtual ~IRectifierAlarmWindow() = default;
    virtual void AlarmAdded(TAlarm& alarm) = 0;
    virtual void AlarmChanged(TAlarm& alarm) = 0;
    virtual void AlarmRemoved(TAlarm& alarm) = 0;
};

// The main window and the application's shutdown flag, as the list needs them.
class IAlarmListHost {
public:
    virtual ~IAlarmListHost() = default;
    virtual bool ApplicationShuttingDown() const = 0;
    virtual void BeginEventLogUpdate() = 0;
    virtual void EndEventLogUpdate() = 0;
    virtual void UpdateAlarmIndicators() = 0;
};
// Registers the host (not owned) and returns the previous one; null unregisters.
IAlarmListHost* SetAlarmListHost(IAlarmListHost* host);
// False while no host is registered.
bool AlarmsApplicationShuttingDown();
// The host's event-log update around rows written outside an alarm batch; nothing without a host.
void AlarmsBeginEventLogUpdate();
void AlarmsEndEventLogUpdate();

class TAlarmList : public IAlarmList, public IEventAlarmList {
public:
    // The clear threshold comes from the configuration, read once here.
    TAlarmList();
    ~TAlarmList() override;
    TAlarmList(const TAlarmList&) = delete;
    TAlarmList& operator=(const TAlarmList&) = delete;

    // One batch. Batches opened inside a batch (a device list's Clear, the communications-lost
    // alarm, inside an alarm element's batch) only count: the outermost pair starts and finishes.
    void BeginUpdate() override;
    void EndUpdate() override;
    std::unique_ptr<ISystemAlarm> CreateSystemAlarm(TRps& rps, int alarmId) override;

    // Called only by the alarm objects.
    void Add(TAlarm& alarm, bool notify);
    void Remove(TAlarm& alarm);
    void AlarmChanged(TAlarm& alarm, bool notify);
    // Out of both lists without telling anyone: an alarm freed while the application shuts down.
    void Forget(TAlarm& alarm);
    // A device that goes away is not told at the end of the batch.
    void ForgetChangedRps(const TRps& rps);

    bool Contains(const TAlarm& alarm) const;
    int GetCount() const { return static_cast<int>(FAlarms.size()); }
    TAlarm* GetAlarm(int index) const { return FAlarms.at(static_cast<std::size_t>(index)); }
    // Active listed alarms of those severities, masked ones included.
    int CountActive(std::initializer_list<int> severities) const;
    // Unmasked listed alarms, acknowledged or not.
    int GetAcknowledgedCount() const;
    int GetUnacknowledgedCount() const;
    // 0, 1 or 3: a cleared unacknowledged alarm of a severity below it stays listed.
    std::uint8_t ClearThreshold() const { return FClearThreshold; }

    void RegisterAlarmForm(IAlarmView* view);
    void UnregisterAlarmForm(IAlarmView* view);
    // A second window replaces the first.
    void SetRectifierForm(IRectifierAlarmWindow* window) { FRectifierForm = window; }
    void ClearRectifierForm() { FRectifierForm = nullptr; }

    // IEventAlarmList
    IEventAlarm* FindListedAlarm(std::uint64_t handle) override;
    IEventAlarm* AsEventAlarm(TSystemAlarm* alarm) override;

private:
    void MarkChanged(TRps& rps);
    void EndNotifierBatch();

    std::vector<TAlarm*> FAlarms;
    std::unordered_map<std::uint64_t, TAlarm*> FByHandle;
    std::vector<IAlarmView*> FAlarmForms;
    IRectifierAlarmWindow* FRectifierForm = nullptr;
    // By the device id as decimal text: the order in which they are told.
    std::map<QString, TRps*> FChangedRpss;
    std::uint8_t FClearThreshold;
    int FUpdateDepth = 0;
};

// The shared list, made on first use. (The framework's GetAlarmList answers the registered one.)
TAlarmList& GetGlobalAlarmList();
// Tests: the list is freed and the next use makes a new one.
void FreeGlobalAlarmList();

// Registers the shared list as the framework's and the event log's alarm list and the behaviour
// class of the node tree. The program calls it once at start-up.
void UseAlarmList();

}  // namespace ovd
