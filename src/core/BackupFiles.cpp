#include "core/BackupFiles.h"

#include "core/FaultReporter.h"
#include "core/FileSave.h"

#include <QFile>
#include <QFileInfo>

namespace ovd {
namespace {

constexpr qint64 kCopyChunk = 64 * 1024;

// Through a temporary file and a rename: a kill or a full disk leaves `to` whole, old or new, and
// never takes it away to make room.
void CopyOver(const QString& from, const QString& to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        throw EFileSaveError(to, source.errorString());
    SaveFile(to, [&source](QIODevice& target) {
        while (!source.atEnd()) {
            const QByteArray chunk = source.read(kCopyChunk);
            if (chunk.isEmpty() && source.error() != QFileDevice::NoError)
                throw EWriteError(source.errorString());
            if (target.write(chunk) != chunk.size())
                throw EWriteError(target.errorString());
        }
    });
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
    try {
        if (QFile::exists(bak))
            CopyOver(bak, BackupFileName(fileName, QStringLiteral(".bak2")));
        // Only once the older generation is safe in .bak2 may .bak be replaced.
        CopyOver(fileName, bak);
    } catch (EWriteError& e) {
        WriteFaultReport(e);
    }
}

}  // namespace ovd
