/*
 * Turns lists of polled values into cache files and back. Each call builds the file name from the
 * device's model and serial number, and checkHeader must accept the stored header before any
 * stored value is used. Saving and appending put the bytes together in memory and pass them to the
 * polled value writer; reads ask that writer first, so a file still waiting to be written counts
 * as present. An Exception raised while a file is handled is reported and ends here: a failed
 * append falls back to a plain save, a failed load to fetching every object.
 */
#include "devices/framework/PolledValueFile.h"

#include "core/AppConfig.h"
#include "core/FaultReporter.h"
#include "core/FileSave.h"
#include "core/FilerError.h"
#include "core/Reader.h"
#include "core/Translations.h"
#include "core/Writer.h"
#include "devices/framework/PolledValueWriter.h"
#include "devices/framework/PollingManager.h"
#include "mib/MibObjectList.h"

#include <QFile>

namespace ovd {
namespace {

const QString kFileIdent = QStringLiteral("TPolledValueFile");

// Delphi's Trim: every character up to the blank counts as blank.
QString TrimBlanks(const QString& s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && s[begin].unicode() <= ' ')
        ++begin;
    while (end > begin && s[end - 1].unicode() <= ' ')
        --end;
    return s.mid(begin, end - begin);
}

// The serial number comes from the device: it must not name a file outside the data directory.
// The header keeps the exact serial number, so two that map to one name stay apart.
QString SerialNumberForFileName(const QString& serialNumber)
{
    // For example " 12/34 " becomes "12_34": the outer blanks go first, then each separator or
    // control character turns into an underscore.
    QString s = TrimBlanks(serialNumber);
    for (QChar& c : s)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < ' ' || c.unicode() == 0x7F)
            c = QLatin1Char('_');
    return s;
}

QByteArray ReadWholeFile(const QString& fileName)
{
    // Bytes not yet on disk are newer than the file, so an append that read the disk here would
    // merge into old values and lose the waiting ones.
    if (std::optional<QByteArray> waiting = GetPolledValueWriter().Waiting(fileName))
        return *waiting;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFilerError(TranslateFormat(QStringLiteral("Cannot open file \"%s\". %s"), {fileName, file.errorString()}));
    return file.readAll();
}

bool CacheFileExists(const QString& fileName)
{
    return GetPolledValueWriter().Exists(fileName);
}

}  // namespace

TPolledValueFile::TPolledValueFile(TPollingManager& pollingManager) : PollingManager(pollingManager) {}

QString TPolledValueFile::GetFileName(int cacheIndex) const
{
    // The directory is joined without a separator, so it has to end with one. All four texts are
    // filled in by one arg call, which leaves a "%1" inside a serial number as it is.
    return QStringLiteral("%1%2%3-%4.bin")
        .arg(GetAppConfig().GetRpsDataDirectory(), MonitorTypeEnumName(PollingManager.GetMonitorType()),
             cacheIndex == 1 ? QStringLiteral("c1") : QStringLiteral("c2"),
             SerialNumberForFileName(PollingManager.GetCpuSerialNumber()));
}

void TPolledValueFile::WriteHeader(TWriter& writer) const
{
    // checkHeader reads these fields back in the same order. The ident and the version stay in
    // front, so that a file of another layout is turned down before its other fields are
    // interpreted.
    writer.WriteIdent(kFileIdent);
    writer.WriteInteger(kCacheVersion);
    writer.WriteInteger(Ord(PollingManager.GetMonitorType()));
    writer.WriteString(PollingManager.GetCpuSerialNumber());
    writer.WriteInteger(PollingManager.GetInterfaceMajorVersion());
    writer.WriteInteger(PollingManager.GetInterfaceMinorVersion());
    writer.WriteInteger(PollingManager.GetConfigCrc());
}

