/*
 * Drives the request queue of one line without a port: the tests add requests, select the next one
 * and remove it as finished. Foreground requests compete by priority and arrival, while background
 * ones wait apart and are admitted one at a time. Sessions see a filtered view of the same queue.
 * Recurring requests queue one-offs through TQueuer, which leads back into the queue, and their
 * timers are fired by hand, so no test waits for the clock.
 */
#include "comms/ManualTimers.h"

#include "comms/base/ICommsSettings.h"
#include "comms/base/RequestQueue.h"

#include <gtest/gtest.h>

namespace ovd {
namespace {

// Two settings differ in the RPS id alone, which is what the session tests select by.
class TFakeSettings : public ICommsSettings {
public:
    explicit TFakeSettings(int rpsId) : FRpsId(rpsId) {}
    int GetRpsId() const override { return FRpsId; }
    TMonitorType GetMonitorType() const override { return TMonitorType::Gelvo; }
    TCommProtocol GetProtocol() const override { return cpTarselP; }
    QString GetAddress() const override { return QStringLiteral("1"); }
    QString GetPortKey() const override { return QStringLiteral("COM1"); }
    TConnectionSettings GetConnectionSettings() const override { return {}; }
    void ChangeProtocol(TCommProtocol, TMonitorType, const QString&) override {}

private:
    int FRpsId;
};

// The comm manager's part for one line: queue and cancel on that line's queue.
class TQueuer : public IRequestQueuer {
public:
    explicit TQueuer(TRequestQueue& queue) : FQueue(queue) {}
    void QueueRequest(std::unique_ptr<TRequest> request) override { FQueue.Add(std::move(request)); }
    void CancelRequest(std::uint32_t requestId) override
    {
        Cancelled.push_back(requestId);
        FQueue.Delete(requestId);
    }

    std::vector<std::uint32_t> Cancelled;

private:
    // Not owned. A recurring request calls its queuer while it is being destroyed, so the queuer
    // has to live until that request is gone.
    TRequestQueue& FQueue;
};

class RequestQueueTest : public ::testing::Test {
protected:
    template <class R = TOneOffDataRequest>
    std::uint32_t Queue(std::uint8_t priority, bool background = false, const ICommsSettings* settings = nullptr)
    {
        auto request = std::make_unique<R>(priority, settings ? *settings : Rps7, true, txmNone, Objects);
        request->Background = background;
        // Read before the move, which leaves the pointer empty.
        const std::uint32_t id = request->RequestId();
        Queue_.Add(std::move(request));
        return id;
    }

    // Selects the next request and finishes it as the port does.
    std::uint32_t ServeNext()
    {
        TRequest* request = Queue_.GetNextRequest();
        // 0 can stand for "nothing to serve" because request ids skip it.
        if (!request)
            return 0;
        const std::uint32_t id = request->RequestId();
        Queue_.RemoveActive(id);
        return id;
    }

