#pragma once
// How a Pontal and its member devices see each other: a member offers its input and output
// channels (IPontalChannelSource, IChannel) for the Pontal to group and log, and the Pontal hears
// of the member's life (IPontal). The Mini family and the Fyrna release-4 model are members.

#include <QList>
#include <QPair>
#include <QString>
#include <cstdint>

namespace ovd {

class IEditableObjectOwner;
class TMibObject;
class TMibObjectList;
class TRps;

// The untranslated name of a channel type ("Analog Summation", "Analog Input", ...); empty for
// an unknown type.
QString ChannelTypeName(int channelType);
// What a channel is called where it is shown: its label, or for one without a label its kind and
// number ("Digital Output 1", translated).
QString ChannelShownLabel(const QString& label, int channelType, int channelNumber);

// One channel of a member device. The member's channel collection owns it.
class IChannel {
public:
    virtual ~IChannel() = default;
    virtual int GetRpsId() const = 0;
    // See ChannelTypeName.
    virtual std::uint8_t GetChannelType() const = 0;
    virtual int GetChannelNumber() const = 0;
    virtual bool IsGrouped() const = 0;
    virtual TMibObject* GetGroupObject() const = 0;
    virtual TMibObject* GetAlphaLabelObject() const = 0;
    virtual void GetUnits(QString& units) const = 0;
    virtual int GetPrecision() const = 0;
    virtual bool IsRpsRegistered() const = 0;
};

// What a Pontal asks of a channel of one kind besides IChannel; it finds them with dynamic_cast
// on the channel, and they are not reference counted: the collection owns the channel. Where a
// method answers under another name: an analogue state's state object is GetValueObject and its
// state name GetThresholdTypeText; a digital input's or output's state object is GetValueObject;
// an alarm channel's alarm state is GetSeverity.
class IAnalogInputChannel {
public:
    virtual ~IAnalogInputChannel() = default;
    virtual TMibObject* GetValueObject() const = 0;
    // The object whose text is the units; null when the channel has none.
    virtual TMibObject* GetUnitsObject() const = 0;
};

// An analogue input whose units come from its value's item.
class IAnalogInputUnitsChannel {
public:
    virtual ~IAnalogInputUnitsChannel() = default;
    // Translated.
    virtual void GetUnitsText(QString& text) const = 0;
};

class IAnalogOutputChannel {
public:
    virtual ~IAnalogOutputChannel() = default;
    // The editable output value.
    virtual TMibObject* GetValueObject() const = 0;
    virtual TMibObject* GetUnitsObject() const = 0;
};

class IAnalogStateChannel {
public:
    virtual ~IAnalogStateChannel() = default;
    virtual TMibObject* GetValueObject() const = 0;
    // The editable threshold.
    virtual TMibObject* GetThresholdObject() const = 0;
    virtual void GetThresholdTypeText(QString& text) const = 0;
};

// A state channel that is an alarm: its alarm state (0 to 8, as the Pontal's alarm states) and
// whether it is active now.
class IAnalogStateAlarmChannel {
public:
    virtual ~IAnalogStateAlarmChannel() = default;
    virtual int GetAlarmState() const = 0;
    // "Active" or "Inactive", translated.
    virtual void GetActiveText(QString& text) const = 0;
    virtual bool IsActive() const = 0;
};

class IDigitalInputAlarmChannel {
public:
    virtual ~IDigitalInputAlarmChannel() = default;
    virtual int GetAlarmState() const = 0;
    virtual void GetActiveText(QString& text) const = 0;
    virtual bool IsActive() const = 0;
};

class IDigitalStateChannel {
public:
    virtual ~IDigitalStateChannel() = default;
    virtual TMibObject* GetValueObject() const = 0;
    virtual TMibObject* GetInputStateObject() const = 0;
};

class IDigitalInputChannel {
public:
    virtual ~IDigitalInputChannel() = default;
    virtual TMibObject* GetValueObject() const = 0;
    virtual void GetActiveStateText(QString& text) const = 0;
};

class IFrequencyInputChannel {
public:
    virtual ~IFrequencyInputChannel() = default;
    virtual TMibObject* GetValueObject() const = 0;
    virtual void GetUnitsText(QString& text) const = 0;
};

class IDigitalOutputChannel {
public:
    virtual ~IDigitalOutputChannel() = default;
    // The editable state, bound to the Pontal while grouped.
    virtual TMibObject* GetValueObject() const = 0;
    virtual void GetActiveStateText(QString& text) const = 0;
    // The output takes a commanded state now.
    virtual bool CanControl() const = 0;
};

// A digital output of two states.
class ITwoStateDigitalOutputChannel {
public:
    virtual ~ITwoStateDigitalOutputChannel() = default;
    virtual int GetActiveValue() const = 0;
    virtual int GetInactiveValue() const = 0;
};

// A digital output of more than two states: the states the operator may choose now.
class IMultiStateOutputChannel {
public:
    virtual ~IMultiStateOutputChannel() = default;
    // (display text, value) pairs; the list is cleared first.
    virtual void FillStateChoices(QList<QPair<QString, int>>& list) const = 0;
};

class IAlarmChannel {
public:
    virtual ~IAlarmChannel() = default;
    // The alarm state.
    virtual TMibObject* GetValueObject() const = 0;
    // 0 to 8, as the Pontal's alarm states.
    virtual int GetSeverity() const = 0;
};

class IPontal;

// A device that can be a member of a Pontal.
class IPontalChannelSource {
public:
    virtual ~IPontalChannelSource() = default;
    virtual int GetRpsId() const = 0;
    virtual int GetChannelCount() const = 0;
    // Null for an index without a channel.
    virtual IChannel* GetChannel(int index) const = 0;
    // The device is about to free or rebuild its channels: the Pontal drops its references.
    virtual void ReleasePontalChannels() = 0;
    virtual void AttachToPontal(IPontal* pontal) = 0;
    virtual void DetachFromPontal() = 0;
    // The Pontal itself goes: no notification.
    virtual void ForgetPontal() = 0;
    // Channel changes made on the Pontal's pages, written by the device.
    virtual void AddPendingChanges(TMibObjectList& changes) = 0;
};

// The Pontal as its members call it.
class IPontal {
public:
    virtual ~IPontal() = default;
    // The owner of the member's editable channel objects.
    virtual IEditableObjectOwner* GetEditableOwner() = 0;
    virtual void MemberRegistered(IPontalChannelSource& member) = 0;
    virtual void MemberDestroyed(IPontalChannelSource& member) = 0;
    virtual void ReleaseMemberChannels(IPontalChannelSource& member) = 0;
    virtual void SyncMemberChannels(IPontalChannelSource& member) = 0;
    virtual void LogMemberChannelValues(IPontalChannelSource& member) = 0;
    // The Pontal's own pages repaint too.
    virtual void NotifyValuesChanged() = 0;
    // The Pontal as a device, whose alarm list holds the alarms its members report to it; null
    // when it keeps no alarms.
    virtual TRps* GetPontalRps() { return nullptr; }
};

}  // namespace ovd
