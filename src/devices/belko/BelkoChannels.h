#pragma once
// The Belko's channels: internal digital inputs and relays on the master and on every slave, and,
// from interface major version 5 on, external analogue inputs with their high and low threshold
// states, external digital inputs and external digital outputs. A Pontal groups, labels and logs
// them; the internal and external inputs and the analogue states also raise the device's channel
// alarms. A channel polls its objects only while it is fitted (or grouped), and registers or
// unregisters them only when that test changes.

#include "devices/mini/MiniChannel.h"
#include "devices/mini/MiniChannelCollection.h"
#include "devices/mini/MiniLedMapping.h"
#include "mib/MibObjectSpec.h"
#include "mib/PackedObjectSlots.h"

#include <array>
#include <memory>
#include <vector>

namespace ovd {

class TEditableMibObject;
class TEditableRealTimeObject;
class TMibType;

// The device codes the channels compare with.
constexpr int kBelkoFitted = 20;
constexpr int kBelkoOutputActive = 30;
constexpr int kBelkoOutputInactive = 31;
constexpr int kBelkoNoCommandPending = 35;
// The "rrc-Relay-New-State" cells: each controller's relays from its base, the external outputs
// after kBelkoExtOutputNewStateBase.
constexpr int kBelkoRelayNewStateBase = 61;
constexpr int kBelkoRelayNewStateStride = 7;
constexpr int kBelkoExtOutputNewStateBase = 88;

// The device's value as last read (an edit pending does not count); empty or otherwise while unread.
QString BelkoPolledText(const TMibObject* obj);
int BelkoPolledInteger(const TMibObject* obj, int otherwise);
// "" for the master (controller 0), "s1" .. "s3" for the slaves: the infix of their item names.
QString BelkoControllerInfix(int controller);

class TBelkoChannelCollection;
struct TBelkoStateLabelItem;

// Holds the channel's objects and releases them; keeps which of them it registered for polling.
class TBelkoChannel : public TMiniChannel {
public:
    TBelkoChannel(TMiniPontal& rps, int channelNumber, std::uint8_t type);
    ~TBelkoChannel() override;

    std::uint8_t GetChannelType() const override { return Type; }
    void DestroyMibObjects() override;
    const std::uint8_t Type;

protected:
    static constexpr int kScalar = 0;
    // A field of the channel that holds an object: the channel's own fields keep a word each (a
    // device has dozens of channels), the Pontal's label and group fields a whole pointer.
    class TField {
    public:
        TField(TMibObject*& field) : FAt(&field), FPacked(false) {}
        TField(TPackedObjectRef& field) : FAt(&field), FPacked(true) {}
        TMibObject* Get() const { return FPacked ? static_cast<TPackedObjectRef*>(FAt)->Get() : *static_cast<TMibObject**>(FAt); }
        void Set(TMibObject* obj) const
        {
            if (FPacked)
                *static_cast<TPackedObjectRef*>(FAt) = obj;
            else
                *static_cast<TMibObject**>(FAt) = obj;
        }
        void* At() const { return FAt; }
        bool IsPacked() const { return FPacked; }

    private:
        void* FAt;
        bool FPacked;
    };
    // A table cell (or with kScalar the item) held without registration.
    TMibObject* Hold(TField field, const QString& name, int index);
    // Held and polled in that list for as long as it is held.
    TMibObject* HoldPolled(TField field, const QString& name, int index, std::uint8_t pollKind);
    TMibObject* HoldRealTime(TField field, const QString& name, int index);
    // A configuration cell polled in configuration list 2.
    TMibObject* HoldConfig2(TField field, const QString& name, int index);
    // An editable configuration cell (polled in configuration list 2, held by the pending-change
    // element); with toPontal its changes also come back from the Pontal.
    TMibObject* HoldEditable(TField field, const QString& name, int index, bool toPontal);
    // An editable real-time cell: an output's commanded state.
    TMibObject* HoldEditableRealTime(TField field, const QString& name, int index);
    // The objects join (want) or leave their poll lists when want differs from registered; each
    // is one the channel holds.
    void Follow(bool& registered, bool want, std::initializer_list<std::pair<TMibObject*, std::uint8_t>> objects);
    int IntegerOf(const TMibObject* obj, int otherwise) const;

private:
    // A field that holds an object, by its place in the channel, and what was done with it. A
    // device has dozens of channels of a few fields each, so they are kept in the channel itself.
    struct THeld {
        // The field's offset in the channel, in steps of kFieldStep.
        std::uint16_t Place : 8 = 0;
        // The poll list its object was registered in by HoldPolled or Follow, or kNotPolled.
        std::uint16_t PolledKind : 3 = kNotPolled;
        std::uint16_t Config2 : 1 = false;
        std::uint16_t Editable : 1 = false;
        std::uint16_t Packed : 1 = false;
    };
    static_assert(sizeof(THeld) <= 2);
    static constexpr std::uint8_t kNotPolled = 7;
    // Fields are words or pointers.
    static constexpr int kFieldStep = 4;
    // The most fields a channel holds.
    static constexpr int kMaxHeld = 8;

