/*
 * Creates the program's one configuration object, seeds the working file with start values, and
 * derives file names, directories, severities, the stored mail password and window placements from
 * it. GetAppConfig constructs the object on first use, and StartAppConfig wraps that step to turn
 * a failure into a message. The constructor works in a fixed order: first start values, data
 * directories, later start values, poll interval migration, then the save. Most settings are read
 * from the ini file on each call; the duplicate serial number value and the Bin subdirectory are
 * held in fields filled during construction, and the names of the binary list files depend on the
 * latter.
 */
#include "core/AppConfig.h"

#include "core/BlowfishECB.h"
#include "core/Codepage.h"
#include "core/CommandLine.h"
#include "core/ConfigSections.h"
#include "core/Exception.h"
#include "core/FaultReporter.h"
#include "core/Format.h"
#include "core/Translations.h"
#include "core/VexUtils.h"

#include <QDir>
#include <QFileInfo>
#include <array>
#include <memory>

namespace ovd {

namespace {

const QString kPollIntervalKey = QStringLiteral("Poll Interval(sec)");
const QString kRegularDataPollingKey = QStringLiteral("Regular Data Polling");
const QString kDuplicateSerialNumberFixKey = QStringLiteral("Duplicate Serial Number Fix");
// WriteStartValues spells this key and the next one out again, because WriteMissing takes a plain
// C string. Both spellings must stay the same, or the start value lands under a key that the
// getter does not read.
const QString kClearUnacknowledgedKey = QStringLiteral("ClearUnacknowledgedAlarms[min|maj|cri]");
const QString kCommsLostSeverityKey = QStringLiteral("Comms Lost Alarm Severity[cri|maj|min|urg|nonurg]");
const QString kMapiPasswordKey = QStringLiteral("Email MAPI Password");

// The baud rate of a protocol when [BaudRates] has no line for the port.
int DefaultBaudRate(TCommProtocol protocol)
{
    switch (protocol) {
    case cpTarselP:
    case cpTarselPPassthrough:
    case cpRCP:
        return 19200;
    case cpLisko:
        return 2400;
    // These two have no default rate and end at the 0 below. They are listed rather than covered
    // by a default label, so that a switch warning can point out a protocol added later.
    case cpSNMP:
    case cpIPCP:
        break;
    }
    return 0;
}

// Texts enciphered under another key could not be read back: never change it.
QByteArray MapiPasswordKey()
{
    return QByteArray::fromHex("b4196ed207a53cf8");
}

// Returns the holder itself by reference, so that GetAppConfig can fill it and ResetAppConfig can
// empty it. As a function-local static it exists from the first call on, whatever the order in
// which other statics are initialized.
std::unique_ptr<TAppConfig>& Instance()
{
    static std::unique_ptr<TAppConfig> config;
    return config;
}

// Tests for the key and not for its value, so whatever the administrator has put there survives
// each start.
void WriteMissing(TAppIniFile& ini, const QString& section, const char* key, const QString& value)
{
    if (!ini.ValueExists(section, QLatin1String(key)))
        ini.WriteString(section, QLatin1String(key), value);
}

// Also used as a plain zero for numeric keys, such as the start delay in milliseconds and the days
// of log to read.
const QString kNo = QStringLiteral("0");
const QString kYes = QStringLiteral("1");

}  // namespace

TAppConfig::TAppConfig()
{
    // One save for every start value, with those of the base: a rewrite per key costs seconds
    // on a large file. A failed start still saves what was written before it failed.
    WriteStartValues();
    // May throw. The later start values and the migration are then skipped, and no configuration
    // object comes into being.
    CreateDataDirectories();
    WriteLaterStartValues();
    MigratePollInterval();
    SaveStartValues();
}

// Keys the administrator is meant to see and edit are written with their start values.
void TAppConfig::WriteStartValues()
{
    TAppIniFile& ini = GetIniFile();

    WriteMissing(ini, kCommsSection, "Ignore Winsock Connection Refused", kNo);
    WriteMissing(ini, kCommsSection, "Customer Code", QStringLiteral("27953"));
    WriteMissing(ini, kCommsSection, "Modem Pause(msec)", QStringLiteral("2000"));
    WriteMissing(ini, kDataLogSection, "DataLog File", QStringLiteral("DataLogv5.FDB"));
    WriteMissing(ini, kDataLogSection, "DataLog Enabled", kNo);
    WriteMissing(ini, kPollingSection, "Allow Duplicate Serial Numbers", kNo);
    WriteMissing(ini, kCommonSection, "ClearUnacknowledgedAlarms[min|maj|cri]", QStringLiteral("min"));
    WriteMissing(ini, kPollingSection, "Comms Lost Alarm Severity[cri|maj|min|urg|nonurg]", QStringLiteral("urg"));
    WriteMissing(ini, kCommonSection, "Display Time Remaining Estimate", kNo);
    WriteMissing(ini, kCommonSection, "Time Remaining Correction(%)", QStringLiteral("20"));

    // The value is read into the field here and nowhere else, so an edit of the file shows only
    // after the object is built again. When the key is missing, 0 is written and the field keeps
    // its initial 0, so the two agree.
    if (ini.ValueExists(kPollingSection, kDuplicateSerialNumberFixKey))
        FDuplicateSerialNumberFix = ini.ReadInteger(kPollingSection, kDuplicateSerialNumberFixKey, 0);
    else
        ini.WriteInteger(kPollingSection, kDuplicateSerialNumberFixKey, 0);

    // GetLastFyrnaRectifierNumber falls back to 0, so the 128 of a new file comes from this line
    // alone.
    WriteMissing(ini, kPollingSection, "Last Fyrna Rectifier Number", QStringLiteral("128"));
    WriteMissing(ini, kPollingSection, "Fyrna DataPoll on new Alarm", kYes);
}

// Written only once the data directories are in place, so a failed start leaves them out.
void TAppConfig::WriteLaterStartValues()
{
    TAppIniFile& ini = GetIniFile();

    // The getters of this key and the next fall back to 0; the 100 and the 4800 of a new file come
    // from these lines.
    WriteMissing(ini, kCommonSection, "Next RpsId", QStringLiteral("100"));
    WriteMissing(ini, kCommonSection, "Medium/Large Rectifier PowerThreshold", QStringLiteral("4800"));
    WriteMissing(ini, kPollingSection, "Comms Suspended", kNo);
    WriteMissing(ini, kPollingSection, "Comms Start Delay(msec)", kNo);
    WriteMissing(ini, kDataLogSection, "Log Control Processes on Registration", kNo);
    WriteMissing(ini, kDataLogSection, "Days of Weekly Float Log to read for new Morra", kNo);
    WriteMissing(ini, kDataLogSection, "Days of Eventlog to read for new Morra", kNo);
    WriteMissing(ini, kDataLogSection, "Local Datalogging", kYes);

    // The reverse of the lines above: this key is taken out of a file that still has it.
    const QString queryLogging = QStringLiteral("Query Logging");
    if (ini.ValueExists(kDataLogSection, queryLogging))
        ini.DeleteKey(kDataLogSection, queryLogging);
}

void TAppConfig::CreateDataDirectories()
{
    // mkpath also makes missing parents and succeeds when the directory is already there, so this
    // can run on each start.
    QDir().mkpath(GetMapPath());
    QDir().mkpath(GetRpsDataDirectory());

    // An empty value stays empty, and the binary files then lie directly in the data path.
    // Otherwise a trailing separator is needed, because the file name getters only join strings:
    // "Site2" leads to "Site2/RpsList.bin" below the data path.
    FBinSubDir = GetCommandLineValue(QStringLiteral("Bin"));
    if (!FBinSubDir.isEmpty())
        IncludeTrailingBackslash(FBinSubDir);
    const QString binDirectory = GetDataPath() + FBinSubDir;
    QDir().mkpath(binDirectory);
    // Asks for the result rather than for mkpath's answer; a plain file of that name fails here
    // too.
    if (!QFileInfo(binDirectory).isDir())
        throw Exception(TranslateText(QStringLiteral("Directory ")) + binDirectory
                        + TranslateText(QStringLiteral("could not be accessed or created.")));
}

// Older versions switched regular data polling off with an interval of 0.
void TAppConfig::MigratePollInterval()
{
    // An interval of 0 with polling on becomes polling off with the default of 600 seconds. The
    // flag also reads as on when its key is missing, so a file that has only the 0 is caught.
    // Afterwards the test no longer holds, and the next start changes nothing.
    if (GetPollInterval() == 0 && GetRegularDataPolling()) {
        SetRegularDataPolling(false);
        SetPollInterval(GetDefaultPollInterval());
    }
}

// cpTarselP uses the bare port name, as in "COM1"; the others append their protocol name to it, so
// one port can keep a rate per protocol. The enum value indexes the name table, which must
// therefore keep the enum's order.
QString TAppConfig::GetBaudRateKey(const QString& portName, TCommProtocol protocol)
{
    if (protocol == cpTarselP)
        return portName;
    return portName + QLatin1String(CommProtocolNames.at(static_cast<std::size_t>(protocol)));
}

// For example, cpLisko on a port without a line of its own gives 2400, and cpSNMP gives 0.
int TAppConfig::GetBaudRate(const QString& portName, TCommProtocol protocol) const
{
    // A line that is no integer must not give a baud rate of 0.
    return GetIniFile().ReadInteger(kBaudRatesSection, GetBaudRateKey(portName, protocol),
                                    DefaultBaudRate(protocol));
}

// Lies outside the Bin subdirectory, so starts with different Bin values on the same data path
// share one user list.
QString TAppConfig::GetUserListFileName() const
{
    return GetDataPath() + QStringLiteral("UserList.bin");
}

// Follows the Bin subdirectory, as do the three files below, so each Bin value has its own set.
QString TAppConfig::GetRpsListFileName() const
{
    return GetDataPath() + FBinSubDir + QStringLiteral("RpsList.bin");
}

QString TAppConfig::GetNodeListFileName() const
{
    return GetDataPath() + FBinSubDir + QStringLiteral("NodeList.bin");
}

QString TAppConfig::GetFormStateFileName() const
{
    return GetDataPath() + FBinSubDir + QStringLiteral("FormState.bin");
}

QString TAppConfig::GetCallBackDevicesFileName() const
{
    return GetDataPath() + FBinSubDir + QStringLiteral("CallBackDevices.bin");
}

// Ends with a separator, so a file name can be appended directly.
QString TAppConfig::GetRpsDataDirectory() const
{
    return GetDataPath() + QStringLiteral("RpsData/");
}

QString TAppConfig::GetDataLogDirectory() const
{
    return GetDataPath() + QStringLiteral("Datalog/");
}

QString TAppConfig::GetMapPath() const
{
    // An empty value would make the root directory the map folder.
    QString path = GetIniFile().ReadString(kCommonSection, QStringLiteral("Map Path"), QString());
    if (path.isEmpty())
        path = GetDataPath() + QStringLiteral("Maps");
    // The configured value may come with or without its trailing separator; callers can append a
    // name in both cases.
    IncludeTrailingBackslash(path);
    return path;
}

// A value with a "/" in it is returned as it stands, even a relative one; a bare name is placed in
// the data log directory, so "DataLogv5.FDB" becomes "Datalog/DataLogv5.FDB" below the data path.
QString TAppConfig::GetDataLogFile() const
{
    const QString file = GetIniFile().ReadString(kDataLogSection, QStringLiteral("DataLog File"), QString());
    if (file.contains(QLatin1Char('/')))
        return file;
    return GetDataLogDirectory() + file;
}

// A relative name, such as the default, is resolved against the installed directory.
QString TAppConfig::GetPagerMessenger() const
{
    const QString program =
        GetIniFile().ReadString(kNotificationsSection, QStringLiteral("PagerMessenger"), QStringLiteral("Pager.exe"));
    if (QDir::isAbsolutePath(program))
        return program;
    return GetInstalledDirectory() + program;
}

// Stores the text as given. Since the getter resolves it, a relative name keeps following the
// installed directory.
void TAppConfig::SetPagerMessenger(const QString& value)
{
    GetIniFile().WriteString(kNotificationsSection, QStringLiteral("PagerMessenger"), value);
}

// An empty name counts as local, which is also what a file without the key gives. The comparison
// is by text alone: this machine's own host name counts as remote.
bool TAppConfig::IsDataLogServerLocal() const
{
    const QString server = GetDataLogServer();
    return server.isEmpty() || server.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
        || server == QLatin1String("127.0.0.1");
}

// Case is ignored, so "Maj" gives 1. This key knows three levels only: "urg" ends at the last line
// and gives 3.
int TAppConfig::GetClearUnacknowledgedAlarms() const
{
    const QString level = GetIniFile().ReadString(kCommonSection, kClearUnacknowledgedKey, QStringLiteral("min"));
    if (level.compare(QLatin1String("cri"), Qt::CaseInsensitive) == 0)
        return kSeverityCritical;
    if (level.compare(QLatin1String("maj"), Qt::CaseInsensitive) == 0)
        return kSeverityMajor;
    return kSeverityMinor;
}

int TAppConfig::GetCommsLostAlarmSeverity() const
{
    struct TSeverityName {
        const char* Name;
        int Severity;
    };
    // The outer braces are the array, the inner ones its element list; both are needed for
    // elements that are braced themselves.
    static constexpr std::array<TSeverityName, 5> kSeverities = {{
        {"cri", kSeverityCritical},
        {"maj", kSeverityMajor},
        {"urg", kSeverityUrgent},
        {"min", kSeverityMinor},
        {"nonurg", kSeverityNonUrgent},
    }};
    const QString level = GetIniFile().ReadString(kPollingSection, kCommsLostSeverityKey, QStringLiteral("urg"));
    for (const TSeverityName& entry : kSeverities)
        if (level.compare(QLatin1String(entry.Name), Qt::CaseInsensitive) == 0)
            return entry.Severity;
    // Reached for a text that is not in the table. A missing key reads as "urg" and is matched
    // above, with the same result.
    return kSeverityUrgent;
}

void TAppConfig::SetControlStateChangeTimeOut(int value)
{
    GetIniFile().WriteFloat(kPollingSection, QStringLiteral("Control State Change TimeOut(sec)"), value);
}

// Undoes the setter's steps in reverse: text decoding, a length check, decryption, removal of the
// padding, conversion to a string. A missing key, undecodable text and a broken length all give an
// empty string, so the caller cannot tell them from having no password.
QString TAppConfig::GetEmailMapiPassword() const
{
    const TAppIniFile& ini = GetIniFile();
    if (!ini.ValueExists(kNotificationsSection, kMapiPasswordKey))
        return {};
    const QString stored = ini.ReadString(kNotificationsSection, kMapiPasswordKey, QString());
    QByteArray cipher;
    try {
        cipher = TCustomCypher::DecodeCipherText(StringToAnsi(stored));
    } catch (const EInvalidCode&) {
        return {};
    }
    // Only whole blocks can have come from the cipher (the file was edited by hand otherwise).
    if (cipher.isEmpty() || cipher.size() % kBlowfishBlockSize != 0)
        return {};
    TBlowfishECB blowfish;
    blowfish.SetKey(MapiPasswordKey());
    QByteArray plain = blowfish.Decrypt(cipher);
    // The cipher filled the last block with zero bytes; they are no part of the password.
    while (plain.endsWith('\0'))
        plain.chop(1);
    // The file does not record which of the setter's two encodings was used, so this conversion
    // has to cope with both.
    return Utf8OrAnsiToString(plain);
}

void TAppConfig::SetEmailMapiPassword(const QString& value)
{
    // Without the key the getter returns empty, so removal is how "no password" is stored.
    if (value.isEmpty()) {
        if (GetIniFile().ValueExists(kNotificationsSection, kMapiPasswordKey))
            GetIniFile().DeleteKey(kNotificationsSection, kMapiPasswordKey);
        return;
    }
    TBlowfishECB blowfish;
    blowfish.SetKey(MapiPasswordKey());
    // Windows-1252 as ever, so that older versions read it; a password that has characters
    // outside it in UTF-8 rather than with "?" in their place.
    const QByteArray plain = IsAnsiRepresentable(value) ? StringToAnsi(value) : value.toUtf8();
    // Encryption gives arbitrary bytes, which a text file cannot hold; hence the encoding after
    // it.
    const QByteArray text = TCustomCypher::EncodeCipherText(blowfish.Encrypt(plain));
    // Quoted: the armour may begin or end with blanks.
    GetIniFile().WriteString(kNotificationsSection, kMapiPasswordKey,
                             QLatin1Char('"') + AnsiToString(text) + QLatin1Char('"'));
}

// The caller's values serve as the defaults, so a key that is missing for this screen size leaves
// that member as it was.
void TAppConfig::LoadFormPlacement(const QString& name, TFormPlacement& placement, QSize screen) const
{
    const QString section = Format(QStringLiteral("%s %dx%d"), {QStringLiteral("UI"), screen.width(), screen.height()});
    const TAppIniFile& ini = GetIniFile();
    placement.Left = ini.ReadInteger(section, name + QStringLiteral(" Left"), placement.Left);
    placement.Right = ini.ReadInteger(section, name + QStringLiteral(" Right"), placement.Right);
    placement.Top = ini.ReadInteger(section, name + QStringLiteral(" Top"), placement.Top);
    placement.Bottom = ini.ReadInteger(section, name + QStringLiteral(" Bottom"), placement.Bottom);
    // Read as a plain integer and tested before the cast: a stored 7 leaves the state unchanged.
    // The test relies on wsNormal being the first enumerator and wsMaximized the last.
    const int state = ini.ReadInteger(section, name + QStringLiteral(" State"), placement.State);
    if (state >= wsNormal && state <= wsMaximized)
        placement.State = static_cast<TWindowState>(state);
}

void TAppConfig::SaveFormPlacement(const QString& name, const TFormPlacement& placement, QSize screen)
{
    const QString section = Format(QStringLiteral("%s %dx%d"), {QStringLiteral("UI"), screen.width(), screen.height()});
    TAppIniFile& ini = GetIniFile();
    const TIniUpdate update(ini);  // one save, and one report when it fails
    // A minimized window keeps the state stored before, so it does not come back minimized, but
    // its bounds are still written below.
    if (placement.State != wsMinimized)
        ini.WriteInteger(section, name + QStringLiteral(" State"), placement.State);
    // The bounds of a maximized window are left out, which preserves the normal bounds from an
    // earlier save.
    if (placement.State == wsMaximized)
        return;
    ini.WriteInteger(section, name + QStringLiteral(" Left"), placement.Left);
    ini.WriteInteger(section, name + QStringLiteral(" Right"), placement.Right);
    ini.WriteInteger(section, name + QStringLiteral(" Top"), placement.Top);
    ini.WriteInteger(section, name + QStringLiteral(" Bottom"), placement.Bottom);
}

// The reference stays valid until ResetAppConfig.
TAppConfig& GetAppConfig()
{
    if (!Instance())
        Instance() = std::make_unique<TAppConfig>();
    return *Instance();
}

std::optional<QString> StartAppConfig()
{
    // Called for the construction alone. Only Exception and types derived from it become a
    // message; anything else passes on to the caller.
    try {
        GetAppConfig();
    } catch (Exception& e) {
        WriteFaultReport(e);
        return e.Text();
    }
    return std::nullopt;
}

// References handed out earlier dangle after this. The next GetAppConfig runs the whole
// construction again, including the command line and the start values.
void ResetAppConfig()
{
    Instance().reset();
}

}  // namespace ovd
