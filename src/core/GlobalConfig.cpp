/*
 * Locates the installed directory and the data directory, then serves the settings of the working
 * configuration file in the latter. The start is a chain: the command line or the program's own
 * directory gives the installed directory, its cfg file gives the data path, and the cfg file
 * there becomes FIniFile. A broken link in the chain raises, so construction ends there.
 * Afterwards most getters read FIniFile on each call and supply a default for an absent key, while
 * the connection limit and the precision modifiers are held in memory.
 */
#include "core/GlobalConfig.h"

#include "core/CommandLine.h"
#include "core/ConfigSections.h"
#include "core/Exception.h"
#include "core/FaultReporter.h"
#include "core/Filer.h"
#include "core/Translations.h"
#include "core/UserMessages.h"
#include "core/VexUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace ovd {

namespace {

// DataPath is read from the installed cfg file and ExePath is written to the working one, so each
// file can lead to the other directory.
const QString kDataPathKey = QStringLiteral("DataPath");
const QString kExePathKey = QStringLiteral("ExePath");

const QString kTcpConnectionLimitKey = QStringLiteral("TCP Simultaneous Connection Limit");
constexpr int kDefaultTcpConnectionLimit = 30;

// Keys of older versions that nothing reads any more.
const QStringList kObsoleteCommsKeys = {
    QStringLiteral("Max SNMP Fragment Size"),
    QStringLiteral("SNMP Timeout(sec)"),
    QStringLiteral("SNMP Retries"),
    QStringLiteral("Phonebook"),
};

// True for the command line value cfg=CREATE in any case of letters. It lets FindDataPath fill in
// a missing data path instead of refusing to start.
bool CreateRequested()
{
    return GetCommandLineValue(QStringLiteral("cfg")).toUpper() == QLatin1String("CREATE");
}

// A message whose words name another cause than the one that stopped the start gets the
// system's reason on a line of its own.
QString WithReason(const QString& message, const QString& reason)
{
    return reason.isEmpty() ? message : message + QLatin1Char('\n') + reason;
}

// A file that is there but cannot be read must not be taken for a missing one: its settings
// would be replaced by the defaults without a word.
void RefuseUnreadable(const TAppIniFile& file)
{
    const QString reason = file.ReadError();
    if (!reason.isEmpty())
        throw Exception(WithReason(
            TranslateFormat(QStringLiteral("Cannot read the configuration file %s."), {file.FileName()}), reason));
}

// The working configuration could not be saved: the settings in effect differ from those that
// the next start will read.
void ReportSaveFailure(const QString& fileName, const QString& reason)
{
    // The exception object is not thrown; it carries one text to both the fault report and the
    // user's message, and the program goes on.
    EWriteError error(TranslateFormat(QStringLiteral("The configuration cannot be written to the file %s. %s"),
                                      {fileName, reason}));
    WriteFaultReport(error);
    ShowNonModalUserMessage(error.Text());
}

}  // namespace

QString GetConfigFileName()
{
    // The name follows the executable, less its last suffix: "app.v2.exe" looks for "app.v2.cfg".
    // Renaming the program therefore makes it look for another configuration file, in the
    // installed directory and in the data directory alike.
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + QStringLiteral(".cfg");
}

// The Path value of the command line wins over the directory of the executable. The result is an
// existing directory whose name holds no line break.
QString TGlobalConfig::FindInstalledDirectory()
{
    QString directory = GetCommandLineValue(QStringLiteral("Path"));
    if (directory.isEmpty())
        directory = QCoreApplication::applicationDirPath();
    if (!QFileInfo(directory).isDir())
        throw Exception(TranslateFormat(
            QStringLiteral("Cannot find the directory %s.  Please check the command line parameter: "
                           "/Path=\"<installed directory>\"."),
            {directory}));
    // The directory goes into the configuration file, one line per value: a line break in it
    // would write another directory than this one.
    if (directory.contains(QLatin1Char('\n')) || directory.contains(QLatin1Char('\r')))
        throw Exception(TranslateFormat(
            QStringLiteral("The directory %s cannot be stored in the configuration file because its name holds "
                           "a line break. Please install the application in a directory without one."),
            {directory}));
    // FindDataPath appends the file name by plain concatenation, so the directory must end in a
    // separator.
    IncludeTrailingBackslash(directory);
    return directory;
}

