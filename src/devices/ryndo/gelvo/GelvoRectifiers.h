#pragma once
// The Gelvo family's rectifiers: presence, comms loss and AC fail from three bit fields, one bit
// per position; the details of the present rectifiers polled in real-time group 2.

#include "devices/ryndo/common/RyndoRectifiers.h"

namespace ovd {

class TGelvoRectifier : public TRectifier {
public:
    using TRectifier::TRectifier;

    // Binds or unbinds the details when presence changes.
    void Update(bool registered, bool commsLost, bool acFail);
    bool IsPresent() const override { return Registered || CommsLost; }
    QString GetStateText() const;
    QString GetStatusText() const override;

    bool Registered = false;
    bool CommsLost = false;
    bool ACFail = false;
    TMibObject* Status = nullptr;
    TMibObject* ACVoltage = nullptr;
    TMibObject* OutputVoltage = nullptr;
    TMibObject* OutputCurrent = nullptr;
    TMibObject* HeatsinkTemperature = nullptr;
    TMibObject* PowerLimit = nullptr;
    TMibObject* SerialNumber = nullptr;

protected:
    void CreateObjects() override;
};

class TGelvoRectifiers : public TRectifierCollection {
public:
    using TRectifierCollection::TRectifierCollection;

    void MibSpecAvailable() override;
    void RealTime1Available() override { UpdatePresence(); }
    void RealTime1Changed() override { UpdatePresence(); }

    TMibObject* RegistrationBits = nullptr;
    TMibObject* CommsLostBits = nullptr;
    TMibObject* ACFailBits = nullptr;

protected:
    std::unique_ptr<TRectifier> CreateRectifier(int number) override;
    bool DisplayedBefore(const TRectifier& a, const TRectifier& b) const override;

private:
    void UpdatePresence();
};

}  // namespace ovd
