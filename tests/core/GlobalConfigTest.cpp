/*
 * Exercises the start of the application's configuration: which directory and files it settles on,
 * what it writes into them, and the exact text of the error when a step fails. A test lays out its
 * files, sets the command line, then starts the configuration through ConstructionError(), which
 * gives the error text or an empty string, or through GetAppConfig(). The installed file's
 * DataPath leads to a working file of the same name in the data directory; the two are one file
 * when DataPath is the installed directory itself. Settings are read at the start, so files and
 * switches must be in place first, and ResetAppConfig() comes before a second start.
 */
#include "TempConfigDir.h"

#include "core/AppIniFile.h"
#include "core/FaultReporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace ovd {
namespace {

using GlobalConfigTest = TempConfigDir;

// The steps follow the order in which a start looks for its pieces, and each one supplies what the
// step before lacked, so the next failure is the one reported.
TEST_F(GlobalConfigTest, EachMissingPieceFailsWithItsOwnMessage)
{
    UseSwitches({});
    SetCommandLineParameters({"/path=" + Dir() + "/nowhere"});
    EXPECT_EQ(ConstructionError(), "Cannot find the directory " + Dir()
                                       + "/nowhere.  Please check the command line parameter: "
                                         "/Path=\"<installed directory>\".");

    UseSwitches({});
    EXPECT_EQ(ConstructionError(), "Cannot find the configuration file " + InstalledFile()
                                       + ". Please start the application in the installed directory or use a "
                                         "command line parameter: /Path=\"<installed directory>\".");

    // Shared by two contents: a section without the key, and bytes that are no configuration at
    // all. Neither may end in a different error.
    const QString noDataPath = "Cannot find the location of the data files in the cfg file " + InstalledFile()
        + ". Please reinstall the application.";
    WriteFile(InstalledFile(), "[FileLocations]\n");
    EXPECT_EQ(ConstructionError(), noDataPath);
    // The length 14 is spelled out because the literal begins with a zero byte, where a plain C
    // string would end. The 5000 further bytes extend the last "=" into one very long line.
    WriteFile(InstalledFile(), QByteArray("\0\xff[\x01=\n]]=[\r\r\n=", 14) + QByteArray(5000, '\x9d'));
    EXPECT_EQ(ConstructionError(), noDataPath);

    WriteFile(InstalledFile(), "[FileLocations]\nDataPath=" + Dir().toUtf8() + "/data\n");
    QDir(Dir()).mkdir("data");
    // DataPath is now good, so the message names the file in the data directory instead of the
    // installed one.
    EXPECT_EQ(ConstructionError(), "Cannot find the configuration file " + Dir() + "/data/" + GetConfigFileName()
                                       + ". Please reinstall the application.");
    // Nothing is written before the working file has been found.
    EXPECT_EQ(ReadFile(InstalledFile()), "[FileLocations]\nDataPath=" + Dir().toUtf8() + "/data\n");
}

TEST_F(GlobalConfigTest, CreateSwitchSetsUpAFreshInstallation)
{
    // The value is in lower case here and in capitals in later tests; both must be understood.
    UseSwitches({"/cfg=create"});
    ASSERT_EQ(ConstructionError(), "");
    // Directories are stored and returned with a closing slash, which Dir() itself does not have.
    const QString installed = Dir() + "/";
    TAppIniFile file(InstalledFile());
    EXPECT_EQ(file.ReadString("FileLocations", "DataPath", ""), installed);
    EXPECT_EQ(file.ReadString("FileLocations", "ExePath", ""), installed);
    EXPECT_EQ(GetAppConfig().GetDataPath(), installed);
    EXPECT_EQ(GetAppConfig().GetInstalledDirectory(), installed);
    EXPECT_EQ(FaultFileName(), installed + QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + ".RIP");
    // In Qt's permission flags 0x0077 covers the group and other bits, so an empty result means
    // that only the owner can reach the new file.
    EXPECT_EQ(QFile::permissions(InstalledFile()) & QFileDevice::Permissions(0x0077), QFileDevice::Permissions());

    // The defaults are written out as keys, not just assumed when read. The fallback "missing"
    // below differs from all of these values, so an absent key cannot pass for a default.
    const std::pair<const char*, const char*> written[] = {
        {"TarselP Escape Control Chars", "0"}, {"Fyrna Database State Poll Delay(msec)", "5000"},
        {"TarselP Connect Retries", "0"},      {"IP Proxy Default", "0"},
        {"IP Proxy Host", "127.0.0.1"},        {"IP Proxy Port", "15000"},
        {"TCP Simultaneous Connection Limit", "30"}, {"IP Proxy Multiplex", "0"},
    };
    for (const auto& [key, value] : written)
        EXPECT_EQ(file.ReadString("Comms", key, "missing"), value) << key;
}

TEST_F(GlobalConfigTest, TheWorkingFileLivesInTheDataDirectory)
{
    // With the data in a subdirectory the installed and the working file are two files, which
    // shows which of them a start reads and changes.
    QDir(Dir()).mkdir("data");
    const QString working = Dir() + "/data/" + GetConfigFileName();
    WriteFile(InstalledFile(), "[FileLocations]\nDataPath=" + Dir().toUtf8() + "/data\n");
    WriteFile(working, "[Comms]\nTarselP Timeout(msec)=4500\nTCP Simultaneous Connection Limit=7\n");
    TGlobalConfig& config = GetAppConfig();
    EXPECT_EQ(config.GetDataPath(), Dir() + "/data/");
    EXPECT_EQ(TAppIniFile(working).ReadString("FileLocations", "ExePath", ""), Dir() + "/");
    // ExePath went to the working file alone; the installed file is left without it.
    EXPECT_FALSE(TAppIniFile(InstalledFile()).ValueExists("FileLocations", "ExePath"));

    EXPECT_EQ(config.GetTarselPTimeout(), 4500);
    // The setter writes through at once: a separate TAppIniFile over the same file already sees
    // the 4.
    config.SetTarselPRetries(4);
    EXPECT_EQ(TAppIniFile(working).ReadInteger("Comms", "TarselP Retries", 0), 4);
    // Read once at start: a later edit is not seen.
    EXPECT_EQ(config.GetTcpSimultaneousConnectionLimit(), 7);
    TAppIniFile(working).WriteInteger("Comms", "TCP Simultaneous Connection Limit", 9);
    EXPECT_EQ(config.GetTcpSimultaneousConnectionLimit(), 7);
    // None of the next three settings is in the working file, so these are the built-in defaults.
    EXPECT_EQ(config.GetModemCallbackTimeout(), 120);
    EXPECT_EQ(config.GetWinsockHardCloseOnTarselPTimeout(), -1);
    EXPECT_EQ(config.GetLanguage(), -1);
}

TEST_F(GlobalConfigTest, OldKeysAreMigratedOrRemoved)
{
    // The misspelled "IP Proxy Multilpex" carries a value worth keeping, so its 1 moves to the
    // properly spelled key; the other four keys are dropped.
    WriteConfig("[Comms]\nIP Proxy Multilpex=1\nSNMP Retries=3\nPhonebook=x\nMax SNMP Fragment Size=4\n"
                "SNMP Timeout(sec)=5\n");
    // Called for its effect only: the start rewrites the file, which is then examined directly.
    GetAppConfig();
    TAppIniFile file(InstalledFile());
    EXPECT_EQ(file.ReadString("Comms", "IP Proxy Multiplex", ""), "1");
    for (const char* key : {"IP Proxy Multilpex", "SNMP Retries", "Phonebook", "Max SNMP Fragment Size", "SNMP Timeout(sec)"})
        EXPECT_FALSE(file.ValueExists("Comms", key)) << key;

    // A later start keeps the user's own value.
    file.WriteBool("Comms", "IP Proxy Multiplex", false);
    // Without the reset the running configuration would answer. The old key is gone by now, so a
    // second migration has nothing with which to overwrite the user's false.
    ResetAppConfig();
    EXPECT_FALSE(GetAppConfig().GetIpProxyMultiplex());
}

TEST_F(GlobalConfigTest, PrecisionModifiersKeepNamedNonZeroIntegers)
{
    // Of five lines two survive: b is not a number, c has no value and d is zero, which leaves a=2
    // and e=-1 in the order of the file.
    WriteConfig("[PrecisionModifiers]\na=2\nb=x\nc\nd=0\ne=-1\n");
    const TIntStringList& modifiers = GetAppConfig().GetPrecisionModifiers();
    ASSERT_EQ(modifiers.Count(), 2);
    EXPECT_EQ(modifiers.GetString(0), "a");
    EXPECT_EQ(modifiers.GetInteger(0), 2);
    EXPECT_EQ(modifiers.GetString(1), "e");
    EXPECT_EQ(modifiers.GetInteger(1), -1);
    // Names are found without regard to case: "E" finds "e" at index 1.
    EXPECT_EQ(modifiers.IndexOf("E"), 1);

    // Loaded once: later edits of the section are not seen.
    TAppIniFile(InstalledFile()).WriteInteger("PrecisionModifiers", "f", 3);
    EXPECT_EQ(&GetAppConfig().GetPrecisionModifiers(), &modifiers);
    EXPECT_EQ(modifiers.Count(), 2);
}

TEST_F(GlobalConfigTest, AnyDirectoryNameSurvivesTheNextStart)
{
    const QString installed = Dir() + QStringLiteral("/данные €");
    ASSERT_TRUE(QDir(Dir()).mkdir(QStringLiteral("данные €")));
    SetCommandLineParameters({"/Path=" + installed, "/cfg=CREATE"});
    ASSERT_EQ(ConstructionError(), "");
    ResetAppConfig();
    // The second start goes without the create switch, so it must find the directory again from
    // the DataPath it reads. A character lost in writing or reading would make it fail here.
    SetCommandLineParameters({"/Path=" + installed});
    ASSERT_EQ(ConstructionError(), "");
    EXPECT_EQ(GetAppConfig().GetDataPath(), installed + "/");
    EXPECT_TRUE(ReadFile(installed + "/" + GetConfigFileName()).contains(("DataPath=" + installed + "/\n").toUtf8()));
}

TEST_F(GlobalConfigTest, ADirectoryWithALineBreakIsRefusedBeforeAnythingIsWritten)
{
    // Stored as it is, the name would break the DataPath line in two, and a later start would read
    // only the part up to "two".
    const QString installed = Dir() + "/two\nlines";
    ASSERT_TRUE(QDir(Dir()).mkdir("two\nlines"));
    SetCommandLineParameters({"/Path=" + installed, "/cfg=CREATE"});
    EXPECT_EQ(ConstructionError(), "The directory " + installed
                                       + " cannot be stored in the configuration file because its name holds a line "
                                         "break. Please install the application in a directory without one.");
    EXPECT_FALSE(QFileInfo::exists(installed + "/" + GetConfigFileName()));
}

TEST_F(GlobalConfigTest, AFileThatCannotBeReadStopsTheStartWithTheSystemsReason)
{
    // A directory in the file's place: the settings in it can never be read, and root reads any file.
    ASSERT_TRUE(QDir(Dir()).mkdir(GetConfigFileName()));
    // The system's reason, on a line of its own, ends with the full stop of every message.
    const QString reason = TAppIniFile(InstalledFile()).ReadError() + ".";
    // The full stop was added above, so a size of 1 would mean that the system gave no reason and
    // the comparisons below would prove little.
    ASSERT_GT(reason.size(), 1);

    // The create switch must not treat an unreadable file as a missing one and start afresh over
    // it.
    UseSwitches({"/cfg=CREATE"});
    EXPECT_EQ(ConstructionError(), "Cannot read the configuration file " + InstalledFile() + ".\n" + reason);
    UseSwitches({});
    EXPECT_EQ(ConstructionError(), "Cannot find the location of the data files in the cfg file " + InstalledFile()
                                       + ". Please reinstall the application.\n" + reason);

    // The working file in the data directory alike, with or without the switch.
    QDir(Dir()).rmdir(GetConfigFileName());
    // mkpath makes the data directory and, inside it, a directory with the working file's name.
    // The installed file is a real file this time, so the start gets as far as the working one.
    ASSERT_TRUE(QDir(Dir()).mkpath("data/" + GetConfigFileName()));
    WriteFile(InstalledFile(), "[FileLocations]\nDataPath=" + Dir().toUtf8() + "/data\n");
    const QString working = Dir() + "/data/" + GetConfigFileName();
    for (const QStringList& switches : {QStringList(), QStringList{"/cfg=CREATE"}}) {
        UseSwitches(switches);
        EXPECT_EQ(ConstructionError(), "Cannot read the configuration file " + working + ".\n" + reason);
    }
}

TEST_F(GlobalConfigTest, ADirectoryWhereTheFileCannotBeCreatedNamesTheSystemsReason)
{
    // An installed directory where nobody can create a file, not even root.
    SetCommandLineParameters({"/Path=/proc", "/cfg=CREATE"});
    // The system's wording is not fixed here: the test checks the first line exactly, then only
    // that some text follows the line break.
    const QString message = ConstructionError();
    const QString first = "Cannot find the configuration file /proc/" + GetConfigFileName() + ". Please reinstall the application.";
    ASSERT_TRUE(message.startsWith(first + "\n")) << message.toStdString();
    EXPECT_GT(message.size(), first.size() + 1);
}

}  // namespace
}  // namespace ovd
