/*
 * Fetches a URL with a blocking libcurl GET and gives back the last status code; the body is
 * counted but not kept. Get resets one curl handle before each request and pairs it with a fresh
 * TReply, which both callbacks charge for the bytes they receive. On a redirect status it takes
 * the next URL from the collected header lines and goes round again. One deadline spans the whole
 * loop, while the byte bound starts anew with each reply.
 */
#include "alarms/notify/HttpMethod.h"

#include <QDeadlineTimer>
#include <QList>
#include <QUrl>
#include <curl/curl.h>
#include <memory>

namespace ovd {

namespace {

// Only the web's own protocols, for the configured URL and for every location it redirects to.
const char kProtocols[] = "http,https";

// One reply's header lines, and the count of its bytes against the bound.
struct TReply {
    QByteArray Headers;
    qint64 Bytes = 0;
    qint64 MaxBytes = 0;
    // False once the reply has passed its bound; curl then ends the transfer with an error.
    bool Take(size_t bytes)
    {
        Bytes += static_cast<qint64>(bytes);
        return Bytes <= MaxBytes;
    }
};

size_t CountBody(char*, size_t size, size_t count, void* reply)
{
    // Returning fewer bytes than curl delivered makes it abort the transfer, so Get sees an error
    // and not a short reply.
    return static_cast<TReply*>(reply)->Take(size * count) ? size * count : 0;
}

size_t CollectHeader(char* data, size_t size, size_t count, void* reply)
{
    auto* r = static_cast<TReply*>(reply);
    if (!r->Take(size * count))
        return 0;
    r->Headers.append(data, static_cast<qsizetype>(size * count));
    return size * count;
}

bool IsRedirect(long status)
{
    return status == 301 || status == 302 || status == 303 || status == 307;
}

}  // namespace

QString THttpMethod::EncodeUrlElement(const QString& value)
{
    // The value is encoded as UTF-8 first, so "é" becomes "%C3%A9" and a space "%20"; the result
    // is pure ASCII and Latin-1 loses nothing.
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

int THttpMethod::Get(const QString& url, const THttpLimits& limits)
{
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl)
        return -1;
    const QDeadlineTimer deadline(limits.TotalMs);
    QString next = url;
    long status = -1;
    for (int request = 0; request < kMaxRequests; ++request) {
        // A zero time-out would mean none to curl.
        const long left = static_cast<long>(deadline.remainingTime());
        // With 30000 ms in total, a first request that took 12000 leaves 18000 for the second.
        if (left <= 0)
            return -1;
        CURL* handle = curl.get();
        // Drops the last request's options, among them the pointer to its TReply, but keeps live
        // connections for reuse.
        curl_easy_reset(handle);
        TReply reply;
        reply.MaxBytes = limits.MaxReplyBytes;
        const QByteArray target = next.toUtf8();
        curl_easy_setopt(handle, CURLOPT_URL, target.constData());
        curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, kProtocols);
        curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, kProtocols);
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
        // An empty proxy string also overrides the proxy environment variables.
        curl_easy_setopt(handle, CURLOPT_PROXY, "");
        curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.ConnectMs));
        curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, left);
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, CountBody);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, &reply);
        curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, CollectHeader);
        curl_easy_setopt(handle, CURLOPT_HEADERDATA, &reply);
        if (curl_easy_perform(handle) != CURLE_OK)
            return -1;
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
        if (!IsRedirect(status))
            break;
        const QString location = FindLocation(reply.Headers);
        // A redirect that names no location ends the loop, and its own 3xx status is returned, as
        // it is when the fifth request is still redirected.
        if (location.isEmpty())
            break;
        // A relative location is taken against the URL that answered.
        next = QUrl(next).resolved(QUrl(location)).toString(QUrl::FullyEncoded);
    }
    return static_cast<int>(status);
}

}  // namespace ovd
