#pragma once
// Opening the web link of a map label. A layout file is outside input: only web and mail
// addresses are opened, never a program or a local file.

#include <QString>
#include <QUrl>

namespace ovd {

// The address a link opens: http, https and mailto links as they are, a link without a scheme as
// http; an empty URL for anything else.
QUrl WebLinkUrl(const QString& link);
// Hands the address to the desktop; false when the link is refused or nothing opened it.
bool OpenWebLink(const QString& link);

}  // namespace ovd
