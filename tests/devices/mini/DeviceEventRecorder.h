/*
 * The constructor installs the recorder and keeps the pointer that SetDeviceEventLog returns; the
 * destructor puts that pointer back, so nested recorders must end in reverse order of their
 * creation. A control-function call adds one entry to Events and one to Times, so equal indexes
 * belong to the same call.
 */
#pragma once
// Records the control-function events a device writes, while it lives, in place of the program's
// event log; the other events are dropped.

#include "devices/framework/DeviceEventLog.h"

#include <QList>
#include <QStringList>

namespace ovd::test {

class TEventRecorder : public IDeviceEventLog {
public:
    TEventRecorder() : FPrevious(SetDeviceEventLog(this)) {}
    ~TEventRecorder() override { SetDeviceEventLog(FPrevious); }
    int LogCommsEnabled(int) override { return -1; }
    int LogCommsDisabled(int) override { return -1; }
    int LogMonitorReset(int, TSystemAlarm*, std::uint8_t, int, TDateTime) override { return -1; }
    int LogConfigChange(int, std::uint8_t, TDateTime, const QString&, const QString&, const QString&, int, TSystemAlarm*,
                        int, bool) override
    {
        return -1;
    }
    int LogControlFunction(int rpsId, std::uint8_t stateId, bool updateLatest, int recordNumber,
                           const QString& description, std::uint8_t initiatedFrom, TDateTime timeStamp) override
    {
        // The time stamp stays out of the text, so strings compare exactly: 7, 2, true, 5, "Open",
        // 1 give "7 2 1 5 Open 1".
        Events << QStringLiteral("%1 %2 %3 %4 %5 %6").arg(rpsId).arg(stateId).arg(updateLatest).arg(recordNumber)
                      .arg(description).arg(initiatedFrom);
        Times << timeStamp;
        return 1;
    }
    QStringList Events;
    QList<TDateTime> Times;

private:
    IDeviceEventLog* FPrevious;
};

}  // namespace ovd::test
