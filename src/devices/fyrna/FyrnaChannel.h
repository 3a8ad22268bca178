#pragma once
// The input and output channels of a release-4 Fyrna controller, offered to a Pontal through
// IChannel. A channel is active while the controller reports it present (status 20) and the user
// has put it in a group (group not 0); only an active channel binds its label and value objects.
// The twelve kinds differ only in the objects they name, so one class reads its kind's row.

#include "devices/framework/PontalChannels.h"
#include "devices/fyrna/FyrnaElement.h"

#include <array>
#include <memory>

namespace ovd {

class TEditableMibObject;
class TEditableRealTimeObject;
class TFyrnar4;

// How a kind drives its output: its pair's class and whether the editable value is free-ranging.
enum class TFyrnaOutputKind : std::uint8_t { None, Analogue, Digital };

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
    // Configuration group 2 while the channel is active: the analogue state's editable threshold
    // and its type; the input state, active state or urgency of the other kinds; the analogue
    // output's limits.
    const char* Threshold = nullptr;
    const char* ThresholdType = nullptr;
    const char* Setting = nullptr;
    const char* Minimum = nullptr;
    const char* Maximum = nullptr;
    // The output pair: the editable value the user sets and the request the device takes.
    TFyrnaOutputKind Output = TFyrnaOutputKind::None;
    const char* OutputValue = nullptr;
    const char* OutputRequest = nullptr;
};

// The kind of that channel type (0 to 11); null for another.
const TFyrnaChannelKind* FyrnaChannelKind(int channelType);
// Decimals of a display resolution: 50, 51, 52 give 3, 2, 1; any other none.
int FyrnaResolutionDecimals(int resolution);

// Editable channel objects belong to the Pontal that holds the device, else to the device. A
// channel binds table cells only: the scalar and unpolled factories give nothing.
class TFyrnaPontalElement : public TFyrnaElement {
public:
    explicit TFyrnaPontalElement(TFyrnar4& device);
    void BindEditableObject(TEditableMibObject& obj) const;
    // An editable object joins the release-4 element's channel objects, not the editable list,
    // and is bound.
    void AttachEditableObject(TMibObject* obj) override;
    void DetachChannelObject(TMibObject* obj) const;
    // Out of the channel objects, then out of configuration group 1 (2).
    void ReleaseConfig1EditableObject(TMibObject* obj);
    void ReleaseConfig2EditableObject(TMibObject* obj);
    // The real-time cells editableName[index] (free-ranging for an analogue output) and
    // realTimeName[index] paired, known to the release-4 element, the editable one bound and read
    // in real-time group 2.
    using TPairClass = std::unique_ptr<TEditableRealTimeObject> (*)(TEditableMibObject&, TMibObject&);
    template <class TPair>
    static std::unique_ptr<TEditableRealTimeObject> PairOf(TEditableMibObject& editable, TMibObject& realTime)
    {
        return std::make_unique<TPair>(editable, realTime);
    }
    std::unique_ptr<TEditableRealTimeObject> CreateAnalogueOutputPair(TPairClass pairClass, const QString& editableName,
                                                                      int index, const QString& realTimeName);
    std::unique_ptr<TEditableRealTimeObject> CreateDigitalOutputPair(TPairClass pairClass, const QString& editableName,
                                                                     int index, const QString& realTimeName);
    // Out of the release-4 element, both objects released, the pair freed.
    void ReleaseOutputPair(std::unique_ptr<TEditableRealTimeObject>& pair);
    // The device's Pontal changed: every editable object bound again.
    virtual void BindLabelObjects() = 0;

    TMibObject* CreateConfigObject(const QString&) override { return nullptr; }
    TMibObject* CreateEditableObject(const QString&) override { return nullptr; }
    TMibObject* CreateRealTimeObject(const QString&) override { return nullptr; }
    TMibObject* GetConfig1Object(const QString&) override { return nullptr; }
    TMibObject* GetUnpolledTableObject(const QString&, const QList<int>&) override { return nullptr; }

protected:
    TFyrnar4& Member;

private:
    std::unique_ptr<TEditableRealTimeObject> CreateOutputPair(TPairClass pairClass, const TMibObjectClass& editableClass,
                                                              const QString& editableName, int index,
                                                              const QString& realTimeName);
};

class TFyrnaChannel : public TFyrnaPontalElement, public IChannel {
public:
    // The channel of that kind, with its kind's interface.
    static std::unique_ptr<TFyrnaChannel> Create(TFyrnar4& device, const TFyrnaChannelKind& kind);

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
    TMibObject* ThresholdObject = nullptr;
    TMibObject* ThresholdTypeObject = nullptr;
    TMibObject* SettingObject = nullptr;
    TMibObject* MinimumObject = nullptr;
    TMibObject* MaximumObject = nullptr;
    std::unique_ptr<TEditableRealTimeObject> OutputPair;

protected:
    // The output pair's editable value; null without a pair.
    TEditableMibObject* OutputValue() const;
    // The display text of an object; empty while unset.
    static QString TextOf(const TMibObject* obj);

private:
    // The editable objects besides group and label.
    std::array<TMibObject*, 2> FurtherEditables() const;
    int GroupValue() const;
    void BindLabels();
    void ReleaseLabels();
    void ApplyResolution();
    void ApplyLimits();
    void CheckModule();

    bool FObjectsBound = false;
    bool FLabelsBound = false;
    // Precision from the resolution, or the output's limits, set at the next real-time read after
    // the value was bound.
    bool FPrecisionDue = false;
};

}  // namespace ovd
