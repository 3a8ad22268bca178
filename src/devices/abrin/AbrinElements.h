#pragma once
// The Abrin's plant values, identity, rectifiers, relays, digital inputs and keypad access table,
// each bound while the device's interface is known.

#include "core/DateTime.h"
#include "devices/framework/OvdCommand.h"
#include "devices/mini/MiniElement.h"
#include "devices/mini/MiniKeypadAccess.h"
#include "devices/mini/MiniPlantElements.h"
#include "devices/mini/MiniRectifier.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace ovd {

// The voltages and the load current are the Belko's items under the same names.
class TAbrinVoltages : public TMiniVoltages {
public:
    using TMiniVoltages::TMiniVoltages;
};

class TAbrinLoad : public TMiniLoad {
public:
    using TMiniLoad::TMiniLoad;
};

// The battery's real-time values join real-time group 2 once group 1 has been read.
class TAbrinBatteries : public TMiniElement {
public:
    using TMiniElement::TMiniElement;
    ~TAbrinBatteries() override { TAbrinBatteries::DestroyMibObjects(); }
    void MibSpecAvailable() override;
    void DestroyMibObjects() override;
    void RealTime1Available() override;

    TMibObject* CellsPerString = nullptr;
    TMibObject* TotalBatteryCapacity = nullptr;
    TMibObject* BatteryCurrent = nullptr;
    TMibObject* BatteryTemperature = nullptr;
    TMibObject* DischargeCondition = nullptr;
    bool RealTimeRegistered = false;
};

// The identity and the time the controller last started, which moves only on a restart.
class TAbrinSystem : public TMiniElement {
public:
    using TMiniElement::TMiniElement;
    ~TAbrinSystem() override { TAbrinSystem::DestroyMibObjects(); }
    void MibSpecAvailable() override;
    void DestroyMibObjects() override;
    void RealTime2Available() override;
    void RealTime2Changed() override;

    // Now less the seconds the controller has been on.
    TDateTime GetRunUpTime() const;

    // The clock the run-up time is reckoned from; tests set their own.
    std::function<TDateTime()> Clock = NowDateTime;
    TDateTime RunUpTime = 0;
    TMibObject* SerialNumber = nullptr;
    TMibObject* Address = nullptr;
    TMibObject* SystemType = nullptr;
    TMibObject* SystemSerialNumber = nullptr;
    TMibObject* Location = nullptr;
    TMibObject* RunUpDate = nullptr;
    TMibObject* SoftwareVersion = nullptr;
    TMibObject* HardwareVersion = nullptr;
    TMibObject* ConfigurationName = nullptr;
    TMibObject* BaudRate = nullptr;
    TMibObject* SecondsOn = nullptr;
    TMibObject* RoomTemp = nullptr;

private:
    QList<TMibObject**> SharedObjects()
    {
        return {&SystemType, &SystemSerialNumber, &Location, &RunUpDate, &SoftwareVersion, &HardwareVersion,
                &ConfigurationName, &BaudRate};
    }
    std::uint32_t FSecondsOn = 0;
};

using TAbrinRectifierState = TMiniRectifierState;

// A rectifier without a phase-failure cell.
class TAbrinRectifier : public TMiniRectifier {
public:
    TAbrinRectifier(TMiniRps& rps, int number) : TMiniRectifier(rps), Number(number) {}
    void MibSpecAvailable() override;

    const int Number;

protected:
    int EventNumber() const override { return Number; }
};

// A collection whose members are elements of the device but not in its element list.
template <class TMember, int Count>
class TAbrinCollection : public TMiniElement {
public:
    explicit TAbrinCollection(TMiniRps& rps) : TMiniElement(rps)
    {
        for (int n = 1; n <= Count; ++n)
            Members[static_cast<size_t>(n - 1)] = std::make_unique<TMember>(rps, n);
    }
    ~TAbrinCollection() override { Destroying = true; }

    void MibSpecAvailable() override { Forward(&TMiniElement::MibSpecAvailable); }
    void DestroyMibObjects() override { Forward(&TMiniElement::DestroyMibObjects); }
    TMember& Get(int number) const { return *Members.at(static_cast<size_t>(number - 1)); }

    std::array<std::unique_ptr<TMember>, Count> Members;
    bool Destroying = false;

protected:
    void Forward(void (TMiniElement::*hook)())
    {
        if (Destroying)
            return;
        for (auto& member : Members)
            ((*member).*hook)();
    }
};

class TAbrinRectifiers : public TAbrinCollection<TAbrinRectifier, 5> {
public:
    using TAbrinCollection::TAbrinCollection;
    ~TAbrinRectifiers() override { TAbrinRectifiers::DestroyMibObjects(); }
    void MibSpecAvailable() override;
    void DestroyMibObjects() override;
    void RealTime1Available() override { Forward(&TMiniElement::RealTime1Available); }
    void RealTime1Changed() override { Forward(&TMiniElement::RealTime1Changed); }
    void RealTime2Changed() override { Forward(&TMiniElement::RealTime2Changed); }
    void RpsRegistered() override { Forward(&TMiniElement::RpsRegistered); }
    void PollComplete() override { Forward(&TMiniElement::PollComplete); }
    void PollingDisabled() override { Forward(&TMiniElement::PollingDisabled); }

    TAbrinRectifier& GetRectifier(int number) const { return Get(number); }

    TMibObject* OutputPower = nullptr;
    TMibObject* RatedCurrent = nullptr;
};

class TAbrinRelay : public TMiniElement {
public:
    TAbrinRelay(TMiniRps& rps, int number) : TMiniElement(rps), Number(number) {}
    ~TAbrinRelay() override { TAbrinRelay::DestroyMibObjects(); }
    void MibSpecAvailable() override;
    void DestroyMibObjects() override;

    const int Number;
    TMibObject* ActiveState = nullptr;
    TMibObject* RelayState = nullptr;
};

class TAbrinRelays : public TAbrinCollection<TAbrinRelay, 7> {
public:
    using TAbrinCollection::TAbrinCollection;
    TAbrinRelay& GetRelay(int number) const { return Get(number); }
};

class TAbrinDigitalInput : public TMiniElement {
public:
    TAbrinDigitalInput(TMiniRps& rps, int number) : TMiniElement(rps), Number(number) {}
    ~TAbrinDigitalInput() override { TAbrinDigitalInput::DestroyMibObjects(); }
    void MibSpecAvailable() override;
    void DestroyMibObjects() override;

    const int Number;
    TMibObject* LedMapping = nullptr;
    TMibObject* RelayMapping = nullptr;
    TMibObject* Label = nullptr;
    TMibObject* State = nullptr;
};

class TAbrinDigitalInputs : public TAbrinCollection<TAbrinDigitalInput, 7> {
public:
    using TAbrinCollection::TAbrinCollection;
    TAbrinDigitalInput& GetInput(int number) const { return Get(number); }
};

// The keypad access table: the same cells, and the same parameter names by interface version, as
// the Belko's.
class TAbrinKeypadAccess : public TMiniKeypadAccess {
public:
    using TMiniKeypadAccess::TMiniKeypadAccess;
};

}  // namespace ovd
