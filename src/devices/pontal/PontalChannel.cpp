/*
 * Keeps a stored snapshot of a channel beside an optional pointer to the live one, and fills that
 * snapshot from the live channel, a stream or a database row. Binding and refreshing compare the
 * snapshot with the live values, copy them over when they differ, and tell the data log if the
 * channel is logged. Names and labels are built from the snapshot, so they work while the channel
 * is unbound.
 */
#include "devices/pontal/PontalChannel.h"

#include "core/Reader.h"
#include "core/Translations.h"
#include "core/Writer.h"
#include "db/PontalChannelQI.h"
#include "devices/framework/PontalChannels.h"
#include "devices/pontal/PontalChannelTypes.h"
#include "devices/pontal/PontalChannelLog.h"
#include "devices/pontal/PontalParts.h"
#include "mib/EditableMibObject.h"

namespace ovd {

int LiveGroupNumber(const IChannel& channel)
{
    const TMibObject* obj = channel.GetGroupObject();
    if (!obj)
        return 0;
    // An editable object answers through its polled accessor; any other object is read only once
    // its value is set, else the result is 0.
    if (const auto* editable = dynamic_cast<const TEditableMibObject*>(obj))
        return editable->GetPolledIntegerValue();
    return obj->GetValueIsSet() ? obj->GetIntegerValue() : 0;
}

QString LiveAlphaLabel(const IChannel& channel)
{
    const TMibObject* obj = channel.GetAlphaLabelObject();
    if (!obj)
        return {};
    if (const auto* editable = dynamic_cast<const TEditableMibObject*>(obj))
        return editable->GetPolledValueAsString();
    return obj->GetValueIsSet() ? obj->GetValueAsString() : QString();
}

bool TIChannelState::Equals(const IChannel& channel) const
{
    QString units;
    channel.GetUnits(units);
    // The member id, type and number are left out, so a difference in those alone does not trigger
    // a refresh.
    return AlphaLabel == LiveAlphaLabel(channel) && GroupNumber == LiveGroupNumber(channel) && Units == units
           && Precision == channel.GetPrecision();
}

void TIChannelState::Assign(const IChannel& channel)
{
    RpsId = channel.GetRpsId();
    ChannelType = channel.GetChannelType();
    ChannelNumber = channel.GetChannelNumber();
    GroupNumber = LiveGroupNumber(channel);
    AlphaLabel = LiveAlphaLabel(channel);
    Precision = channel.GetPrecision();
    channel.GetUnits(Units);
}

void TIChannelState::ReadFromStream(TReader& reader)
{
    RpsId = reader.ReadInteger();
    const int type = reader.ReadInteger();
    // Checked as an int before the cast to 8 bits: 257 would otherwise be narrowed to 1 and could
    // pass for a valid type.
    if (!IsValidChannelType(type))
        throw EReadError(TranslateText(QStringLiteral("TChannelType Stored with Incorrect Value")));
    ChannelType = static_cast<std::uint8_t>(type);
    ChannelNumber = reader.ReadInteger();
    Units = reader.ReadString();
    Precision = reader.ReadInteger();
    GroupNumber = reader.ReadInteger();
    AlphaLabel = reader.ReadString();
}

void TIChannelState::WriteToStream(TWriter& writer) const
{
    // The order must match ReadFromStream field for field; it differs from the order in which the
    // members are declared.
    writer.WriteInteger(RpsId);
    writer.WriteInteger(ChannelType);
    writer.WriteInteger(ChannelNumber);
    writer.WriteString(Units);
    writer.WriteInteger(Precision);
    writer.WriteInteger(GroupNumber);
    writer.WriteString(AlphaLabel);
}

TPontalChannel::TPontalChannel(TPontalParts& pontal) : TPontalElement(pontal) {}

QString TPontalChannel::GetShownLabel() const
{
    return ChannelShownLabel(State.AlphaLabel, State.ChannelType, State.ChannelNumber);
}

TPontalChannel::TPontalChannel(TPontalParts& pontal, IChannel& channel) : TPontalElement(pontal), Channel(&channel)
{
    State.Assign(channel);
}

TPontalChannel::~TPontalChannel() = default;

std::unique_ptr<TPontalChannel> TPontalChannel::CreateFromStream(TPontalParts& pontal, int listVersion, TReader& reader)
{
    (void)listVersion;
    // Plain new, because make_unique cannot reach the private constructor.
    std::unique_ptr<TPontalChannel> channel(new TPontalChannel(pontal));
    channel->State.ReadFromStream(reader);
    channel->Logged = reader.ReadBoolean();
    const int status = reader.ReadInteger();
    // Tested before narrowing, as with the channel type: 256 would become 0 and read as enabled.
    if (status != kStatusEnabled && status != kStatusDisabled)
        throw EReadError(TranslateText(QStringLiteral("LoggedStatus : TPontalChannelType Stored with Incorrect Value")));
    channel->Status = static_cast<std::uint8_t>(status);
    return channel;
}

std::unique_ptr<TPontalChannel> TPontalChannel::CreateFromRecord(TPontalParts& pontal,
                                                                 const TPontalChannelCompleteRecord& record)
{
    std::unique_ptr<TPontalChannel> channel(new TPontalChannel(pontal));
    TIChannelState& state = channel->State;
    state.RpsId = record.RpsID;
    state.ChannelType = record.ChannelTypeID;
    state.ChannelNumber = record.ChannelNumber;
    state.GroupNumber = record.ChannelGroupID;
    state.AlphaLabel = record.AlphaLabel;
    state.Units = record.Units;
    state.Precision = record.Precision;
    channel->Logged = true;
    channel->Status = kStatusDisabled;
    return channel;
}

bool TPontalChannel::IsAvailable() const
{
    return Channel && Channel->IsRpsRegistered();
}

int TPontalChannel::GetCurrentGroupNumber() const
{
    // Can differ from GetGroupNumber until the next Refresh: with 2 stored and 3 live on a
    // registered member, this gives 3 and GetGroupNumber still gives 2.
    return IsAvailable() ? LiveGroupNumber(*Channel) : State.GroupNumber;
}

QString TPontalChannel::GetFieldName() const
{
    return ChannelFieldName(State.RpsId, State.ChannelType, State.ChannelNumber);
}

void TPontalChannel::Bind(IChannel& channel)
{
    // The pointer must be set first, since Refresh returns at once without it.
    Channel = &channel;
    Refresh();
}

bool TPontalChannel::Refresh()
{
    if (!Channel || State.Equals(*Channel))
        return false;
    // The snapshot is updated before the log is called, so the log reads the new values through
    // the getters.
    State.Assign(*Channel);
    if (Logged)
        if (IPontalChannelLog* log = Pontal.GetChannelLog())
            log->UpdateChannel(*this);
    return true;
}

void TPontalChannel::RefreshIfMember(int memberRpsId)
{
    // While the member is not registered the stored values are kept as they are.
    if (IsAvailable() && State.RpsId == memberRpsId)
        Refresh();
}

void TPontalChannel::SetLogged(bool value)
{
    // Called before either field changes, so during the callback IsLogged and GetStatus still give
    // the old values.
    if (IPontalChannelLog* log = Pontal.GetChannelLog()) {
        if (value)
            log->ChannelLogged(*this);
        else
            log->ChannelUnlogged(*this);
    }
    // Unlogging resets the status, overriding any value the log's callback set; logging leaves the
    // status alone.
    if (!value)
        Status = kStatusEnabled;
    Logged = value;
}

void TPontalChannel::SetStatus(std::uint8_t value)
{
    // Unlike SetLogged, the field is stored first, so the log sees the new status on the channel
    // it is handed.
    Status = value;
    if (IPontalChannelLog* log = Pontal.GetChannelLog())
        log->UpdateChannelStatus(*this);
}

void TPontalChannel::WriteToStream(TWriter& writer) const
{
    // The list's reader consumes this identifier before calling CreateFromStream, which therefore
    // starts at the state's first field.
    writer.WriteIdent(QStringLiteral("TPontalChannel"));
    State.WriteToStream(writer);
    writer.WriteBoolean(Logged);
    writer.WriteInteger(Status);
}

}  // namespace ovd
