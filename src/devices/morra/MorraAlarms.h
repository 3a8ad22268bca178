#pragma once
// The Morra's alarm collections: the unit's alarm flags of the battery, the system, each string and
// each bloc, each flag a state that becomes an alarm of the device while it is raised and its alarm
// type is configured to raise alarms.

#include "devices/morra/MorraElement.h"

#include <QList>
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
};

// One alarm flag of the unit.
class TMorraAlarmState : public TMorraElement {
public:
    TMorraAlarmState(TMorra& morra, int alarmId, bool urgent, QString objectName, QString description,
                     TMorraStateCell cell);
    ~TMorraAlarmState() override;

    void MibSpecAvailable() override;
    void DestroyMibObjects() override;
    bool IsRaised() const;

    const int AlarmId;
    const bool Urgent;
    const QString ObjectName;
    const QString Description;
    const TMorraStateCell Cell;
    TMibObject* StateObject = nullptr;
};

class TMorraAlarmCollection : public TMiniElement {
public:
    // ConfigMapName: the enumeration that gives each alarm its alarm type; empty when every raised
    // state counts.
    TMorraAlarmCollection(TMorra& morra, QString configMapName);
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

    TMorra& Morra;
    std::vector<std::unique_ptr<TMorraAlarmState>> States;
    const QString ConfigMapName;
    const TMibEnumeratedType* ConfigMap = nullptr;

protected:
    virtual void CreateStates() = 0;
    virtual TAlarm* FindAlarm(const TMorraAlarmState& state) const = 0;
    virtual std::unique_ptr<TSystemAlarm> CreateAlarm(const TMorraAlarmState& state) const = 0;

    // A state for each value column of the table (its "Ra-" name, else the one an XML interface
    // gives it), read at indexes; its id is the column's position among all columns, less
    // idOffset.
    void AddTableStates(const QString& tableName, bool urgent, int idOffset, const QList<int>& indexes);

private:
    void Reconcile(const TMorraAlarmState& state);
};

class TMorraBatteryAlarmCollection : public TMorraAlarmCollection {
public:
    explicit TMorraBatteryAlarmCollection(TMorra& morra);

protected:
    void CreateStates() override;
    TAlarm* FindAlarm(const TMorraAlarmState& state) const override;
    std::unique_ptr<TSystemAlarm> CreateAlarm(const TMorraAlarmState& state) const override;
};

class TMorraSystemAlarmCollection : public TMorraAlarmCollection {
public:
    explicit TMorraSystemAlarmCollection(TMorra& morra);

protected:
    void CreateStates() override;
    TAlarm* FindAlarm(const TMorraAlarmState& state) const override;
    std::unique_ptr<TSystemAlarm> CreateAlarm(const TMorraAlarmState& state) const override;
};

// String is 1-based.
class TMorraStringAlarmCollection : public TMorraAlarmCollection {
public:
    TMorraStringAlarmCollection(TMorra& morra, int string);

    const int String;

protected:
    void CreateStates() override;
    TAlarm* FindAlarm(const TMorraAlarmState& state) const override;
    std::unique_ptr<TSystemAlarm> CreateAlarm(const TMorraAlarmState& state) const override;
};

// String and Bloc are 1-based.
class TMorraBlocAlarmCollection : public TMorraAlarmCollection {
public:
    TMorraBlocAlarmCollection(TMorra& morra, int string, int bloc);

    const int String;
    const int Bloc;

protected:
    void CreateStates() override;
    TAlarm* FindAlarm(const TMorraAlarmState& state) const override;
    std::unique_ptr<TSystemAlarm> CreateAlarm(const TMorraAlarmState& state) const override;
};

}  // namespace ovd
