#pragma once
// The Caspe's alarm table and alarm element. The table is built from the device's interface file:
// one entry per value of its alarm enumeration, then one per digital input. After the registration
// poll, and after any later poll that read the alarm table's configuration or states, the element
// brings the device's system alarms in step with the table inside one batch of the global list.

#include "core/DateTime.h"
#include "devices/mini/MiniAlarmElement.h"
#include "devices/mini/MiniLedMapping.h"

#include <memory>
#include <vector>

namespace ovd {

class TMibEnumeratedType;

// One entry of the table.
class TCaspeAlarmState : public TMiniElement {
public:
    using TMiniElement::TMiniElement;
    ~TCaspeAlarmState() override { TCaspeAlarmState::DestroyMibObjects(); }
    void DestroyMibObjects() override;

    virtual int GetAlarmId() const = 0;
    virtual void GetAlarmName(QString& name) const = 0;

    TMibObject* LedMapping = nullptr;
    TMibObject* Active = nullptr;
};

// An alarm of the device's alarm enumeration; Index is its 1-based position there.
class TCaspeSystemAlarmState : public TCaspeAlarmState {
public:
    TCaspeSystemAlarmState(TMiniRps& rps, int index, QString name)
        : TCaspeAlarmState(rps), Index(index), Name(std::move(name))
    {
    }
    void MibSpecAvailable() override;
    int GetAlarmId() const override { return Index; }
    void GetAlarmName(QString& name) const override { name = Name; }

    const int Index;
    const QString Name;
};

// Digital input Input (from 1): its alarm is named after the input's label.
class TCaspeDigitalInputAlarmState : public TCaspeAlarmState {
public:
    static constexpr int kFirstAlarmId = 100;

    TCaspeDigitalInputAlarmState(TMiniRps& rps, int input) : TCaspeAlarmState(rps), Input(input) {}
    ~TCaspeDigitalInputAlarmState() override { TCaspeDigitalInputAlarmState::DestroyMibObjects(); }
    void MibSpecAvailable() override;
    void DestroyMibObjects() override;
    int GetAlarmId() const override { return kFirstAlarmId + Input; }
    void GetAlarmName(QString& name) const override;

    const int Input;
    TMibObject* Label = nullptr;
};

// The entries in table order; built once per interface specification.
class TCaspeAlarmCollection : public TMiniElement {
public:
    using TMiniElement::TMiniElement;
    ~TCaspeAlarmCollection() override { TCaspeAlarmCollection::DestroyMibObjects(); }
    // Builds the table when it is empty, then every entry binds its objects.
    void MibSpecAvailable() override;
    void DestroyMibObjects() override;

    int GetCount() const { return static_cast<int>(Entries.size()); }
    // Number from 1.
    TCaspeAlarmState& GetEntry(int number) const { return *Entries.at(static_cast<size_t>(number - 1)); }

    std::vector<std::unique_ptr<TCaspeAlarmState>> Entries;
    bool Built = false;

private:
    void BuildAlarmStates();
    const TMibEnumeratedType* GetAlarmEnumeration() const;
};

struct TCaspeAlarmInfo {
    int AlarmId = 0;
    QString Name;
    int LedMapping = kLedMappingNoAlarm;
    bool Active = false;
    int Group = 0;
};

class TCaspeAlarmElement : public TMiniAlarmElement {
public:
    // Entries of the table that the system page shows as the tray alarm lamps.
    static constexpr int kTrayUrgentEntry = 32;
    static constexpr int kTrayNonUrgentEntry = 33;

    explicit TCaspeAlarmElement(TMiniRps& rps);
    ~TCaspeAlarmElement() override;

    void MibSpecAvailable() override;
    void DestroyMibObjects() override;
    void RealTime1Available() override;
    void Config2Changed() override { ConfigChanged = true; }
    void RealTime2Changed() override { RealTimeChanged = true; }
    void RpsRegistered() override;
    void PollComplete() override;
    bool HasMonitorAlarms() override;
    bool HasSystemAlarms() override;

    // Off when the table has no such entry or its values have not been read.
    bool IsTrayUrgentAlarmActive() const { return IsEntryAlarmActive(kTrayUrgentEntry); }
    bool IsTrayNonUrgentAlarmActive() const { return IsEntryAlarmActive(kTrayNonUrgentEntry); }
    // Number from 1; reads the entry's polled values.
    TCaspeAlarmInfo GetAlarmInfo(int number) const;
    // The configuration check when the configuration changed, then the state check, for every
    // entry; then the alarm poll is stamped.
    void ReconcileAlarms(TDateTime time);

    std::unique_ptr<TCaspeAlarmCollection> Collection;
    TMibObject* UrgentSummary = nullptr;
    TMibObject* NonUrgentSummary = nullptr;
    bool ConfigChanged = false;
    bool RealTimeChanged = false;

private:
    bool IsEntryAlarmActive(int number) const;
    void CheckConfiguration(const TCaspeAlarmInfo& info, TDateTime time);
    void CheckState(const TCaspeAlarmInfo& info, TDateTime time);
    void Raise(const TCaspeAlarmInfo& info, TDateTime time);
};

}  // namespace ovd
