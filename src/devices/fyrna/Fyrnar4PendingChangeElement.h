#pragma once
// The pending-change element of a release-4 Fyrna, which a Pontal may hold as a member: besides
// the device's own download it writes the channel changes the Pontal hands back, the
// configuration objects in one download and the real-time output pairs in a second one that
// starts only once the first has ended, and logs each committed change with its group by name.

#include "devices/fyrna/FyrnaPendingChangeElement.h"
#include "polling/ChannelDownload.h"

namespace ovd {

class TEditableMibObject;
class TEditableRealTimeObject;
class TFyrnar4;

class TFyrnar4PendingChangeElement : public TFyrnaPendingChangeElement {
public:
    explicit TFyrnar4PendingChangeElement(TFyrnar4& device);

    void PollingDisabled() override;
    bool IsWriting() const override;
    bool IsWriteStarted() const override;
    void CancelWrite() override;
    // Also the changes the Pontal holds for this device.
    void CancelPendingChanges() override;

    void AddChannelObject(TMibObject& obj) { ChannelObjects.Add(&obj); }
    void RemoveChannelObject(TMibObject& obj) { ChannelObjects.Remove(&obj); }
    void AddRealTimeObject(TEditableRealTimeObject& pair) { Download.AddPair(pair); }
    void RemoveRealTimeObject(TEditableRealTimeObject& pair) { Download.RemovePair(pair); }
    // The Pontal's changes for this device: outputs of a known pair go to the real-time download,
    // everything else to the channel download.
    void WriteChannelChanges(const TMibObjectList& changes) { Download.Write(changes); }

    int GetChannelObjectCount() const { return ChannelObjects.Count(); }
    bool IsChannelWriting() const { return Download.IsChannelWriting(); }
    bool IsRealTimeWriting() const { return Download.IsRealTimeWriting(); }
    bool IsRealTimeDeferred() const { return Download.IsRealTimeDeferred(); }

private:
    TFyrnar4& Member;
    TChannelDownload Download;
    // Every editable channel object of the device; not owned.
    TMibObjectList ChannelObjects;
};

}  // namespace ovd
