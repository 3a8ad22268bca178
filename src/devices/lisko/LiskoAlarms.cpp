#include "devices/lisko/LiskoAlarms.h"

#include "alarms/RpsAlarmList.h"
#include "devices/framework/PollingManager.h"
#include "devices/framework/RemoteCommsAlarm.h"
#include "devices/framework/Rps.h"
#include "mib/MibObject.h"

namespace ovd {

TLiskoAlarms::TLiskoAlarms(ILiskoDevice& device)
    : TLiskoElement(device),
      AlarmList(std::make_unique<TRpsAlarmList>()),
      CommsLostAlarm(std::make_unique<TRemoteCommsAlarm>(Rps, *AlarmList))
{
}

TLiskoAlarms::~TLiskoAlarms()
{
    Destroying = true;
    DestroyMibObjects();
    CommsLostAlarm.reset();
    AlarmList.reset();
}

void TLiskoAlarms::MibSpecAvailable()
{
    Summary = NewRealTimeObject(QStringLiteral("rsv-Lisko-Status-Summary"));
    RegisterPolledObject(kPollAlarmState, Summary.get());
    ObjectsCreated = true;
}

void TLiskoAlarms::AlarmStateAvailable()
{
    PollingStarted = true;
    if (OnAlarmStateReceived)
        OnAlarmStateReceived();
}

void TLiskoAlarms::DestroyMibObjects()
{
    if (!ObjectsCreated)
        return;
    // The alarm-state list keeps what it was given: the object leaves it only as it goes.
    if (Summary && Rps.PollingManager)
        Rps.PollingManager->ForgetPolledObject(*Summary);
    Summary.reset();
    ObjectsCreated = false;
}

void TLiskoAlarms::CommsFailed(const QString& reason)
{
    CommsLostAlarm->CommsFailed(reason);
}

void TLiskoAlarms::CommsRestored()
{
    CommsLostAlarm->CommsRestored();
}

}  // namespace ovd
