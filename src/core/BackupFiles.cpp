#include "core/BackupFiles.h"

#include <QFile>
#include <QFileInfo>

namespace ovd {
namespace {

void CopyOver(const QString& from, const QString& to)
{
    QFile::remove(to);
    QFile::copy(from, to);
}

}  // namespace

QString BackupFileName(const QString& fileName, const QString& extension)
{
    const QFileInfo info(fileName);
    const QString dir = info.path() == QLatin1String(".") && !fileName.startsWith(QLatin1String("./"))
                            ? QString()
                            : info.path() + QLatin1Char('/');
    return dir + info.completeBaseName() + extension;
}

void BackupFile(const QString& fileName)
{
    if (!QFile::exists(fileName))
        return;
    const QString bak = BackupFileName(fileName, QStringLiteral(".bak"));
    if (QFile::exists(bak))
        CopyOver(bak, BackupFileName(fileName, QStringLiteral(".bak2")));
    CopyOver(fileName, bak);
}

}  // namespace ovd
