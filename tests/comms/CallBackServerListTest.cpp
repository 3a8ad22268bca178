/*
 * Checks how the names of callback devices are saved, loaded and turned into running servers. The
 * tests work mostly on the process-wide list, whose file name comes from the application's
 * configuration. SetDevices writes the scrambled file, and a reload after a reset shows what
 * really reached the disk; a plain text file is the second source and is converted on loading.
 * Errors are judged by the message boxes the base fixture records, and servers run against its
 * fake comms and registry.
 */
#include "comms/CallBackServerList.h"
#include "comms/CallBackWorld.h"
#include "core/AppConfig.h"
#include "core/EncryptedReader.h"
#include "core/Filer.h"
#include "core/FullDisk.h"
#include "core/KillLoop.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

class CallBackServerListTest : public CallBackWorld {
protected:
    // The global list can still own servers that use the base fixture's fakes, so it is reset
    // before those are taken down.
    void TearDown() override
    {
        ResetCallBackServerList();
        CallBackWorld::TearDown();
    }
    QString BinName() const { return GetAppConfig().GetCallBackDevicesFileName(); }
    // The text file has the same path as the scrambled one with the last four characters, the dot
    // and a three-letter extension, replaced by ".txt".
    QString TextName() const
    {
        QString name = BinName();
        name.chop(4);
        return name + QStringLiteral(".txt");
    }
    // Drops the list in memory first, so the names returned can only come from the files.
    QStringList LoadedNames()
    {
        ResetCallBackServerList();
        GetCallBackServerList().Load();
        return GetCallBackServerList().GetDevices();
    }
    // Gives an empty string for no message and for several, so a test that finds its text here has
    // also shown that there was exactly one box.
    QString OnlyMessage() const { return Messages.Entries.size() == 1 ? Messages.Entries[0].Text : QString(); }
};

TEST_F(CallBackServerListTest, TheFileHoldsTheScrambledLinesBetweenListMarkersAndReadsBack)
{
    // The name of 300 characters is longer than a single length byte could express, so long
    // strings are covered as well.
    const QStringList names{QStringLiteral("Modem A"), QStringLiteral("B"), QString(300, QLatin1Char('m'))};
    GetCallBackServerList().SetDevices(names);
    const QByteArray bytes = ReadFile(BinName());
    ASSERT_GT(bytes.size(), 2);
    EXPECT_EQ(bytes.front(), 1);
    EXPECT_EQ(bytes.back(), 0);
    // The header must not be readable in the raw bytes; the reader below then finds it as the
    // first line.
    EXPECT_FALSE(bytes.contains("CallBackDevices"));
    TEncryptedReader reader(bytes);
    reader.ReadListBegin();
    QStringList lines;
    while (!reader.EndOfList())
        lines << reader.ReadString();
    EXPECT_EQ(lines, QStringList({QStringLiteral("[CallBackDevices]"), QStringLiteral("Version=1")}) + names);

    EXPECT_EQ(LoadedNames(), names);
    EXPECT_TRUE(Messages.Entries.empty());
}

// A new data directory has no list: an empty one, without a box; a damaged file still warns.
TEST_F(CallBackServerListTest, AMissingListIsEmptyWithoutAWarning)
{
    // Both files have to go, because loading also accepts the text file.
    QFile::remove(BinName());
    QFile::remove(TextName());
    EXPECT_TRUE(LoadedNames().isEmpty());
    EXPECT_TRUE(Messages.Entries.empty()) << OnlyMessage().toStdString();
    // Now the file exists but cannot be read as a list, and that is reported, unlike a missing
    // file.
    WriteFile(BinName(), "\x01garbage");
    EXPECT_TRUE(LoadedNames().isEmpty());
    EXPECT_TRUE(OnlyMessage().contains(QStringLiteral("The list of callback devices cannot be loaded from ") + BinName()))
        << OnlyMessage().toStdString();
}

