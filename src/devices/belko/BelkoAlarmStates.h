#pragma once
// The Belko's alarm tables: one for the system, one for the master and one for each slave. Each
// entry has a LED mapping (which also gives the alarm's severity), two relay mappings, an active
// flag and, for some entries, a threshold. A slave's entries are polled only while the slave is
// present, and have no objects of its table until it was first reported present. The entries are
// built once per interface specification from the tables' enumerations.

#include "devices/mini/MiniElement.h"
#include "devices/mini/MiniLedMapping.h"
#include "mib/PackedObjectSlots.h"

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

// One entry of a device's table: its cells. A device has about a hundred entries, so what every
// device of the interface has alike (the name) is kept once, and what only a few entries or a whole
// table have (a threshold, a slave's presence) is kept by the collection.
class TBelkoAlarmState {
public:
    TBelkoAlarmState(TBelkoAlarmTable table, int number, const QString& name);

    bool IsSlave() const { return GetTable() >= btSlave1; }
    TBelkoAlarmTable GetTable() const { return static_cast<TBelkoAlarmTable>(FTable); }
    // Translated display name of the table's enumeration value Number.
    const QString& Name() const;

    // A word each: the cells are most of an entry.
    TPackedObjectRef LedMapping;
    TPackedObjectRef RelayMapping;
    TPackedObjectRef RelayMapping2;
    TPackedObjectRef Active;
    // A table has at most a few dozen entries (kMaxNumber).
    const std::int8_t Number;
    // A slave's entry: its objects are registered for polling.
    bool Polled : 1 = false;

    static constexpr int kMaxNumber = INT8_MAX;

private:
    const std::uint8_t FTable : 7;
    // The name's place among the names kept for every device.
    std::uint16_t FName;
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
    // The slave's presence item; null for the system's and the master's tables.
    TMibObject* GetPresentObject(TBelkoAlarmTable table) const;
    // No presence object, or the slave reports itself present.
    bool IsPresent(TBelkoAlarmTable table) const;
    // The threshold of the entry at index (zero-based); null when it has none.
    TMibObject* GetThreshold(TBelkoAlarmTable table, int index) const;
    // Zero-based.
    TBelkoAlarmState& GetState(TBelkoAlarmTable table, int index) { return Tables[table].at(static_cast<size_t>(index)); }
    const TBelkoAlarmState& GetState(TBelkoAlarmTable table, int index) const
    {
        return Tables[table].at(static_cast<size_t>(index));
    }

    bool Built = false;
    // In alarm-number order; never grown once built, so that the pages may keep an entry.
    std::vector<TBelkoAlarmState> Tables[kBelkoAlarmTableCount];

    // The most thresholds a table has, at consecutive numbers.
    static constexpr int kMaxThresholds = 6;

private:
    // The slot of the entry's threshold, or -1.
    static int ThresholdSlot(TBelkoAlarmTable table, int number);
    // The collection's place for the entry's threshold; null when the entry has none.
    TPackedObjectRef* ThresholdOf(const TBelkoAlarmState& state);

    void Build();
    void Bind(TBelkoAlarmState& state);
    // A slave's table cells, made when the slave is first present.
    void MakeSlaveCells(TBelkoAlarmState& state);
    void Register(TBelkoAlarmState& state, bool polled);
    void Release(TBelkoAlarmState& state);

    // Slaves 1 to 3.
    TMibObject* FPresentObjects[kBelkoAlarmTableCount - btSlave1] = {};
    TPackedObjectRef FThresholds[kBelkoAlarmTableCount][kMaxThresholds];
};

}  // namespace ovd
