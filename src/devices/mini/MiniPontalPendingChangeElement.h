#pragma once
// The pending-change element of a Mini device that a Pontal may hold: besides the device's own
// download it writes the channel changes the Pontal hands back (TChannelDownload), and knows the
// editable objects and output pairs of the device's channels.

#include "devices/mini/MiniPendingChangeElement.h"
#include "polling/ChannelDownload.h"

namespace ovd {

class TMiniPontal;

class TMiniPontalPendingChangeElement : public TMiniPendingChangeElement {
public:
    explicit TMiniPontalPendingChangeElement(TMiniPontal& rps);

    void PollingDisabled() override;
    void DestroyMibObjects() override;
    // The channels' objects are all known by then: their list gives back its room for growth.
    void RpsRegistered() override;
    bool IsWriting() const override;
    bool IsWriteStarted() const override;
    void CancelWrite() override;
    // Also the changes the Pontal holds for this device.
    void CancelPendingChanges() override;

    // Once per name; the rules run over it in any case.
    void AddChannelObject(TMibObject& obj);
    void AddRealTimeObject(TEditableRealTimeObject& pair) { Download.AddPair(pair); }
    // A channel frees the object or pair now: every list lets go of it first. A shared object
    // (ownObject false) stays with the writer, which the device tells when it frees it.
    void ForgetChannelObject(TMibObject& obj, bool ownObject);
    void RemoveRealTimeObject(TEditableRealTimeObject& pair) { Download.RemovePair(pair); }
    void WriteChannelChanges(const TMibObjectList& changes) { Download.Write(changes); }

    int GetChannelObjectCount() const { return ChannelObjects.Count(); }
    int GetPairCount() const { return static_cast<int>(Download.Pairs.size()); }
    const TChannelDownload& GetDownload() const { return Download; }

private:
    TMiniPontal& Member;
    TChannelDownload Download;
    // The editable objects of the device's channels; not owned.
    TMibObjectList ChannelObjects;
};

}  // namespace ovd