    TField FieldAt(const THeld& held)
    {
        char* at = reinterpret_cast<char*>(this) + held.Place * kFieldStep;
        if (held.Packed)
            return TField(*reinterpret_cast<TPackedObjectRef*>(at));
        return TField(*reinterpret_cast<TMibObject**>(at));
    }
    THeld& Keep(TField field, bool config2, bool editable);
    // The kind as a held field keeps it.
    static std::uint16_t KindBits(std::uint8_t pollKind);

    std::array<THeld, kMaxHeld> FHeld{};
    std::uint8_t FHeldCount = 0;
};

class TBelkoExtAnalogInput : public TBelkoChannel, public IAnalogInputChannel {
public:
    TBelkoExtAnalogInput(TMiniPontal& rps, int number);

    void MibSpecAvailable() override;
    void DestroyMibObjects() override;
    void Config2Changed() override;
    bool IsFitted() const override;
    int GetPrecision() const override;
    TMibObject* GetValueObject() const override { return ValueObject; }
    TMibObject* GetUnitsObject() const override { return nullptr; }

    TPackedObjectRef StatusObject;
    TPackedObjectRef ValueObject;

private:
    bool FValuePolled = false;
};

// A high or low threshold state of an external analogue input. Its label is a private object: the
// input's label, a blank and the translated state word, as a Pontal shows it.
class TBelkoExtAnalogState : public TBelkoChannel, public IAnalogStateChannel, public IAnalogStateAlarmChannel {
public:
    // offset: 0 for a high state, E for a low one.
    TBelkoExtAnalogState(TMiniPontal& rps, int offset, int number, bool high);
    ~TBelkoExtAnalogState() override;

    void MibSpecAvailable() override;
    void DestroyMibObjects() override;
    void Config2Changed() override;
    void RealTime2Available() override { RefreshStateLabel(); }
    void RealTime2Changed() override { RefreshStateLabel(); }
    // Fitted while the input's status is 20 and its threshold a finite number.
    bool IsFitted() const override;
    void UpdateObjectLabels() override;
    void BindLabelObjects() override;
    // The refreshed state label.
    TMibObject* GetAlphaLabelObject() const override;
    // "High" or "Low", translated.
    QString GetStateWord() const;

    TMibObject* GetValueObject() const override { return StateObject; }
    TMibObject* GetThresholdObject() const override { return ThresholdObject; }
    void GetThresholdTypeText(QString& text) const override { text = GetStateWord(); }
    int GetAlarmState() const override { return LedMappingSeverity(IntegerOf(LedMapping, 0)); }
    void GetActiveText(QString& text) const override;
    bool IsActive() const override;

    const int Number;
    const bool High;
    TPackedObjectRef InputLabel;
    TPackedObjectRef StatusObject;
    TPackedObjectRef ThresholdObject;
    TPackedObjectRef LedMapping;
    TPackedObjectRef StateObject;

private:
    void RefreshStateLabel() const;

    // The label's item, shared by the labels of one size on every device.
    std::shared_ptr<TBelkoStateLabelItem> FLabelItem;
    std::unique_ptr<TEditableMibObject> FStateLabel;
    bool FStatePolled = false;
};

// What the internal and external digital inputs share: their alarm views.
class TBelkoDigitalInput : public TBelkoChannel, public IDigitalInputChannel, public IDigitalInputAlarmChannel {
public:
    using TBelkoChannel::TBelkoChannel;

    TMibObject* GetValueObject() const override { return StateObject; }
    int GetAlarmState() const override { return LedMappingSeverity(IntegerOf(LedMapping, 0)); }
    // "Active" or "Inactive" translated for a Boolean state, else the state's text.
    void GetActiveText(QString& text) const override;
    // A Boolean state, or an integer one of 30.
    bool IsActive() const override;

    TPackedObjectRef LedMapping;
    TPackedObjectRef StateObject;
};

class TBelkoExtDigitalInput : public TBelkoDigitalInput {
public:
    TBelkoExtDigitalInput(TMiniPontal& rps, int number);

    void MibSpecAvailable() override;
    void DestroyMibObjects() override;
    void Config1Changed() override;
    bool IsFitted() const override;
    void GetActiveStateText(QString& text) const override;

    TPackedObjectRef StatusObject;
    TPackedObjectRef ActiveStateObject;

private:
    bool FPolled = false;
};

// An internal digital input of the master (controller 0) or of slave 1 to 3.
class TBelkoIntDigitalInput : public TBelkoDigitalInput {
public:
    // offset: k·c for slave k.
    TBelkoIntDigitalInput(TMiniPontal& rps, int controller, int offset, int number);

