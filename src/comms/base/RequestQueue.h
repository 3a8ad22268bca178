#pragma once
// The requests waiting for one line. The port takes them one at a time: the highest priority
// first, an earlier request before a later one of the same priority. Background requests are let
// into consideration one at a time; while a session is open only that session's requests and plain
// reads of the same RPS are served.

#include "comms/base/Request.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace ovd {

class TRequestQueue {
public:
    explicit TRequestQueue(QString portKey) : FPortKey(std::move(portKey)) {}
    // Frees every request; recurring ones cancel their one-offs, which are gone by then.
    ~TRequestQueue();
    TRequestQueue(const TRequestQueue&) = delete;
    TRequestQueue& operator=(const TRequestQueue&) = delete;

    const QString& PortKey() const { return FPortKey; }

    // A recurring request is kept aside and started; a background one waits for admission.
    void Add(std::unique_ptr<TRequest> request);
    TRequest* Find(std::uint32_t requestId) const;
    // Frees a request of the active list (the port's current one).
    void RemoveActive(std::uint32_t requestId);
    // Frees a request wherever it waits, without any event.
    void Delete(std::uint32_t requestId);
    bool IsConnectionRequestWaiting(bool includeBackground) const;
    // Frees the requests of a session that ended abnormally, without events.
    void RemoveSessionRequests(std::uint32_t sessionHandle);
    // While a session is open.
    TRequest* GetNextSessionRequest(int rpsId, std::uint32_t sessionHandle) const;
    // While no session is open. A close-connection request with others waiting completes here
    // without closing anything.
    TRequest* GetNextRequest();
    // The admitted request was set aside (waiting for a callback): admit no other meanwhile.
    void HoldAdmitted();
    void AdmitNextBackground();

    int ActiveCount() const { return static_cast<int>(FActive.size()); }
    int BackgroundCount() const { return static_cast<int>(FBackground.size()); }

private:
    enum TAdmission { admNone, admAdmitted, admSelected };
    using TRequestList = std::vector<std::unique_ptr<TRequest>>;

    static TRequestList::iterator FindIn(TRequestList& list, std::uint32_t requestId);
    static std::unique_ptr<TRequest> Take(TRequestList& list, TRequestList::iterator at);
    void ResetAdmission();
    TRequest* SelectByPriority();

    QString FPortKey;
    TRequestList FActive;
    TRequestList FRecurring;
    TRequestList FBackground;
    TAdmission FAdmission = admNone;
};

}  // namespace ovd
