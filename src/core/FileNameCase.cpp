/*
 * Resolves a file name against its directory's listing without regard to case: a regular file of
 * the exact name wins without a listing, otherwise the first match in name order.
 */
#include "core/FileNameCase.h"

#include <QDir>
#include <QFileInfo>

namespace ovd {

QString FindFileIgnoringCase(const QString& path)
{
    const QFileInfo info(path);
    if (info.isFile())
        return path;
    const QString name = info.fileName();
    if (name.isEmpty())
        return QString();
    const QDir dir = info.dir();
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return QString();
}

}  // namespace ovd
