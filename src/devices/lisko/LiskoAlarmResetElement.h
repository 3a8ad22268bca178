#pragma once
// Resets the Lisko's latched alarms by writing the reset item with the interface file's default.

#include "devices/framework/OvdCommand.h"
#include "devices/framework/PollingComms.h"
#include "devices/lisko/LiskoElement.h"

#include <memory>

namespace ovd {

class TLiskoAlarms;

class TLiskoAlarmResetElement : public TLiskoElement {
public:
    TLiskoAlarmResetElement(ILiskoDevice& device, TLiskoAlarms& alarms) : TLiskoElement(device), Alarms(alarms) {}
    ~TLiskoAlarmResetElement() override { DestroyMibObjects(); }

    void MibSpecAvailable() override;
    void PollingDisabled() override { Resetting = false; }
    void DestroyMibObjects() override { ResetObject.reset(); }

    void ResetLatchedAlarms();
    bool IsResetting() const { return Resetting; }
    // A fitted latched alarm is active.
    bool HasActiveLatchedAlarms() const;

    TLiskoAlarms& Alarms;
    // 'ragc-Reset-Alarms' holding the interface file's default.
    std::unique_ptr<TMibObject> ResetObject;
    TCommandHandle ResetHandle = 0;
    bool Resetting = false;

private:
    TLifeToken FLife;
};

}  // namespace ovd
