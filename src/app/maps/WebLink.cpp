/*
 * Turns the text of a link into a URL that may be opened and passes it to the desktop. WebLinkUrl
 * judges the scheme in the text first, then parses strictly and checks the parts of the result;
 * OpenWebLink opens only a valid URL.
 */
#include "app/maps/WebLink.h"

#include <QDesktopServices>
#include <QRegularExpression>

namespace ovd {

QUrl WebLinkUrl(const QString& link)
{
    const QString text = link.trimmed();
    if (text.isEmpty())
        return {};
    // A scheme is a name before a colon that is not followed by a port number ("host:8080").
    static const QRegularExpression schemePrefix(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):(?!\\d)"));
    const QRegularExpressionMatch match = schemePrefix.match(text);
    QString address = text;
    if (match.hasMatch()) {
        const QString scheme = match.captured(1).toLower();
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("mailto"))
            return {};
    } else {
        address = QStringLiteral("http://") + text;
    }
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid())
        return {};
    const QString scheme = url.scheme().toLower();
    // A mail link has no host; its address stands in the path.
    if (scheme == QLatin1String("mailto"))
        return url.path().isEmpty() ? QUrl() : url;
    return url.host().isEmpty() ? QUrl() : url;
}

bool OpenWebLink(const QString& link)
{
    const QUrl url = WebLinkUrl(link);
    return url.isValid() && QDesktopServices::openUrl(url);
}

}  // namespace ovd
