#pragma once
// The output relays of a Fyrna controller of release 2 or 3. The configuration assigns some of
// the 14 relays to controller functions (system OK, LVD, modem power, system and summary alarms);
// the rest are free, and an operator switches one by inverting its configured active state.
// Release 4 drives its outputs as digital output channels and has no relays of this kind.

#include "devices/framework/OvdCommand.h"
#include "devices/fyrna/FyrnaElement.h"

#include <QString>
#include <memory>
#include <vector>

namespace ovd {

// One controller function that may drive a relay.
class TRelayUser : public TFyrnaElement {
public:
    // A scalar function; a null status name for a function without a status.
    TRelayUser(const char* statusName, IFyrnaDevice& device, const char* typeName, const char* numberName);
    // A system alarm: cells of the alarm table.
    TRelayUser(const char* statusName, IFyrnaDevice& device, int index, const char* numberName, const char* typeName);

    // Without a status, or its status reads 20.
    bool IsInUse() const;
    // The relay (1..14) the function drives, when its relay type says it drives one; else 0.
    int DrivenRelay() const;

    TMibObject* Status = nullptr;
    TMibObject* RelayType = nullptr;
    TMibObject* RelayNumber = nullptr;
};

class TFyrnaRelay : public TFyrnaElement {
public:
    TFyrnaRelay(int number, IFyrnaDevice& device);
    ~TFyrnaRelay() override;

    void RealTime1Available() override;
    void DestroyMibObjects() override;
    // Its value into real-time group 2 / out of it and forgotten.
    void BindValue();
    void UnbindValue();
    QString GetStateText() const;
    QString GetActionText() const;
    // Writes the inverted active state under the configuration lock.
    void Toggle();
    void CancelToggle();

    const int Number;
    TMibObject* Status = nullptr;
    TMibObject* AlphaLabel = nullptr;
    TMibObject* ActiveState = nullptr;
    TMibObject* Value = nullptr;
    TCommandHandle CommandHandle = 0;
    bool Busy = false;
    bool AwaitingStart = false;

private:
    TLifeToken FLife;
};

class TFyrnaRelays : public TFyrnaElement {
public:
    static constexpr int kRelayCount = 14;

    using TFyrnaElement::TFyrnaElement;
    ~TFyrnaRelays() override;

    void MibSpecAvailable() override;
    void DestroyMibObjects() override;
    void Config2Available() override { UpdateRelays(); }
    void Config2Changed() override { UpdateRelays(); }
    // The free relays become controllable, with their values polled.
    void UpdateRelays();

    int GetControllableCount() const { return static_cast<int>(Controllable.size()); }
    TFyrnaRelay* GetControllableRelay(int index) const { return Controllable[static_cast<size_t>(index)]; }
    TFyrnaRelay* GetRelay(int number) const { return Relays[static_cast<size_t>(number - 1)].get(); }

private:
    void BindSystemAlarmUsers();

    bool Bound = false;
    std::vector<std::unique_ptr<TRelayUser>> Users;
    // Where the system alarms' users stand among the users, and how many are bound.
    std::size_t SystemAlarmUsersAt = 0;
    int SystemAlarmUsers = 0;
    TMibObject* SystemAlarmCountObject = nullptr;
    std::vector<std::unique_ptr<TFyrnaRelay>> Relays;
    std::vector<TFyrnaRelay*> Controllable;
};

// Release 4: no relays of this kind.
class TFyrnar4Relays : public TFyrnaRelays {
public:
    using TFyrnaRelays::TFyrnaRelays;
    void MibSpecAvailable() override {}
    void DestroyMibObjects() override {}
    void Config2Available() override {}
    void Config2Changed() override {}
};

}  // namespace ovd
