/*
 * Exercises the application configuration on real ini files in a temporary directory: which start
 * values a start writes, how getters derive paths, rates and severities, and how failed starts and
 * saves are reported. A test prepares the file and the switches first, because the shared instance
 * is built by the first GetAppConfig call and adds its start values then. File() opens the
 * installed file separately, so a test can see what was stored or change it behind the instance's
 * back. ResetAppConfig drops the instance, and the next call builds it from the file again.
 */
#include "TempConfigDir.h"
#include "FormatSettingsGuard.h"
#include "FullDisk.h"
#include "UserMessageRecorder.h"

#include "core/AppIniFile.h"
#include "core/CustomCypher.h"
#include "core/Format.h"

#include <QDir>
#include <QFileInfo>

namespace ovd {
namespace {

class AppConfigTest : public TempConfigDir {
protected:
    // A new object on every call, so it reads the file and not what the configuration object
    // keeps. This is the installed file; the one in use lies elsewhere when DataPath points away
    // from here, as in the full-disk test.
    TAppIniFile File() const { return TAppIniFile(InstalledFile()); }
    QString DataPath() const { return Dir() + "/"; }
};

TEST_F(AppConfigTest, AnEmptyFileGetsEveryStartValueAndNothingElse)
{
    WriteConfig("");
    TAppConfig& config = GetAppConfig();
    const TAppIniFile file = File();
    struct Start {
        const char* section;
        const char* key;
        const char* value;
    };
    const Start written[] = {
        {"Comms", "Ignore Winsock Connection Refused", "0"},
        {"Comms", "Customer Code", "27953"},
        {"Comms", "Modem Pause(msec)", "2000"},
        {"DataLog", "DataLog File", "DataLogv5.FDB"},
        {"DataLog", "DataLog Enabled", "0"},
        {"DataLog", "Log Control Processes on Registration", "0"},
        {"DataLog", "Days of Weekly Float Log to read for new Morra", "0"},
        {"DataLog", "Days of Eventlog to read for new Morra", "0"},
        {"DataLog", "Local Datalogging", "1"},
        {"Polling", "Allow Duplicate Serial Numbers", "0"},
        {"Polling", "Comms Lost Alarm Severity[cri|maj|min|urg|nonurg]", "urg"},
        {"Polling", "Duplicate Serial Number Fix", "0"},
        {"Polling", "Last Fyrna Rectifier Number", "128"},
        {"Polling", "Fyrna DataPoll on new Alarm", "1"},
        {"Polling", "Comms Suspended", "0"},
        {"Polling", "Comms Start Delay(msec)", "0"},
        {"Common", "ClearUnacknowledgedAlarms[min|maj|cri]", "min"},
        {"Common", "Display Time Remaining Estimate", "0"},
        {"Common", "Time Remaining Correction(%)", "20"},
        {"Common", "Next RpsId", "100"},
        {"Common", "Medium/Large Rectifier PowerThreshold", "4800"},
    };
    // The default "missing" equals none of the listed values, so an absent key fails the
    // comparison.
    for (const Start& s : written)
        EXPECT_EQ(file.ReadString(s.section, s.key, "missing"), s.value) << s.key;
    for (const char* section : {"Notifications", "Purging"})
        EXPECT_FALSE(file.SectionExists(section)) << section;
    EXPECT_FALSE(file.ValueExists("DataLog", "BackupEnabled"));
    // A setting can have its default in the getter alone: GetPollInterval answers 600 below
    // although the start wrote no such key.
    EXPECT_FALSE(file.ValueExists("Polling", "Poll Interval(sec)"));
    EXPECT_FALSE(file.ValueExists("Polling", "Bypass CommsEnable Check"));

    EXPECT_TRUE(QFileInfo(DataPath() + "Maps").isDir());
    EXPECT_TRUE(QFileInfo(DataPath() + "RpsData").isDir());

    EXPECT_EQ(config.GetEmailType(), "DISABLED");
    EXPECT_TRUE(config.GetSmsUrl().endsWith("/send?msg=[msg]&phone=[num]"));
    EXPECT_EQ(config.GetPagerComPort(), "random");
    EXPECT_TRUE(config.GetBackupEnabled());
    EXPECT_DOUBLE_EQ(config.GetBackupNextRunTime(), EncodeDate(2010, 1, 3) + EncodeTime(4, 0, 0));
    EXPECT_DOUBLE_EQ(config.GetLastBackupDateTime(), -1.0);
    EXPECT_EQ(config.GetAutoPurgeDischargeLogDaysOld(), 1);
    EXPECT_EQ(config.GetAutoPurgeSimultaneousExecutionDelay(), 20);
    EXPECT_EQ(config.GetPollInterval(), 600);
    EXPECT_TRUE(config.GetRegularDataPolling());
    EXPECT_FALSE(config.GetBypassCommsEnableCheck());
    EXPECT_EQ(config.GetNextRpsId(), 100);
    // The getter's own default applies only once the key has gone.
    File().DeleteKey("Common", "Next RpsId");
    EXPECT_EQ(config.GetNextRpsId(), 0);
}

TEST_F(AppConfigTest, AZeroPollIntervalMeansRegularPollingWasOff)
{
    struct Case {
        const char* polling;
        const char* interval;
        const char* regular;
    };
    // An interval of 0 with no Regular Data Polling key is converted at the start: the interval
    // becomes 600 and the switch is written as 0. Where the switch is already there the 0 stays,
    // and an interval of 300 leaves the switch unwritten.
    const Case cases[] = {
        {"Poll Interval(sec)=0\n", "600", "0"},
        {"Poll Interval(sec)=0\nRegular Data Polling=0\n", "0", "0"},
        {"Poll Interval(sec)=300\n", "300", "missing"},
    };
    for (const Case& c : cases) {
        // Without this GetAppConfig would return the instance of the case before, and the
        // conversion would not run on the new file.
        ResetAppConfig();
        WriteConfig(QByteArray("[Polling]\n") + c.polling);
        GetAppConfig();
        EXPECT_EQ(File().ReadString("Polling", "Poll Interval(sec)", "missing"), c.interval) << c.polling;
        EXPECT_EQ(File().ReadString("Polling", "Regular Data Polling", "missing"), c.regular) << c.polling;
    }
}

TEST_F(AppConfigTest, BinSwitchMovesTheObjectStreamFiles)
{
    WriteConfig("");
    // Has to come before the instance is built, as the start itself makes the directory.
    UseSwitches({"/Bin=bin"});
    TAppConfig& config = GetAppConfig();
    EXPECT_EQ(config.BinSubDir(), "bin/");
    EXPECT_TRUE(QFileInfo(DataPath() + "bin").isDir());
    EXPECT_EQ(config.GetRpsListFileName(), DataPath() + "bin/RpsList.bin");
    EXPECT_EQ(config.GetNodeListFileName(), DataPath() + "bin/NodeList.bin");
    EXPECT_EQ(config.GetFormStateFileName(), DataPath() + "bin/FormState.bin");
    EXPECT_EQ(config.GetCallBackDevicesFileName(), DataPath() + "bin/CallBackDevices.bin");
    // The user list is not moved by the switch and stays in the data directory.
    EXPECT_EQ(config.GetUserListFileName(), DataPath() + "UserList.bin");

    ResetAppConfig();
    // A plain file in the place of a parent directory makes blocker/sub impossible to create, even
    // for root.
    WriteFile(DataPath() + "blocker", "a file, not a directory");
    UseSwitches({"/Bin=blocker/sub"});
    EXPECT_EQ(ConstructionError(), "Directory " + DataPath() + "blocker/sub/could not be accessed or created.");
    // The start values that come after the directories are not written by a failed start.
    ResetAppConfig();
    WriteConfig("[DataLog]\nQuery Logging=1\n");
    // The switch still names the blocked directory, so this start fails as well. What was set
    // before the directory step is saved all the same, which is why the first two keys below are
    // there and the others are not.
    EXPECT_NE(ConstructionError(), "");
    EXPECT_TRUE(File().ValueExists("Polling", "Fyrna DataPoll on new Alarm"));
    EXPECT_TRUE(File().ValueExists("DataLog", "Query Logging"));
    for (const char* key : {"Next RpsId", "Medium/Large Rectifier PowerThreshold"})
        EXPECT_FALSE(File().ValueExists("Common", key)) << key;
    EXPECT_FALSE(File().ValueExists("Polling", "Comms Suspended"));
    EXPECT_FALSE(File().ValueExists("DataLog", "Local Datalogging"));
}

TEST_F(AppConfigTest, PathsOfTheDataFilesAndPrograms)
{
    // An empty value counts as no value here and gives the Maps directory under the data path.
    WriteConfig("[Common]\nMap Path=\n");
    TAppConfig& config = GetAppConfig();
    TAppIniFile file = File();
    EXPECT_EQ(config.GetMapPath(), DataPath() + "Maps/");
    // The getter reads the file at each call, so this takes effect without a new instance. A
    // missing slash is added at the end: "/srv/maps" gives "/srv/maps/".
    file.WriteString("Common", "Map Path", "/srv/maps");
    EXPECT_EQ(config.GetMapPath(), "/srv/maps/");

    // The start value is the bare name DataLogv5.FDB, which is placed in Datalog under the data
    // path; an absolute path is used as it stands.
    EXPECT_EQ(config.GetDataLogFile(), DataPath() + "Datalog/DataLogv5.FDB");
    file.WriteString("DataLog", "DataLog File", "/var/db/logs.fdb");
    EXPECT_EQ(config.GetDataLogFile(), "/var/db/logs.fdb");

    EXPECT_EQ(config.GetPagerMessenger(), DataPath() + "Pager.exe");
    file.WriteString("Notifications", "PagerMessenger", "/usr/bin/pager");
    EXPECT_EQ(config.GetPagerMessenger(), "/usr/bin/pager");

    // No name at all, the host's own name and the loopback address all count as local.
    for (const char* server : {"", "LOCALHOST", "127.0.0.1"}) {
        file.WriteString("DataLog", "DataLog Server", server);
        EXPECT_TRUE(config.IsDataLogServerLocal()) << server;
    }
    file.WriteString("DataLog", "DataLog Server", "dbhost");
    EXPECT_FALSE(config.IsDataLogServerLocal());
}

TEST_F(AppConfigTest, BaudRatesComeFromThePortLineOrTheProtocol)
{
    WriteConfig("[BaudRates]\nCOM1cpLisko=9600\nCOM1=4800\nCOM2cpRCP=fast\n");
    TAppConfig& config = GetAppConfig();
    struct Case {
        const char* port;
        TCommProtocol protocol;
        int baud;
    };
    // The key is the port followed by the protocol name, except that cpTarselP reads the bare
    // port: COM1 gives 4800. That bare line is no fallback for others: cpTarselPPassthrough on
    // COM1 finds no key of its own and gets its default of 19200. A text that is no number, as
    // "fast" for COM2cpRCP, gives the default too, and cpSNMP and cpIPCP get 0 here.
    const Case cases[] = {
        {"COM1", cpLisko, 9600}, {"COM3", cpLisko, 2400}, {"COM1", cpTarselP, 4800},
        {"COM3", cpTarselP, 19200}, {"COM2", cpRCP, 19200}, {"COM1", cpSNMP, 0},
        {"COM1", cpTarselPPassthrough, 19200}, {"COM1", cpIPCP, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(config.GetBaudRate(c.port, c.protocol), c.baud) << c.port << " " << c.protocol;
    EXPECT_EQ(TAppConfig::GetBaudRateKey("COM1", cpTarselPPassthrough), "COM1cpTarselPPassthrough");
}

TEST_F(AppConfigTest, SeverityTextsMapToTheirOrdinals)
{
    WriteConfig("");
    TAppConfig& config = GetAppConfig();
    // Case does not matter, and an unknown text counts as urg: "bogus" gives 2. The ordinals do
    // not follow the order of the list in the key, as urg (2) comes before min (3).
    const std::pair<const char*, int> lost[] = {
        {"URG", 2}, {"nonurg", 4}, {"Maj", 1}, {"min", 3}, {"cri", 0}, {"bogus", 2},
    };
    for (const auto& [text, severity] : lost) {
        // Written past the instance; the getter picks it up because it reads the file each time.
        File().WriteString("Polling", "Comms Lost Alarm Severity[cri|maj|min|urg|nonurg]", text);
        EXPECT_EQ(config.GetCommsLostAlarmSeverity(), severity) << text;
    }
    // Only cri, maj and min are choices for this key, so urg falls back to min and gives 3, not
    // the 2 it has above.
    const std::pair<const char*, int> clear[] = {{"CRI", 0}, {"maj", 1}, {"min", 3}, {"urg", 3}};
    for (const auto& [text, severity] : clear) {
        File().WriteString("Common", "ClearUnacknowledgedAlarms[min|maj|cri]", text);
        EXPECT_EQ(config.GetClearUnacknowledgedAlarms(), severity) << text;
    }
}

TEST_F(AppConfigTest, ControlStateTimeOutIsWrittenAsARealAndReadAsAnInteger)
{
    WriteConfig("");
    const test::TFormatSettingsGuard guard;
    // The value is written while the decimal separator is a comma. It must come out as a plain 25,
    // since a text with a fraction, such as "25,0", does not parse as an integer and would give
    // the default.
    guard.UseDecimalComma();
    GetAppConfig().SetControlStateChangeTimeOut(25);
    guard.Restore();
    EXPECT_EQ(GetAppConfig().GetControlStateChangeTimeOut(), 25);
}

TEST_F(AppConfigTest, FormPlacementSkipsWhatTheStateMakesMeaningless)
{
    WriteConfig("");
    TAppConfig& config = GetAppConfig();
    const QSize screen(1920, 1080);
    // A maximized form stores its state alone, wsMaximized being 2; the four bounds are left out.
    config.SaveFormPlacement("Backup", {10, 20, 110, 220, wsMaximized}, screen);
    EXPECT_EQ(File().ReadSectionValues("UI 1920x1080"), QStringList({"Backup State=2"}));

    // The reverse of the maximized case: the bounds are stored and the state is not, so a later
    // load finds no minimized state to apply.
    config.SaveFormPlacement("Mini", {1, 2, 3, 4, wsMinimized}, screen);
    EXPECT_FALSE(File().ValueExists("UI 1920x1080", "Mini State"));
    EXPECT_EQ(File().ReadInteger("UI 1920x1080", "Mini Bottom", 0), 4);

    config.SaveFormPlacement("Normal", {10, 20, 110, 220, wsNormal}, screen);
    // Differs from the saved placement in every field, so each match below shows that the field
    // was loaded.
    TFormPlacement loaded{0, 0, 0, 0, wsMaximized};
    config.LoadFormPlacement("Normal", loaded, screen);
    EXPECT_EQ(loaded.Left, 10);
    EXPECT_EQ(loaded.Top, 20);
    EXPECT_EQ(loaded.Right, 110);
    EXPECT_EQ(loaded.Bottom, 220);
    EXPECT_EQ(loaded.State, wsNormal);

    // Another screen size has its own layout: nothing there, the form keeps its values.
    TFormPlacement other{5, 6, 7, 8, wsMaximized};
    config.LoadFormPlacement("Normal", other, QSize(800, 600));
    EXPECT_EQ(other.Left, 5);
    EXPECT_EQ(other.State, wsMaximized);
}

TEST_F(AppConfigTest, TheMapiPasswordIsStoredEncipheredAndReadBackWithoutItsFill)
{
    WriteConfig("");
    TAppConfig& config = GetAppConfig();
    const QString key = "Email MAPI Password";
    // Characters outside Windows-1252 are kept, not replaced by "?".
    for (const QString& password : QStringList{"secret", "exactly8", " blanks ", QStringLiteral("café €"),
                                               QStringLiteral("пароль ☃"), QString(56, QLatin1Char('p'))}) {
        // The samples sit at the edges of the fill: one of exactly 8 characters, one whose own
        // blanks must survive when the fill is stripped, and one of 56 characters, the longest
        // accepted, since 57 is refused below.
        config.SetEmailMapiPassword(password);
        const QString stored = File().ReadString("Notifications", key, "");
        EXPECT_FALSE(stored.contains(password)) << password.toStdString();
        EXPECT_EQ(config.GetEmailMapiPassword(), password) << password.toStdString();
    }
    // ReadString strips quotes, so only the raw line of the file can show that the cipher text is
    // stored between them.
    const QString line = QString::fromLatin1(ReadFile(InstalledFile())).split('\n').filter(key).value(0);
    EXPECT_TRUE(line.startsWith(key + "=\"") && line.endsWith('"')) << line.toStdString();

    // Too long for the cipher text: refused, and the stored password stays.
    EXPECT_THROW(config.SetEmailMapiPassword(QString(57, QLatin1Char('p'))), ECypherException);
    EXPECT_EQ(config.GetEmailMapiPassword(), QString(56, QLatin1Char('p')));

    // Not armour at all, and armour of a length no cipher gives (edited by hand): empty.
    for (const char* text : {"not armour", "#!!!!"}) {
        // Damaged text must neither throw nor come back as a password, as the file can be edited
        // by hand.
        File().WriteString("Notifications", key, text);
        EXPECT_EQ(config.GetEmailMapiPassword(), "") << text;
    }
    // An empty password removes the key; nothing is enciphered for it.
    config.SetEmailMapiPassword("");
    EXPECT_FALSE(File().ValueExists("Notifications", key));
    EXPECT_EQ(config.GetEmailMapiPassword(), "");
}

TEST_F(AppConfigTest, TheSharedInstanceIsCreatedOnceAndRetriedAfterAFailure)
{
    // There is no configuration file yet, so the start fails. The failure must not leave an
    // instance behind, or the call after WriteConfig would not build a new one from the file.
    EXPECT_NE(ConstructionError(), "");
    WriteConfig("[Polling]\nDuplicate Serial Number Fix=20\n");
    TAppConfig& config = GetAppConfig();
    EXPECT_EQ(&GetAppConfig(), &config);
    EXPECT_EQ(config.DuplicateSerialNumberFix(), 20);
    // Unlike the getters that follow the file, this value is kept in the instance: the file says
    // 30 and the answer stays 20.
    File().WriteInteger("Polling", "Duplicate Serial Number Fix", 30);
    EXPECT_EQ(config.DuplicateSerialNumberFix(), 20);
}

TEST_F(AppConfigTest, StartValuesAreSavedOnceNotOncePerKey)
{
    WriteConfig("");
    // The count belongs to the class and includes saves of earlier tests, so only differences are
    // compared.
    const int before = TAppIniFile::SavesMade();
    GetAppConfig();
    EXPECT_EQ(TAppIniFile::SavesMade() - before, 1);
    EXPECT_TRUE(File().ValueExists("Comms", "IP Proxy Host"));
    EXPECT_TRUE(File().ValueExists("DataLog", "Local Datalogging"));

    // Nothing to add: nothing saved.
    ResetAppConfig();
    // The next start goes over a file that already has all its start values.
    const int again = TAppIniFile::SavesMade();
    GetAppConfig();
    EXPECT_EQ(TAppIniFile::SavesMade(), again);
}

TEST_F(AppConfigTest, AFailedStartWritesAFaultReportAndGivesTheMessage)
{
    const QString report = Dir() + "/fault.RIP";
    SetFaultFileName(report);
    // A directory under the file's name cannot be read as a file, whoever runs the test. The
    // CREATE switch does not help, because it serves only for a file that is not there.
    ASSERT_TRUE(QDir(Dir()).mkdir(GetConfigFileName()));
    UseSwitches({"/cfg=CREATE"});
    const std::optional<QString> message = StartAppConfig();
    ASSERT_TRUE(message.has_value());
    EXPECT_TRUE(message->startsWith("Cannot read the configuration file " + InstalledFile() + ".\n"));
    EXPECT_TRUE(QString::fromUtf8(ReadFile(report)).contains(message->section('\n', 0, 0)));

    // With the directory gone the switch lets the start succeed without a file, and no message
    // means success.
    QDir(Dir()).rmdir(GetConfigFileName());
    EXPECT_EQ(StartAppConfig(), std::nullopt);
}

TEST_F(AppConfigTest, AFailedSaveKeepsTheFileAndIsReportedOnceUntilASaveSucceeds)
{
    test::TFullDisk disk;
    if (!disk.Mounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    // The installed file only points to the data path, and the file found there is the one in use.
    // Its writes therefore hit the small disk, while the fault report goes to the temporary
    // directory, which still has room.
    WriteFile(InstalledFile(), "[FileLocations]\nDataPath=" + disk.Dir().toUtf8() + "/\n");
    WriteFile(disk.Path(GetConfigFileName()), "[Common]\nLast User=anna\n");
    TAppConfig& config = GetAppConfig();
    const QString fileName = config.GetIniFile().FileName();
    const QString report = Dir() + "/fault.RIP";
    SetFaultFileName(report);
    // Taken after the start, which has added its values while there was room, so any later
    // difference would come from a failed save.
    const QByteArray before = ReadFile(fileName);
    TUserMessageRecorder messages;
    ASSERT_TRUE(disk.Fill());

    // Counts only the messages about this file by their opening words; the checks on the size of
    // Entries rule out others.
    const auto told = [&] {
        int count = 0;
        for (const auto& m : messages.Entries)
            count += m.Text.startsWith("The configuration cannot be written to the file " + fileName + ". ");
        return count;
    };
    // Background writes: the first failure is told, with the system's reason, and a fault report.
    config.SetLastUser("bert");
    config.SetNextRpsId(200);
    EXPECT_EQ(told(), 1);
    ASSERT_EQ(messages.Entries.size(), 1u);
    EXPECT_TRUE(messages.Entries[0].Text.contains(config.GetIniFile().WriteError()));
    EXPECT_FALSE(config.GetIniFile().WriteError().isEmpty());
    EXPECT_TRUE(QString::fromUtf8(ReadFile(report)).contains(fileName));
    EXPECT_EQ(ReadFile(fileName), before);
    // The refused value is not kept in memory either: the getter still gives the name that is on
    // the disk.
    EXPECT_EQ(config.GetLastUser(), "anna");

    // A change the user asked for is one save and is told again.
    const int saves = TAppIniFile::SavesMade();
    // Both setters end in a single attempt to save, which SavesMade counts although it fails. The
    // result is false, so the caller can tell that nothing was stored.
    EXPECT_FALSE(config.SaveSettings([&] {
        config.SetPollInterval(600);
        config.SetTrapDirectedPolling(true);
    }));
    EXPECT_EQ(TAppIniFile::SavesMade() - saves, 1);
    EXPECT_EQ(told(), 2);
    EXPECT_EQ(ReadFile(fileName), before);

    // Room again: saved; a later failure is told anew.
    disk.Free();
    // A save that succeeds adds no message and ends the silence after the earlier failure. The
    // background write below, on the disk filled again, therefore raises the count from 2 to 3.
    EXPECT_TRUE(config.SaveSettings([&] { config.SetPollInterval(600); }));
    EXPECT_EQ(config.GetPollInterval(), 600);
    EXPECT_EQ(told(), 2);
    ASSERT_TRUE(disk.Fill());
    // Several keys are written for one placement, yet the failure is told once.
    config.SaveFormPlacement("Main", {1, 2, 3, 4, wsNormal}, {800, 600});
    EXPECT_EQ(told(), 3);
    EXPECT_EQ(messages.Entries.size(), 3u);
}

}  // namespace
}  // namespace ovd