// Reads the data path from the installed cfg file and checks that the working cfg file is there
// and readable. The two are the same file when the data path is the installed directory.
QString TGlobalConfig::FindDataPath(const QString& installedDirectory)
{
    const QString fileName = GetConfigFileName();
    const QString installedFile = installedDirectory + fileName;
    const bool create = CreateRequested();
    if (!QFileInfo::exists(installedFile) && !create)
        throw Exception(TranslateFormat(
            QStringLiteral("Cannot find the configuration file %s. Please start the application in the "
                           "installed directory or use a command line parameter: /Path=\"<installed directory>\"."),
            {installedFile}));

    TAppIniFile installed(installedFile);
    // Only the CREATE start writes to this file, so it must stop here on a read error. Without
    // CREATE the error is added to the message about the empty data path below.
    if (create)
        RefuseUnreadable(installed);
    QString dataPath = installed.ReadString(kFileLocationsSection, kDataPathKey, QString());
    QString writeError;
    // CREATE fills a gap and does not reset: a data path already stored is kept.
    if (dataPath.isEmpty() && create) {
        dataPath = installedDirectory;
        installed.WriteString(kFileLocationsSection, kDataPathKey, dataPath);
        // Not raised yet. If the write left no file behind, the existence check below fails, and
        // its message then names this reason as the real cause.
        writeError = installed.WriteError();
    }
    if (dataPath.isEmpty())
        throw Exception(WithReason(
            TranslateFormat(QStringLiteral("Cannot find the location of the data files in the cfg file %s. Please "
                                           "reinstall the application."),
                            {installedFile}),
            installed.ReadError()));

    IncludeTrailingBackslash(dataPath);
    if (!QFileInfo::exists(dataPath + fileName))
        throw Exception(WithReason(
            TranslateFormat(QStringLiteral("Cannot find the configuration file %s. Please reinstall the application."),
                            {dataPath + fileName}),
            writeError));
    // Must come before the constructor opens the same file, because the start then writes ExePath
    // and the comms defaults into it.
    RefuseUnreadable(TAppIniFile(dataPath + fileName));
    return dataPath;
}

// Members are initialised in the order of their declaration, so FInstalledDirectory must be
// declared before FDataPath, and that before FIniFile; each one needs the one before it. When one
// of the first two steps raises, the fault file has not been moved yet and the report goes to the
// earlier place.
TGlobalConfig::TGlobalConfig()
    : FInstalledDirectory(FindInstalledDirectory()),
      FDataPath(FindDataPath(FInstalledDirectory)),
      FIniFile(FDataPath + GetConfigFileName())
{
    // Set before the first write below, so that a save failing during the start is reported as
    // well. The handler holds this, so the object must stay at its address as long as FIniFile can
    // call it.
    FIniFile.SetSaveFailureHandler(
        [this](const QString& reason) { ReportSaveFailure(FIniFile.FileName(), reason); });
    FStartValues = std::make_unique<TIniUpdate>(FIniFile);
    // Written at every start, so an installation that was moved is recorded with its present
    // directory.
    FIniFile.WriteString(kFileLocationsSection, kExePathKey, FInstalledDirectory);
    // Fault reports from now on go to the data directory, beside the working configuration.
    SetFaultFileName(FDataPath + QFileInfo(FaultFileName()).fileName());
    // Read once and kept, so a later change in the file does not reach this field. Reading before
    // the defaults are written makes no difference, as both places use 30.
    FTcpSimultaneousConnectionLimit =
        FIniFile.ReadInteger(kCommsSection, kTcpConnectionLimitKey, kDefaultTcpConnectionLimit);
    WriteCommsDefaults();
}

