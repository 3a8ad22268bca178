// The replies the notification transports read: the pager messenger's byte stream (the first byte
// chooses where the stream is cut in two, as TCP may deliver it) and an HTTP reply's header lines
// (when the first byte is odd). The messages taken must not depend on the cut, each must parse or
// raise the program's own exception, and the location must come from a Location line.

#include "FuzzSupport.h"
#include "alarms/notify/HttpMethod.h"
#include "pager/PagerLinkMessages.h"
#include "core/Exception.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    if (data[0] & 1) {
        const QString location = ovd::THttpMethod::FindLocation(bytes);
        ovd::fuzz::Check(location.isEmpty() || bytes.toLower().contains("location"), "location from nowhere",
                         location);
        return 0;
    }
    QByteArray whole = bytes;
    const QStringList once = ovd::TakePagerMessages(whole);
    const qsizetype cut = bytes.isEmpty() ? 0 : data[0] % (bytes.size() + 1);
    QByteArray split = bytes.left(cut);
    QStringList twice = ovd::TakePagerMessages(split);
    split += bytes.mid(cut);
    twice += ovd::TakePagerMessages(split);
    ovd::fuzz::Check(once.join(QString()) == twice.join(QString()) && whole == split, "messages depend on the cut",
                     once.join(QLatin1Char('|')) + QLatin1String(" / ") + twice.join(QLatin1Char('|')));
    for (const QString& message : once) {
        try {
            (void)ovd::ParsePagerMessage(message);
        } catch (const ovd::Exception&) {
        }
    }
    return 0;
}