bool TPolledValueFile::checkHeader(TReader& reader, const QString& fileName) const
{
    if (reader.ReadIdent() != kFileIdent)
        throw EReadError(TranslateFormat(QStringLiteral("The file \"%s\" does not contain a PolledValueList"), {fileName}));
    const int version = reader.ReadInteger();
    if (version != kCacheVersion)
        throw EReadError(TranslateFormat(
            QStringLiteral("\"%s\" contains a version %d PolledValuelist. A version %d PolledValuelist is required"),
            {fileName, version, kCacheVersion}));
    const int monitorType = reader.ReadInteger();
    // The range check comes before the cast, so that the mismatch message below can name the
    // stored type.
    if (!IsValidMonitorType(monitorType))
        throw EReadError(TranslateFormat(
            QStringLiteral("TPolledValueFile.LoadValuesFromFile, MonitorType is incorrectly stored as %d in %s"),
            {monitorType, fileName}));
    if (static_cast<TMonitorType>(monitorType) != PollingManager.GetMonitorType())
        throw EReadError(TranslateFormat(
            QStringLiteral("TPolledValueFile.LoadValuesFromFile, MonitorType is incorrectly stored as %s in %s"),
            {MonitorTypeEnumName(static_cast<TMonitorType>(monitorType)), fileName}));
    const QString serialNumber = reader.ReadString();
    if (serialNumber != PollingManager.GetCpuSerialNumber())
        throw EReadError(TranslateFormat(
            QStringLiteral("TPolledValueFile.LoadValuesFromFile, CPUSerialNumber is incorrectly stored as %s in %s."),
            {serialNumber, fileName}));
    const int major = reader.ReadInteger();
    const int minor = reader.ReadInteger();
    const int crc = reader.ReadInteger();
    // On true the reader stands just behind the header, and the callers read on from there.
    return major == PollingManager.GetInterfaceMajorVersion() && minor == PollingManager.GetInterfaceMinorVersion()
           && crc == PollingManager.GetConfigCrc();
}

void TPolledValueFile::SaveValuesToFile(const TMibObjectList& objects, int cacheIndex)
{
    const QString fileName = GetFileName(cacheIndex);
    try {
        // The objects are turned into bytes on the calling thread; the writer thread gets the
        // finished buffer and never touches the list.
        QByteArray data;
        TWriter writer(data);
        WriteHeader(writer);
        objects.SaveToWriter(writer);
        GetPolledValueWriter().Write(fileName, std::move(data));
    } catch (Exception& e) {
        WriteFaultReport(e);
    }
}

void TPolledValueFile::AppendValuesToFile(const TMibObjectList& objects, int cacheIndex)
{
    const QString fileName = GetFileName(cacheIndex);
    if (CacheFileExists(fileName)) {
        try {
            const QByteArray old = ReadWholeFile(fileName);
            TReader reader(old);
            if (checkHeader(reader, fileName)) {
                QByteArray data;
                TWriter writer(data);
                WriteHeader(writer);
                // Takes the ident between the header and the stored objects off the reader, so
                // that the merge starts at the objects. Its value is not compared.
                reader.ReadIdent();
                objects.SaveMergedToWriter(reader, writer);
                GetPolledValueWriter().Write(fileName, std::move(data));
                return;
            }
        } catch (Exception& e) {
            WriteFaultReport(e);
        }
    }
    // Reached when there is no file, when its header is stale and when reading or merging it
    // threw. The return above keeps a successful merge from being overwritten.
    SaveValuesToFile(objects, cacheIndex);
}

void TPolledValueFile::LoadValuesFromFile(TMibObjectList& objects, int cacheIndex, TMibObjectList& toFetch)
{
    const QString fileName = GetFileName(cacheIndex);
    if (!CacheFileExists(fileName)) {
        toFetch.AddList(objects);
        return;
    }
    try {
        const QByteArray data = ReadWholeFile(fileName);
        TReader reader(data);
        if (!checkHeader(reader, fileName)) {
            // A stale file stays on disk: the next save or append under this name replaces it.
            toFetch.AddList(objects);
            return;
        }
        reader.ReadIdent();
        objects.LoadFromReader(reader, &toFetch);
    } catch (Exception& e) {
        WriteFaultReport(e);
        GetPolledValueWriter().Remove(fileName);
        // The load may have listed some objects before it threw. Clearing first keeps those from
        // being listed twice, and it also drops whatever the caller had put in the list.
        toFetch.Clear();
        toFetch.AddList(objects);
    }
}

}  // namespace ovd
