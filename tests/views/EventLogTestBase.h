#pragma once
// The event-log kinds over the query tests' database: a kind read whole, and the global alarm list
// registered with the event log so that the writer hands new note ids to real alarms.

#include "QueryTestBase.h"
#include "alarms/Alarm.h"
#include "alarms/AlarmList.h"
#include "views/EventLogQuery.h"

namespace ovd::test {

class EventLogQueryTestBase : public QueryTestBase {
protected:
    void SetUp() override
    {
        QueryTestBase::SetUp();
        FPreviousAlarms = SetEventAlarmList(&GetGlobalAlarmList());
    }
    void TearDown() override
    {
        TAlarmList& alarms = GetGlobalAlarmList();
        while (alarms.GetCount() > 0)
            alarms.GetAlarm(0)->RemoveAndFree();
        SetEventAlarmList(FPreviousAlarms);
        QueryTestBase::TearDown();
        FreeGlobalAlarmList();
    }

    // The rows a kind reads, whole, for the devices ids (the test's own by default); of the last
    // two days, or of every date.
    std::unique_ptr<TEventLogQuery> Read(int kind, const TIntList* ids = nullptr, bool everyDate = false)
    {
        std::unique_ptr<TEventLogQuery> query = CreateEventLogQuery(kind, Form.Handle.Get());
        query->SetRpsIds(ids ? ids : &Ids);
        if (everyDate)
            query->Restriction->Kind = 0;
        query->SetDefaultSort();
        query->Refresh();
        // Rows come in batches growing to a quarter of a million, each read whole before it is
        // handed over: the reader's processor time counts as progress meanwhile.
        EXPECT_TRUE(WaitWhileAdvancing([&] { return query->HeldCount() + OtherThreadsCpuTenths(); },
                                       [&] { return query->PendingCount == 0; }));
        QCoreApplication::sendPostedEvents();
        return query;
    }
    // An alarm of device 105, active and listed, its first row queued.
    static TAlarm* Raise(const QString& description, int alarmId)
    {
        auto* alarm = new TSystemAlarm(*GetRpsList().FindRps(105), alarmId);
        alarm->SetDescription(description);
        alarm->SetActivationTime(NowDateTime() - 0.001);
        alarm->Activate(true, -1, false);
        return alarm;
    }

private:
    IEventAlarmList* FPreviousAlarms = nullptr;
};

}  // namespace ovd::test
