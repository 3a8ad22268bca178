#pragma once
// The Lisko's active alarm callback: the controller dials the program when an alarm of its
// callback table becomes active. Its settings are read in the data polls; its table, read once per
// binding, is shown as 17 tick boxes, one per alarm that can call, and written whole from them.
// The table holds as many entries as the interface file says, never what the device reports.

#include "devices/lisko/LiskoControlElement.h"
#include "devices/lisko/LiskoPoxyCallbackTableItemMibObject.h"

#include <array>
#include <memory>
#include <vector>

namespace ovd {

class TLiskoCallBack : public TLiskoControlElement {
public:
    static constexpr int kAlarmCheckCount = 17;

    using TLiskoControlElement::TLiskoControlElement;
    ~TLiskoCallBack() override;

    // 1 and 2 mean enabled.
    bool IsEnabled() const override;
    bool IsActive() const override { return false; }
    // The six settings before the enable object, in configuration list 1.
    void RegisterEnableObject() override;
    void UnregisterEnableObject() override;
    QString GetProcessName() const override;

    void MibSpecAvailable() override;
    // Once per binding: the device's table becomes the ticks.
    void ConfigAvailable() override;
    void PollingDisabled() override;
    void DestroyMibObjects() override;

    // Index 1 to 17, in the order of the alarm codes.
    TLiskoPoxyCallbackTableItemMibObject* GetAlarmCheckObject(int index) const;
    // The table's size: the interface file's default for 'ccb-Num-Of-Alarm-Entries'.
    int GetTableSize() const;
    // Writes the whole table from the ticks (pending values where pending), the first N in order;
    // the cells beyond the ticks keep their default.
    std::unique_ptr<TOvdCommand> CreateSetAlarmTableCommand();
    // Writes the device's default callback settings.
    void SetDefaultCallbackParameters();
    bool IsSettingDefaults() const { return SettingDefaults; }

    bool AlarmTableRead = false;
    std::array<std::unique_ptr<TLiskoPoxyCallbackTableItemMibObject>, kAlarmCheckCount> AlarmChecks;
    bool SettingDefaults = false;
    TCommandHandle DefaultsHandle = 0;
    // 'cae-Alarm' [1] to [N], until the table has been read.
    std::vector<std::unique_ptr<TMibObject>> TableCells;
    std::unique_ptr<TEditableMibObject> Enable;
    std::unique_ptr<TMibObject> DefaultParameters;
    std::unique_ptr<TMibObject> NumOfAlarmEntries;
    std::unique_ptr<TEditableMibObject> RetryInterval;
    std::unique_ptr<TEditableMibObject> PhoneNumber;
    std::unique_ptr<TEditableMibObject> RetryCount;
    std::unique_ptr<TEditableMibObject> NumberOfAttempts;
    std::unique_ptr<TEditableMibObject> AttemptInterval;
    std::unique_ptr<TEditableMibObject> WaitForCarrierTimeout;

private:
    std::array<TEditableMibObject*, 6> Settings() const;
    void ReleaseTableCells();
    // A tick beyond the table's size is refused as it is made: it could never be written.
    void CheckTickLimit(TLiskoPoxyCallbackTableItemMibObject& box);
    void DefaultsEnded();

    TLifeToken FDefaultsLife;
};

}  // namespace ovd
