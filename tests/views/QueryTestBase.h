#pragma once
// The query tests over an upgraded embedded database: events seeded through the facade's event
// writers, a test query over AllEvents reading them through the real reader thread, and a form
// window that counts the query's 1109 messages.

#include "TestQuery.h"
#include "app/browser/ViewServices.h"
#include "db/facade/EventLogFixture.h"

#include <future>

namespace ovd::test {

class TFormWindow : public TMessageWindow {
public:
    TWindowHandle Handle{this};
    int ReadingChanged = 0;

protected:
    void HandleMessage(TMessage& message) override
    {
        if (message.Msg == WM_QUERY_READING_CHANGED)
            ++ReadingChanged;
    }
};

class QueryTestBase : public EventLogTest {
protected:
    void SetUp() override
    {
        EventLogTest::SetUp();
        BuildLookupOrders();
        Ids.Add(105);
        Ids.Add(106);
        GetRpsList().FindRps(105)->Name = QStringLiteral("one-o-five");
        GetRpsList().FindRps(106)->Name = QStringLiteral("one-o-six");
        Query = std::make_unique<TTestQuery>(Form.Handle.Get());
        Query->SetRpsIds(&Ids);
        Query->SetDefaultSort();
    }
    void TearDown() override
    {
        // A reader still held would keep the query's lock.
        if (!FReleasedOnce)
            ReleaseRow();
        Query.reset();
        EventLogTest::TearDown();
    }

    // One event of device rpsId stamped days before now, written and committed.
    static void Seed(int rpsId, double daysAgo)
    {
        GetDBQueuer().LogRealTimeClockSet(rpsId, -1, NowDateTime() - daysAgo);
    }
    static void SeedAndWait(std::initializer_list<double> daysAgo)
    {
        for (double days : daysAgo)
            Seed(105, days);
        WaitForWriter();
    }
    bool WaitIdle() { return WaitFor([this] { return Query->PendingCount == 0; }); }
    // Holds the reader thread inside the next row the query creates until ReleaseRow.
    void HoldNextRow()
    {
        auto inside = std::make_shared<std::promise<void>>();
        FInside = inside->get_future();
        auto armed = std::make_shared<std::atomic<bool>>(true);
        Query->OnRowCreated = [inside, armed, released = FReleased](TTestQuery&) {
            if (armed->exchange(false)) {
                inside->set_value();
                released.wait();
            }
        };
    }
    bool WaitUntilHeld()
    {
        return WaitFor([this] { return FInside.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    }
    void ReleaseRow()
    {
        FReleasedOnce = true;
        FRelease.set_value();
    }
    // The event ids shown, in order.
    QList<int> Shown() const { return Query->Shown(); }

    TFormWindow Form;
    TIntList Ids;
    std::unique_ptr<TTestQuery> Query;

private:
    std::promise<void> FRelease;
    std::shared_future<void> FReleased = FRelease.get_future().share();
    std::future<void> FInside;
    bool FReleasedOnce = false;
};

}  // namespace ovd::test
