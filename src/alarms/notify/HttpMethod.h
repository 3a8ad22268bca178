#pragma once
// The SMS gateway's HTTP GET over libcurl, with redirects followed by our own loop so that at most
// five requests are made; blocks its (worker) thread for the whole exchange.

#include <QByteArray>
#include <QString>

namespace ovd {

class THttpMethod {
public:
    static constexpr int kMaxRequests = 5;
    // The last status code, or -1 after a socket error.
    static int Get(const QString& url);
    // Percent-encoding of everything but letters, digits and "-._~".
    static QString EncodeUrlElement(const QString& value);
    // The "Location" of a reply's header lines; empty when there is none.
    static QString FindLocation(const QByteArray& headers);
};

}  // namespace ovd
