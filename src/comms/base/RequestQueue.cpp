/*
 * Holds one line's waiting requests in three lists and picks the one to run next. Recurring
 * requests stay in FRecurring; background ones wait in FBackground until AdmitNextBackground moves
 * one to FActive, where GetNextRequest chooses by priority. FAdmission carries that step from call
 * to call: none let in, one let in, or the one let in already chosen. The queue owns the requests,
 * so a pointer it hands out is good only until that request is removed.
 */
#include "comms/base/RequestQueue.h"

#include "comms/base/ICommsSettings.h"

#include <algorithm>

namespace ovd {

TRequestQueue::~TRequestQueue()
{
    // Out of the lists first: a recurring request's cancel comes back here through the comm manager.
    TRequestList recurring = std::move(FRecurring);
    TRequestList active = std::move(FActive);
    TRequestList background = std::move(FBackground);
    FRecurring.clear();
    FActive.clear();
    FBackground.clear();
    // Freed while the locals still hold the other requests, which follow at the end of the scope;
    // a callback meanwhile finds only empty member lists.
    recurring.clear();
}

TRequestQueue::TRequestList::iterator TRequestQueue::FindIn(TRequestList& list, std::uint32_t requestId)
{
    return std::find_if(list.begin(), list.end(), [requestId](const auto& r) { return r->RequestId() == requestId; });
}

// Ownership passes to the caller; one that drops the result frees the request only after the list
// is whole again.
std::unique_ptr<TRequest> TRequestQueue::Take(TRequestList& list, TRequestList::iterator at)
{
    std::unique_ptr<TRequest> request = std::move(*at);
    list.erase(at);
    return request;
}

void TRequestQueue::Add(std::unique_ptr<TRequest> request)
{
    if (auto* recurring = dynamic_cast<TRecurringDataRequest*>(request.get())) {
        FRecurring.push_back(std::move(request));
        // Started only once it is in the list, so Find can already see it; the raw pointer stays
        // good because the vector moves only the owner.
        recurring->Start();
    } else if (request->Background) {
        FBackground.push_back(std::move(request));
    } else {
        FActive.push_back(std::move(request));
    }
}

TRequest* TRequestQueue::Find(std::uint32_t requestId) const
{
    for (const TRequestList* list : {&FActive, &FRecurring, &FBackground}) {
        for (const auto& request : *list) {
            if (request->RequestId() == requestId)
                return request.get();
        }
    }
    return nullptr;
}

// FAdmission stays as it is: after a chosen background request is removed here, the next
// GetNextRequest sees admSelected and lets another in. An unknown id is ignored.
void TRequestQueue::RemoveActive(std::uint32_t requestId)
{
    const auto at = FindIn(FActive, requestId);
    if (at != FActive.end())
        Take(FActive, at);
}

void TRequestQueue::Delete(std::uint32_t requestId)
{
    // Each request leaves its list before it is freed: freeing may call back into the queue.
    if (auto at = FindIn(FRecurring, requestId); at != FRecurring.end()) {
        Take(FRecurring, at);
    } else if (auto at = FindIn(FBackground, requestId); at != FBackground.end()) {
        Take(FBackground, at);
    } else if (auto at = FindIn(FActive, requestId); at != FActive.end()) {
        std::unique_ptr<TRequest> request = Take(FActive, at);
        if (request->Background) {
            ResetAdmission();
            AdmitNextBackground();
        }
    }
}

bool TRequestQueue::IsConnectionRequestWaiting(bool includeBackground) const
{
    const bool sessionStart =
        std::any_of(FActive.begin(), FActive.end(), [](const auto& r) { return r->StartsSession(); });
    return sessionStart || (includeBackground && !FBackground.empty());
}

void TRequestQueue::RemoveSessionRequests(std::uint32_t sessionHandle)
{
    // The requests are freed when this goes out of scope, after the loop: a callback that changed
    // FActive during it would invalidate the iterator.
    TRequestList removed;
    for (auto it = FActive.begin(); it != FActive.end();) {
        const auto* command = dynamic_cast<const TSessionCommandRequest*>(it->get());
        const auto* data = dynamic_cast<const TSessionDataRequest*>(it->get());
        if ((command && command->SessionHandle == sessionHandle) || (data && data->SessionHandle == sessionHandle)) {
            removed.push_back(std::move(*it));
            it = FActive.erase(it);
        } else {
            ++it;
        }
    }
}

TRequest* TRequestQueue::GetNextSessionRequest(int rpsId, std::uint32_t sessionHandle) const
{
    // The first of the highest priority: one of no higher priority than the best so far is not
    // even asked.
    TRequest* best = nullptr;
    for (const auto& request : FActive) {
        if ((!best || request->Priority > best->Priority) && request->ServesSession(rpsId, sessionHandle))
            best = request.get();
    }
    return best;
}

TRequest* TRequestQueue::SelectByPriority()
{
    TRequest* best = nullptr;
    for (const auto& request : FActive) {
        // Strictly greater keeps the earlier of two equals: of priorities 1, 3, 3 the second
        // request wins.
        if (!best || request->Priority > best->Priority)
            best = request.get();
    }
    return best;
}

TRequest* TRequestQueue::GetNextRequest()
{
    for (;;) {
        if (FAdmission == admSelected)
            ResetAdmission();
        if (FAdmission == admNone)
            AdmitNextBackground();
        TRequest* chosen = SelectByPriority();
        if (!chosen)
            return nullptr;
        if (chosen->Background)
            FAdmission = admSelected;
        if (!dynamic_cast<TCloseConnectionRequest*>(chosen) || FActive.size() <= 1)
            return chosen;
        // Others are waiting, so the line stays in use: the close is done without closing.
        std::unique_ptr<TRequest> close = Take(FActive, FindIn(FActive, chosen->RequestId()));
        close->State = rqsProcessing;
        close->DoProgress(0, 1);
        // The callback is taken out and the request freed before the call, so the callback may
        // change the queue; the loop then chooses afresh.
        const auto onComplete = std::move(close->OnComplete);
        close.reset();
        if (onComplete)
            onComplete();
    }
}

void TRequestQueue::HoldAdmitted()
{
    // Back to admitted, so the next GetNextRequest neither resets the admission nor brings in a
    // second background request.
    if (FAdmission == admSelected)
        FAdmission = admAdmitted;
}

void TRequestQueue::AdmitNextBackground()
{
    if (FBackground.empty())
        return;
    // First in, first out: a background request's priority counts only once it is in FActive.
    std::unique_ptr<TRequest> request = Take(FBackground, FBackground.begin());
    TRequest& admitted = *request;
    FActive.push_back(std::move(request));
    FAdmission = admAdmitted;
    if (admitted.OnProgress)
        admitted.OnProgress(0, 100, rqsQueued);
}

void TRequestQueue::ResetAdmission()
{
    FAdmission = admNone;
}

}  // namespace ovd
