#pragma once
// The input and output channels of a release-4 Fyrna controller, offered to a Pontal through
// IChannel. A channel is active while the controller reports it present (status 20) and the user
// has put it in a group (group not 0); only an active channel binds its label and value objects.
// The twelve kinds differ only in the objects they name, so one class reads its kind's row.

#include "devices/framework/PontalChannels.h"
#include "devices/fyrna/FyrnaElement.h"

namespace ovd {

class TEditableMibObject;
class TFyrnar4;

// The objects of one channel kind; null where the kind has none.
struct TFyrnaChannelKind {
    std::uint8_t Type;
    const char* Status;
    const char* Group;
    const char* AlphaLabel;
    const char* ModuleNumber;
    // Read in real-time group 2 while the channel is active.
    const char* Value;
    const char* Resolution;
    const char* Units;
};

// The kind of that channel type (0 to 11); null for another.
const TFyrnaChannelKind* FyrnaChannelKind(int channelType);
// Decimals of a display resolution: 50, 51, 52 give 3, 2, 1; any other none.
int FyrnaResolutionDecimals(int resolution);

// Editable channel objects belong to the Pontal that holds the device, else to the device.
class TFyrnaPontalElement : public TFyrnaElement {
public:
    explicit TFyrnaPontalElement(TFyrnar4& device);
    void BindEditableObject(TEditableMibObject& obj) const;
    // An editable channel object joins (leaves) the release-4 element's channel objects; joining binds it.
    void AttachChannelObject(TMibObject* obj) const;
    void DetachChannelObject(TMibObject* obj) const;
    // The device's Pontal changed: every editable object bound again.
    virtual void BindLabelObjects() = 0;

protected:
    TFyrnar4& Member;
};

class TFyrnaChannel : public TFyrnaPontalElement, public IChannel {
public:
    TFyrnaChannel(TFyrnar4& device, const TFyrnaChannelKind& kind);
    ~TFyrnaChannel() override;

    // The status and group objects of channel number (1-based).
    void CreateObjects(int channelNumber);
    // Status 20 and a group other than 0.
    bool IsActive() const;
    // The group's value as the group id of the channel's editable objects.
    void ApplyGroup();
    void UpdateObjectLabels();
    void BindLabelObjects() override;
    // The module's number when the kind has one and it is set; 0 otherwise.
    int ModuleNumber() const;

    void DestroyMibObjects() override;
    void Config1Available() override { Config1Changed(); }
    void Config2Available() override { Config2Changed(); }
    void RealTime2Available() override;
    void Config1Changed() override;
    void Config2Changed() override;
    void RealTime2Changed() override;

    // IChannel
    int GetRpsId() const override;
    std::uint8_t GetChannelType() const override { return Kind.Type; }
    int GetChannelNumber() const override { return ChannelNumber; }
    bool IsGrouped() const override;
    TMibObject* GetGroupObject() const override { return GroupObject; }
    TMibObject* GetAlphaLabelObject() const override { return AlphaLabelObject; }
    void GetUnits(QString& units) const override;
    int GetPrecision() const override;
    bool IsRpsRegistered() const override;

    const TFyrnaChannelKind& Kind;
    int ChannelNumber = 0;
    TMibObject* StatusObject = nullptr;
    TMibObject* GroupObject = nullptr;
    TMibObject* AlphaLabelObject = nullptr;
    TMibObject* ModuleNumberObject = nullptr;
    TMibObject* ValueObject = nullptr;
    TMibObject* ResolutionObject = nullptr;
    TMibObject* UnitsObject = nullptr;

private:
    int GroupValue() const;
    void BindLabels();
    void ReleaseLabels();
    void ApplyResolution();
    void CheckModule();

    bool FObjectsBound = false;
    bool FLabelsBound = false;
    // Set from the resolution at the next real-time read after the value was bound.
    bool FPrecisionDue = false;
};

}  // namespace ovd
