/*
 * Picks the session directory from the environment, or a per-user path under /tmp, and creates it
 * when it is missing.
 */
#include "platform/RuntimeDirectory.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace ovd {

QString RuntimeDirectory()
{
    QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        dir = QStringLiteral("/tmp/ovidane-%1").arg(::getuid());
    // The size check keeps a plain "/" from being chopped to nothing.
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    if (!QFileInfo(dir).isDir())
        ::mkdir(QFile::encodeName(dir).constData(), 0700);
    return dir;
}

}  // namespace ovd
