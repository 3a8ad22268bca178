#include "devices/belko/BelkoAlarmElement.h"

#include "devices/framework/PollingManager.h"
#include "devices/mini/MiniPontal.h"
#include "mib/MibObject.h"

namespace ovd {

void TBelkoAlarmElement::MibSpecAvailable()
{
    SummaryActive1 = CreateRealTimeTableObject(QStringLiteral("raledt-Active"), {1}, 1);
    SummaryActive2 = CreateRealTimeTableObject(QStringLiteral("raledt-Active"), {2}, 1);
    Rps.RegisterPolledObject(kPollAlarmState, SummaryActive1);
    Rps.RegisterPolledObject(kPollAlarmState, SummaryActive2);
    Bound = true;
}

void TBelkoAlarmElement::DestroyMibObjects()
{
    TMiniAlarmElement::DestroyMibObjects();
    for (TMibObject** obj : {&SummaryActive1, &SummaryActive2}) {
        if (*obj)
            Rps.UnregisterPolledObject(kPollAlarmState, *obj);
        ReleaseMibObject(*obj);
    }
    Bound = false;
}

bool TBelkoAlarmElement::HasMonitorAlarms()
{
    auto active = [](const TMibObject* obj) { return obj && obj->GetValueIsSet() && obj->GetBooleanValue(); };
    return active(SummaryActive1) || active(SummaryActive2);
}

bool TBelkoAlarmElement::HasSystemAlarms()
{
    if (OwnAlarms->HasActiveAlarms())
        return true;
    auto* member = dynamic_cast<TMiniPontal*>(&Rps);
    TRps* pontal = member && member->Pontal ? member->Pontal->GetPontalRps() : nullptr;
    TRpsAlarmList* alarms = pontal ? pontal->GetRpsAlarmList() : nullptr;
    return alarms && alarms->HasActiveMemberAlarm(Rps.RpsId);
}

}  // namespace ovd
