#pragma once
// The channels that Gelvo, Hesta, Kemba and Jarol devices lend to a Pontal: analogue inputs and
// their high and low alarm states, the auxiliary temperature and its states, digital inputs,
// digital outputs and relays, and controller alarms. One class per family reads the items its
// model names; the named classes below only give the names and numbers.

#include "devices/mini/MiniChannel.h"
#include "devices/ryndo/common/RyndoBinding.h"
#include "devices/ryndo/common/RyndoCodes.h"
#include "devices/mini/MiniChannelCollection.h"
#include "mib/EditableMibObject.h"
#include "mib/MibObjectSpec.h"

#include <QList>
#include <QPair>
#include <compare>
#include <memory>
#include <vector>

namespace ovd {

class TEditableMibObject;
class TEditableRealTimeObject;
class TMibType;

// Where a channel finds its items: a table cell at its table index, or a scalar item. Its objects
// are named after the channel when asked (VariableNameOf), from its label and number and the group
// it had when it was last found grouped.
class TRyndoChannel : public TMiniChannel, public IVariableNamer {
public:
    TRyndoChannel(TMiniPontal& rps, int channelNumber, int tableIndex, std::uint8_t type, TRyndoGrading grading);
    ~TRyndoChannel() override;

    std::uint8_t GetChannelType() const override { return Type; }
    // An item the channel needs is not in the device's interface: its collection drops it.
    bool LacksItems() const { return FLacksItems; }
    // Every bound object released, the private label freed.
    void DestroyMibObjects() override;
    // The label and group objects named after the channel.
    void UpdateObjectLabels() override;
    QString VariableNameOf(const TEditableMibObject& obj) const override;

    const int TableIndex;
    const std::uint8_t Type;
    const TRyndoGrading Grading;

protected:
    static constexpr int kScalar = -1;
    // A real-time object the channel polls itself, or reads only through commands.
    static constexpr int kNotPolledHere = -1;
    // index kScalar: the scalar item. Editable objects join the pending changes through the
    // Pontal-aware element when addToPending.
    TMibObject* BindEditableItem(TMibObject*& field, const QString& name, int index, bool addToPending);
    // pollKind: kPollConfig1 or kPollConfig2.
    TMibObject* BindConfigItem(TMibObject*& field, const QString& name, int index, int pollKind = 2);
    // pollKind: kPollRealTime1 or kPollRealTime2.
    TMibObject* BindRealTimeItem(TMibObject*& field, const QString& name, int index, int pollKind);
    // The device's shared object, editable when the class says so.
    TMibObject* BindSharedRealTime(TMibObject*& field, const QString& name, int pollKind, bool editable);
    // A label the channel makes itself: an editable string of its own item specification.
    TEditableMibObject* MakePrivateLabel(const QString& typeName, const QString& objectId, int maxSize, int minSize,
                                         const QString& text);
    void ReleaseItem(TMibObject*& field);
    int IntegerOf(const TMibObject* obj, int otherwise = 0) const;
    // The object, when editable, named by this channel from now on.
    void NameAfterChannel(TMibObject* obj);
    // A further object the channel names, besides its label and group.
    virtual TMibObject* NamedObject() const { return nullptr; }
    // The channel's type name, translated, and its label's text.
    QString TypeText() const;
    static QString LabelText(const TMibObject* label);

    std::unique_ptr<TEditableMibObject> PrivateLabel;

private:
    // False, with a null field, when the interface lacks the item.
    bool Has(TMibObject*& field, const QString& name);

    // The objects this channel names keep the names they have now.
    void FixNames();

    TRyndoChannelBindings FBindings;
    bool FLacksItems = false;
    int FNamedGroup = 0;
};

// The item names of an analogue input; empty: none. In these item tables a name's {} marks leaving
// it out of a model's table as meant, so the compiler does not take it for a forgotten member.
struct TAnalogInputItems {
    QString Label{};
    QString Group{};
    QString Status{};
    int FittedStatus = 0;
    QString Units{};
    QString Value{};
    int ValueList = 0;
    // Scalar items: the auxiliary temperatures.
    bool Scalar = false;
    // The private label's kind: none, the auxiliary temperature, or Jarol's numbered input.
    enum { lbShared, lbAuxTemp, lbCurrentInput } LabelKind = lbShared;
    // The value is polled only while the channel is fitted.
    bool ValueWhileFitted = false;
    int Precision = 0;

    std::weak_ordering operator<=>(const TAnalogInputItems&) const = default;
    bool operator==(const TAnalogInputItems&) const = default;
};

class TRyndoAnalogInput : public TRyndoChannel, public IAnalogInputChannel {
public:
    TRyndoAnalogInput(TMiniPontal& rps, int channelNumber, int tableIndex, std::uint8_t type,
                      TRyndoGrading grading, TAnalogInputItems items);

