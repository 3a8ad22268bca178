#pragma once
// An Abrin of the program's own class over the project's Abrin interface files (built from their
// sources, installed in the test's data directory), enabled as the device reports it; its commands are kept by the test,
// which ends them, and its control-function and monitor-reset events are recorded.

#include "devices/mini/MiniModelWorld.h"

#include "alarms/Alarm.h"
#include "devices/abrin/AbrinAlarmElement.h"
#include "devices/abrin/AbrinControlElements.h"
#include "devices/abrin/AbrinElements.h"
#include "devices/abrin/AbrinRps.h"

namespace ovd::test {

class TAbrinEventRecorder : public TEventRecorder {
public:
    int LogMonitorReset(int rpsId, TSystemAlarm*, std::uint8_t, int recordNumber, TDateTime time) override
    {
        Resets << QStringLiteral("%1 %2").arg(rpsId).arg(recordNumber);
        ResetTimes << time;
        return 1;
    }
    QStringList Resets;
    QList<TDateTime> ResetTimes;
};

class TTestAbrin : public TTestMiniModel<TAbrin> {
public:
    explicit TTestAbrin(const TPollingServices& services) : TTestMiniModel(services, 9, TMonitorType::Abrin) {}
};

class AbrinWorld : public MiniModelWorld<TTestAbrin, TAbrinEventRecorder> {
protected:
    void SetUp() override
    {
        MiniModelWorld::SetUp();
        Install(BuiltFixturesPath("interfaces/"), {"Abrin-MIB-6.bin", "Abrin-MIB-7.bin"});
    }

    // A new Abrin, enabled at that interface version.
    TTestAbrin& Make(int version = 7) { return MakeModel(QStringLiteral("AB-0042"), version, true); }
    TSystemAlarm* Alarm(int id) const { return Rps->AlarmElement->OwnAlarms->FindSystemAlarm(id); }
};

}  // namespace ovd::test
