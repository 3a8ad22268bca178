#include "polling/PendingChangeRecord.h"

#include "core/AppConfig.h"
#include "core/FaultReporter.h"
#include "core/FileSave.h"
#include "core/Filer.h"

#include <QFile>
#include <QList>

namespace ovd {
namespace {

// The first version's device line holds the id and the model; the second's adds the lock.
const QByteArray kHeaderV1 = QByteArrayLiteral("Ovidane pending changes 1");
const QByteArray kHeader = QByteArrayLiteral("Ovidane pending changes 2");
const QByteArray kLockTaken = QByteArrayLiteral("locked");
const QByteArray kLockNotTaken = QByteArrayLiteral("unlocked");
const QByteArray kNoValue = QByteArrayLiteral("-");
// Each field of a line is percent-encoded, so a name or value holds no space or line end.
constexpr char kSeparator = ' ';

EReadError Malformed(const QString& what)
{
    return EReadError(QStringLiteral("Not a pending-change record: %1").arg(what));
}

}  // namespace

QString PendingChangeRecordFileName(int rpsId)
{
    return QStringLiteral("%1PendingChanges-%2.txt").arg(GetAppConfig().GetRpsDataDirectory()).arg(rpsId);
}

QByteArray WritePendingChangeRecord(const TPendingChangeRecord& record)
{
    QByteArray text = kHeader + '\n';
    text += QByteArray::number(record.RpsId) + kSeparator + record.Model.toUtf8().toPercentEncoding() + kSeparator
            + (record.LockTaken ? kLockTaken : kLockNotTaken) + '\n';
    for (const TRecordedChange& change : record.Changes) {
        text += change.Name.toUtf8().toPercentEncoding() + kSeparator
                + (change.Value ? change.Value->toHex() : kNoValue) + '\n';
    }
    return text;
}

TPendingChangeRecord ReadPendingChangeRecord(const QByteArray& text)
{
    QList<QByteArray> lines = text.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.size() < 2 || (lines[0] != kHeader && lines[0] != kHeaderV1))
        throw Malformed(QStringLiteral("no header"));
    TPendingChangeRecord record;
    const QList<QByteArray> device = lines[1].split(kSeparator);
    const qsizetype fields = lines[0] == kHeaderV1 ? 2 : 3;
    bool ok = false;
    if (device.size() == fields)
        record.RpsId = device[0].toInt(&ok);
    if (ok && fields == 3) {
        record.LockTaken = device[2] == kLockTaken;
        ok = record.LockTaken || device[2] == kLockNotTaken;
    }
    if (!ok)
        throw Malformed(QStringLiteral("no device"));
    record.Model = QString::fromUtf8(QByteArray::fromPercentEncoding(device[1]));
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].split(kSeparator);
        if (fields.size() != 2 || fields[0].isEmpty())
            throw Malformed(QStringLiteral("line %1").arg(i + 1));
        TRecordedChange change{.Name = QString::fromUtf8(QByteArray::fromPercentEncoding(fields[0])), .Value = {}};
        if (fields[1] != kNoValue) {
            const auto decoded = QByteArray::fromHex(fields[1]);
            // fromHex skips what is not a digit: a value must be digits in pairs.
            if (decoded.toHex() != fields[1].toLower())
                throw Malformed(QStringLiteral("line %1").arg(i + 1));
            change.Value = decoded;
        }
        record.Changes.push_back(std::move(change));
    }
    return record;
}

void SavePendingChangeRecord(const TPendingChangeRecord& record)
{
    SaveFile(PendingChangeRecordFileName(record.RpsId), WritePendingChangeRecord(record));
}

std::optional<TPendingChangeRecord> LoadPendingChangeRecord(int rpsId)
{
    QFile file(PendingChangeRecordFileName(rpsId));
    if (!file.exists())
        return std::nullopt;
    try {
        if (!file.open(QIODevice::ReadOnly))
            throw EReadError(QStringLiteral("Cannot open %1: %2").arg(file.fileName(), file.errorString()));
        TPendingChangeRecord record = ReadPendingChangeRecord(file.readAll());
        if (record.RpsId != rpsId)
            throw Malformed(QStringLiteral("it names device %1").arg(record.RpsId));
        return record;
    } catch (Exception& e) {
        WriteFaultReport(e);
        return std::nullopt;
    }
}

void RemovePendingChangeRecord(int rpsId)
{
    QFile::remove(PendingChangeRecordFileName(rpsId));
}

}  // namespace ovd