    void MibSpecAvailable() override;
    void DestroyMibObjects() override;
    void Config2Changed() override;
    bool IsFitted() const override;
    int GetPrecision() const override { return Items.Precision; }
    TMibObject* GetValueObject() const override { return ValueObject; }
    // None when the units value is 30.
    TMibObject* GetUnitsObject() const override;
    // The units of the value's item, translated.
    void GetUnitsText(QString& text) const;

    bool IsValueRegistered() const { return ValueRegistered; }

    // Shared by every channel that names the same items.
    const TAnalogInputItems& Items;
    TMibObject* StatusObject = nullptr;
    TMibObject* UnitsObject = nullptr;
    TMibObject* ValueObject = nullptr;

private:
    bool ValueRegistered = false;
};

// An input that offers the units of its value's item: the auxiliary temperatures and Jarol's
// current inputs.
class TRyndoUnitsAnalogInput : public TRyndoAnalogInput, public IAnalogInputUnitsChannel {
public:
    using TRyndoAnalogInput::TRyndoAnalogInput;
    void GetUnitsText(QString& text) const override { TRyndoAnalogInput::GetUnitsText(text); }
};

// The item names of a high or low analogue state.
struct TAnalogStateItems {
    QString Label{};
    QString Group{};
    // Gelvo: fitted while the status is 20 and the threshold is a finite number.
    QString Status{};
    QString Threshold{};
    QString Grade{};
    QString State{};
    int StateList = 0;
    // The auxiliary temperatures: scalar threshold and group, grade and state in the alarm table
    // at the code of that enumeration value.
    QString AlarmEnumeration{};
    QString AlarmValue{};
    bool High = true;

    std::weak_ordering operator<=>(const TAnalogStateItems&) const = default;
    bool operator==(const TAnalogStateItems&) const = default;
};

class TRyndoAnalogState : public TRyndoChannel, public IAnalogStateChannel, public IAnalogStateAlarmChannel {
public:
    TRyndoAnalogState(TMiniPontal& rps, int channelNumber, int tableIndex, TRyndoGrading grading,
                      TAnalogStateItems items);

    void MibSpecAvailable() override;
    void RealTime2Available() override { UpdateStateLabel(); }
    void RealTime2Changed() override { UpdateStateLabel(); }
    void Config2Changed() override;
    bool IsFitted() const override;
    void UpdateObjectLabels() override;
    QString VariableNameOf(const TEditableMibObject& obj) const override;
    TMibObject* NamedObject() const override { return ThresholdObject; }
    void BindLabelObjects() override;
    TMibObject* GetAlphaLabelObject() const override;
    // "High" or "Low", translated.
    virtual QString GetStateName() const;

    TMibObject* GetValueObject() const override { return StateObject; }
    TMibObject* GetThresholdObject() const override { return ThresholdObject; }
    void GetThresholdTypeText(QString& text) const override { text = GetStateName(); }
    int GetAlarmState() const override { return RyndoAlarmStateOf(Grading, GradeObject); }
    void GetActiveText(QString& text) const override;
    bool IsActive() const override { return RyndoChannelStateIsActive(Grading, IntegerOf(StateObject, -1)); }

    // Shared by every channel that names the same items.
    const TAnalogStateItems& Items;
    TMibObject* InputLabel = nullptr;
    TMibObject* StatusObject = nullptr;
    TMibObject* ThresholdObject = nullptr;
    TMibObject* GradeObject = nullptr;
    TMibObject* StateObject = nullptr;

private:
    bool IsAuxTemp() const { return !Items.AlarmEnumeration.isEmpty(); }
    void UpdateStateLabel() const;
};

// The item names of a digital input.
struct TDigitalInputItems {
    QString Label{};
    QString Group{};
    // Empty: fitted while the grade is not NotFittedGrade.
    QString Status{};
    int FittedStatus = 0;
    int NotFittedGrade = 0;
    QString ActiveState{};
    QString Grade{};
    QString State{};
    int StateList = 0;
    // Table index − FirstIndex + 1 is the channel number (Hesta's user alarms).
    int FirstIndex = 0;

    std::weak_ordering operator<=>(const TDigitalInputItems&) const = default;
    bool operator==(const TDigitalInputItems&) const = default;
};

class TRyndoDigitalInput : public TRyndoChannel, public IDigitalInputChannel, public IDigitalInputAlarmChannel {
public:
    TRyndoDigitalInput(TMiniPontal& rps, int channelNumber, int tableIndex, std::uint8_t type,
                       TRyndoGrading grading, TDigitalInputItems items);

    void MibSpecAvailable() override;
    bool IsFitted() const override;
    TMibObject* GetValueObject() const override { return StateObject; }
    void GetActiveStateText(QString& text) const override;
    int GetAlarmState() const override { return RyndoAlarmStateOf(Grading, GradeObject); }
    void GetActiveText(QString& text) const override;
    bool IsActive() const override { return RyndoChannelStateIsActive(Grading, IntegerOf(StateObject, -1)); }

