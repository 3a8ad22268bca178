#pragma once
// One input or output channel of a Pontal member, offered to the Pontal through IChannel. Its
// group-number object puts it in a group of the Pontal (0 is none); its label object names it.

#include "devices/framework/PontalChannels.h"
#include "devices/mini/MiniPontalElement.h"

namespace ovd {

class TMiniChannel : public TMiniPontalElement, public IChannel {
public:
    // channelNumber is 1-based.
    TMiniChannel(TMiniPontal& rps, int channelNumber);

    void Config2Changed() override;

    virtual bool IsFitted() const = 0;
    // The device supports channels, the channel is fitted and its group is not 0.
    bool IsGrouped() const override;
    // The variable names of the group and label objects, with the channel's group name.
    virtual void UpdateObjectLabels();
    virtual void BindLabelObjects();
    // The object's group id is the channel's group number.
    void ApplyGroupToObject(TMibObject* obj) const;

    int GetRpsId() const override;
    int GetChannelNumber() const override { return ChannelNumber; }
    TMibObject* GetGroupObject() const override { return GroupObject; }
    TMibObject* GetAlphaLabelObject() const override { return AlphaLabelObject; }
    void GetUnits(QString& units) const override { units.clear(); }
    int GetPrecision() const override { return 0; }
    bool IsRpsRegistered() const override;

    const int ChannelNumber;
    // Set by the model's channel in MibSpecAvailable; may be null.
    TMibObject* GroupObject = nullptr;
    TMibObject* AlphaLabelObject = nullptr;

private:
    int GroupNumber() const;
};

}  // namespace ovd
