/*
 * Keeps the Guardian's log as a text file in the ANSI code page with CRLF line ends. The file is
 * opened anew for each operation, so no handle stays open between lines. Failed writes throw,
 * while a failed read gives an empty text.
 */
#include "app/instance/GuardianLog.h"

#include "core/Codepage.h"
#include "core/Exception.h"
#include "core/Format.h"

#include <QDateTime>
#include <QFile>

namespace ovd {

namespace {

void WriteOrThrow(const QString& fileName, QIODevice::OpenMode mode, const QByteArray& bytes)
{
    QFile file(fileName);
    // Flushing here brings out errors that buffering would otherwise hide until the file closes.
    if (!file.open(mode) || file.write(bytes) != bytes.size() || !file.flush())
        throw Exception(QStringLiteral("%1: %2").arg(fileName, file.errorString()));
}

}  // namespace

bool TGuardianLog::Exists() const
{
    return QFile::exists(FFileName);
}

void TGuardianLog::Create() const
{
    // Append mode with no bytes creates a missing file and leaves an existing one's content alone.
    WriteOrThrow(FFileName, QIODevice::WriteOnly | QIODevice::Append, {});
}

void TGuardianLog::Append(const QString& line) const
{
    WriteOrThrow(FFileName, QIODevice::WriteOnly | QIODevice::Append, StringToAnsi(line) + "\r\n");
}

QString TGuardianLog::ReadAll() const
{
    QFile file(FFileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    bytes.replace("\r\n", "\n");
    // Only one line end is dropped, so a logged empty line at the end survives: "a\r\n\r\n"
    // becomes "a\n".
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    return AnsiToString(bytes);
}

void TGuardianLog::Delete() const
{
    QFile::remove(FFileName);
}

QString TGuardianLog::FormatLine(const QString& text)
{
    const TFormatSettings& settings = GetFormatSettings();
    const QString now = QDateTime::currentDateTime().toString(settings.ShortDateFormat + QLatin1Char(' ') +
                                                               settings.LongTimeFormat);
    return Format(QStringLiteral("%s  \t%s"), {now, text});
}

}  // namespace ovd