TEST_F(CallBackServerListTest, AFullDiskKeepsTheOldListAndRaises)
{
    // The data files in a folder of their own, which becomes the small disk.
    UseSwitches({"/Bin=bin"});
    // The configuration is built again so that BinName, used on the next line, already follows the
    // new switch.
    ResetAppConfig();
    TFullDisk disk(512, QFileInfo(BinName()).path());
    if (!disk.Mounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    // This save happens while there is still room, and gives the old content that the failed save
    // must leave alone.
    GetCallBackServerList().SetDevices({QStringLiteral("Modem A")});
    const QByteArray before = ReadFile(BinName());
    ASSERT_TRUE(disk.Fill());
    EXPECT_THROW(GetCallBackServerList().SetDevices({QStringLiteral("Modem B")}), EWriteError);
    // Comparing the bytes shows that the file was not touched, and the reload that it is still a
    // usable list.
    EXPECT_EQ(ReadFile(BinName()), before);
    EXPECT_EQ(LoadedNames(), QStringList{QStringLiteral("Modem A")});
}

TEST_F(CallBackServerListTest, TheTextFileIsConvertedOnlyWhenItParses)
{
    WriteFile(TextName(), "[CallBackDevices]\r\nVersion=1\r\nModem A\r\nModem B\r\n");
    EXPECT_EQ(LoadedNames(), (QStringList{QStringLiteral("Modem A"), QStringLiteral("Modem B")}));
    EXPECT_FALSE(QFile::exists(TextName()));
    EXPECT_TRUE(QFile::exists(BinName()));
    // The text file is gone by now, so this second load proves that the converted file holds the
    // same names.
    EXPECT_EQ(LoadedNames(), (QStringList{QStringLiteral("Modem A"), QStringLiteral("Modem B")}));

    // A list of another version keeps its text file and writes no empty list over it.
    QFile::remove(BinName());
    WriteFile(TextName(), "[CallBackDevices]\r\nVersion=2\r\nModem A\r\n");
    EXPECT_TRUE(LoadedNames().isEmpty());
    EXPECT_TRUE(OnlyMessage().contains(QStringLiteral("is no longer supported. A new file (of version 1) is required.")));
    EXPECT_TRUE(OnlyMessage().contains(QStringLiteral("The callback devices list cannot be loaded from ") + TextName()));
    EXPECT_TRUE(QFile::exists(TextName()));
    // Had an empty list been written here, the next load would find it and the names in the text
    // file would be ignored.
    EXPECT_FALSE(QFile::exists(BinName()));
}

TEST_F(CallBackServerListTest, ListsThatDoNotParseLeaveNoNamesAndSayWhy)
{
    struct Row {
        QStringList Lines;
        const char* Message;  // empty: the list is read without a message
    };
    const Row rows[] = {
        {{QStringLiteral("[CallBackDevices]"), QStringLiteral("Version=1")}, ""},
        {{QStringLiteral("[CallBackDevices]"), QStringLiteral("Version=1"), QStringLiteral("A"), QStringLiteral("A")},
         "The file 'F' seems to be corrupt."},
        {{QStringLiteral("[CallBackDevices]")}, "The file F is not a list of callback devices."},
        {{QStringLiteral("Modem A"), QStringLiteral("Version=1")}, "The file F is not a list of callback devices."},
        {{}, "The file F is not a list of callback devices."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Lines.join(QLatin1Char('|')).toStdString());
        // OnlyMessage needs exactly one entry, so the message of the row before must not remain.
        Messages.Entries.clear();
        TCallBackServerList list;
        // An empty message means success: *row.Message is then the closing zero, and the expected
        // result is true.
        EXPECT_EQ(list.ParseDeviceList(row.Lines, QStringLiteral("F")), !*row.Message);
        EXPECT_TRUE(list.GetDevices().isEmpty());
        if (*row.Message) {
            EXPECT_EQ(OnlyMessage(), QStringLiteral("Error : ") + QString::fromLatin1(row.Message)
                                         + QStringLiteral("\r\rThe callback devices list cannot be loaded from F."
                                                          " No callback devices will be used."));
        } else {
            EXPECT_TRUE(Messages.Entries.empty());
        }
    }
}

TEST_F(CallBackServerListTest, ADamagedFileLeavesNoNamesAndAWarning)
{
    for (const QByteArray& content : {QByteArray("\x01", 1), QByteArray("\x01\x06\x05hello", 8)}) {
        SCOPED_TRACE(content.size());
        Messages.Entries.clear();
        WriteFile(BinName(), content);
        EXPECT_TRUE(LoadedNames().isEmpty());
        EXPECT_TRUE(OnlyMessage().startsWith(QStringLiteral("Error : ")));
        EXPECT_TRUE(OnlyMessage().endsWith(QStringLiteral("The list of callback devices cannot be loaded from ") + BinName()
                                           + QStringLiteral(".\rNo callback devices will be used.")));
    }
}

// Parsing rejects a file with a repeated name, so repeats must be removed before saving. B, A, B
// is stored as B, A, in the order of first appearance.
TEST_F(CallBackServerListTest, SetDevicesKeepsTheFirstOfRepeatedNames)
{
    GetCallBackServerList().SetDevices({QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("B")});
    EXPECT_EQ(LoadedNames(), (QStringList{QStringLiteral("B"), QStringLiteral("A")}));
}

TEST_F(CallBackServerListTest, ServersGetTheirOwnIdsAndAModemThatCannotBeUsedIsSkipped)
{
    TCallBackServerList& list = GetCallBackServerList();
    list.SetDevices({QStringLiteral("Modem A"), QStringLiteral("Broken"), QStringLiteral("Modem C")});
    // No server has been started yet, so this stop must pass without reaching the comms.
    list.StopServers();
    EXPECT_EQ(Comms.Stops, 0);
    list.StartServers();
    ASSERT_EQ(list.ServerCount(), 2);
    ASSERT_EQ(Registry.Made.size(), 2u);
    EXPECT_EQ(Registry.Made[0]->RpsId, -100);
    // The id follows the position in the list, -100 minus the index. "Broken" at index 1 uses up
    // -101, so "Modem C" at index 2 keeps -102 although it is only the second server.
    EXPECT_EQ(Registry.Made[1]->RpsId, -102);
    EXPECT_EQ(OnlyMessage(), QStringLiteral("Error creating callback server for 'Broken'.\rError class : ECommException\r"
                                            "Error Msg : No such modem.\r\rThis callback device will not be used."));
    list.StopServers();
    list.StopServers();
    // Two servers ran, so two stops are expected; the second StopServers adds none.
    EXPECT_EQ(Comms.Stops, 2);
    EXPECT_FALSE(list.Running());

    // The settings a server handed to an RPS outlive the server.
    Comms.OnSessionOpened(40);
    Comms.Complete(QStringLiteral("1"));
    Comms.Complete(QStringLiteral("SN-1"));
    ASSERT_EQ(Registry.Connected.size(), 1u);
    // A weak pointer observes the settings without keeping them alive itself.
    std::weak_ptr<ICommsSettings> handed = Registry.Connected[0];
    list.StartServers();
    EXPECT_FALSE(handed.expired());
    Registry.Connected.clear();
    Registry.Made.clear();
    ResetCallBackServerList();
    // With the fake's references and the list gone, nothing may still hold the settings; a
    // surviving owner would be a leak.
    EXPECT_TRUE(handed.expired());
}

TEST_F(CallBackServerListTest, KillsDuringSavesLeaveTheListOldOrNew)
{
    TKillLoop(QStringList{BinName()}, [](int n) {
        QStringList names;
        // Each name carries the number of its save, so a file mixing two saves could be told from
        // either complete list.
        for (int i = 0; i < 8; ++i)
            names << QStringLiteral("Modem %1 of generation %2").arg(i).arg(n);
        GetCallBackServerList().SetDevices(names);
    }).Run();
}

}  // namespace
}  // namespace ovd::test
