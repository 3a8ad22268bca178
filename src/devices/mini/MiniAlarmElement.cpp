/*
 * Decides after each alarm-state poll whether a Mini's session goes on with another command or is
 * merely stamped as received, and keeps the device's alarms in its own list or in that of its
 * Pontal. AlarmStateAvailable drives the polling side by comparing the current configuration CRC
 * with the remembered one. The other methods find, create, move and drop alarms; those on a Pontal
 * carry this device's RpsId, which is how they are told from other members' alarms. The element
 * registers itself with the device for as long as it lives.
 */
#include "devices/mini/MiniAlarmElement.h"

#include "alarms/Alarm.h"
#include "devices/framework/AlarmServices.h"
#include "devices/framework/PollingManager.h"
#include "devices/mini/MiniDataAgeElement.h"
#include "devices/mini/MiniPontal.h"
#include "devices/mini/MiniRps.h"
#include "polling/OvdCommands.h"

namespace ovd {
namespace {

// The session kind has to be set before AddCommand, because ownership of the command moves away
// there.
template <class TCommand>
void QueueAlarmCommand(TMiniRps& rps)
{
    auto command = std::make_unique<TCommand>();
    command->SessionKind = skAlarmCommand;
    rps.AddCommand(std::move(command));
}

}  // namespace

TMiniAlarmElement::TMiniAlarmElement(TMiniRps& rps)
    : TMiniElement(rps),
      OwnAlarms(std::make_unique<TRpsAlarmList>()),
      CommsLostAlarm(std::make_unique<TRemoteCommsAlarm>(rps, *OwnAlarms))
{
    rps.FAlarmElement = this;
}

TMiniAlarmElement::~TMiniAlarmElement()
{
    // Cleared only if it still points here, so an element that has registered since is not
    // unhooked.
    if (Rps.FAlarmElement == this)
        Rps.FAlarmElement = nullptr;
    CommsLostAlarm.reset();
    OwnAlarms.reset();
}

void TMiniAlarmElement::AlarmStateAvailable()
{
    // The first state never asks for a full poll and leaves the CRC alone; remembering it starts
    // with the second state.
    if (!FirstAlarmStateSeen) {
        FirstAlarmStateSeen = true;
        // With alarms to read, the alarm connector's session goes on with a command.
        if (HasMonitorAlarms() || HasSystemAlarms())
            QueueAlarmToken();
        else
            StampAlarmPoll();
        return;
    }
    // Has to come before the comparison, or the initial 0 would pass for a changed configuration.
    // If 500 is remembered here and a later state brings 612, each state asks for a full poll
    // until ConfigCrcReset stores 612.
    RememberConfigCrcOnce();
    // The new configuration is taken as known once it has been read (ConfigCrcReset): a full poll
    // that fails is asked for again.
    if (ConfigCrcChanged() || HasMonitorAlarms() || HasSystemAlarms())
        RequestFullPoll();
    else
        StampAlarmPoll();
}

void TMiniAlarmElement::ConfigCrcReset()
{
    StoreConfigCrc();
    ConfigCrcKnown = true;
}

void TMiniAlarmElement::QueueAlarmToken()
{
    QueueAlarmCommand<TCTokenCommand>(Rps);
}

void TMiniAlarmElement::RequestFullPoll()
{
    QueueAlarmCommand<TCForceDataPoll>(Rps);
}

void TMiniAlarmElement::StampAlarmPoll()
{
    if (Rps.DataAgeElement)
        Rps.DataAgeElement->AlarmStateReceived();
}

int TMiniAlarmElement::GetConfigCrc() const
{
    return Rps.PollingManager ? Rps.PollingManager->GetConfigCrc() : 0;
}

// Unlike ConfigCrcReset, this leaves a CRC that is already known alone, so a change stays visible
// until the configuration has been read.
void TMiniAlarmElement::RememberConfigCrcOnce()
{
    if (ConfigCrcKnown)
        return;
    StoreConfigCrc();
    ConfigCrcKnown = true;
}

TRps* TMiniAlarmElement::MemberPontalRps() const
{
    const auto* member = dynamic_cast<const TMiniPontal*>(&Rps);
    return member && member->Pontal ? member->Pontal->GetPontalRps() : nullptr;
}

TRpsAlarmList* TMiniAlarmElement::MemberPontalAlarms() const
{
    TRps* pontal = MemberPontalRps();
    return pontal ? pontal->GetRpsAlarmList() : nullptr;
}

TSystemAlarm* TMiniAlarmElement::FindMemberAlarm(int alarmId) const
{
    if (TSystemAlarm* own = OwnAlarms->FindSystemAlarm(alarmId))
        return own;
    TRpsAlarmList* pontal = MemberPontalAlarms();
    return pontal ? pontal->FindPontalAlarm(alarmId, Rps.RpsId) : nullptr;
}

std::unique_ptr<TSystemAlarm> TMiniAlarmElement::NewMemberAlarm(int alarmId, const QString& description, int group) const
{
    std::unique_ptr<TSystemAlarm> alarm;
    TRps* pontal = MemberPontalRps();
    // The alarm is raised on the Pontal's device but carries this device's RpsId, which
    // FindMemberAlarm and TakeAlarmsFromPontal match on. The group is set here, before the alarm
    // is activated.
    if (pontal && group != 0) {
        auto pontalAlarm = std::make_unique<TPontalAlarm>(*pontal, alarmId, Rps.RpsId);
        pontalAlarm->SetGroupId(group);
        alarm = std::move(pontalAlarm);
    } else {
        alarm = std::make_unique<TSystemAlarm>(Rps, alarmId);
    }
    alarm->SetDescription(description);
    return alarm;
}

// If activation throws before the alarm is listed, the unique_ptr still frees it. The pointer
// returned does not own the alarm.
TSystemAlarm* TMiniAlarmElement::ActivateNew(std::unique_ptr<TSystemAlarm> alarm, bool notify)
{
    TSystemAlarm* listed = alarm.get();
    try {
        listed->Activate(true, -1, notify);
    } catch (...) {
        // Once listed, the lists own it even when a party that heard of it failed.
        if (listed->InList())
            (void)alarm.release();
        throw;
    }
    return alarm.release();
}

void TMiniAlarmElement::TakeAlarmsFromPontal(TRpsAlarmList& list, const std::function<void(const TMovedAlarm&)>& replay)
{
    // Clearing, removing and replaying can each shorten the list, by more than one entry perhaps,
    // so the walk runs backwards and checks the index again.
    for (int i = list.GetCount() - 1; i >= 0; --i) {
        if (i >= list.GetCount())
            continue;
        auto* alarm = dynamic_cast<TPontalAlarm*>(list.GetAlarm(i));
        if (!alarm || alarm->MemberRpsId() != Rps.RpsId || alarm->AlarmId() < 1)
            continue;
        // Copied, along with the active flag, before Deactivate, which may take the alarm off the
        // list. From there on the old pointer is not used; the list is searched again by
        // identifier.
        const TMovedAlarm moved{alarm->AlarmId(), alarm->Severity(), alarm->DeviceDescription(), alarm->GroupId()};
        const bool wasActive = alarm->IsActive();
        if (wasActive) {
            alarm->SetDeactivationTime(NowDateTime());
            alarm->Deactivate(true, -1);
        }
        // Still listed when it waits for acknowledgement.
        if (TPontalAlarm* left = list.FindPontalAlarm(moved.AlarmId, Rps.RpsId))
            left->RemoveAndFree();
        // An active one is raised again by the next reconciliation while its state stays active.
        if (!wasActive)
            replay(moved);
    }
}

void TMiniAlarmElement::DropEarlierAlarms(TRpsAlarmList* pontalList)
{
    // Leaves early so that no update batch is opened when there is nothing to remove.
    if (OwnAlarms->GetCount() == 0 && (!pontalList || pontalList->GetCount() == 0))
        return;
    const TAlarmUpdateBatch batch;
    for (TRpsAlarmList* list : {OwnAlarms.get(), pontalList}) {
        // A null Pontal list starts the index at -1, so its loop doesn't run.
        for (int i = list ? list->GetCount() - 1 : -1; i >= 0; --i) {
            if (i >= list->GetCount())
                continue;
            TAlarm* alarm = list->GetAlarm(i);
            const auto* member = dynamic_cast<const TPontalAlarm*>(alarm);
            // Everything in the own list belongs to this device; on the Pontal's list the member's
            // RpsId decides. Alarms with identifiers below 1 stay in both.
            const bool ours = list == OwnAlarms.get() || (member && member->MemberRpsId() == Rps.RpsId);
            if (ours && alarm->AlarmId() >= 1)
                alarm->RemoveAndFree();
        }
    }
}

}  // namespace ovd
