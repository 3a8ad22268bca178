/*
 * Keeps the names of the callback modems on disk and runs one TCallBackServer for each. Load takes
 * the encrypted file if there is one, otherwise a text file with the same base name, which it
 * saves in encrypted form and then deletes. Both ways pass through ParseDeviceList, which fills
 * FNames or leaves it empty with a warning. StartServers builds the servers from FNames;
 * StopServers only tells them to stop, and the objects stay until the next start or the end of the
 * list.
 */
#include "comms/CallBackServerList.h"

#include "comms/CallBackServer.h"
#include "core/AppConfig.h"
#include "core/Codepage.h"
#include "core/EncryptedReader.h"
#include "core/EncryptedWriter.h"
#include "core/FileSave.h"
#include "core/FilerError.h"
#include "core/Translations.h"
#include "core/UserMessages.h"

#include <QFile>
#include <QSet>
#include <typeinfo>

namespace ovd {
namespace {

const QString kHeader = QStringLiteral("[CallBackDevices]");
constexpr int kFileVersion = 1;
// Ids count down by position in the list: the first name gets -100, the second -101.
constexpr int kFirstRpsId = -100;

QString VersionLine()
{
    return QStringLiteral("Version=%1").arg(kFileVersion);
}

QString TextFileName(const QString& fileName)
{
    QString base = fileName;
    if (base.endsWith(QStringLiteral(".bin"), Qt::CaseInsensitive))
        base.chop(4);
    return base + QStringLiteral(".txt");
}

QString ErrorLine(const QString& message)
{
    return TranslateFormat(QStringLiteral("Error : %s"), {message});
}

// A pointer rather than a static object, so that a reset can free the list and the next access
// builds a new one. References obtained before a reset must not be used after it.
std::unique_ptr<TCallBackServerList>& Instance()
{
    static std::unique_ptr<TCallBackServerList> instance;
    return instance;
}

}  // namespace

TCallBackServerList& GetCallBackServerList()
{
    if (!Instance())
        Instance() = std::make_unique<TCallBackServerList>();
    return *Instance();
}

void ResetCallBackServerList()
{
    Instance().reset();
}

TCallBackServerList::~TCallBackServerList()
{
    FreeServers();
}

void TCallBackServerList::Load()
{
    const QString fileName = GetAppConfig().GetCallBackDevicesFileName();
    const QString textName = TextFileName(fileName);
    // A new data directory has neither file: an empty list, nothing to warn about.
    if (!QFile::exists(fileName) && !QFile::exists(textName)) {
        FNames.clear();
        return;
    }
    try {
        // The encrypted file wins when both exist.
        if (QFile::exists(fileName)) {
            ReadBinFile(fileName);
        } else {
            QFile text(textName);
            if (!text.open(QIODevice::ReadOnly))
                throw EStreamError(TranslateFormat(QStringLiteral("Cannot open file \"%s\". %s"), {textName, text.errorString()}));
            QString content = Utf8OrAnsiToString(text.readAll());
            text.close();
            // The header and version lines are compared exactly, so a carriage return left at
            // their end would make the list fail.
            content.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            QStringList lines = content.split(QLatin1Char('\n'));
            // Text ending in a newline splits into one empty last line, which would otherwise
            // become a device without a name.
            if (!lines.isEmpty() && lines.last().isEmpty())
                lines.removeLast();
            // A list that did not parse stays in the text file, for the user to mend.
            if (!ParseDeviceList(lines, textName))
                return;
            // Saved before the text file is removed: if this raises, the removal is skipped and
            // the text file survives.
            Save();
        }
        if (QFile::exists(textName))
            QFile::remove(textName);
    } catch (const EStreamError& e) {
        FNames.clear();
        ShowWarningBox(ErrorLine(e.Text()) + QStringLiteral("\r\r")
                       + TranslateFormat(QStringLiteral("The list of callback devices cannot be loaded from %s."), {fileName})
                       + QLatin1Char('\r') + TranslateText(QStringLiteral("No callback devices will be used.")));
    }
}

// Faults in opening or reading are raised to Load; faults in the content are handled and reported
// by ParseDeviceList.
void TCallBackServerList::ReadBinFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EStreamError(TranslateFormat(QStringLiteral("Cannot open file \"%s\". %s"), {fileName, file.errorString()}));
    QStringList lines;
    {
        TEncryptedReader reader(file);
        reader.ReadListBegin();
        while (!reader.EndOfList())
            lines << reader.ReadString();
        reader.ReadListEnd();
    }
    ParseDeviceList(lines, fileName);
}

