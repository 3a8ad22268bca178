#include "TempConfigDir.h"

#include "core/AppIniFile.h"
#include "core/FaultReporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace ovd {
namespace {

using GlobalConfigTest = TempConfigDir;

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

    const QString noDataPath = "Cannot find the location of the data files in the cfg file " + InstalledFile()
        + ". Please reinstall the application.";
    WriteFile(InstalledFile(), "[FileLocations]\n");
    EXPECT_EQ(ConstructionError(), noDataPath);
    WriteFile(InstalledFile(), QByteArray("\0\xff[\x01=\n]]=[\r\r\n=", 14) + QByteArray(5000, '\x9d'));
    EXPECT_EQ(ConstructionError(), noDataPath);

    WriteFile(InstalledFile(), "[FileLocations]\nDataPath=" + Dir().toUtf8() + "/data\n");
    QDir(Dir()).mkdir("data");
    EXPECT_EQ(ConstructionError(), "Cannot find the configuration file " + Dir() + "/data/" + GetConfigFileName()
                                       + ". Please reinstall the application.");
    // Nothing is written before the working file has been found.
    EXPECT_EQ(ReadFile(InstalledFile()), "[FileLocations]\nDataPath=" + Dir().toUtf8() + "/data\n");
}

TEST_F(GlobalConfigTest, CreateSwitchSetsUpAFreshInstallation)
{
    UseSwitches({"/cfg=create"});
    ASSERT_EQ(ConstructionError(), "");
    const QString installed = Dir() + "/";
    TAppIniFile file(InstalledFile());
    EXPECT_EQ(file.ReadString("FileLocations", "DataPath", ""), installed);
    EXPECT_EQ(file.ReadString("FileLocations", "ExePath", ""), installed);
    EXPECT_EQ(GetAppConfig().GetDataPath(), installed);
    EXPECT_EQ(GetAppConfig().GetInstalledDirectory(), installed);
    EXPECT_EQ(FaultFileName(), installed + QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + ".RIP");
    EXPECT_EQ(QFile::permissions(InstalledFile()) & QFileDevice::Permissions(0x0077), QFileDevice::Permissions());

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
    QDir(Dir()).mkdir("data");
    const QString working = Dir() + "/data/" + GetConfigFileName();
    WriteFile(InstalledFile(), "[FileLocations]\nDataPath=" + Dir().toUtf8() + "/data\n");
    WriteFile(working, "[Comms]\nTarselP Timeout(msec)=4500\nTCP Simultaneous Connection Limit=7\n");
    TGlobalConfig& config = GetAppConfig();
    EXPECT_EQ(config.GetDataPath(), Dir() + "/data/");
    EXPECT_EQ(TAppIniFile(working).ReadString("FileLocations", "ExePath", ""), Dir() + "/");
    EXPECT_FALSE(TAppIniFile(InstalledFile()).ValueExists("FileLocations", "ExePath"));

    EXPECT_EQ(config.GetTarselPTimeout(), 4500);
    config.SetTarselPRetries(4);
    EXPECT_EQ(TAppIniFile(working).ReadInteger("Comms", "TarselP Retries", 0), 4);
    // Read once at start: a later edit is not seen.
    EXPECT_EQ(config.GetTcpSimultaneousConnectionLimit(), 7);
    TAppIniFile(working).WriteInteger("Comms", "TCP Simultaneous Connection Limit", 9);
    EXPECT_EQ(config.GetTcpSimultaneousConnectionLimit(), 7);
    EXPECT_EQ(config.GetModemCallbackTimeout(), 120);
    EXPECT_EQ(config.GetWinsockHardCloseOnTarselPTimeout(), -1);
    EXPECT_EQ(config.GetLanguage(), -1);
}

TEST_F(GlobalConfigTest, OldKeysAreMigratedOrRemoved)
{
    WriteConfig("[Comms]\nIP Proxy Multilpex=1\nSNMP Retries=3\nPhonebook=x\nMax SNMP Fragment Size=4\n"
                "SNMP Timeout(sec)=5\n");
    GetAppConfig();
    TAppIniFile file(InstalledFile());
    EXPECT_EQ(file.ReadString("Comms", "IP Proxy Multiplex", ""), "1");
    for (const char* key : {"IP Proxy Multilpex", "SNMP Retries", "Phonebook", "Max SNMP Fragment Size", "SNMP Timeout(sec)"})
        EXPECT_FALSE(file.ValueExists("Comms", key)) << key;

    // A later start keeps the user's own value.
    file.WriteBool("Comms", "IP Proxy Multiplex", false);
    ResetAppConfig();
    EXPECT_FALSE(GetAppConfig().GetIpProxyMultiplex());
}

TEST_F(GlobalConfigTest, PrecisionModifiersKeepNamedNonZeroIntegers)
{
    WriteConfig("[PrecisionModifiers]\na=2\nb=x\nc\nd=0\ne=-1\n");
    const TIntStringList& modifiers = GetAppConfig().GetPrecisionModifiers();
    ASSERT_EQ(modifiers.Count(), 2);
    EXPECT_EQ(modifiers.GetString(0), "a");
    EXPECT_EQ(modifiers.GetInteger(0), 2);
    EXPECT_EQ(modifiers.GetString(1), "e");
    EXPECT_EQ(modifiers.GetInteger(1), -1);
    EXPECT_EQ(modifiers.IndexOf("E"), 1);

    // Loaded once: later edits of the section are not seen.
    TAppIniFile(InstalledFile()).WriteInteger("PrecisionModifiers", "f", 3);
    EXPECT_EQ(&GetAppConfig().GetPrecisionModifiers(), &modifiers);
    EXPECT_EQ(modifiers.Count(), 2);
}

}  // namespace
}  // namespace ovd
