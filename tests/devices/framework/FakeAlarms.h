#pragma once
// The alarm subsystem as the framework sees it, recording every call: the global list's batches,
// one device's alarm list and the system alarms it holds.

#include "core/Exception.h"
#include "devices/framework/AlarmServices.h"

#include <QStringList>
#include <map>
#include <memory>

namespace ovd::test {

class TFakeAlarms;

class TFakeAlarm : public ISystemAlarm {
public:
    TFakeAlarm(TFakeAlarms& owner, int id) : Owner(owner), Id(id) {}
    bool IsActive() const override { return Active; }
    void SetSeverity(TAlarmSeverity severity) override { Severity = severity; }
    void SetActivationTime(TDateTime time) override { Raised = time; }
    void SetDeactivationTime(TDateTime time) override { Cleared = time; }
    void SetDescription(const QString& text) override { Description = text; }
    void Activate(bool log, int recordNumber, bool notify) override;
    void Deactivate(bool log, int recordNumber) override;

    TFakeAlarms& Owner;
    int Id;
    bool Active = false;
    TAlarmSeverity Severity = asCritical;
    TDateTime Raised = 0;
    TDateTime Cleared = 0;
    QString Description;
};

// Registered as the global list while it lives, and the device's list.
class TFakeAlarms : public IAlarmList, public IRpsAlarmList {
public:
    TFakeAlarms() : FPrevious(SetAlarmList(this)) {}
    ~TFakeAlarms() override { SetAlarmList(FPrevious); }

    void BeginUpdate() override { Log << "begin"; }
    void EndUpdate() override { Log << "end"; }
    std::unique_ptr<ISystemAlarm> CreateSystemAlarm(TRps&, int alarmId) override
    {
        Log << QStringLiteral("create %1").arg(alarmId);
        return std::make_unique<TFakeAlarm>(*this, alarmId);
    }
    ISystemAlarm* FindSystemAlarm(int alarmId) override
    {
        auto it = Listed.find(alarmId);
        return it == Listed.end() ? nullptr : it->second.get();
    }
    TFakeAlarm* Alarm(int id) { return static_cast<TFakeAlarm*>(FindSystemAlarm(id)); }

    QStringList Log;
    std::map<int, std::unique_ptr<TFakeAlarm>> Listed;
    // Makes the next Activate raise after it has been logged.
    bool FailActivate = false;

private:
    IAlarmList* FPrevious;
};

inline void TFakeAlarm::Activate(bool log, int, bool notify)
{
    Owner.Log << QStringLiteral("activate log=%1 notify=%2: %3").arg(log).arg(notify).arg(Description);
    if (Owner.FailActivate)
        throw Exception(QStringLiteral("refused"));
    Active = true;
    // The lists take it over.
    if (!Owner.Listed.count(Id))
        Owner.Listed[Id].reset(this);
}

inline void TFakeAlarm::Deactivate(bool log, int)
{
    Owner.Log << QStringLiteral("deactivate log=%1").arg(log);
    Active = false;
}

}  // namespace ovd::test
