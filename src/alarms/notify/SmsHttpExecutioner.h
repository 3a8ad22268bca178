#pragma once
// The SMS HTTP gateway's queue worker: each queued page becomes one GET built from the configured
// URL template, and the status code decides the result.

#include "alarms/notify/HttpMethod.h"
#include "alarms/notify/ThreadedQueue.h"

#include <QString>
#include <functional>

namespace ovd {

class TSMSHttpExecutioner : public TThreadedQueue {
public:
    // Any thread; the callbacks run on the worker's thread.
    void Queue(const QString& message, const QString& number, std::function<void()> onSucceed,
               std::function<void(const QString&)> onFail);
    // The template with every "[msg]" and "[num]" replaced by the encoded values.
    static QString BuildUrl(const QString& url, const QString& message, const QString& number);
    static QString FailureText(int code);

    // The bounds of each gateway call; tests shorten them. Set while no page is queued.
    THttpLimits Limits;

protected:
    void Run() override;
};

TSMSHttpExecutioner& GetSmsHttpExecutioner();

}  // namespace ovd
