/*
 * Declares elements that share one life cycle: construction, MibSpecAvailable to bind objects,
 * PollingDisabled when polling ends and DestroyMibObjects to undo the binding. Optional parts are
 * held in owning pointers or a vector, so a null toggle or an empty Strings means that the
 * interface lacks the feature or that nothing is bound yet. Classes that must ask the device for
 * its features keep a reference to the TKemba, which therefore has to outlive them.
 */
#pragma once
// The Kemba's voltages, load, batteries (with the battery-midpoint strings), generator and AC
// metering elements.

#include "devices/ryndo/common/HestaToggleStateElement.h"
#include "devices/ryndo/common/RyndoMeasurements.h"

#include <memory>
#include <vector>

namespace ovd {

class TKemba;

class TKembaVoltages : public TRyndoVoltages {
public:
    explicit TKembaVoltages(TMiniRps& rps);
};

class TKembaLoad : public TRyndoLoad {
public:
    explicit TKembaLoad(TMiniRps& rps);
};

// One battery-midpoint string: its row of the string table.
class TKembaMPMStringTableEntry : public TRyndoElement {
public:
    TKembaMPMStringTableEntry(TMiniRps& rps, int number);

    // The row of the string table whose cells the constructor binds; fixed for the entry's
    // lifetime.
    const int Number;
    TMibObject* StringName = nullptr;
    TMibObject* MidpointVoltage = nullptr;
    TMibObject* ImbalancePercent = nullptr;
    TMibObject* StringState = nullptr;
};

// The battery toggles, midpoint objects and strings exist only on an interface with three-phase
// objects; the pages ask for them only then.
class TKembaBatteries : public TRyndoBatteries {
public:
    explicit TKembaBatteries(TKemba& rps);
    // A virtual call in a destructor does not reach further derived classes, and the qualified
    // name makes that plain. Strings and toggles go while the base part still exists.
    ~TKembaBatteries() override { TKembaBatteries::DestroyMibObjects(); }

    void MibSpecAvailable() override;
    void PollingDisabled() override;
    void DestroyMibObjects() override;

    void ResetBatteryState();
    void ResetStringState();
    int GetStringCount() const { return static_cast<int>(Strings.size()); }
    // number counts from 1.
    TKembaMPMStringTableEntry* GetString(int number) const;

    // Null until MibSpecAvailable has found three-phase objects, and null again after
    // DestroyMibObjects. ResetBatteryState checks this before it executes the toggle.
    std::unique_ptr<TKembaToggleStateElement> ResetBatteryStateToggle;
    TMibObject* MPMState = nullptr;
    TMibObject* TimeInThisState = nullptr;
    TMibObject* CurrentMPMThreshold = nullptr;
    TMibObject* ReferenceVoltage = nullptr;
    // In ascending order of Number, without gaps. GetString(1) returns the element at position 0.
    std::vector<std::unique_ptr<TKembaMPMStringTableEntry>> Strings;
    std::unique_ptr<TKembaToggleStateElement> ClearStringFailToggle;

private:
    TKemba& Kemba;
    // The objects behind the two toggles, kept as members so that binding has somewhere to store
    // them before the toggles are made.
    TMibObject* FResetObject = nullptr;
    TMibObject* FClearObject = nullptr;
};

class TKembaGenerator : public TRyndoElement {
public:
    explicit TKembaGenerator(TKemba& rps);
    // Repeats the clean-up for a generator destroyed while still bound; a toggle already freed is
    // simply null.
    ~TKembaGenerator() override { TKembaGenerator::DestroyMibObjects(); }

    void MibSpecAvailable() override;
    void PollingDisabled() override;
    void DestroyMibObjects() override;

    // Texts from the MIB specification, set even where the generator itself is absent; a caption
    // is therefore no sign that its toggle exists.
    QString StartCaption;
    QString StopCaption;
    QString ClearFuelHistoryCaption;
    // The three toggles are made together or not at all, depending on HasGenerator().
    std::unique_ptr<TKembaToggleStateElement> StartToggle;
    std::unique_ptr<TKembaToggleStateElement> StopToggle;
    std::unique_ptr<TKembaToggleStateElement> ClearFuelHistoryToggle;
    TMibObject* FuelLevel = nullptr;
    TMibObject* BackupTime = nullptr;
    TMibObject* TankEmptyTime = nullptr;
    TMibObject* FuelTankVolume = nullptr;
    TMibObject* RefuelDate = nullptr;
    TMibObject* RefuelVolume = nullptr;
    TMibObject* ManualRunTime = nullptr;
    TMibObject* RunTimeRemaining = nullptr;

private:
    TKemba& Kemba;
    // In the order start, stop, clear fuel history, matching the name and toggle arrays in
    // MibSpecAvailable.
    TMibObject* FToggleObjects[3] = {};
};

class TKembaACMetering : public TRyndoACMetering {
public:
    explicit TKembaACMetering(TKemba& rps);
    void MibSpecAvailable() override;

private:
    TKemba& Kemba;
};

}  // namespace ovd
