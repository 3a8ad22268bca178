#include "platform/EventDispatcher.h"

#include <QByteArray>

namespace ovd {

void UseUnixEventDispatcher()
{
    // Qt reads this wherever it makes a dispatcher: QThread, QCoreApplication and the platform
    // plugins (xcb, offscreen) alike.
    qputenv("QT_NO_GLIB", QByteArrayLiteral("1"));
}

}  // namespace ovd