TGlobalConfig::~TGlobalConfig() = default;

const QString& TGlobalConfig::GetCommonSection() const
{
    return kCommonSection;
}

const QString& TGlobalConfig::GetCommsSection() const
{
    return kCommsSection;
}

// Adds the comms keys that are absent and leaves the user's values alone, then carries over or
// removes old keys. The values repeat the defaults of the matching getters; a default changed here
// must be changed there too, or the setting would depend on whether the key had been written.
void TGlobalConfig::WriteCommsDefaults()
{
    const auto writeBool = [this](const char* key, bool value) {
        if (!FIniFile.ValueExists(kCommsSection, QLatin1String(key)))
            FIniFile.WriteBool(kCommsSection, QLatin1String(key), value);
    };
    const auto writeInteger = [this](const char* key, int value) {
        if (!FIniFile.ValueExists(kCommsSection, QLatin1String(key)))
            FIniFile.WriteInteger(kCommsSection, QLatin1String(key), value);
    };
    const auto writeString = [this](const char* key, const char* value) {
        if (!FIniFile.ValueExists(kCommsSection, QLatin1String(key)))
            FIniFile.WriteString(kCommsSection, QLatin1String(key), QLatin1String(value));
    };
    writeBool("TarselP Escape Control Chars", false);
    writeInteger("Fyrna Database State Poll Delay(msec)", 5000);
    writeInteger("TarselP Connect Retries", 0);
    writeBool("IP Proxy Default", false);
    writeString("IP Proxy Host", "127.0.0.1");
    writeString("IP Proxy Port", "15000");
    // The same key text as kTcpConnectionLimitKey; the two must stay equal, or the constructor
    // would read a key that is not written here.
    writeInteger("TCP Simultaneous Connection Limit", kDefaultTcpConnectionLimit);

    // The key was once misspelt; carry the user's value over to the right one.
    const QString oldMultiplex = QStringLiteral("IP Proxy Multilpex");
    if (FIniFile.ValueExists(kCommsSection, oldMultiplex)) {
        // The old key wins even when the right one exists already. Its value is copied before the
        // deletion, and once it is gone later starts take the other branch.
        FIniFile.WriteBool(kCommsSection, QStringLiteral("IP Proxy Multiplex"),
                           FIniFile.ReadBool(kCommsSection, oldMultiplex, false));
        FIniFile.DeleteKey(kCommsSection, oldMultiplex);
    } else {
        writeBool("IP Proxy Multiplex", false);
    }

    for (const QString& key : kObsoleteCommsKeys)
        if (FIniFile.ValueExists(kCommsSection, key))
            FIniFile.DeleteKey(kCommsSection, key);
}

int TGlobalConfig::GetBaudRate(const QString& name, TCommProtocol protocol) const
{
    return FIniFile.ReadInteger(kCommsSection, QStringLiteral("Baud Rate"), 19200);
}

bool TGlobalConfig::GetTarselPEscapeControlChars() const
{
    return FIniFile.ReadBool(kCommsSection, QStringLiteral("TarselP Escape Control Chars"), false);
}

int TGlobalConfig::GetTarselPTimeout() const
{
    // This key is not among the defaults written at the start, so 3000 milliseconds hold until the
    // setter or the user stores a value.
    return FIniFile.ReadInteger(kCommsSection, QStringLiteral("TarselP Timeout(msec)"), 3000);
}

// Like the other setters, this stores the number as given under the key its getter reads. A failed
// save is reported through the handler set in the constructor.
void TGlobalConfig::SetTarselPTimeout(int value)
{
    FIniFile.WriteInteger(kCommsSection, QStringLiteral("TarselP Timeout(msec)"), value);
}

int TGlobalConfig::GetTarselPRetries() const
{
    return FIniFile.ReadInteger(kCommsSection, QStringLiteral("TarselP Retries"), 1);
}

