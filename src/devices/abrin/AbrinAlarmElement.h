#pragma once
// The Abrin's alarm element: its 27 alarm slots and seven digital inputs become alarms of the
// device's own list (slot alarms have the slot as their id, input alarms 27 + the input), raised,
// cleared and replaced as the device's states and LED mappings change.

#include "core/DateTime.h"
#include "devices/mini/MiniAlarmElement.h"
#include "devices/mini/MiniLedMapping.h"

#include <array>
#include <memory>

namespace ovd {

class TAbrin;
class TSystemAlarm;

class TAbrinAlarmState : public TMiniElement {
public:
    TAbrinAlarmState(TMiniRps& rps, int slot) : TMiniElement(rps), Slot(slot) {}
    ~TAbrinAlarmState() override { TAbrinAlarmState::DestroyMibObjects(); }
    void MibSpecAvailable() override;
    void DestroyMibObjects() override;

    bool IsActive() const;
    // The configuration object of the slot's alarm threshold; null for a slot without one.
    static const char* ThresholdName(int slot);

    const int Slot;
    TMibObject* LedMapping = nullptr;
    TMibObject* RelayMapping = nullptr;
    TMibObject* Active = nullptr;
    TMibObject* Threshold = nullptr;
    bool ObjectsCreated = false;
};

class TAbrinAlarmElement : public TMiniAlarmElement {
public:
    static constexpr int kSlots = 27;
    static constexpr int kInputs = 7;

    explicit TAbrinAlarmElement(TAbrin& rps);
    ~TAbrinAlarmElement() override;

    void MibSpecAvailable() override;
    void DestroyMibObjects() override;
    void RpsRegistered() override;
    void PollComplete() override;
    void RealTime1Available() override;
    void Config2Changed() override { ConfigRead = true; }
    void RealTime1Changed() override { RealTimeRead = true; }
    bool HasMonitorAlarms() override;
    bool HasSystemAlarms() override;

    // Slot 1 to 27.
    TAbrinAlarmState& GetAlarmState(int slot) const { return *Slots.at(static_cast<size_t>(slot - 1)); }
    bool IsSlotActive(int slot) const;
    // The name the interface gives value slot of the alarm enumeration.
    QString GetAlarmName(int slot) const;
    bool IsMainsFailActive() const;

    TAbrin& Abrin;
    std::array<std::unique_ptr<TAbrinAlarmState>, kSlots> Slots;
    TMibObject* AlarmNames = nullptr;
    TMibObject* UrgentSummary = nullptr;
    TMibObject* NonUrgentSummary = nullptr;
    bool ConfigRead = false;
    bool RealTimeRead = false;
    bool Destroying = false;

private:
    // What one slot or input raises: its state, LED mapping and the description its alarm carries.
    struct TSource {
        int AlarmId;
        int Input;  // 0 for a slot
        bool Active;
        int LedMapping;
        QString Description;
    };
    TSource SlotSource(int slot) const;
    TSource InputSource(int input) const;
    void Pass(TDateTime time, bool checkConfig);
    void CheckState(const TSource& source, TDateTime time);
    void CheckConfig(const TSource& source, TDateTime time);
    void Raise(const TSource& source, TDateTime time);
};

}  // namespace ovd
