#pragma once
// The Belko's alarm tables: one for the system, one for the master and one for each slave. Each
// entry has a LED mapping (which also gives the alarm's severity), two relay mappings, an active
// flag and, for some entries, a threshold. A slave's entries are polled only while the slave is
// present. The entries are built once per interface specification from the tables' enumerations.

#include "devices/mini/MiniElement.h"
#include "devices/mini/MiniLedMapping.h"

#include <memory>
#include <vector>

namespace ovd {

// The alarm tables, in the order they are built and reconciled.
enum TBelkoAlarmTable : int { btSystem = 0, btMaster = 1, btSlave1 = 2, btSlave2 = 3, btSlave3 = 4 };
constexpr int kBelkoAlarmTableCount = 5;

// Entries with a fixed role elsewhere in the model.
constexpr int kBelkoMainsFailAlarm = 10;

// The threshold item of an entry; empty when it has none.
QString BelkoAlarmThresholdName(TBelkoAlarmTable table, int number);

class TBelkoAlarmState : public TMiniElement {
public:
    TBelkoAlarmState(TMiniRps& rps, TBelkoAlarmTable table, int number, QString name);
    ~TBelkoAlarmState() override;

    void MibSpecAvailable() override;
    // A slave's entry joins the polls while the slave is present.
    void Config1Changed() override;
    void DestroyMibObjects() override;

    // No presence object, or the slave reports itself present.
    bool IsPresent() const;
    bool IsSlave() const { return Table >= btSlave1; }

    const TBelkoAlarmTable Table;
    const int Number;
    // Translated display name of the table's enumeration value Number.
    const QString Name;
    TMibObject* PresentObject = nullptr;
    TMibObject* LedMapping = nullptr;
    TMibObject* RelayMapping = nullptr;
    TMibObject* RelayMapping2 = nullptr;
    TMibObject* Active = nullptr;
    TMibObject* Threshold = nullptr;
    // A slave's entry: its objects are registered for polling.
    bool Polled = false;

private:
    void Register(bool polled);
};

class TBelkoAlarmCollection : public TMiniElement {
public:
    using TMiniElement::TMiniElement;
    ~TBelkoAlarmCollection() override;

    // Builds the entries once, then each binds its objects.
    void MibSpecAvailable() override;
    void Config1Available() override { Config1Changed(); }
    void Config1Changed() override;
    void DestroyMibObjects() override;

    int GetCount(TBelkoAlarmTable table) const { return static_cast<int>(Tables[table].size()); }
    // Zero-based.
    TBelkoAlarmState& GetState(TBelkoAlarmTable table, int index) const
    {
        return *Tables[table].at(static_cast<size_t>(index));
    }

    bool Built = false;
    std::vector<std::unique_ptr<TBelkoAlarmState>> States;
    // In alarm-number order.
    std::vector<TBelkoAlarmState*> Tables[kBelkoAlarmTableCount];

private:
    void Build();
};

}  // namespace ovd
