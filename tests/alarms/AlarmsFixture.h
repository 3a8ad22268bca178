#pragma once
// The alarm tests: devices whose alarm element owns a device alarm list, a fresh global list per
// test, and a notifier, views, a rectifier window and a main window that record what reaches them.

#include "devices/framework/TestModels.h"

#include "alarms/Alarm.h"
#include "alarms/AlarmList.h"
#include "alarms/RpsAlarmList.h"
#include "core/Translations.h"
#include "db/facade/DBQueuer.h"
#include "platform/Messages.h"

#include <QRegularExpression>
#include <stdexcept>
#include <gtest/gtest.h>

namespace ovd::test {

// A device whose alarm element owns its alarm list.
class TAlarmedRps : public TTestRps {
public:
    TAlarmedRps(int id, QString name, QString location = QStringLiteral("\\Site"))
    {
        RpsId = id;
        Name = std::move(name);
        Location = std::move(location);
    }
    // The element frees its alarms while the device is still whole.
    ~TAlarmedRps() override { AlarmList.reset(); }
    TRpsAlarmList* GetRpsAlarmList() override { return AlarmList.get(); }

    std::unique_ptr<TRpsAlarmList> AlarmList = std::make_unique<TRpsAlarmList>();
};

// Every party the global list tells, writing into one log as "<party> <what> <alarm description>".
class TAlarmParties : public IAlarmNotifier, public IAlarmListHost {
public:
    class TView : public IAlarmView {
    public:
        TView(QStringList& log, QString name) : Log(log), Name(std::move(name)) {}
        void BeginAlarmBatch() override { Log << Name + " begin"; }
        void EndAlarmBatch(bool changed) override { Log << Name + (changed ? " end changed" : " end unchanged"); }
        void AlarmAdded(TAlarm& a) override { Log << Name + " added " + a.GetDescription(); }
        void AlarmChanged(TAlarm& a) override { Log << Name + " changed " + a.GetDescription(); }
        void AlarmRemoved(TAlarm& a) override { Log << Name + " removed " + a.GetDescription(); }
        QStringList& Log;
        QString Name;
    };
    class TRectifierWindow : public IRectifierAlarmWindow {
    public:
        explicit TRectifierWindow(QStringList& log) : Log(log) {}
        void AlarmAdded(TAlarm& a) override { Log << "rectifier added " + a.GetDescription(); }
        void AlarmChanged(TAlarm& a) override { Log << "rectifier changed " + a.GetDescription(); }
        void AlarmRemoved(TAlarm& a) override { Log << "rectifier removed " + a.GetDescription(); }
        QStringList& Log;
    };

    TAlarmParties() : FNotifier(SetAlarmNotifier(this)), FHost(SetAlarmListHost(this)) {}
    ~TAlarmParties() override
    {
        SetAlarmNotifier(FNotifier);
        SetAlarmListHost(FHost);
    }

    void BeginUpdate() override { Log << "notifier begin"; }
    void EndUpdate() override
    {
        Log << "notifier end";
        if (!NotifierFailure.isNull())
            throw std::runtime_error(NotifierFailure.toStdString());
    }
    void AlarmActivated(TAlarm& a) override { Log << "notifier activated " + a.GetDescription(); }
    void AlarmChanged(TAlarm& a) override { Log << "notifier changed " + a.GetDescription(); }
    void AlarmRemoved(TAlarm& a) override { Log << "notifier removed " + a.GetDescription(); }

    bool ApplicationShuttingDown() const override { return ShuttingDown; }
    void BeginEventLogUpdate() override { Log << "main begin"; }
    void EndEventLogUpdate() override { Log << "main end"; }
    void UpdateAlarmIndicators() override { Log << "main indicators"; }

    // The entries of one party.
    QStringList Of(const QString& party) const { return Log.filter(QRegularExpression("^" + party + " ")); }

    QStringList Log;
    TView View{Log, QStringLiteral("view")};
    TRectifierWindow Rectifier{Log};
    bool ShuttingDown = false;
    // EndUpdate raises an exception with this text when set.
    QString NotifierFailure;

private:
    IAlarmNotifier* FNotifier;
    IAlarmListHost* FHost;
};

// Writes the device's id into Told at each alarms-changed message.
class TAlarmMessages : public IRpsObserver {
public:
    TAlarmMessages(int id, QList<int>& told) : Id(id), Told(told) {}
    void RpsMessage(TMessage& message) override
    {
        if (message.Msg == WM_RPS_ALARMS_CHANGED)
            Told << Id;
    }
    int Id;
    QList<int>& Told;
};

class AlarmsTest : public FrameworkFixture {
protected:
    QByteArray ConfigBody() const override { return "[Common]\nClearUnacknowledgedAlarms[min|maj|cri]=" + Threshold + "\n"; }
    void SetUp() override
    {
        FrameworkFixture::SetUp();
        FreeGlobalAlarmList();
        GetGlobalAlarmList().RegisterAlarmForm(&Parties.View);
        GetGlobalAlarmList().SetRectifierForm(&Parties.Rectifier);
    }
    void TearDown() override
    {
        Parties.ShuttingDown = false;
        Devices.clear();
        Observers.clear();
        FreeGlobalAlarmList();
        FreeDBQueuer();
        FrameworkFixture::TearDown();
    }

    TAlarmedRps& AddDevice(int id, const QString& name = {})
    {
        Devices.push_back(std::make_unique<TAlarmedRps>(id, name.isEmpty() ? QStringLiteral("Rps %1").arg(id) : name));
        Observers.push_back(std::make_unique<TAlarmMessages>(id, Told));
        Devices.back()->AddObserver(Observers.back().get());
        return *Devices.back();
    }
    // A new system alarm of the device with that description and severity; the caller activates it.
    template <class TKind = TSystemAlarm, class... TArgs>
    TKind& NewAlarm(TRps& rps, int severity, const QString& description, TArgs... args)
    {
        auto* alarm = new TKind(rps, args...);
        alarm->SetSeverityValue(severity);
        alarm->SetDescription(description);
        return *alarm;
    }
    TSystemAlarm& Raise(TRps& rps, int alarmId, int severity, const QString& description)
    {
        TSystemAlarm& alarm = NewAlarm(rps, severity, description, alarmId);
        alarm.Activate(false, -1, true);
        return alarm;
    }

    QByteArray Threshold = "min";
    TAlarmParties Parties;
    // Ids of the devices told of changed alarms, in the order told.
    QList<int> Told;
    std::vector<std::unique_ptr<TAlarmMessages>> Observers;
    std::vector<std::unique_ptr<TAlarmedRps>> Devices;
};

}  // namespace ovd::test
