#include "devices/mini/MiniAlarmElement.h"

#include "devices/framework/PollingManager.h"
#include "devices/mini/MiniDataAgeElement.h"
#include "devices/mini/MiniRps.h"
#include "polling/OvdCommands.h"

namespace ovd {
namespace {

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
}

TMiniAlarmElement::~TMiniAlarmElement()
{
    CommsLostAlarm.reset();
    OwnAlarms.reset();
}

void TMiniAlarmElement::AlarmStateAvailable()
{
    if (!FirstAlarmStateSeen) {
        FirstAlarmStateSeen = true;
        // With alarms to read, the alarm connector's session goes on with a command.
        if (HasMonitorAlarms() || HasSystemAlarms())
            QueueAlarmToken();
        else
            StampAlarmPoll();
        return;
    }
    RememberConfigCrcOnce();
    if (ConfigCrcChanged() || HasMonitorAlarms() || HasSystemAlarms())
        RequestFullPoll();
    else
        StampAlarmPoll();
    StoreConfigCrc();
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

void TMiniAlarmElement::RememberConfigCrcOnce()
{
    if (ConfigCrcKnown)
        return;
    StoreConfigCrc();
    ConfigCrcKnown = true;
}

}  // namespace ovd