    // Shared by every channel that names the same items.
    const TDigitalInputItems& Items;
    TMibObject* StatusObject = nullptr;
    TMibObject* ActiveStateObject = nullptr;
    TMibObject* GradeObject = nullptr;
    TMibObject* StateObject = nullptr;
};

// The item names of a digital output or relay.
struct TDigitalOutputItems {
    QString Label{};
    QString Group{};
    // Empty: always fitted.
    QString Status{};
    int FittedStatus = 0;
    QString ActiveState{};
    QString State{};
    int StateList = 0;
    QString Control{};
    // The states in which the output takes no command; or, with ControlOnlyIn, the only ones in
    // which it does.
    QList<int> StatesWithoutControl{};
    bool ControlOnlyIn = false;
    int ActiveValue = 0;
    int InactiveValue = 1;
    // The label joins the Pontal's pending changes (not for relays).
    bool LabelToPending = true;

    std::weak_ordering operator<=>(const TDigitalOutputItems&) const = default;
    bool operator==(const TDigitalOutputItems&) const = default;
};

// What every output shares: its editable state (the object the Pontal writes) is named after the
// channel and grouped with it.
class TRyndoOutputChannel : public TRyndoChannel, public IDigitalOutputChannel {
public:
    TRyndoOutputChannel(TMiniPontal& rps, int channelNumber, int tableIndex, std::uint8_t type);

    void Config2Changed() override;
    void UpdateObjectLabels() override;
    QString VariableNameOf(const TEditableMibObject& obj) const override;
    TMibObject* NamedObject() const override { return GetValueObject(); }
    void BindLabelObjects() override;
    void GetActiveStateText(QString& text) const override;

    TMibObject* StatusObject = nullptr;
    TMibObject* ActiveStateObject = nullptr;
    TMibObject* StateObject = nullptr;
    TMibObject* ControlObject = nullptr;
};

class TRyndoDigitalOutput : public TRyndoOutputChannel, public ITwoStateDigitalOutputChannel {
public:
    TRyndoDigitalOutput(TMiniPontal& rps, int channelNumber, int tableIndex, TDigitalOutputItems items);
    ~TRyndoDigitalOutput() override;

    void MibSpecAvailable() override;
    void DestroyMibObjects() override;
    bool IsFitted() const override;
    TMibObject* GetValueObject() const override { return StateObject; }
    bool CanControl() const override;
    int GetActiveValue() const override { return Items.ActiveValue; }
    int GetInactiveValue() const override { return Items.InactiveValue; }

    // Shared by every channel that names the same items.
    const TDigitalOutputItems& Items;
    std::unique_ptr<TEditableRealTimeObject> Pair;
};

// A Kemba output of an LVD-table interface: its combined state (output and mode) is what the
// operator sees and chooses.
class TKembaMultiStateDigitalOutput : public TRyndoOutputChannel, public IMultiStateOutputChannel {
public:
    TKembaMultiStateDigitalOutput(TMiniPontal& rps, int tableIndex);
    ~TKembaMultiStateDigitalOutput() override;

    void MibSpecAvailable() override;
    void DestroyMibObjects() override;
    void RealTime2Available() override;
    void RealTime2Changed() override;
    bool IsFitted() const override;
    // The combined state.
    TMibObject* GetValueObject() const override;
    bool CanControl() const override;
    void FillStateChoices(QList<QPair<QString, int>>& list) const override;

private:
    std::unique_ptr<TEditableMibObject> FCombined;
    std::unique_ptr<TEditableRealTimeObject> FPair;
};

// A controller alarm offered as a channel.
class TRyndoAlarmChannel : public TRyndoChannel, public IAlarmChannel {
public:
    TRyndoAlarmChannel(TMiniPontal& rps, int tableIndex, TRyndoGrading grading, QString label, QString group,
                       QString grade, QString state, int stateList);

    void MibSpecAvailable() override;
    bool IsFitted() const override { return IntegerOf(GradeObject) != 0; }
    TMibObject* GetValueObject() const override { return StateObject; }
    int GetSeverity() const override { return RyndoAlarmStateOf(Grading, GradeObject); }

    const QString LabelName, GroupName, GradeName, StateName;
    const int StateList;
    TMibObject* GradeObject = nullptr;
    TMibObject* StateObject = nullptr;
};

// The channel collection of these models: what they share is reading counts and table ranges.
class TRyndoChannelCollection : public TMiniChannelCollection {
public:
    using TMiniChannelCollection::TMiniChannelCollection;
    // Channels whose items the interface lacks are dropped, so that the rest still poll.
    void MibSpecAvailable() override;
    // The table indexes the column's value range gives, its ends rounded to the nearest integer;
    // none when the range is empty or missing.
    std::vector<int> TableIndexRange(const QString& indexItem) const;
    // The count the interface gives the item; 0 when it has no such item.
    int Count(const QString& name) const { return HasMibObject(name) ? FindSpecValue(name) : 0; }
    void Add(std::unique_ptr<TMiniChannel> channel) { Channels.push_back(std::move(channel)); }
    // The first channel of that type and number; null when none matches.
    IChannel* FindChannel(std::uint8_t type, int number) const;
};

}  // namespace ovd
