#pragma once
// The Morra's alarm collections: the unit's alarm flags of the battery, the system, each string and
// each bloc, each flag a state that becomes an alarm of the device while it is raised and its alarm
// type is configured to raise alarms.

#include "devices/morra/MorraElement.h"
#include "devices/mini/MiniElement.h"

#include <QList>
#include <compare>
#include <memory>
#include <vector>

namespace ovd {

class TAlarm;
class TMibEnumeratedType;
class TSystemAlarm;

// Where a state's flag is read: a cell of the interface, polled in real-time list 1 unless the
// alarm element polls it already.
struct TMorraStateCell {
    QString Item;
    QList<int> Indexes;
    bool PolledHere = true;

    std::weak_ordering operator<=>(const TMorraStateCell&) const = default;
    bool operator==(const TMorraStateCell&) const = default;
};

// What a flag is, the same on every device of the interface: kept once and shared.
struct TMorraStateFact {
    int AlarmId = 0;
    bool Urgent = false;
    QString Description;
    TMorraStateCell Cell;

    std::weak_ordering operator<=>(const TMorraStateFact&) const = default;
    bool operator==(const TMorraStateFact&) const = default;
};

// One alarm flag of the unit: a unit has hundreds, so each keeps only where its shared fact is and
// its object, in place in its collection; the collection binds and releases the object.
class TMorraAlarmState {
public:
    explicit TMorraAlarmState(const TMorraStateFact& fact) : Fact(fact) {}
    TMorraAlarmState(TMorraAlarmState&&) = default;
    TMorraAlarmState(const TMorraAlarmState&) = delete;
    TMorraAlarmState& operator=(const TMorraAlarmState&) = delete;

    void Bind(TMiniElement& owner);
    void Release(TMiniElement& owner);
    bool IsRaised() const;
    int AlarmId() const { return Fact.AlarmId; }
    bool Urgent() const { return Fact.Urgent; }

    const TMorraStateFact& Fact;
    TMibObject* StateObject = nullptr;
};

class TMorraAlarmCollection : public TMiniElement {
public:
    // configMapName: the enumeration that gives each alarm its alarm type; null when every raised
    // state counts.
    TMorraAlarmCollection(TMorraParts& morra, const char* configMapName);
    ~TMorraAlarmCollection() override;

    // The states are made the first time; each binds its flag.
    void MibSpecAvailable() override;
    void DestroyMibObjects() override;

    // Each state's alarm raised or cleared as the unit's flag and the alarm-type configuration say.
    void Reconcile();
    // 0 none, 1 a non-urgent alarm counts, 2 an urgent one counts.
    int GetWorstState() const;
    // The device's alarm of each state that has one, active or not.
    void GetActiveAlarms(QList<TAlarm*>& list) const;
    // The active alarms cleared (logged): their states go.
    void DeactivateAlarms();
    // The state is raised and its alarm type raises alarms.
    bool Counts(const TMorraAlarmState& state) const;

    TMorraParts& Morra;
    // Made once, with the interface first bound; they stay in place from then on.
    std::vector<TMorraAlarmState> States;
    // Null when every raised state counts.
    const char* const ConfigMapName;
    const TMibEnumeratedType* ConfigMap = nullptr;

protected:
    virtual void CreateStates() = 0;
    virtual TAlarm* FindAlarm(const TMorraAlarmState& state) const = 0;
    virtual std::unique_ptr<TSystemAlarm> CreateAlarm(const TMorraAlarmState& state) const = 0;

    // A state for each value column of the table (its "Ra-" name, else the one an XML interface
    // gives it), read at indexes; its id is the column's position among all columns, less
    // idOffset.
    void AddTableStates(const QString& tableName, bool urgent, int idOffset, const QList<int>& indexes);
    // The state of that fact, shared with every device that has the same.
    void AddState(TMorraStateFact fact);

private:
    void Reconcile(const TMorraAlarmState& state);
};

class TMorraBatteryAlarmCollection : public TMorraAlarmCollection {
public:
    explicit TMorraBatteryAlarmCollection(TMorraParts& morra);

protected:
    void CreateStates() override;
    TAlarm* FindAlarm(const TMorraAlarmState& state) const override;
    std::unique_ptr<TSystemAlarm> CreateAlarm(const TMorraAlarmState& state) const override;
};

class TMorraSystemAlarmCollection : public TMorraAlarmCollection {
public:
    explicit TMorraSystemAlarmCollection(TMorraParts& morra);

protected:
    void CreateStates() override;
    TAlarm* FindAlarm(const TMorraAlarmState& state) const override;
    std::unique_ptr<TSystemAlarm> CreateAlarm(const TMorraAlarmState& state) const override;
};

// String is 1-based.
class TMorraStringAlarmCollection : public TMorraAlarmCollection {
public:
    TMorraStringAlarmCollection(TMorraParts& morra, int string);

    const int String;

protected:
    void CreateStates() override;
    TAlarm* FindAlarm(const TMorraAlarmState& state) const override;
    std::unique_ptr<TSystemAlarm> CreateAlarm(const TMorraAlarmState& state) const override;
};

// String and Bloc are 1-based.
class TMorraBlocAlarmCollection : public TMorraAlarmCollection {
public:
    TMorraBlocAlarmCollection(TMorraParts& morra, int string, int bloc);

    const int String;
    const int Bloc;

protected:
    void CreateStates() override;
    TAlarm* FindAlarm(const TMorraAlarmState& state) const override;
    std::unique_ptr<TSystemAlarm> CreateAlarm(const TMorraAlarmState& state) const override;
};

}  // namespace ovd