bool TCallBackServerList::ParseDeviceList(QStringList lines, const QString& fileName)
{
    FNames.clear();
    try {
        // The header and version lines alone make a valid list with no devices. Anything shorter
        // is refused.
        if (lines.size() > 1 && lines.first() == kHeader) {
            lines.removeFirst();
            if (lines.first() != VersionLine()) {
                throw EFilerError(TranslateFormat(
                    QStringLiteral("The file format used in %s is no longer supported. A new file (of version %d) is required."),
                    {fileName, kFileVersion}));
            }
            lines.removeFirst();
            // A set drops repeats, so "A", "B", "A" gives 2 against 3 lines and is refused.
            // SetDevices stores no repeats, so a repeat means the file was changed elsewhere.
            if (QSet<QString>(lines.begin(), lines.end()).size() != lines.size())
                throw EFilerError(TranslateFormat(QStringLiteral("The file '%s' seems to be corrupt"), {fileName}));
            FNames = lines;
        } else {
            throw EFilerError(TranslateFormat(QStringLiteral("The file %s is not a list of callback devices."), {fileName}));
        }
    } catch (const EStreamError& e) {
        FNames.clear();
        ShowWarningBox(ErrorLine(e.Text()) + QStringLiteral("\r\r")
                       + TranslateFormat(QStringLiteral("The callback devices list cannot be loaded from %s."), {fileName})
                       + TranslateText(QStringLiteral(" No callback devices will be used.")));
        return false;
    }
    return true;
}

void TCallBackServerList::Save() const
{
    const QString fileName = GetAppConfig().GetCallBackDevicesFileName();
    QByteArray bytes;
    {
        // The list is built in memory in the order ParseDeviceList expects: header, version,
        // names. The file is not touched until all of it is encoded.
        TEncryptedWriter writer(bytes);
        writer.WriteListBegin();
        writer.WriteString(kHeader);
        writer.WriteString(VersionLine());
        for (const QString& name : FNames)
            writer.WriteString(name);
        writer.WriteListEnd();
    }
    SaveFile(fileName, bytes);
}

void TCallBackServerList::SetDevices(const QStringList& names)
{
    // The new names hold in memory even if Save raises. Servers already running are not affected
    // until the next StartServers.
    FNames.clear();
    for (const QString& name : names) {
        if (!FNames.contains(name))
            FNames << name;
    }
    Save();
}

void TCallBackServerList::StartServers()
{
    // StopServers leaves its servers in place, so those of the previous run are freed here.
    FreeServers();
    FRunning = true;
    for (int i = 0; i < FNames.size(); ++i) {
        const QString& name = FNames.at(i);
        try {
            // A failed name is skipped but still uses up its id. If the second of three fails, the
            // others have -100 and -102 and Server(1) belongs to the third name, so indexes here
            // need not match those of FNames.
            FServers.push_back(std::make_unique<TCallBackServer>(name, kFirstRpsId - i));
        } catch (const std::exception& e) {
            ShowWarningBox(QStringLiteral("Error creating callback server for '%1'.").arg(name) + QLatin1Char('\r')
                           + QStringLiteral("Error class : %1").arg(ShortClassName(typeid(e)))
                           + QLatin1Char('\r') + QStringLiteral("Error Msg : %1").arg(ExceptionText(e))
                           + QStringLiteral("\r\rThis callback device will not be used."));
        }
    }
}

void TCallBackServerList::StopServers()
{
    if (!FRunning)
        return;
    FRunning = false;
    // Stop may only begin the end of a call: the server still has to receive the answer to its
    // end-session request before it closes the connection. Freeing the servers here would lose
    // that answer.
    for (auto& server : FServers)
        server->Stop();
}

void TCallBackServerList::FreeServers()
{
    FServers.clear();
}

}  // namespace ovd
