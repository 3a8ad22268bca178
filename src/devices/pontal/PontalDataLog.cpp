/*
 * Keeps a Pontal's channel rows in the database in line with its logged channels, and samples
 * member values for its data table. Channel notifications are queued as database work at once,
 * except that removals made while the map layout is being edited wait in RemovedInEdit. BeginEdit
 * takes a snapshot, the notifications fill the edit lists, and EndEdit uses them to finish or undo
 * the work before emptying them. CheckChannelTable bypasses the queue and runs on the caller's
 * statement. LogMemberValues samples the member's channels one by one and queues the values found
 * as a single row.
 */
#include "devices/pontal/PontalDataLog.h"

#include "core/DateTime.h"
#include "db/EventLogContext.h"
#include "db/EventLogWriterQI.h"
#include "db/PontalData.h"
#include "db/facade/CheckRpsListQI.h"
#include "db/facade/DBQueuer.h"
#include "devices/framework/PontalChannels.h"
#include "devices/framework/RpsList.h"
#include "devices/framework/ShellState.h"
#include "devices/pontal/PontalChannel.h"
#include "devices/pontal/PontalChannelElement.h"
#include "devices/pontal/PontalParts.h"
#include "mib/MibObject.h"

#include <algorithm>
#include <array>
#include <optional>