void TGlobalConfig::SetTarselPRetries(int value)
{
    FIniFile.WriteInteger(kCommsSection, QStringLiteral("TarselP Retries"), value);
}

int TGlobalConfig::GetTarselPConnectRetries() const
{
    return FIniFile.ReadInteger(kCommsSection, QStringLiteral("TarselP Connect Retries"), 0);
}

int TGlobalConfig::GetCommsOverridingTimeout() const
{
    return FIniFile.ReadInteger(kCommsSection, QStringLiteral("Comms Overriding Timeout(msec)"), 10000);
}

int TGlobalConfig::GetCustomerCode() const
{
    return FIniFile.ReadInteger(kCommsSection, QStringLiteral("Customer Code"), 27953);
}

bool TGlobalConfig::GetTcpSocketsUseTelnetProcessing() const
{
    return FIniFile.ReadBool(kCommsSection, QStringLiteral("TCP Sockets Use Telnet Processing"), true);
}

bool TGlobalConfig::GetIpProxyDefault() const
{
    return FIniFile.ReadBool(kCommsSection, QStringLiteral("IP Proxy Default"), false);
}

QString TGlobalConfig::GetIpProxyHost() const
{
    return FIniFile.ReadString(kCommsSection, QStringLiteral("IP Proxy Host"), QStringLiteral("127.0.0.1"));
}

QString TGlobalConfig::GetIpProxyPort() const
{
    // The port is kept and returned as text; turning it into a number is left to the caller.
    return FIniFile.ReadString(kCommsSection, QStringLiteral("IP Proxy Port"), QStringLiteral("15000"));
}

bool TGlobalConfig::GetIpProxyMultiplex() const
{
    return FIniFile.ReadBool(kCommsSection, QStringLiteral("IP Proxy Multiplex"), false);
}

int TGlobalConfig::GetModemMaxDialAttempts() const
{
    return FIniFile.ReadInteger(kCommsSection, QStringLiteral("Modem Max Dial Attempts"), 1);
}

void TGlobalConfig::SetModemMaxDialAttempts(int value)
{
    FIniFile.WriteInteger(kCommsSection, QStringLiteral("Modem Max Dial Attempts"), value);
}

bool TGlobalConfig::GetModemListFiltered() const
{
    return FIniFile.ReadBool(kCommsSection, QStringLiteral("Modem List Filtered"), true);
}

int TGlobalConfig::GetModemRetryWait() const
{
    // In seconds, as the key says, while most other times here are in milliseconds. No getter
    // converts, so 60 means one minute and a caller needing milliseconds must multiply by 1000.
    return FIniFile.ReadInteger(kCommsSection, QStringLiteral("Modem Retry Wait(sec)"), 60);
}

void TGlobalConfig::SetModemRetryWait(int value)
{
    FIniFile.WriteInteger(kCommsSection, QStringLiteral("Modem Retry Wait(sec)"), value);
}

int TGlobalConfig::GetModemCarrierPause() const
{
    return FIniFile.ReadInteger(kCommsSection, QStringLiteral("Modem Carrier Pause(msec)"), 100);
}

void TGlobalConfig::SetModemCarrierPause(int value)
{
    FIniFile.WriteInteger(kCommsSection, QStringLiteral("Modem Carrier Pause(msec)"), value);
}

int TGlobalConfig::GetModemPause() const
{
    return FIniFile.ReadInteger(kCommsSection, QStringLiteral("Modem Pause(msec)"), 2000);
}

int TGlobalConfig::GetModemAutoAnswerRings() const
{
    return FIniFile.ReadInteger(kCommsSection, QStringLiteral("Modem Auto Answer Rings"), 2);
}

int TGlobalConfig::GetModemConnectRetries() const
{
    return FIniFile.ReadInteger(kCommsSection, QStringLiteral("Modem Connect Retries"), 5);
}

