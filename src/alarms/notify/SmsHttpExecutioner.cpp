/*
 * Sends text messages through an HTTP gateway on a worker queue. Queue packs the text, number and
 * callbacks into an item, and Run takes the items one after another, makes a blocking request for
 * each and reports the result.
 */
#include "alarms/notify/SmsHttpExecutioner.h"

#include "core/AppConfig.h"
#include "core/Translations.h"

namespace ovd {

namespace {

class TSmsItem : public TCallbackQueueItem {
public:
    QString Message;
    QString Number;
};

}  // namespace

void TSMSHttpExecutioner::Queue(const QString& message, const QString& number, std::function<void()> onSucceed,
                                std::function<void(const QString&)> onFail)
{
    auto item = std::make_unique<TSmsItem>();
    item->Message = message;
    item->Number = number;
    item->OnSucceed = std::move(onSucceed);
    item->OnFail = std::move(onFail);
    Add(std::move(item));
}

QString TSMSHttpExecutioner::BuildUrl(const QString& url, const QString& message, const QString& number)
{
    QString result = url;
    result.replace(QStringLiteral("[msg]"), THttpMethod::EncodeUrlElement(message));
    result.replace(QStringLiteral("[num]"), THttpMethod::EncodeUrlElement(number));
    return result;
}

QString TSMSHttpExecutioner::FailureText(int code)
{
    return TranslateFormat(QStringLiteral("Failed to send SMS message via HTTP gateway.  Server response = %d"),
                           {code});
}

void TSMSHttpExecutioner::Run()
{
    while (auto taken = Take()) {
        // The cast relies on Queue being the place where items are added, and it adds only
        // TSmsItem objects.
        auto& item = static_cast<TSmsItem&>(*taken);
        // The URL template is read again for each page, so a changed setting applies from the next
        // page on.
        const int code = THttpMethod::Get(BuildUrl(GetAppConfig().GetSmsUrl(), item.Message, item.Number), Limits);
        // Only 200 counts as sent; another success code such as 202 is reported as a failure with
        // that number.
        item.Report(code == 200, FailureText(code));
    }
}

TSMSHttpExecutioner& GetSmsHttpExecutioner()
{
    static TSMSHttpExecutioner executioner;
    return executioner;
}

}  // namespace ovd