namespace ovd {
namespace {

using TRecords = std::vector<TPontalChannelCompleteRecord>;

// Needs records sorted by field name under QString's own case-sensitive order; Insert and Remove
// both search through here and keep that order.
TRecords::iterator LowerBound(TRecords& records, const QString& fieldName)
{
    return std::lower_bound(records.begin(), records.end(), fieldName,
                            [](const TPontalChannelCompleteRecord& r, const QString& name) { return r.ChannelFieldName < name; });
}

void Insert(TRecords& records, const TPontalChannelCompleteRecord& record)
{
    auto it = LowerBound(records, record.ChannelFieldName);
    // A record already listed under the name is overwritten, so a list holds one record per
    // channel and the latest values win.
    if (it != records.end() && it->ChannelFieldName == record.ChannelFieldName)
        *it = record;
    else
        records.insert(it, record);
}

bool Remove(TRecords& records, const QString& fieldName)
{
    auto it = LowerBound(records, fieldName);
    if (it == records.end() || it->ChannelFieldName != fieldName)
        return false;
    records.erase(it);
    return true;
}

// The function-local static is built on first use, so a refresher can be registered without
// depending on the order in which globals are initialised.
std::function<void()>& Refresher()
{
    static std::function<void()> refresher;
    return refresher;
}

}  // namespace

TPontalChannelCompleteRecord TPontalDataLogManager::RecordOf(const TPontalChannel& channel) const
{
    TPontalChannelCompleteRecord record;
    record.ChannelFieldName = channel.GetFieldName();
    record.PontalID = Pontal.RpsId;
    record.RpsID = channel.GetRpsId();
    record.ChannelNumber = channel.GetChannelNumber();
    record.ChannelGroupID = channel.GetGroupNumber();
    record.AlphaLabel = channel.GetAlphaLabel();
    record.Units = channel.GetUnits();
    record.Precision = channel.GetPrecision();
    record.ChannelStatusID = channel.GetStatus();
    record.ChannelTypeID = channel.GetChannelType();
    return record;
}

void TPontalDataLogManager::ChannelLogged(TPontalChannel& channel)
{
    const TPontalChannelCompleteRecord record = RecordOf(channel);
    // Read once, so that both edit branches below act on the same answer.
    const bool editing = IsMapLayoutEditMode();
    if (editing) {
        // Unlogged earlier in this edit: its column is still there.
        if (Remove(RemovedInEdit, record.ChannelFieldName))
            return;
        // Remembered because the add below is queued even during an edit; on a discard, EndEdit
        // needs this list to take the channel out again.
        Insert(AddedInEdit, record);
    }
    GetDBQueuer().AddPontalChannel(record);
    // The snapshot follows the adds as well, which is why a discard has to strip them from it
    // before restoring statuses.
    if (editing)
        Insert(Snapshot, record);
}

void TPontalDataLogManager::ChannelUnlogged(TPontalChannel& channel)
{
    // During an edit the removal is just noted, so the column and its values survive a discard. A
    // channel logged and then unlogged in one edit stands in both AddedInEdit and RemovedInEdit,
    // and is removed whichever way the edit ends.
    if (IsMapLayoutEditMode())
        Insert(RemovedInEdit, RecordOf(channel));
    else
        GetDBQueuer().RemovePontalChannel(Pontal.RpsId, channel.GetFieldName());
}

void TPontalDataLogManager::UpdateChannel(TPontalChannel& channel)
{
    // The update carries no device, type or number: these are part of the field name that
    // identifies the row, so they cannot change under it.
    TPontalChannelUpdateRecord record;
    record.ChannelFieldName = channel.GetFieldName();
    record.ChannelGroupID = channel.GetGroupNumber();
    record.AlphaLabel = channel.GetAlphaLabel();
    record.Units = channel.GetUnits();
    record.Precision = channel.GetPrecision();
    record.ChannelStatusID = channel.GetStatus();
    GetDBQueuer().UpdatePontalChannel(record);
}

void TPontalDataLogManager::UpdateChannelStatus(TPontalChannel& channel)
{
    GetDBQueuer().UpdatePontalChannelStatus({channel.GetFieldName(), channel.GetStatus()});
}

void TPontalDataLogManager::BeginEdit()
{
    // AddedInEdit and RemovedInEdit are not touched here; they start empty because EndEdit clears
    // them, so each edit has to be closed before the next one begins.
    Snapshot.clear();
    if (const TPontalChannelElement* channels = Pontal.GetChannelElement())
        for (int i = 0; i < channels->GetChannelCount(); ++i)
            if (channels->GetChannel(i)->IsLogged())
                Insert(Snapshot, RecordOf(*channels->GetChannel(i)));
}

// Saving and discarding are mirror images. Adds went to the queue during the edit and removals did
// not, so a save has removals left to send, while a discard has adds to take back.
void TPontalDataLogManager::EndEdit(bool commit, const QStringList& deletedRpsIds)
{
    TDBQueuer& queuer = GetDBQueuer();
    if (commit) {
        for (const TPontalChannelCompleteRecord& record : RemovedInEdit)
            queuer.RemovePontalChannel(Pontal.RpsId, record.ChannelFieldName);
        if (!deletedRpsIds.isEmpty())
            queuer.SyncPontalChannels(Pontal.RpsId, deletedRpsIds);
    } else {
        // RemovedInEdit needs no work in this branch, since none of its removals was ever queued.
        for (const TPontalChannelCompleteRecord& record : AddedInEdit) {
            queuer.RemovePontalChannel(Pontal.RpsId, record.ChannelFieldName);
            // Without this the loop below would queue a status update for a channel whose removal
            // has just been queued.
            Remove(Snapshot, record.ChannelFieldName);
        }
        // Puts back the statuses recorded by BeginEdit, overriding status updates queued while the
        // edit was open.
        for (const TPontalChannelCompleteRecord& record : Snapshot)
            queuer.UpdatePontalChannelStatus({record.ChannelFieldName, record.ChannelStatusID});
    }
    Snapshot.clear();
    AddedInEdit.clear();
    RemovedInEdit.clear();
}

namespace {

// The event of a logged channel added to the database by the check.
constexpr std::uint8_t kLoggedChannelChangeEvent = 19;
constexpr std::uint8_t kAddedToDatabase = 0;

// The event written inline, in the check's transaction.
class TCheckedChannelEvent : public TLoggedChannelChangeQI {
public:
    using TLoggedChannelChangeQI::TLoggedChannelChangeQI;
    // Runs the insert on the statement passed in, so the event is committed or rolled back
    // together with the row it reports.
    void WriteWith(TIBSQL& sql) { DoQuery(sql); }
};

// The status is left out on purpose of the comparison: for a description the channel in memory
// wins, while for a status CheckChannelTable takes the row's value into memory.
bool SameDescription(const TPontalChannel& channel, const TPontalChannelCompleteRecord& row)
{
    return channel.GetGroupNumber() == row.ChannelGroupID && channel.GetAlphaLabel() == row.AlphaLabel
           && channel.GetPrecision() == row.Precision && channel.GetUnits() == row.Units;
}

}  // namespace

// Works in two passes over rows read once at the start. The first goes through the logged channels
// and adds or updates their rows; the second goes through the rows and adjusts the channels,
// creates missing ones, or removes rows whose device is gone.
void TPontalDataLogManager::CheckChannelTable(TIBSQL& sql)
{
    TPontalChannelElement* channels = Pontal.GetChannelElement();
    if (!channels)
        return;
    // A Pontal that belongs to a list looks its devices up there, and one without an owner falls
    // back to the global list.
    const TRpsList& devices = Pontal.OwnerList() ? *Pontal.OwnerList() : GetRpsList();
    TPontalChannelCompleteReadQI rows(Pontal.RpsId);
    rows.DoQuery(sql);

    for (int i = 0; i < channels->GetChannelCount(); ++i) {
        const TPontalChannel& channel = *channels->GetChannel(i);
        if (!channel.IsLogged())
            continue;
        const TPontalChannelCompleteRecord* row = rows.FindRecord(channel.GetFieldName());
        if (!row) {
            // A channel whose device is not in the list gets no new row; the second pass would
            // remove such a row at the next check.
            if (!devices.FindRps(channel.GetRpsId()))
                continue;
            TPontalAddChannelQI(RecordOf(channel)).DoQuery(sql);
            TCheckedChannelEvent event(Pontal.RpsId, kLoggedChannelChangeEvent, NowDateTime(), GetLoggedOnUserName(),
                                         channel.GetAlphaLabel(), kAddedToDatabase, channel.GetChannelNumber(),
                                         channel.GetChannelType(), channel.GetRpsId());
            event.GroupId = channel.GetGroupNumber();
            event.WriteWith(sql);
        } else if (!SameDescription(channel, *row)) {
            TPontalUpdateChannelQI({channel.GetFieldName(), channel.GetGroupNumber(), channel.GetAlphaLabel(),
                                    channel.GetUnits(), channel.GetPrecision(), channel.GetStatus()})
                .DoQuery(sql);
        }
    }

    // The loop runs over the rows and not the channels, so channels added on the way do not
    // disturb the index.
    for (int i = 0; i < rows.GetCount(); ++i) {
        const TPontalChannelCompleteRecord& row = rows.GetRecord(i);
        if (TPontalChannel* channel = channels->FindChannelByFieldName(row.ChannelFieldName)) {
            // A row in the table means the channel is logged, so the flag in memory follows the
            // database.
            if (!channel->IsLogged())
                channel->SetLoggedValue(true);
            if (channel->GetStatus() != row.ChannelStatusID)
                channel->SetStatusValue(row.ChannelStatusID);
        } else if (devices.FindRps(row.RpsID)) {
            // The lookup above found no channel of this name, which matters because
            // AddChannelFromRecord raises on a duplicate.
            channels->AddChannelFromRecord(row);
        } else {
            TPontalRemoveChannelQI(Pontal.RpsId, row.ChannelFieldName).DoQuery(sql);
        }
    }
}

// The result lies between 155 and 158: 1 gives 156, 2 and 5 share 157, 3 gives 158, and a value
// without a case, such as 0 or 4, gives 155.
int MapStateCode(int value)
{
    switch (value) {
    case 1:
        return 156;
    case 2:
    case 5:
        return 157;
    case 3:
        return 158;
    default:
        return 155;
    }
}

namespace {

bool StoresBoolean(const TMibObject& obj)
{
    // An object without a spec counts as not boolean, so callers read its integer value.
    return obj.GetSpec() && obj.GetSpec()->GetSysType() == TSysType::stBoolean;
}

bool IsActiveAlarmText(const QString& text)
{
    static const std::array<const char*, 5> active = {"alarm-active", "Active-Major", "Active-Minor", "Active-Critical",
                                                      "Active-Warning"};
    // The whole text has to match, apart from case: ACTIVE-MAJOR counts as active, but the same
    // words with anything added do not.
    return std::any_of(active.cbegin(), active.cend(),
                       [&text](const char* a) { return text.compare(QLatin1String(a), Qt::CaseInsensitive) == 0; });
}

// The set value object, or none (the channel is skipped).
std::optional<const TMibObject*> SetValue(const TMibObject* obj)
{
    // A missing object and one not yet polled are treated alike, so callers test a single
    // condition and then need no null check.
    if (!obj || !obj->GetValueIsSet())
        return std::nullopt;
    return obj;
}

// The value the channel is logged with, by the first kind interface it offers; none while the value
// has not been polled.
std::optional<TPontalDataWrittenField> SampleChannel(const IChannel& live, bool stateCodes)
{
    TPontalDataWrittenField field;
    field.ChannelType = live.GetChannelType();
    field.StorageKind = ChannelTypeStoresFloat(field.ChannelType) ? TPontalDataWrittenField::skFloat
                                                                  : TPontalDataWrittenField::skInteger;
    // Both value members are filled whatever the storage kind, so the field is complete for either
    // kind of column. The lambda returns a copy of the field.
    const auto integer = [&field](int value) {
        field.IntegerValue = value;
        field.FloatValue = value;
        field.Set = true;
        return field;
    };
    const auto real = [&field](float value) {
        field.FloatValue = value;
        // The cast drops the fraction towards zero: 2.9 is kept as 2 and -2.9 as -2.
        field.IntegerValue = static_cast<int>(value);
        field.Set = true;
        return field;
    };
    if (const auto* input = dynamic_cast<const IDigitalInputChannel*>(&live)) {
        const auto obj = SetValue(input->GetValueObject());
        if (!obj)
            return std::nullopt;
        // Tested before the boolean case, so with state codes a boolean object is mapped from its
        // integer value too.
        if (stateCodes)
            return integer(MapStateCode((*obj)->GetIntegerValue()));
        return integer(StoresBoolean(**obj) ? ((*obj)->GetBooleanValue() ? 1 : 0) : (*obj)->GetIntegerValue());
    }
    if (const auto* output = dynamic_cast<const IDigitalOutputChannel*>(&live)) {
        const auto obj = SetValue(output->GetValueObject());
        if (!obj)
            return std::nullopt;
        // The offset keeps an output apart from its plain value: 1 is logged as 11 with state
        // codes and as 1 without.
        return integer((*obj)->GetIntegerValue() + (stateCodes ? 10 : 0));
    }
    if (const auto* alarm = dynamic_cast<const IAlarmChannel*>(&live)) {
        const auto obj = SetValue(alarm->GetValueObject());
        if (!obj)
            return std::nullopt;
        // An alarm is logged as 2 when active and 1 otherwise, so a sampled alarm never yields 0.
        return integer(IsActiveAlarmText((*obj)->GetValueAsString()) ? 2 : 1);
    }
    if (const auto* state = dynamic_cast<const IDigitalStateChannel*>(&live)) {
        const auto obj = SetValue(state->GetValueObject());
        if (!obj)
            return std::nullopt;
        return integer((*obj)->GetIntegerValue());
    }
    if (const auto* state = dynamic_cast<const IAnalogStateChannel*>(&live)) {
        const auto obj = SetValue(state->GetValueObject());
        if (!obj)
            return std::nullopt;
        if (stateCodes)
            return integer(MapStateCode((*obj)->GetIntegerValue()));
        // A boolean analogue state is logged as 2 for true and 3 for false, unlike a digital
        // input, which gives 1 and 0.
        return integer(StoresBoolean(**obj) ? ((*obj)->GetBooleanValue() ? 2 : 3) : (*obj)->GetIntegerValue());
    }
    // The remaining kinds share the reading at the end. A channel offering none of the interfaces
    // is logged as a set 0 rather than skipped, whereas a known kind without a polled value is
    // left out.
    const TMibObject* realObject = nullptr;
    if (const auto* frequency = dynamic_cast<const IFrequencyInputChannel*>(&live))
        realObject = frequency->GetValueObject();
    else if (const auto* analogOutput = dynamic_cast<const IAnalogOutputChannel*>(&live))
        realObject = analogOutput->GetValueObject();
    else if (const auto* analogInput = dynamic_cast<const IAnalogInputChannel*>(&live))
        realObject = analogInput->GetValueObject();
    else
        return real(0);
    const auto obj = SetValue(realObject);
    if (!obj)
        return std::nullopt;
    return real((*obj)->GetRealValue());
}

}  // namespace

void TPontalDatalogElement::LogMemberValues(IPontalChannelSource& member)
{
    const TPontalChannelElement* channels = Pontal.GetChannelElement();
    if (!channels)
        return;
    const int rpsId = member.GetRpsId();
    // Stays false when the member is not found or has no identity, and the values are then logged
    // without mapping.
    bool stateCodes = false;
    for (int i = 0; i < Pontal.GetMemberCount(); ++i) {
        // The member is matched by address, since the model sits in the Pontal's own member entry
        // and not in the source passed in.
        if (Pontal.GetMemberSource(i) == &member && Pontal.GetMember(i)->Identity) {
            const TMonitorType model = Pontal.GetMember(i)->Identity->MonitorType;
            stateCodes = model == TMonitorType::Hesta || model == TMonitorType::Eskel || model == TMonitorType::Kemba;
        }
    }
    std::vector<TPontalDataWrittenField> fields;
    for (int i = 0; i < channels->GetChannelCount(); ++i) {
        const TPontalChannel& channel = *channels->GetChannel(i);
        // Availability has to be tested here because the live channel is dereferenced just below.
        if (channel.GetRpsId() != rpsId || !channel.IsAvailable() || !channel.IsLogged()
            || channel.GetStatus() != TPontalChannel::kStatusEnabled)
            continue;
        // A channel with no polled value adds no field, and the others in the row are still
        // logged.
        if (std::optional<TPontalDataWrittenField> field = SampleChannel(*channel.GetLiveChannel(), stateCodes)) {
            field->ColumnName = channel.GetFieldName();
            fields.push_back(std::move(*field));
        }
    }
    // All fields share one time stamp, taken when the row is queued. With no field found, no row
    // is queued.
    if (!fields.empty())
        GetDBQueuer().AddPontalDataRecord(Pontal.RpsId, std::move(fields), NowDateTime());
}

void SetPontalDataLogViewsRefresher(std::function<void()> refresher)
{
    // A later registration replaces the earlier one, and an empty function switches the refresh
    // off.
    Refresher() = std::move(refresher);
}

void RefreshPontalDataLogViews()
{
    // Calling an empty std::function would throw, so a refresh before registration does nothing.
    if (Refresher())
        Refresher()();
}

}  // namespace ovd
