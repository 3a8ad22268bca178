#pragma once
// The Gelvo family's voltages, load, batteries and AC metering elements.

#include "devices/ryndo/common/RyndoMeasurements.h"

namespace ovd {

class TGelvo;

class TGelvoVoltages : public TRyndoVoltages {
public:
    explicit TGelvoVoltages(TMiniRps& rps);
};

class TGelvoLoad : public TRyndoLoad {
public:
    explicit TGelvoLoad(TMiniRps& rps);
};

class TGelvoBatteries : public TRyndoBatteries {
public:
    explicit TGelvoBatteries(TMiniRps& rps);
};

// Bound only from the interface version with AC metering.
class TGelvoACMetering : public TRyndoACMetering {
public:
    explicit TGelvoACMetering(TGelvo& rps);
    void MibSpecAvailable() override;

    TMibObject* RectifierPhaseVoltage[3] = {};

private:
    TGelvo& Gelvo;
};

}  // namespace ovd
