#include "platform/EventDispatcher.h"

#include "platform/ProgramEnvironment.h"

#include <QByteArray>

namespace ovd {

void UseUnixEventDispatcher()
{
    // Qt reads this wherever it makes a dispatcher: QThread, QCoreApplication and the platform
    // plugins (xcb, offscreen) alike. It is ours alone: the programs we start choose for themselves.
    SetOwnEnvironmentVariable("QT_NO_GLIB", QByteArrayLiteral("1"));
}

}  // namespace ovd
