#pragma once
// The SMS gateway's HTTP GET over libcurl, with redirects followed by our own loop so that at most
// five requests are made; blocks its (worker) thread for the whole exchange, within its limits.

#include <QByteArray>
#include <QString>

namespace ovd {

// A gateway that accepts and stays silent, or answers without end, must not hold the SMS queue: the
// exchange fails once one of these is passed.
struct THttpLimits {
    int ConnectMs = 30000;
    // For the whole exchange, redirects included.
    int TotalMs = 30000;
    // Header and body bytes of one reply.
    qint64 MaxReplyBytes = 1 << 20;
};

class THttpMethod {
public:
    static constexpr int kMaxRequests = 5;
    // The last status code, or -1 after a socket error, a passed limit, or a location that is not
    // http or https.
    static int Get(const QString& url, const THttpLimits& limits = {});
    // Percent-encoding of everything but letters, digits and "-._~".
    static QString EncodeUrlElement(const QString& value);
    // The "Location" of a reply's header lines; empty when there is none.
    static QString FindLocation(const QByteArray& headers);
};

}  // namespace ovd