    TFakeSettings Rps7{7};
    TFakeSettings Rps8{8};
    TMibObjectList Objects;
    // Declared last, so the queue and its requests are destroyed before the settings and object
    // list they were made with.
    TRequestQueue Queue_{QStringLiteral("COM1")};
};

TEST_F(RequestQueueTest, HighestPriorityFirstThenArrival)
{
    const std::uint32_t low = Queue(1);
    const std::uint32_t first = Queue(3);
    const std::uint32_t second = Queue(3);
    EXPECT_EQ(ServeNext(), first);
    EXPECT_EQ(ServeNext(), second);
    EXPECT_EQ(ServeNext(), low);
    EXPECT_EQ(ServeNext(), 0u);
}

TEST_F(RequestQueueTest, OneBackgroundRequestAtATime)
{
    const std::uint32_t a = Queue(5, true);
    const std::uint32_t b = Queue(5, true);
    // Background requests do not count as active until they are admitted.
    EXPECT_EQ(Queue_.ActiveCount(), 0);
    const std::uint32_t fore = Queue(1);
    // The first background request is admitted at the first selection and, being higher, served.
    EXPECT_EQ(ServeNext(), a);
    EXPECT_EQ(Queue_.BackgroundCount(), 1);
    // The next selection takes the first as finished and admits the second.
    EXPECT_EQ(ServeNext(), b);
    EXPECT_EQ(ServeNext(), fore);
}

// Delete itself admits the next background request, without waiting for a selection.
TEST_F(RequestQueueTest, DeletingTheAdmittedRequestAdmitsTheNext)
{
    std::vector<TRequestState> progress;
    const std::uint32_t a = Queue(5, true);
    auto b = std::make_unique<TOneOffDataRequest>(5, Rps7, true, txmNone, Objects);
    b->Background = true;
    b->OnProgress = [&](int, int total, TRequestState state) {
        EXPECT_EQ(total, 100);
        progress.push_back(state);
    };
    const std::uint32_t bId = b->RequestId();
    Queue_.Add(std::move(b));
    Queue_.AdmitNextBackground();
    EXPECT_NE(Queue_.Find(a), nullptr);
    EXPECT_EQ(Queue_.ActiveCount(), 1);
    Queue_.Delete(a);
    EXPECT_EQ(Queue_.Find(a), nullptr);
    // The count is 1 before and after the deletion, but it now stands for b, which has reported
    // its queued state exactly once.
    EXPECT_EQ(Queue_.ActiveCount(), 1);
    EXPECT_EQ(progress, std::vector<TRequestState>{rqsQueued});
    EXPECT_EQ(ServeNext(), bId);
}

TEST_F(RequestQueueTest, HeldAdmissionLetsNoOtherBackgroundIn)
{
    const std::uint32_t a = Queue(5, true);
    Queue(5, true);
    ASSERT_EQ(Queue_.GetNextRequest()->RequestId(), a);
    // Without the hold, the next selection would take a as finished and admit the second request.
    // With it, a is selected again and the second stays in the background count.
    Queue_.HoldAdmitted();
    EXPECT_EQ(Queue_.GetNextRequest()->RequestId(), a);
    EXPECT_EQ(Queue_.BackgroundCount(), 1);
    // Both requests here are background ones, so the answer depends on the argument.
    EXPECT_TRUE(Queue_.IsConnectionRequestWaiting(true));
    EXPECT_FALSE(Queue_.IsConnectionRequestWaiting(false));
}

TEST_F(RequestQueueTest, CloseConnectionWithOthersWaitingCompletesWithoutClosing)
{
    QStringList events;
    auto close = std::make_unique<TCloseConnectionRequest>(9, Rps7);
    close->OnProgress = [&](int position, int total, TRequestState state) {
        events.append(QStringLiteral("progress %1/%2 %3").arg(position).arg(total).arg(state));
    };
    close->OnComplete = [&] { events.append(QStringLiteral("complete")); };
    const std::uint32_t closeId = close->RequestId();
    Queue_.Add(std::move(close));
    const std::uint32_t read = Queue(1);
    // The close request has priority 9 against 1 and is reached first, but the read still needs
    // the line. The close is therefore completed and dropped within this call, and the selection
    // goes on to the read.
    EXPECT_EQ(Queue_.GetNextRequest()->RequestId(), read);
    EXPECT_EQ(events, (QStringList{"progress 0/1 2", "complete"}));
    EXPECT_EQ(Queue_.Find(closeId), nullptr);

    // Alone, it is served and really closes the line.
    Queue_.RemoveActive(read);
    auto alone = std::make_unique<TCloseConnectionRequest>(9, Rps7);
    const std::uint32_t aloneId = alone->RequestId();
    Queue_.Add(std::move(alone));
    EXPECT_EQ(Queue_.GetNextRequest()->RequestId(), aloneId);
}

// A session on RPS 7 may be served its own requests and plain unlocked reads of that RPS. The
// write, the locked read, the read for RPS 8 and the request of session 41 all have priority 9,
// yet are passed over.
TEST_F(RequestQueueTest, SessionServesItsRequestsAndPlainReadsOfItsRps)
{
    const std::uint32_t session = 40;
    auto write7 = std::make_unique<TOneOffDataRequest>(9, Rps7, false, txmNone, Objects);
    auto locked7 = std::make_unique<TOneOffDataRequest>(9, Rps7, true, txmLock, Objects);
    auto inSession = std::make_unique<TSessionDataRequest>(1, Rps7, false, txmNone, Objects, session);
    auto otherSession = std::make_unique<TSessionDataRequest>(9, Rps7, false, txmNone, Objects, session + 1);
    auto end = std::make_unique<TSessionCommandRequest>(1, Rps7, claEndWithUpdate);
    end->SessionHandle = session;
    const std::uint32_t inSessionId = inSession->RequestId();
    const std::uint32_t endId = end->RequestId();
    Queue_.Add(std::move(write7));
    Queue_.Add(std::move(locked7));
    Queue(9, false, &Rps8);
    Queue_.Add(std::move(inSession));
    Queue_.Add(std::move(otherSession));
    Queue_.Add(std::move(end));
    const std::uint32_t read7 = Queue(2);

    // Among the eligible requests the usual order holds: the read has priority 2, then the two
    // session requests with priority 1 follow by arrival.
    EXPECT_EQ(Queue_.GetNextSessionRequest(7, session)->RequestId(), read7);
    Queue_.RemoveActive(read7);
    EXPECT_EQ(Queue_.GetNextSessionRequest(7, session)->RequestId(), inSessionId);
    Queue_.RemoveActive(inSessionId);
    EXPECT_EQ(Queue_.GetNextSessionRequest(7, session)->RequestId(), endId);
    Queue_.RemoveSessionRequests(session);
    EXPECT_EQ(Queue_.GetNextSessionRequest(7, session), nullptr);
    // The end command went with its session. The four left are the ones the session could not be
    // served.
    EXPECT_EQ(Queue_.ActiveCount(), 4);
}

TEST_F(RequestQueueTest, ConnectionRequestWaiting)
{
    EXPECT_FALSE(Queue_.IsConnectionRequestWaiting(true));
    // A command that ends a session needs no new connection and does not count; the one that
    // starts a session does.
    Queue_.Add(std::make_unique<TSessionCommandRequest>(1, Rps7, claEndWithoutUpdate));
    EXPECT_FALSE(Queue_.IsConnectionRequestWaiting(false));
    Queue_.Add(std::make_unique<TSessionCommandRequest>(1, Rps7, claStartLocked));
    EXPECT_TRUE(Queue_.IsConnectionRequestWaiting(false));
}

TEST_F(RequestQueueTest, IdsWrapToOneAndNeverZero)
{
    // Sets the counter to the largest 32-bit value, so the next step would be 0, which is skipped.
    ResetRequestIds(4294967295u);
    EXPECT_EQ(NewRequestId(), 4294967295u);
    EXPECT_EQ(NewRequestId(), 1u);
    EXPECT_EQ(NewRequestId(), 2u);
}

TEST_F(RequestQueueTest, RecurringRequestNeverOverlapsItsOneOffs)
{
    test::TManualTimers timers;
    TQueuer queuer(Queue_);
    QStringList events;
    // The interval is given in days: 1/1440 of a day is one minute, or 60000 ms.
    auto recurring = std::make_unique<TRecurringDataRequest>(4, Rps7, true, txmNone, Objects, 1.0 / 1440, queuer,
                                                             timers.Factory());
    recurring->OnComplete = [&] { events.append(QStringLiteral("complete")); };
    recurring->OnError = [&](const QString& text) { events.append(text); };
    const std::uint32_t recurringId = recurring->RequestId();
    EXPECT_EQ(recurring->IntervalMs(), 60000);
    Queue_.Add(std::move(recurring));
    auto& r = dynamic_cast<TRecurringDataRequest&>(*Queue_.Find(recurringId));
    // The one active request is the first one-off, queued as soon as the recurring request was
    // added. The recurring request itself is held outside the active ones.
    EXPECT_EQ(Queue_.ActiveCount(), 1);
    EXPECT_TRUE(timers.At(0).IsActive());

    // The period passes while the first one-off still waits: no second one.
    timers.At(0).Fire();
    EXPECT_EQ(Queue_.ActiveCount(), 1);
    EXPECT_TRUE(timers.At(0).IsActive());

    // The port fails it: finished first, then its error event.
    TRequest* oneOff = Queue_.GetNextRequest();
    ASSERT_NE(oneOff, nullptr);
    EXPECT_NE(oneOff->RequestId(), recurringId);
    // Copied out first: the queue owns the request, so the pointer must not be used after
    // RemoveActive.
    const auto onError = oneOff->OnError;
    Queue_.RemoveActive(oneOff->RequestId());
    onError(QStringLiteral("lost"));
    // An error ends the one-off just as completion does, so the next period may queue another.
    EXPECT_FALSE(r.Outstanding());

    timers.At(0).Fire();
    EXPECT_EQ(Queue_.ActiveCount(), 1);
    oneOff = Queue_.GetNextRequest();
    const auto onComplete = oneOff->OnComplete;
    Queue_.RemoveActive(oneOff->RequestId());
    onComplete();
    EXPECT_EQ(events, (QStringList{"lost", "complete"}));

    // Deleting the recurring request cancels the one-off it has queued.
    timers.At(0).Fire();
    // Read before Delete, which destroys the request that r refers to.
    const std::uint32_t outstanding = r.OutstandingId();
    Queue_.Delete(recurringId);
    EXPECT_EQ(queuer.Cancelled, std::vector<std::uint32_t>{outstanding});
    EXPECT_EQ(Queue_.ActiveCount(), 0);
    // The timer goes with its request, so nothing can fire into a deleted one.
    EXPECT_EQ(timers.Count(), 0u);
}

TEST_F(RequestQueueTest, QueueFreesARecurringRequestWithItsOneOffOutstanding)
{
    test::TManualTimers timers;
    auto queue = std::make_unique<TRequestQueue>(QStringLiteral("COM2"));
    TQueuer queuer(*queue);
    queue->Add(std::make_unique<TRecurringDataRequest>(4, Rps7, true, txmNone, Objects, 1.0, queuer, timers.Factory()));
    EXPECT_EQ(queue->ActiveCount(), 1);
    // The recurring request cancels its one-off as it is destroyed, so Delete is called on a queue
    // that is already being torn down. The cancel must come exactly once.
    queue.reset();
    EXPECT_EQ(queuer.Cancelled.size(), 1u);
}

}  // namespace
}  // namespace ovd
