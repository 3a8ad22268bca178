#pragma once
// The Belko's alarm element: the device's own alarm list with its communications-lost alarm, the
// alarm-LED summary cells that tell the alarm poll whether the device reports alarms, and the
// alarm tables. After the registration poll, and after every poll that read a change of
// configuration list 2 or real-time list 2, it brings the program's alarms in step with the tables
// and the channels' alarms inside one batch of the global alarm list: it raises, clears, renames
// and regroups them. Alarms of grouped channels of a device in a Pontal live in the Pontal's list;
// they move when the device joins or leaves one.

#include "core/DateTime.h"
#include "devices/belko/BelkoAlarmStates.h"
#include "devices/mini/MiniAlarmElement.h"

#include <memory>

namespace ovd {

class IPontal;
class TBelkoParts;
class TSystemAlarm;

// The kinds of alarm the element raises; each has an identifier base and a source text.
enum TBelkoAlarmKind : int {
    bkSystem = 1,
    bkMaster,
    bkSlave1,
    bkSlave2,
    bkSlave3,
    bkMasterInputs,
    bkSlave1Inputs,
    bkSlave2Inputs,
    bkSlave3Inputs,
    bkExternalInputs,
    bkAnalogStates,
};
constexpr int kBelkoAlarmKindCount = 11;
// Identifier of position 0 of the kind.
int BelkoAlarmIdBase(TBelkoAlarmKind kind);

// What the element reads of one entry or channel. An absent one has no name, mapping −1 and
// group −1.
struct TBelkoAlarmInfo {
    bool Present = false;
    int AlarmId = 0;
    QString Name;
    int LedMapping = -1;
    bool Active = false;
    int Group = -1;
};

class TBelkoAlarmElement : public TMiniAlarmElement {
public:
    explicit TBelkoAlarmElement(TBelkoParts& rps);
    ~TBelkoAlarmElement() override;

    void MibSpecAvailable() override;
    void DestroyMibObjects() override;
    void Config1Available() override { Collection->Config1Available(); }
    void Config1Changed() override { Collection->Config1Changed(); }
    // The first real-time read of a registration cycle drops the alarms left from before.
    void RealTime1Available() override;
    void Config2Changed() override { NamesChanged = true; }
    void RealTime2Changed() override { StatesChanged = true; }
    void RpsRegistered() override;
    void PollComplete() override;
    bool HasMonitorAlarms() override;
    bool HasSystemAlarms() override;

    // The device's Pontal changed: alarms of grouped channels move between the lists.
    void MovePontalAlarms(IPontal* oldPontal);
    // The mains-fail entry of the system table is active.
    bool IsMainsFail() const;

    // The positions (from 1) of the kind, in reconcile order.
    int FirstPosition(TBelkoAlarmKind kind) const;
    int LastPosition(TBelkoAlarmKind kind) const;
    TBelkoAlarmInfo GetAlarmInfo(TBelkoAlarmKind kind, int position) const;
    // Every kind and position in order, each brought in step with the alarm lists; then the alarm
    // poll is stamped.
    void Reconcile(TDateTime time);

    int GetTableCount(TBelkoAlarmTable table) const { return Collection->GetCount(table); }
    TBelkoAlarmState& GetTableState(TBelkoAlarmTable table, int index) const { return Collection->GetState(table, index); }

    TBelkoParts& Belko;
    std::unique_ptr<TBelkoAlarmCollection> Collection;
    TMibObject* SummaryActive1 = nullptr;
    TMibObject* SummaryActive2 = nullptr;
    bool Bound = false;
    bool NamesChanged = false;
    bool StatesChanged = false;
    // Alarms are moving between lists: nobody is notified.
    bool Moving = false;

private:
    // Not yet listed.
    std::unique_ptr<TSystemAlarm> CreateAlarm(int alarmId, const QString& name, int ledMapping, int group) const;
    // Activated with logging; the lists own it from then on.
    TSystemAlarm* Activate(std::unique_ptr<TSystemAlarm> alarm, TDateTime time, bool notify) const;
    // Listed again as an inactive alarm in its place now, both changes logged, nobody notified.
    void Replay(int alarmId, const QString& description, int severity, int group) const;
    void Apply(const TBelkoAlarmInfo& info, TDateTime time);
    void UpdateExisting(const TBelkoAlarmInfo& info, TDateTime time);
    void MoveFromOldPontal(TRps& oldPontal);
    void MoveOwnToPontal();
    // The kind and position of an alarm identifier; false when none gives it.
    bool FindPosition(int alarmId, TBelkoAlarmKind& kind, int& position) const;
};

}  // namespace ovd
