#pragma once
// The Hesta's voltages, load, batteries (with its shunt rating) and AC metering elements.

#include "devices/ryndo/common/RyndoMeasurements.h"

namespace ovd {

class THesta;

class THestaVoltages : public TRyndoVoltages {
public:
    explicit THestaVoltages(TMiniRps& rps);
};

class THestaLoad : public TRyndoLoad {
public:
    explicit THestaLoad(TMiniRps& rps);
};

class THestaBatteries : public TRyndoBatteries {
public:
    explicit THestaBatteries(TMiniRps& rps);
    void MibSpecAvailable() override;
    void Config2Available() override { UpdateShuntRating(); }
    void Config2Changed() override { UpdateShuntRating(); }

    TMibObject* ShuntType[3] = {};
    TMibObject* ShuntGain[3] = {};
    // The largest sum of the gains of the shunts of one type (61, 62 or 63), truncated.
    int ShuntRating = 0;

private:
    void UpdateShuntRating();
};

// Bound only from the interface version with channels; phase cells indexed through "AC-Phase".
class THestaACMetering : public TRyndoElement {
public:
    explicit THestaACMetering(THesta& rps);
    void MibSpecAvailable() override;

    TMibObject* Frequency = nullptr;
    TMibObject* Energy = nullptr;
    TMibObject* PhaseVoltage[3] = {};
    TMibObject* PhaseCurrent[3] = {};
    TMibObject* PhaseRealPower[3] = {};
    TMibObject* PhaseReactivePower[3] = {};
    TMibObject* PhaseApparentPower[3] = {};
    TMibObject* PhasePowerFactor[3] = {};
    TMibObject* PhaseHarmonicDistortion[3] = {};

private:
    THesta& Hesta;
};

}  // namespace ovd
