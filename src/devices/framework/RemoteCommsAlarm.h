#pragma once
// A device's "Remote Communications Lost" alarm: raised after the configured number of failed
// sessions in a row, cleared by the next successful one.

#include <QString>

namespace ovd {

class IRpsAlarmList;
class TRps;

class TRemoteCommsAlarm {
public:
    // The alarm is system alarm 0 of alarmList.
    TRemoteCommsAlarm(TRps& rps, IRpsAlarmList& alarmList) : Rps(rps), AlarmList(alarmList) {}

    void CommsFailed(const QString& reason);
    void CommsRestored();

    TRps& Rps;
    IRpsAlarmList& AlarmList;
    int FailureCount = 0;
};

}  // namespace ovd
