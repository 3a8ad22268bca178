/*
 * Adapts four shared measurement elements to the Jarol: three get their object names through the
 * constructor, the AC metering when the MIB becomes available.
 */
#pragma once
// The Jarol's voltages, load, batteries and AC metering elements.

#include "devices/ryndo/common/RyndoMeasurements.h"

namespace ovd {

class TJarolVoltages : public TRyndoVoltages {
public:
    explicit TJarolVoltages(TMiniRps& rps);
};

class TJarolLoad : public TRyndoLoad {
public:
    explicit TJarolLoad(TMiniRps& rps);
};

class TJarolBatteries : public TRyndoBatteries {
public:
    explicit TJarolBatteries(TMiniRps& rps);
};

class TJarolACMetering : public TRyndoACMetering {
public:
    using TRyndoACMetering::TRyndoACMetering;
    // The argument is a name prefix, not a complete object name.
    void MibSpecAvailable() override { BindPhaseVoltages(QStringLiteral("rSystemAnalogs-Phase-")); }
};

}  // namespace ovd
