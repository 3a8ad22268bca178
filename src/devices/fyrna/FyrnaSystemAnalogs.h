#pragma once
// The Fyrna schematic's main values kept as fresh as the more recent of two reads: the alarm-state
// poll (one packed object on controllers of real-time version above 105, else the seven values
// themselves) and real-time group 2. The element holds its own copies, in no poll list.

#include "core/DateTime.h"
#include "devices/fyrna/FyrnaElement.h"

#include <array>
#include <memory>

namespace ovd {

class TFyrnaBatteries;
class TFyrnaLoad;
class TFyrnaVoltages;

class TFyrnaSystemAnalogs : public TFyrnaElement {
public:
    // The copies, in the order the packed object holds them.
    enum TValue {
        avSystemVoltage,
        avLoadCurrent,
        avBatteryCurrent,
        avBatteryTemperature,
        avInternalValue5,
        avInternalValue2,
        avInternalValue1,
        avCount
    };

    // The elements whose shared objects real-time group 2 copies from.
    TFyrnaSystemAnalogs(IFyrnaDevice& device, const TFyrnaVoltages& voltages, const TFyrnaLoad& load,
                        const TFyrnaBatteries& batteries);
    ~TFyrnaSystemAnalogs() override;

    void MibSpecAvailable() override;
    void DestroyMibObjects() override;
    void AlarmStateAvailable() override { FRefreshedInCycle = false; }
    void RealTime2Available() override { RealTime2Changed(); }
    void RealTime2Changed() override;

    // The alarm-state element read the copies (or the packed object).
    void UpdateFromAlarmPoll();
    // Days since the values were taken, -1 when never.
    double GetAge() const;
    // Load plus battery current, a non-finite value counting as 0.
    float GetRectifierCurrent() const;

    TMibObject* Value(TValue which) const { return FValues[which].get(); }
    // Null unless the real-time version is above 105.
    TMibObject* PackedObject() const { return FPacked.get(); }
    bool ValuesValid() const { return FValid; }
    bool RefreshedInCycle() const { return FRefreshedInCycle; }

private:
    void Stamp();

    const TFyrnaVoltages& FVoltages;
    const TFyrnaLoad& FLoad;
    const TFyrnaBatteries& FBatteries;
    std::array<std::unique_ptr<TMibObject>, avCount> FValues;
    std::unique_ptr<TMibObject> FPacked;
    // Not positive: never.
    TDateTime FTimeStamp = -1;
    bool FValid = false;
    bool FRefreshedInCycle = false;
};

}  // namespace ovd
