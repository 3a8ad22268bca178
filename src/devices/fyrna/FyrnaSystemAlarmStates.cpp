/*
 * Runs one system-alarm cycle as a chain of states, in which Enter does the work and then either
 * changes state or queues a read and waits for its answer. The summary check decides between
 * stopping, clearing and a full pass; a full pass refreshes the configuration view, reads what is
 * missing and ends in TSAProcessAlarms. The states share SystemStates, whose cells are filled by
 * TSAUploadActive, used up while reconciling and unset again in TSAIdle. The latest event and
 * configuration CRC stored after reconciling let a later poll end early.
 */
#include "devices/fyrna/FyrnaSystemAlarmStates.h"

#include "core/DateTime.h"
#include "core/Translations.h"
#include "devices/framework/AlarmServices.h"
#include "devices/framework/Rps.h"
#include "devices/fyrna/FyrnaAlarmConfigElement.h"
#include "mib/MibObject.h"

namespace ovd {
namespace {

constexpr int kActive = 2;
constexpr int kNoAlarm = 1;
constexpr int kEnabled = 20;
constexpr int kDisabled = 21;
constexpr int kUrgent = 210;
constexpr int kNonUrgent = 211;
constexpr int kRelease4 = 3;

bool Bit(const TBitField& bits, int k)
{
    // A position outside the field reads as not set, so a short or empty bit field needs no check
    // by the caller.
    return k >= 0 && k < static_cast<int>(bits.size()) && bits[static_cast<size_t>(k)];
}

TBitField BitsOf(const TMibObject* obj)
{
    return obj ? obj->GetBitFieldReversed() : TBitField{};
}

void SetIfPresent(TMibObject* obj, int value)
{
    if (obj)
        obj->SetIntegerValue(value);
}

}  // namespace

// --- Idle

void TSAIdle::Enter()
{
    for (const auto& [key, state] : Element.SystemStates)
        FyrnaMarkUnset(state->State);
}

void TSAIdle::Poll()
{
    Element.ChangeSystemState<TSACheckSummary>();
}

// --- Check summary

void TSACheckSummary::Enter()
{
    TFyrnaAlarmStateElement& e = Element;
    const bool active = e.HasActiveAlarms(TFyrnaAlarmClass::System);
    enum { Idle, CheckCrc, Clear } next = CheckCrc;
    if (e.IsPacked()) {
        // The packed field shows the active alarms directly, so neither event nor CRC is compared:
        // one set bit leads to a full pass, and none set leads to clearing if alarms are still
        // active here.
        const TBitField bits = BitsOf(e.SystemAlarmStates);
        if (std::find(bits.begin(), bits.end(), true) != bits.end())
            next = CheckCrc;
        else
            next = active ? Clear : Idle;
    } else if (const std::optional<std::uint32_t> latest = e.CurrentLatestEvent();
               latest && latest == e.SystemLatestEvent && e.SystemConfigCrc == e.GetConfigCrc()) {
        // Same event and same CRC as when Reconcile last finished, so another pass would find
        // nothing new. A device without a latest event never gets here and is judged by its
        // summaries.
        next = Idle;
    } else {
        // Both summaries must hold 1. With urgent at 1 and non-urgent at 2 the full pass is taken,
        // whether or not alarms are active here.
        const bool noneReported = FyrnaHolds(e.UrgentSummary, kNoAlarm) && FyrnaHolds(e.NonUrgentSummary, kNoAlarm);
        if (active)
            next = noneReported ? Clear : CheckCrc;
        else
            next = noneReported ? Idle : CheckCrc;
    }
    switch (next) {
    case Idle:
        e.AlarmStateReceived();
        // Alarms that stay active still get their analog values refreshed although no alarm is
        // processed.
        if (active)
            e.RequestAnalogRefresh();
        e.ChangeSystemState<TSAIdle>();
        break;
    case Clear:
        e.ChangeSystemState<TSAClearAlarms>();
        break;
    case CheckCrc:
        // Without the configuration no alarm read could be raised and every listed one would be
        // cleared: the state stays unprocessed for the first alarm state after the configuration poll.
        if (e.SystemAlarmsKnown())
            e.ChangeSystemState<TSACheckConfigCRC>();
        else
            e.ChangeSystemState<TSAIdle>();
        break;
    }
}

// --- Check configuration CRC

void TSACheckConfigCRC::Enter()
{
    // Must come before the question below, since the refresh settles which configuration the view
    // shows. Only a snapshot needs its enabled states uploaded first.
    Element.ConfigView().Refresh();
    if (Element.ConfigView().IsSnapshot())
        Element.ChangeSystemState<TSAUploadEnabled>();
    else
        Element.ChangeSystemState<TSAUploadActive>();
}

// --- Upload enabled

void TSAUploadEnabled::Enter()
{
    TFyrnaAlarmConfigProxyForState& view = Element.ConfigView();
    const int count = view.GetSystemAlarmCount();
    // Without system alarms there is nothing to enable.
    TFyrnaSystemAlarmConfig* first = view.GetSystemAlarmConfig(0);
    // The first status stands for the whole list, because both branches below handle the statuses
    // together. Once it is set this stage is skipped.
    if (count == 0 || !first || (first->Status && first->Status->GetValueIsSet())) {
        Element.ChangeSystemState<TSAUploadActive>();
        return;
    }
    if (Element.IsPacked()) {
        // Bit i-1 urgent, else bit N+i-1 non-urgent, else disabled.
        const TBitField bits = BitsOf(view.ConfigurationInfo());
        for (int i = 1; i <= count; ++i) {
            TFyrnaSystemAlarmConfig* config = view.GetSystemAlarmConfig(i - 1);
            if (!config)
                continue;
            // With 10 alarms, alarm 3 is urgent by bit 2 and non-urgent by bit 12. Urgent wins if
            // both are set, and with neither the alarm is disabled.
            const bool urgent = Bit(bits, i - 1);
            SetIfPresent(config->Status, urgent || Bit(bits, count + i - 1) ? kEnabled : kDisabled);
            SetIfPresent(config->Urgency, urgent ? kUrgent : kNonUrgent);
        }
        Element.ChangeSystemState<TSAUploadActive>();
        return;
    }
    for (int i = 0; i < count; ++i) {
        if (TFyrnaSystemAlarmConfig* config = view.GetSystemAlarmConfig(i); config && config->Status)
            Read.Objects.Add(config->Status);
    }
    // The handle and the pending mark identify the answer that belongs to this read.
    Read.Handle = Element.QueueRead(Read.Objects, 1, true);
    Read.Pending = true;
}

void TSAUploadEnabled::ReadDone()
{
    Element.ChangeSystemState<TSAUploadActive>();
}

// --- Upload active

void TSAUploadActive::Enter()
{
    if (Element.IsPacked()) {
        const TBitField bits = BitsOf(Element.SystemAlarmStates);
        for (int k = 0; k < static_cast<int>(bits.size()); ++k) {
            // Bit 0 is alarm 1. Clear bits write nothing: their cells are still unset from TSAIdle
            // and so count as inactive.
            if (bits[static_cast<size_t>(k)])
                SetIfPresent(Element.FindOrCreateSystemState(k + 1).State, kActive);
        }
        // No command was queued, so no answer will come to move the machine on.
        ReadDone();
        return;
    }
    TFyrnaAlarmConfigProxyForState& view = Element.ConfigView();
    for (int n = 1; n <= view.GetSystemAlarmCount(); ++n) {
        TFyrnaSystemAlarmConfig* config = view.GetSystemAlarmConfig(n - 1);
        // A disabled alarm is not asked for. Its cell stays unset, and an alarm still active under
        // its number is cleared when reconciling.
        if (!config || !config->IsEnabled())
            continue;
        if (TMibObject* state = Element.FindOrCreateSystemState(n).State)
            Read.Objects.Add(state);
    }
    if (Read.Objects.Count() == 0) {
        ReadDone();
        return;
    }
    Read.Handle = Element.QueueRead(Read.Objects, 0, true);
    Read.Pending = true;
}

void TSAUploadActive::ReadDone()
{
    // Only a snapshot can lack the groups and names of the active alarms.
    if (Element.ConfigView().IsSnapshot())
        Element.ChangeSystemState<TSAUploadDetails>();
    else
        Element.ChangeSystemState<TSAProcessAlarms>();
}

// --- Upload details

void TSAUploadDetails::Enter()
{
    // Values the snapshot already holds are not requested again, so a later cycle may need no read
    // here at all.
    auto addUnset = [](TFyrnaAlarmRead& read, TMibObject* obj) {
        if (obj && !obj->GetValueIsSet())
            read.Objects.Add(obj);
    };
    for (const auto& [key, state] : Element.SystemStates) {
        if (!state->IsActive())
            continue;
        TFyrnaSystemAlarmConfig* config = Element.ConfigView().GetSystemAlarmConfig(state->AlarmNumber - 1);
        if (!config)
            continue;
        addUnset(Groups, config->Group);
        addUnset(Labels, config->Label);
        addUnset(Labels, config->Urgency);
    }
    if (Groups.Objects.Count() == 0 && Labels.Objects.Count() == 0) {
        Element.ChangeSystemState<TSAProcessAlarms>();
        return;
    }
    // Both are queued before either can answer.
    if (Groups.Objects.Count() > 0) {
        Groups.Handle = Element.QueueRead(Groups.Objects, 1, true);
        Groups.Pending = true;
    }
    if (Labels.Objects.Count() > 0) {
        Labels.Handle = Element.QueueRead(Labels.Objects, 2, true);
        Labels.Pending = true;
    }
}

void TSAUploadDetails::CommandSucceeded(TCommandHandle handle)
{
    bool mine = false;
    for (TFyrnaAlarmRead* read : {&Groups, &Labels}) {
        if (read->Pending && read->Handle == handle) {
            read->Pending = false;
            mine = true;
        }
    }
    // Moves on only after the last outstanding answer. If the groups arrive first, Labels is still
    // pending and the state waits; a command of someone else changes nothing.
    if (mine && !Groups.Pending && !Labels.Pending)
        Element.ChangeSystemState<TSAProcessAlarms>();
}

void TSAUploadDetails::CommandFailed(TCommandHandle handle)
{
    bool mine = false;
    for (TFyrnaAlarmRead* read : {&Groups, &Labels}) {
        if (read->Pending && read->Handle == handle) {
            // Unmarked first, so that Stop cancels only the other read, if that is still
            // outstanding.
            read->Pending = false;
            mine = true;
        }
    }
    if (!mine)
        return;
    Stop();
}

void TSAUploadDetails::Stop()
{
    for (TFyrnaAlarmRead* read : {&Groups, &Labels}) {
        if (read->Pending)
            Element.CancelRead(*read);
    }
    Element.ChangeSystemState<TSAIdle>();
}

// --- Process alarms

void TSAProcessAlarms::Reconcile()
{
    TRpsAlarmList& own = Element.GetAlarmList();
    // Runs backwards because ReconcileAlarm can remove the alarm at hand. The check inside covers
    // a list that has shrunk by more than one.
    for (int i = own.GetCount() - 1; i >= 0; --i) {
        if (i >= own.GetCount())
            continue;
        auto* alarm = dynamic_cast<TSystemAlarm*>(own.GetAlarm(i));
        if (alarm && alarm->AlarmId() >= 1)
            ReconcileAlarm(*alarm);
    }
    if (TRps* pontal = Element.PontalRps(); pontal && pontal->GetRpsAlarmList()) {
        TRpsAlarmList& list = *pontal->GetRpsAlarmList();
        for (int i = list.GetCount() - 1; i >= 0; --i) {
            if (i >= list.GetCount())
                continue;
            auto* alarm = dynamic_cast<TPontalAlarm*>(list.GetAlarm(i));
            // The Pontal's list can also hold alarms of other members, so only those carrying this
            // device's id are touched.
            if (alarm && alarm->MemberRpsId() == Element.Rps().RpsId && alarm->AlarmId() >= 1)
                ReconcileAlarm(*alarm);
        }
    }
    // Has to follow both loops: they unset the state of an alarm that already exists, and what is
    // still active then needs a new alarm.
    RaiseNewAlarms();
    // Stored last, so a cycle that stopped earlier leaves the old values and the next poll does
    // not take it for done.
    Element.SystemLatestEvent = Element.CurrentLatestEvent();
    Element.SystemConfigCrc = Element.GetConfigCrc();
}

void TSAProcessAlarms::ReconcileAlarm(TSystemAlarm& alarm)
{
    auto clear = [&alarm] {
        // An alarm that has already ended keeps its original deactivation time.
        if (!alarm.IsActive())
            return;
        alarm.SetDeactivationTime(NowDateTime());
        alarm.Deactivate(true, -1);
    };
    TFyrnaSystemAlarmState* state = Element.FindSystemState(alarm.AlarmId());
    if (!state) {
        clear();
        return;
    }
    TFyrnaSystemAlarmConfig* config = Element.ConfigView().GetSystemAlarmConfig(alarm.AlarmId() - 1);
    if (!state->IsActive() || !config) {
        clear();
        FyrnaMarkUnset(state->State);
        return;
    }
    const int group = config->GetGroup();
    const bool urgencyChanged = config->IsUrgent() != alarm.IsUrgent();
    // The alarm can be kept when group and urgency are unchanged; a new name is only a correction
    // to it.
    if (group == alarm.GroupId() && !urgencyChanged) {
        const QString name = config->GetName();
        if (name != alarm.DeviceDescription()) {
            // The old name goes into the note before SetDescription replaces it. New note lines
            // are put above the existing ones.
            alarm.SetNote(TranslateFormat(QStringLiteral("* Alarm name changed from :%s"), {alarm.DeviceDescription()})
                          + QStringLiteral("\r\n") + alarm.Note());
            alarm.SetDescription(name);
        }
        if (!alarm.IsActive()) {
            FRaised = true;
            alarm.SetActivationTime(NowDateTime());
            alarm.Activate(true, -1, true);
        }
        // Marks the state as used. A second alarm with the same number would now find it inactive
        // and be cleared, and RaiseNewAlarms raises no duplicate.
        FyrnaMarkUnset(state->State);
        return;
    }
    // The state stays active, so a new alarm with the new urgency and group is raised below.
    QString note = alarm.Note();
    if (urgencyChanged)
        note = TranslateText(QStringLiteral("* Alarm urgency changed")) + QStringLiteral("\r\n") + note;
    // Added after the urgency line and therefore above it when both have changed.
    if (group != alarm.GroupId())
        note = TranslateFormat(QStringLiteral("* Alarm group changed to :%d"), {group}) + QStringLiteral("\r\n") + note;
    alarm.SetNote(note);
    // The note must be written before this, as the alarm may no longer exist afterwards. An
    // inactive one is removed without a new deactivation time.
    if (alarm.IsActive()) {
        alarm.SetDeactivationTime(NowDateTime());
        alarm.DeactivateAndRemove(true, -1);
    } else {
        alarm.RemoveAndFree();
    }
}

void TSAProcessAlarms::RaiseNewAlarms()
{
    TRps& rps = Element.Rps();
    TRps* pontal = Element.Device().GetRelease() == kRelease4 ? Element.PontalRps() : nullptr;
    for (const auto& [key, state] : Element.SystemStates) {
        TFyrnaSystemAlarmConfig* config = Element.ConfigView().GetSystemAlarmConfig(state->AlarmNumber - 1);
        if (state->IsActive() && config) {
            const int group = config->GetGroup();
            std::unique_ptr<TSystemAlarm> alarm;
            // On release code 3 an alarm in group 2 is filed with the Pontal under this device's
            // id, while one in group 0 stays in the device's own list.
            if (pontal && group != 0)
                alarm = std::make_unique<TPontalAlarm>(*pontal, state->AlarmNumber, rps.RpsId);
            else
                alarm = std::make_unique<TSystemAlarm>(rps, state->AlarmNumber);
            alarm->SetDescription(config->GetName());
            alarm->SetGroupId(group);
            alarm->SetUrgent(config->IsUrgent());
            alarm->SetActivationTime(NowDateTime());
            alarm->Activate(true, -1, true);
            // The lists own it now.
            (void)alarm.release();
            FRaised = true;
        }
        // Also done for states that raised nothing, so the next cycle does not start with old
        // values.
        FyrnaMarkUnset(state->State);
    }
}

}  // namespace ovd
