/*
 * Declares two elements that own no values themselves but point at MIB objects, made when the MIB
 * specification arrives and released on request or at destruction. The capacity getters read
 * through one of these pointers and the device's string count.
 */
#pragma once
// The Morra's identity, notes and battery ratings, and the summary of its battery values.

#include "devices/morra/MorraElement.h"

namespace ovd {

class TMorraSystemParameters : public TMorraElement {
public:
    using TMorraElement::TMorraElement;
    // The qualified call names this class's version outright, as virtual dispatch from a
    // destructor would go no further down than this class anyway.
    ~TMorraSystemParameters() override { TMorraSystemParameters::DestroyMibObjects(); }
    void MibSpecAvailable() override;
    void DestroyMibObjects() override;

    // Ah; a string's rating too, its blocs being in series.
    int GetRatedBlocCapacity() const;
    int GetRatedBatteryCapacity() const;

    // Null until MibSpecAvailable; code reading a field must allow for that, as
    // GetRatedBlocCapacity does.
    TMibObject* SystemSerialNumber = nullptr;
    TMibObject* SystemLocation = nullptr;
    TMibObject* MorraSerialNumber = nullptr;
    TMibObject* TarselAddress = nullptr;
    TMibObject* SoftwareVersion = nullptr;
    TMibObject* HardwareVersion = nullptr;
    TMibObject* ConfigurationName = nullptr;
    TMibObject* InstallerNotes = nullptr;
    TMibObject* OperatorNotes = nullptr;
    TMibObject* RatedBlocCapacity = nullptr;
    TMibObject* BlocType = nullptr;
};

class TMorraSummary : public TMiniElement {
public:
    using TMiniElement::TMiniElement;
    // Must be done here: once this body ends, a base destructor could no longer reach this
    // override.
    ~TMorraSummary() override { TMorraSummary::DestroyMibObjects(); }
    void MibSpecAvailable() override;
    void DestroyMibObjects() override;

    TMibObject* AmbientTemperature = nullptr;
    TMibObject* SecondsOn = nullptr;
    TMibObject* EstimatedCapacity = nullptr;
    TMibObject* PreciseCapacity = nullptr;
    TMibObject* StateOfHealth = nullptr;
    TMibObject* ReserveCharge = nullptr;
    TMibObject* ReserveTime = nullptr;
};

}  // namespace ovd