    void MibSpecAvailable() override;
    void DestroyMibObjects() override;
    void Config1Changed() override;
    // The master's always; a slave's while the slave is present.
    bool IsFitted() const override;
    void GetActiveStateText(QString& text) const override;

    const int Controller;
    const int Number;
    TPackedObjectRef PresentObject;
    TPackedObjectRef RelayMapping;
    TPackedObjectRef RelayMapping2;

private:
    bool FPolled = false;
};

// What the external outputs and the relays share: an editable state that a Pontal or a page sets
// to 30 or 31, and the pair that writes it.
class TBelkoOutputChannel : public TBelkoChannel, public IDigitalOutputChannel, public ITwoStateDigitalOutputChannel {
public:
    using TBelkoChannel::TBelkoChannel;
    ~TBelkoOutputChannel() override;

    void DestroyMibObjects() override;
    void UpdateObjectLabels() override;
    void BindLabelObjects() override;
    TMibObject* GetValueObject() const override { return StateObject; }
    void GetActiveStateText(QString& text) const override;
    bool CanControl() const override;
    int GetActiveValue() const override { return kBelkoOutputActive; }
    int GetInactiveValue() const override { return kBelkoOutputInactive; }

    TPackedObjectRef ActiveStateObject;
    TPackedObjectRef StateObject;
    TPackedObjectRef NewStateObject;
    std::unique_ptr<TEditableRealTimeObject> Pair;
};

class TBelkoExtDigitalOutput : public TBelkoOutputChannel {
public:
    TBelkoExtDigitalOutput(TMiniPontal& rps, int number);

    void MibSpecAvailable() override;
    void DestroyMibObjects() override;
    void Config2Changed() override;
    bool IsFitted() const override;

    TPackedObjectRef StatusObject;

private:
    bool FStatePolled = false;
};

// A relay of the master (controller 0) or of slave 1 to 3. Without channels it has no label, group
// or editable state.
class TBelkoRelayChannel : public TBelkoOutputChannel {
public:
    // offset: k·r for slave k; the collection gives the count of external outputs at binding.
    TBelkoRelayChannel(TMiniPontal& rps, const TBelkoChannelCollection& collection, int controller, int offset,
                       int number);

    void MibSpecAvailable() override;
    void DestroyMibObjects() override;
    void Config1Changed() override;
    void Config2Changed() override;
    void RealTime2Available() override { FollowRelayState(); }
    void RealTime2Changed() override { FollowRelayState(); }
    bool IsFitted() const override;

    const int Controller;
    const int Offset;
    const int Number;
    TPackedObjectRef PresentObject;
    TPackedObjectRef RelayState;

private:
    // The editable state's polled value: 35 while the relay state is unknown, else 30 or 31.
    void FollowRelayState();

    const TBelkoChannelCollection& FCollection;
    bool FPolled = false;
};

class TBelkoChannelCollection : public TMiniChannelCollection {
public:
    using TMiniChannelCollection::TMiniChannelCollection;

    // Relays bind after every other channel, once the count of external outputs is known.
    void MibSpecAvailable() override;
    void CreateChannels() override;
    void DestroyMibObjects() override;

    int GetIntDigitalInputCount() const { return static_cast<int>(IntDigitalInputs.size()); }
    int GetExtDigitalInputCount() const { return static_cast<int>(ExtDigitalInputs.size()); }
    int GetExtDigitalOutputCount() const { return static_cast<int>(ExtDigitalOutputs.size()); }
    int GetAnalogStateCount() const { return static_cast<int>(AnalogStates.size()); }
    int GetRelayCount() const { return static_cast<int>(Relays.size()); }
    // Zero-based.
    TBelkoIntDigitalInput& GetIntDigitalInput(int index) const { return *IntDigitalInputs.at(static_cast<size_t>(index)); }
    TBelkoExtDigitalInput& GetExtDigitalInput(int index) const { return *ExtDigitalInputs.at(static_cast<size_t>(index)); }
    TBelkoExtDigitalOutput& GetExtDigitalOutput(int index) const { return *ExtDigitalOutputs.at(static_cast<size_t>(index)); }
    TBelkoExtAnalogState& GetAnalogState(int index) const { return *AnalogStates.at(static_cast<size_t>(index)); }
    TBelkoRelayChannel& GetRelay(int index) const { return *Relays.at(static_cast<size_t>(index)); }

    // In creation order; the framework's list owns them.
    std::vector<TBelkoIntDigitalInput*> IntDigitalInputs;
    std::vector<TBelkoExtDigitalInput*> ExtDigitalInputs;
    std::vector<TBelkoExtDigitalOutput*> ExtDigitalOutputs;
    std::vector<TBelkoExtAnalogState*> AnalogStates;
    std::vector<TBelkoRelayChannel*> Relays;

private:
    template <class T, class... Args>
    T* Add(std::vector<T*>* list, Args&&... args);
};

}  // namespace ovd
