#pragma once
// A Mini device that can be a member of a Pontal: the Pontal groups and logs its input and output
// channels. It tells its Pontal of its registration, its configuration changes and its real-time
// values.

#include "devices/framework/PontalChannels.h"
#include "devices/mini/MiniRps.h"

namespace ovd {

class TMiniPontalPendingChangeElement;

class TMiniPontal : public TMiniRps, public IPontalChannelSource {
public:
    using TMiniRps::TMiniRps;

    // Still in a Pontal: the Pontal hears that the member goes. Models call DestroyMember first in
    // their own destructors, while their elements are still theirs.
    ~TMiniPontal() override;

    void AttachToPontal(IPontal* pontal) override;
    // No PontalChanged while the application closes.
    void DetachFromPontal() override;
    void ForgetPontal() override { Pontal = nullptr; }
    void ReleasePontalChannels() override;
    int GetRpsId() const override { return RpsId; }

    void RpsRegistered() override;
    void NotifyValuesChanged() override;
    void Config2Changed() override;
    void RealTime2Changed() override;
    // The element that also writes the channel changes of the device's Pontal.
    void CreatePendingChangeElement() override;
    // Written by the pending-change element.
    void AddPendingChanges(TMibObjectList& changes) override;
    // Null before Initialise.
    TMiniPontalPendingChangeElement* PontalPendingChange() const;

    // The Pontal the device belongs to changed (either may be null).
    virtual void PontalChanged(IPontal* oldPontal) = 0;
    virtual void DestroyElements() = 0;
    virtual bool SupportsChannels() const = 0;

    // Null when the device is in no Pontal; not owned.
    IPontal* Pontal = nullptr;

protected:
    // Tells the Pontal and frees the elements.
    void DestroyMember();
};

}  // namespace ovd
