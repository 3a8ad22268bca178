#pragma once
// The Belko's alarm tables: one for the system, one for the master and one for each slave. Each
// entry has a LED mapping (which also gives the alarm's severity), two relay mappings, an active
// flag and, for some entries, a threshold. A slave's entries are polled only while the slave is
// present, and have no objects of its table until it was first reported present. The entries are
// built once per interface specification from the tables' enumerations.

#include "devices/mini/MiniElement.h"
#include "devices/mini/MiniLedMapping.h"

#include <cstdint>
#include <vector>

namespace ovd {

// The alarm tables, in the order they are built and reconciled.
enum TBelkoAlarmTable : int { btSystem = 0, btMaster = 1, btSlave1 = 2, btSlave2 = 3, btSlave3 = 4 };
constexpr int kBelkoAlarmTableCount = 5;

// Entries with a fixed role elsewhere in the model.
constexpr int kBelkoMainsFailAlarm = 10;

// The threshold item of an entry; empty when it has none.
QString BelkoAlarmThresholdName(TBelkoAlarmTable table, int number);

// One entry of a device's table. What the interface says of it (its name) is kept once for every
// device; the entry holds its objects.
class TBelkoAlarmState {
public:
    TBelkoAlarmState(TBelkoAlarmTable table, int number, const QString& name)
        : Name(name), Number(static_cast<std::int16_t>(number)), FTable(static_cast<std::uint8_t>(table))
    {
    }

    // No presence object, or the slave reports itself present.
    bool IsPresent() const;
    bool IsSlave() const { return GetTable() >= btSlave1; }
    TBelkoAlarmTable GetTable() const { return static_cast<TBelkoAlarmTable>(FTable); }

    // Translated display name of the table's enumeration value Number.
    const QString& Name;
    TMibObject* PresentObject = nullptr;
    TMibObject* LedMapping = nullptr;
    TMibObject* RelayMapping = nullptr;
    TMibObject* RelayMapping2 = nullptr;
    TMibObject* Active = nullptr;
    TMibObject* Threshold = nullptr;
    // A table has at most a few dozen entries.
    const std::int16_t Number;
    // A slave's entry: its objects are registered for polling.
    bool Polled = false;

private:
    const std::uint8_t FTable;
};

class TBelkoAlarmCollection : public TMiniElement {
public:
    using TMiniElement::TMiniElement;
    ~TBelkoAlarmCollection() override;

    // Builds the entries once, then each binds its objects.
    void MibSpecAvailable() override;
    void Config1Available() override { Config1Changed(); }
    // A slave's entries join the polls while the slave is present.
    void Config1Changed() override;
    void DestroyMibObjects() override;

    int GetCount(TBelkoAlarmTable table) const { return static_cast<int>(Tables[table].size()); }
    // Zero-based.
    TBelkoAlarmState& GetState(TBelkoAlarmTable table, int index) { return Tables[table].at(static_cast<size_t>(index)); }
    const TBelkoAlarmState& GetState(TBelkoAlarmTable table, int index) const
    {
        return Tables[table].at(static_cast<size_t>(index));
    }

    bool Built = false;
    // In alarm-number order; never grown once built, so that the pages may keep an entry.
    std::vector<TBelkoAlarmState> Tables[kBelkoAlarmTableCount];

private:
    void Build();
    void Bind(TBelkoAlarmState& state);
    // A slave's table cells, made when the slave is first present.
    void MakeSlaveCells(TBelkoAlarmState& state);
    void Register(TBelkoAlarmState& state, bool polled);
    void Release(TBelkoAlarmState& state);
};

}  // namespace ovd
