/*
 * Turns a pending-change record into text and back, and keeps that text in one file for each
 * device. The text is a header line giving the version, a device line and one line for each
 * change, with single spaces between fields. Writing always uses the newest layout, while reading
 * takes the field counts and permitted states from the header. Loading reports a file it cannot
 * read and leaves it on disk, where it stays until it is removed or saved over.
 */
#include "polling/PendingChangeRecord.h"

#include "core/AppConfig.h"
#include "core/FaultReporter.h"
#include "core/FileSave.h"
#include "core/Filer.h"

#include <QFile>
#include <QList>

namespace ovd {
namespace {

// The first version's device line holds the id and the model; the second's adds the lock; the
// third may say the update was asked for, and a change's line adds the old value.
const QByteArray kHeaderV1 = QByteArrayLiteral("Ovidane pending changes 1");
const QByteArray kHeaderV2 = QByteArrayLiteral("Ovidane pending changes 2");
const QByteArray kHeader = QByteArrayLiteral("Ovidane pending changes 3");
const QByteArray kLockTaken = QByteArrayLiteral("locked");
const QByteArray kLockNotTaken = QByteArrayLiteral("unlocked");
const QByteArray kUpdateAsked = QByteArrayLiteral("updating");
// Neither hex digits nor marked text can equal this, so an absent value stays distinct from an
// empty one, which is written as an empty field.
const QByteArray kNoValue = QByteArrayLiteral("-");
// Before an old value's text, which percent-encoding never begins with.
constexpr char kTextMark = '+';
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
    // The update word stands for the lock too, so a record with the update asked for reads back
    // with the lock taken.
    const QByteArray& state = record.UpdateAsked ? kUpdateAsked : record.LockTaken ? kLockTaken : kLockNotTaken;
    text += QByteArray::number(record.RpsId) + kSeparator + record.Model.toUtf8().toPercentEncoding() + kSeparator
            + state + '\n';
    for (const TRecordedChange& change : record.Changes) {
        // The bytes 01 FF replacing the text "5 A" end the line with "01ff +5%20A". An old value
        // of "-" becomes "+-", which the mark keeps apart from no value.
        text += change.Name.toUtf8().toPercentEncoding() + kSeparator + (change.Value ? change.Value->toHex() : kNoValue)
                + kSeparator + (change.OldValue ? kTextMark + change.OldValue->toUtf8().toPercentEncoding() : kNoValue)
                + '\n';
    }
    return text;
}

TPendingChangeRecord ReadPendingChangeRecord(const QByteArray& text)
{
    // The final line end leaves one empty piece, which is dropped; any other blank line is refused
    // below for its missing fields.
    QList<QByteArray> lines = text.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.size() < 2 || (lines[0] != kHeader && lines[0] != kHeaderV2 && lines[0] != kHeaderV1))
        throw Malformed(QStringLiteral("no header"));
    const int version = lines[0] == kHeaderV1 ? 1 : lines[0] == kHeaderV2 ? 2 : 3;
    TPendingChangeRecord record;
    const QList<QByteArray> device = lines[1].split(kSeparator);
    bool ok = false;
    // With a wrong field count ok stays false, so the line is refused before device[1] is read.
    if (device.size() == (version == 1 ? 2 : 3))
        record.RpsId = device[0].toInt(&ok);
    if (ok && version > 1) {
        record.UpdateAsked = version > 2 && device[2] == kUpdateAsked;
        record.LockTaken = record.UpdateAsked || device[2] == kLockTaken;
        // A state word unknown to the version is refused, such as "updating" under the second
        // header.
        ok = record.LockTaken || device[2] == kLockNotTaken;
    }
    if (!ok)
        throw Malformed(QStringLiteral("no device"));
    record.Model = QString::fromUtf8(QByteArray::fromPercentEncoding(device[1]));
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].split(kSeparator);
        const auto malformed = [i] { return Malformed(QStringLiteral("line %1").arg(i + 1)); };
        if (fields.size() != (version > 2 ? 3 : 2) || fields[0].isEmpty())
            throw malformed();
        TRecordedChange change{.Name = QString::fromUtf8(QByteArray::fromPercentEncoding(fields[0])), .Value = {}, .OldValue = {}};
        if (fields[1] != kNoValue) {
            // An odd count fails as well: "abc" decodes to 0A BC, which encodes back as "0abc".
            const auto decoded = QByteArray::fromHex(fields[1]);
            // fromHex skips what is not a digit: a value must be digits in pairs.
            if (decoded.toHex() != fields[1].toLower())
                throw malformed();
            change.Value = decoded;
        }
        if (version > 2 && fields[2] != kNoValue) {
            if (!fields[2].startsWith(kTextMark))
                throw malformed();
            change.OldValue = QString::fromUtf8(QByteArray::fromPercentEncoding(fields[2].mid(1)));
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
        // Thrown inside the try, so a mismatched id is reported and gives none, like a malformed
        // text.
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
    // The result is ignored, so removing a record that does not exist does nothing.
    QFile::remove(PendingChangeRecordFileName(rpsId));
}

}  // namespace ovd
