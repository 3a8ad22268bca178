#include "alarms/notify/HttpMethod.h"

#include <QList>
#include <QUrl>
#include <curl/curl.h>
#include <memory>

namespace ovd {

namespace {

size_t Discard(char*, size_t size, size_t count, void*)
{
    return size * count;
}

size_t CollectHeader(char* data, size_t size, size_t count, void* headers)
{
    static_cast<QByteArray*>(headers)->append(data, static_cast<qsizetype>(size * count));
    return size * count;
}

bool IsRedirect(long status)
{
    return status == 301 || status == 302 || status == 303 || status == 307;
}

}  // namespace

QString THttpMethod::EncodeUrlElement(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString THttpMethod::FindLocation(const QByteArray& headers)
{
    for (const QByteArray& line : headers.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare("Location", Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(line.mid(colon + 1).trimmed());
    }
    return {};
}

int THttpMethod::Get(const QString& url)
{
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl)
        return -1;
    QString next = url;
    long status = -1;
    for (int request = 0; request < kMaxRequests; ++request) {
        CURL* handle = curl.get();
        curl_easy_reset(handle);
        QByteArray headers;
        const QByteArray target = next.toUtf8();
        curl_easy_setopt(handle, CURLOPT_URL, target.constData());
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(handle, CURLOPT_PROXY, "");
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, Discard);
        curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, CollectHeader);
        curl_easy_setopt(handle, CURLOPT_HEADERDATA, &headers);
        if (curl_easy_perform(handle) != CURLE_OK)
            return -1;
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
        if (!IsRedirect(status))
            break;
        const QString location = FindLocation(headers);
        if (location.isEmpty())
            break;
        // A relative location is taken against the URL that answered.
        next = QUrl(next).resolved(QUrl(location)).toString(QUrl::FullyEncoded);
    }
    return static_cast<int>(status);
}

}  // namespace ovd
