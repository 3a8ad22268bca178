#pragma once
// The Fyrna release classes: releases 2, 3 and 4 of the controller. Each chooses its own system,
// rectifier and rack-layout classes and stores its rack layout after the device's fields.

#include "devices/framework/PontalChannels.h"
#include "devices/fyrna/FyrnaRps.h"

namespace ovd {

// Release 2 (configuration interface 60): 48 fixed rectifier positions and a layout kept only by
// this program.
class TFyrnar2 : public TFyrna {
public:
    ~TFyrnar2() override;
    void ReadFromStream(TReader& reader, int listVersion) override;
    void WriteToStream(TWriter& writer) const override;
    // Its system element, the base list, its rack layout (unless read) and its rectifiers.
    void CreateElements() override;
};

// Release 3 (configuration interfaces 89 to 182): rectifiers sized from the configuration and a
// layout the controller may keep.
class TFyrnar3 : public TFyrna {
public:
    ~TFyrnar3() override;
    void ReadFromStream(TReader& reader, int listVersion) override;
    void WriteToStream(TWriter& writer) const override;
    // Its rack layout (unless read), system and rectifiers, then the base list.
    void CreateElements() override;
};

class TFyrnaChannelElement;
class TFyrnaVarelStatusElement;
class TFyrnar4PendingChangeElement;

// Release 4 (configuration interfaces 183 and above): release 3's rectifiers and layout, with a
// list of elements of its own. A Pontal may hold it as a member and group and log its channels.
class TFyrnar4 : public TFyrna, public IPontalChannelSource {
public:
    ~TFyrnar4() override;
    void ReadFromStream(TReader& reader, int listVersion) override;
    void RpsRegistered() override;
    void NotifyValuesChanged() override;
    void WriteToStream(TWriter& writer) const override;
    void CreateElements() override;
    void Config2Changed() override;
    void RealTime2Changed() override;
    // Online and held by a Pontal: the Pontal brings its list in line with the channels.
    void SyncPontalChannels();

    // IPontalChannelSource
    int GetRpsId() const override { return RpsId; }
    int GetChannelCount() const override;
    IChannel* GetChannel(int index) const override;
    void ReleasePontalChannels() override;
    void AttachToPontal(IPontal* pontal) override;
    void DetachFromPontal() override;
    void ForgetPontal() override { Pontal = nullptr; }
    IPontal* GetPontal() const override { return Pontal; }
    void AddPendingChanges(TMibObjectList& changes) override;
    // The pending-change element, which also writes the Pontal's channel changes.
    TFyrnar4PendingChangeElement* ChannelPendingChange() const;

    // The Pontal that holds the device; not owned, null when none.
    IPontal* Pontal = nullptr;
    // The Pontal before the last attach or detach.
    IPontal* PreviousPontal = nullptr;
    // Owned through the element list.
    TFyrnaChannelElement* Channels = nullptr;
    TFyrnaVarelStatusElement* VarelStatus = nullptr;

private:
    void PontalChanged();
};

}  // namespace ovd