void TGlobalConfig::SetModemConnectRetries(int value)
{
    FIniFile.WriteInteger(kCommsSection, QStringLiteral("Modem Connect Retries"), value);
}

int TGlobalConfig::GetCommsAutoDisconnectTimeout() const
{
    return FIniFile.ReadInteger(kCommsSection, QStringLiteral("Comms Auto Disconnect Timeout(msec)"), 10000);
}

void TGlobalConfig::SetCommsAutoDisconnectTimeout(int value)
{
    FIniFile.WriteInteger(kCommsSection, QStringLiteral("Comms Auto Disconnect Timeout(msec)"), value);
}

int TGlobalConfig::GetWinsockHardCloseOnTarselPTimeout() const
{
    // An absent key gives -1, which a caller can tell from a stored 0; the key is not written at
    // the start.
    return FIniFile.ReadInteger(kCommsSection, QStringLiteral("Winsock Hard Close on TarselP Timeout(msec)"), -1);
}

int TGlobalConfig::GetModemScriptTimeout() const
{
    return FIniFile.ReadInteger(kCommsSection, QStringLiteral("Modem Script Timeout(msec)"), 5000);
}

void TGlobalConfig::SetModemScriptTimeout(int value)
{
    FIniFile.WriteInteger(kCommsSection, QStringLiteral("Modem Script Timeout(msec)"), value);
}

int TGlobalConfig::GetModemHangUpTimeout() const
{
    return FIniFile.ReadInteger(kCommsSection, QStringLiteral("Modem Hang Up Timeout(msec)"), 20000);
}

void TGlobalConfig::SetModemHangUpTimeout(int value)
{
    FIniFile.WriteInteger(kCommsSection, QStringLiteral("Modem Hang Up Timeout(msec)"), value);
}

int TGlobalConfig::GetModemCallbackTimeout() const
{
    // In seconds, unlike the script and hang-up timeouts beside it: 120 is two minutes.
    return FIniFile.ReadInteger(kCommsSection, QStringLiteral("Modem Callback Timeout(sec)"), 120);
}

void TGlobalConfig::SetModemCallbackTimeout(int value)
{
    FIniFile.WriteInteger(kCommsSection, QStringLiteral("Modem Callback Timeout(sec)"), value);
}

int TGlobalConfig::GetFyrnaDatabaseStatePollDelay() const
{
    return FIniFile.ReadInteger(kCommsSection, QStringLiteral("Fyrna Database State Poll Delay(msec)"), 5000);
}

int TGlobalConfig::GetLanguage() const
{
    // An absent key gives -1, so that a language stored as 0 remains distinct from none stored.
    return FIniFile.ReadInteger(kCommonSection, QStringLiteral("Language"), -1);
}

void TGlobalConfig::SetLanguage(int value)
{
    FIniFile.WriteInteger(kCommonSection, QStringLiteral("Language"), value);
}

// Parses the section on the first call and keeps the list. Later calls return the same object, so
// changes made to the section afterwards are not seen, and the reference must not outlive this
// configuration.
const TIntStringList& TGlobalConfig::GetPrecisionModifiers() const
{
    if (FPrecisionModifiers)
        return *FPrecisionModifiers;
    FPrecisionModifiers = std::make_unique<TIntStringList>();
    for (const QString& line : FIniFile.ReadSectionValues(kPrecisionModifiersSection)) {
        // The first "=" parts name and value: "Flow=2" is stored as Flow with 2, while "Flow=0"
        // and a bare "Flow" are dropped. Without "=" the modifier stays empty, so left(equals) is
        // not reached with -1, which would return the whole line as a name.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        const std::optional<int> modifier =
            equals < 0 ? std::nullopt : ParseIniInteger(line.mid(equals + 1));
        // 0 changes nothing; lines that are no name=integer are ignored.
        if (modifier && *modifier != 0)
            FPrecisionModifiers->AddInteger(line.left(equals), *modifier);
    }
    return *FPrecisionModifiers;
}

}  // namespace ovd
