/*
 * Checks how the device list is stored, loaded, backed up and searched. TListFileWriter builds
 * list files byte by byte in old and current layouts. A test writes such a file to the configured
 * path, calls Reload, and compares the devices, the messages shown, the backup and the rewritten
 * file. The tests of removal, waiting and saving drive the list directly, with a substitute tick
 * source where time matters. Messages.Entries and the files on disk outlast a single load, so
 * loops over several cases clear them before the next round.
 */
#include "TestModels.h"

#include "comms/CommManager.h"
#include "core/BackupFiles.h"
#include "core/FullDisk.h"
#include "core/KillLoop.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <gtest/gtest.h>

namespace ovd {
namespace {

using namespace test;

// Writes list files of every version the way the program once did.
class TListFileWriter {
public:
    // Writes the header at once: identifier, version, count, then the marker for layouts that have
    // one, and opens the list. Entries can therefore follow directly, and Finish closes what is
    // opened here.
    TListFileWriter(int version, int storedCount = 0, bool marker = false) : FWriter(FData), FVersion(version)
    {
        FWriter.WriteIdent("TRpsList");
        FWriter.WriteInteger(version);
        FWriter.WriteInteger(storedCount);
        // The marker starts with version 31. Writing it for version 26 would shift the bytes that
        // follow, and the reader would take it for the start of the list.
        if (version > 30)
            FWriter.WriteBoolean(marker);
        FWriter.WriteListBegin();
    }

    // A device entry of versions 7 and later, written field by field.
    void Entry(int id, TMonitorType type, const QString& name, const QString& password = {}, bool enabled = false)
    {
        FWriter.WriteIdent("TRps");
        // Ids are text before version 16 and integers from then on: device 12 is the string "12"
        // in a version 15 file and the number 12 in a version 26 file.
        if (FVersion < 16)
            FWriter.WriteString(QString::number(id));
        else
            FWriter.WriteInteger(id);
        CreateRpsIdentity(type)->WriteToStream(FWriter);
        FWriter.WriteString(name);
        FWriter.WriteString("Site/" + name);
        FWriter.WriteBoolean(enabled);
        FWriter.WriteIdent("TCommsSettings");
        // Goes with the baud rate further down, under the same condition. Versions below 15 have
        // neither field, so the two conditions must change together.
        if (FVersion >= 15)
            FWriter.WriteInteger(1);  // settings version 1: port number, baud, no telnet flag
        FWriter.WriteInteger(Ord(type));
        FWriter.WriteString("");       // modem
        FWriter.WriteString("7");      // address
        FWriter.WriteInteger(3);       // COM3
        FWriter.WriteInteger(cpTarselP);
        FWriter.WriteString("");       // phone
        FWriter.WriteInteger(ltDirect);
        FWriter.WriteBoolean(false);   // no script
        FWriter.WriteBoolean(false);   // no callback polling
        FWriter.WriteString("S-" + name);
        FWriter.WriteString("localhost");
        FWriter.WriteString("14000");
        if (FVersion >= 15)
            FWriter.WriteInteger(9600);
        // Rates are stored from version 27. The values are own rates, not the defaults: data
        // polling on, data interval 900, alarm interval 45. That lets a test tell stored rates
        // from the defaults a version 26 device gets.
        if (FVersion >= 27) {
            TRpsPollingRates rates;
            rates.SetProperties({false, true, 900, 45});
            rates.WriteToStream(FWriter);
        }
        FWriter.WriteString(password);
    }

    // An entry of versions 2, 3 and 6.
    void OldEntry(const QString& id, TMonitorType type, const QString& address, bool enabled)
    {
        FWriter.WriteIdent("TRps");
        FWriter.WriteString(id);
        FWriter.WriteInteger(Ord(type));
        FWriter.WriteString("modem");
        FWriter.WriteString(address);
        // The port is stored as a bare number; the conversion test expects it back as "COM2".
        FWriter.WriteInteger(2);
        FWriter.WriteBoolean(enabled);
        FWriter.WriteString("Old " + id);
        FWriter.WriteString("Map/Old " + id);
        // Fields were added in steps: version 2 ends before this block, version 3 has the flag and
        // three text and number pairs, and version 6 has these plus the protocol and one more
        // string below.
        if (FVersion >= 3) {
            FWriter.WriteBoolean(true);
            for (int i = 0; i < 3; ++i) {
                FWriter.WriteString("rack");
                FWriter.WriteInteger(i);
            }
        }
        if (FVersion == 6) {
            FWriter.WriteInteger(cpTarselP);
            FWriter.WriteString("");
        }
    }

    // Closes the list and returns the bytes. Call it once, after the last entry, because a second
    // call would append another list end.
    QByteArray Finish()
    {
        FWriter.WriteListEnd();
        return FData;
    }

private:
    // Must stay declared before FWriter: members are built in declaration order, and the writer is
    // constructed on this array.
    QByteArray FData;
    TWriter FWriter;
    int FVersion;
};

class RpsListTest : public FrameworkFixture {
protected:
    // Asks the configuration at each call, so the path follows a ResetAppConfig, as the full disk
    // test needs.
    QString ListFile() const { return GetAppConfig().GetRpsListFileName(); }
    QString BakFile() const { return BackupFileName(ListFile(), ".bak"); }

    // Reads just the identifier and the integer after it. That is enough because the version comes
    // before the parts of the header that differ between layouts.
    static int StoredVersion(const QByteArray& data)
    {
        TReader reader(data);
        reader.ReadIdent();
        return reader.ReadInteger();
    }
    // The bytes a device would store, used to compare two devices field for field without naming
    // the fields.
    static QByteArray Stream(const TRps& rps)
    {
        QByteArray data;
        TWriter writer(data);
        rps.WriteToStream(writer);
        return data;
    }
    // The list reloaded from the file into a fresh list, as at the next start.
    TRpsList& Reload()
    {
        // Drops the current list first, so nothing in memory can hide a fault in the file.
        // References to the earlier list or its devices must not be used afterwards; take the
        // returned one.
        ResetRpsList();
        GetRpsList().LoadFromFile();
        return GetRpsList();
    }
    // Text of the newest message of whatever kind, or a null string when there is none, so it can
    // also be streamed into a failure report.
    QString LastWarning() const
    {
        return Messages.Entries.empty() ? QString() : Messages.Entries.back().Text;
    }
};

// Covers a device with own values in many fields, one whose class depends on its configuration
// version, and a Pontal. A current file must load without a message, a backup or changed bytes.
TEST_F(RpsListTest, DevicesSavedAndReadBackAreEqualAndACleanFileIsNotRewritten)
{
    TRpsList& list = GetRpsList();
    TTestRps& abrin = AsTest(list.AddRps(NewRps(100)));
    abrin.Name = "North";
    abrin.Location = "Region/North";
    abrin.Password = "secret";
    abrin.CommsEnabled = true;
    abrin.CommsSettings->ExpectedSerialNumber = "A1";
    abrin.PollingRates.SetProperties({false, false, 1200, 30});
    TFyrnaIdentity release3;
    // Version 120 must survive the round trip, since the class is chosen from the identity: after
    // loading, device 5 has to be a TTestFyrnar3 again.
    release3.SetConfigVersion(120);
    list.AddRps(TRps::CreateNew(5, release3.Clone()));
    list.AddRps(NewRps(300, TMonitorType::Pontal));
    // Taken before Reload, which destroys these devices; the loaded ones are compared with these
    // bytes by position.
    QList<QByteArray> saved;
    for (int i = 0; i < list.GetCount(); ++i)
        saved << Stream(*list.GetRps(i));
    list.SaveToFile();
    const QByteArray file = ReadFile(ListFile());

    TRpsList& loaded = Reload();
    ASSERT_EQ(loaded.GetCount(), 3);
    for (int i = 0; i < loaded.GetCount(); ++i)
        EXPECT_EQ(Stream(*loaded.GetRps(i)), saved[i]) << i;
    EXPECT_NE(dynamic_cast<TTestFyrnar3*>(loaded.FindRps(5)), nullptr);
    EXPECT_EQ(AsTest(*loaded.FindRps(100)).Password, "secret");
    // Two of three, because the Pontal is in the list but is not counted as a device.
    EXPECT_EQ(loaded.GetDeviceCount(), 2);
    EXPECT_TRUE(Messages.Entries.empty());
    EXPECT_FALSE(QFile::exists(BakFile()));
    EXPECT_EQ(ReadFile(ListFile()), file);

    EXPECT_TRUE(loaded.LoadWasClean());
    // The live set holds the Pontal too, unlike the device count. A QMap sorts its keys, so 5
    // comes before 100 although it was added later.
    const QMap<int, TMonitorType> live = loaded.LiveRpsSet()->Snapshot();
    EXPECT_EQ(live.keys(), (QList<int>{5, 100, 300}));
    EXPECT_EQ(live.value(300), TMonitorType::Pontal);
}

TEST_F(RpsListTest, OlderVersionsAreConvertedAndRewrittenAsTheCurrentOne)
{
    SetStartingUp(true);
    // The versions sit around changes of layout: 6 uses the old entry, 15 has text ids along with
    // a settings version, 26 is the last without polling rates, and 31 is the first with the
    // marker.
    for (int version : {6, 15, 26, 31}) {
        SCOPED_TRACE(version);
        Messages.Entries.clear();
        QFile::remove(BakFile());
        // The header claims 99 entries but two follow. The expected count of 2 shows that loading
        // goes by the list end and not by the stored count.
        TListFileWriter w(version, 99);
        if (version == 6) {
            w.OldEntry("12", TMonitorType::Abrin, "5", true);
            w.OldEntry("3", TMonitorType::Belko, "6", false);
        } else {
            w.Entry(12, TMonitorType::Abrin, "East", "pw", true);
            w.Entry(3, TMonitorType::Gelvo, "West");
        }
        const QByteArray fixture = w.Finish();
        WriteFile(ListFile(), fixture);

        TRpsList& list = Reload();
        EXPECT_TRUE(Messages.Entries.empty()) << LastWarning().toStdString();
        ASSERT_EQ(list.GetCount(), 2);
        // The file holds 12 before 3, yet 12 is found at index 1: the list is ordered by id, not
        // by position in the file.
        TRps& east = *list.GetRps(1);
        EXPECT_EQ(east.RpsId, 12);
        EXPECT_TRUE(east.CommsEnabled);
        // Loading an enabled device restores the flag but must not give its polling manager a
        // command.
        EXPECT_TRUE(AsTest(east).ManagerLog.isEmpty());
        // The backup holds the old file byte for byte, so it has to be made before the converted
        // list is written over it.
        EXPECT_EQ(ReadFile(BakFile()), fixture);
        EXPECT_EQ(StoredVersion(ReadFile(ListFile())), TRpsList::kFileVersion);
        // Versions 6, 15 and 26 carry no rates and fall back to the defaults; version 31 keeps the
        // own rates from its entry.
        EXPECT_EQ(east.PollingRates.GetProperties().UseDefaults, version <= 26);
        if (version == 6) {
            EXPECT_EQ(east.Name, "Old 12");
            EXPECT_EQ(east.CommsSettings->Port, "COM2");
            EXPECT_EQ(east.CommsSettings->Address, "5");
            EXPECT_EQ(east.CommsSettings->Protocol, cpTarselP);
        } else {
            EXPECT_EQ(east.Location, "Site/East");
            EXPECT_EQ(east.CommsSettings->ExpectedSerialNumber, "S-East");
            EXPECT_EQ(AsTest(east).Password, "pw");
        }

        // The rewritten file reads back without another conversion.
        QFile::remove(BakFile());
        Reload();
        EXPECT_FALSE(QFile::exists(BakFile()));
    }
}

// Under the default configuration the program writes the marker as false, so true means the file
// was saved under the other setting. Loading then clears the Gelvo serial number, keeps the Abrin
// one, and makes a backup even though the version is current. The load still counts as clean.
TEST_F(RpsListTest, TheOtherDuplicateSerialMarkerClearsTheGelvoFamilysSerialNumbers)
{
    TListFileWriter w(32, 2, true);
    w.Entry(3, TMonitorType::Gelvo, "West");
    w.Entry(4, TMonitorType::Abrin, "East");
    WriteFile(ListFile(), w.Finish());
    TRpsList& list = Reload();
    EXPECT_EQ(list.FindRps(3)->CommsSettings->ExpectedSerialNumber, "");
    EXPECT_EQ(list.FindRps(4)->CommsSettings->ExpectedSerialNumber, "S-East");
    EXPECT_TRUE(QFile::exists(BakFile()));
    EXPECT_TRUE(list.LoadWasClean());
}

// Whatever the cause, the outcome is the same: an empty list, a modal warning that names the
// cause, the unreadable bytes kept in the backup, and an empty current list in the file's place.
TEST_F(RpsListTest, AnUnreadableFileGivesTheWarningAnEmptyListAndABackup)
{
    SetStartingUp(true);
    // Cutting the last five bytes leaves the header and the beginning of the entry intact, so the
    // reader fails in mid-stream and not on the version.
    auto truncated = [] {
        TListFileWriter w(32);
        w.Entry(12, TMonitorType::Abrin, "East");
        return w.Finish().chopped(5);
    };
    auto duplicate = [] {
        TListFileWriter w(32);
        w.Entry(12, TMonitorType::Abrin, "East");
        w.Entry(12, TMonitorType::Abrin, "East");
        return w.Finish();
    };
    // An identity can be made and written for this model, but the class table has no device for
    // it, so the failure comes while the device is created.
    auto zorvel = [] {
        TListFileWriter w(32);
        w.Entry(12, TMonitorType::Zorvel, "East");
        return w.Finish();
    };
    // The address 70000 is what fails here: the same old layout with the addresses 5 and 6 is
    // converted without complaint in the test above.
    auto invalidOld = [] {
        TListFileWriter w(6);
        w.OldEntry("12", TMonitorType::Abrin, "70000", false);
        return w.Finish();
    };
    // Refused by its number alone, as it has no entries. Versions on both sides of it, such as 15
    // and 26, can be converted, so acceptance is not a simple lower bound.
    auto version21 = [] { return TListFileWriter(21).Finish(); };
    struct Row {
        const char* Case;
        std::function<QByteArray()> Make;
        QString Error;
    };
    const QString file = ListFile();
    // Two of the expected texts depend on the file name or its path, so the path is fetched before
    // the table is built.
    const std::vector<Row> rows = {
        {"version 21", version21, "\"" + file + "\" contains a version 21 rpslist. A version 32 rpslist is required"},
        {"truncated", truncated, "Stream read error"},
        {"duplicate id", duplicate, "The RPS id 12 is listed already."},
        {"model without a class", zorvel, "There is no device class for the model Zorvel."},
        {"invalid old entry", invalidOld, "Upgrading version 6 'rpslist.bin', file contains invalid Rps properties."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Case);
        Messages.Entries.clear();
        QFile::remove(file);
        QFile::remove(BakFile());
        const QByteArray content = row.Make ? row.Make() : QByteArray();
        if (row.Make)
            WriteFile(file, content);

        TRpsList& list = Reload();
        EXPECT_EQ(list.GetCount(), 0);
        EXPECT_FALSE(list.LoadWasClean());
        ASSERT_FALSE(Messages.Entries.empty());
        const auto& box = Messages.Entries.back();
        EXPECT_TRUE(box.Modal);
        EXPECT_EQ(box.Kind, TUserMessageKind::Warning);
        // Start and end are compared separately, which leaves room for further detail between the
        // cause and the closing advice.
        EXPECT_TRUE(box.Text.startsWith("Error : " + row.Error)) << box.Text.toStdString();
        EXPECT_TRUE(box.Text.endsWith("\n\nThe RPS list cannot be loaded from the file " + file
                                      + ".\nDefault settings will be used for each rps."))
            << box.Text.toStdString();
        // Keeps the user's data recoverable: the file itself has just been replaced by an empty
        // list.
        EXPECT_EQ(ReadFile(BakFile()), content);
        EXPECT_EQ(ReadFile(file), TListFileWriter(32).Finish());
    }
}

// A new data directory has no list: an empty one, written, without a box; not clean, so that the
// database keeps its rows.
TEST_F(RpsListTest, AMissingFileIsAnEmptyListWithoutABox)
{
    SetStartingUp(true);
    QFile::remove(ListFile());
    TRpsList& list = Reload();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_FALSE(list.LoadWasClean());
    // The streamed text is evaluated only when the check fails, that is, when there is an entry,
    // so front() is not called on an empty container.
    EXPECT_TRUE(Messages.Entries.empty()) << Messages.Entries.front().Text.toStdString();
    EXPECT_EQ(ReadFile(ListFile()), TListFileWriter(32).Finish());
}

// BackupFile works on the files alone: "new" is no valid list and is still copied. The existing
// .bak has to move to .bak2 before the list file takes its name, or "previous" would be lost.
TEST_F(RpsListTest, BackupsMoveDownTheChain)
{
    WriteFile(ListFile(), "new");
    WriteFile(BakFile(), "previous");
    GetRpsList().BackupFile();
    EXPECT_EQ(ReadFile(BakFile()), "new");
    EXPECT_EQ(ReadFile(BackupFileName(ListFile(), ".bak2")), "previous");
}

TEST_F(RpsListTest, AFileThatCannotBeWrittenIsReportedAndNothingRaised)
{
    // A directory at that path makes writing fail for root as well, which removing write
    // permission would not.
    ASSERT_TRUE(QDir().mkpath(ListFile()));  // a directory where the file should be
    TRpsList& list = GetRpsList();
    list.AddRps(NewRps(100));
    // The failure comes back as false, and is reported both in the fault text and in a message; an
    // exception would end the test here.
    EXPECT_FALSE(list.SaveToFile());
    EXPECT_TRUE(FaultText().contains("The RPS list cannot be written to the file")) << FaultText().toStdString();
    EXPECT_TRUE(LastWarning().startsWith("The RPS list cannot be written to the file " + ListFile()))
        << LastWarning().toStdString();
}

TEST_F(RpsListTest, AFullDiskKeepsTheOldListAndItsBackupsAndSaysSo)
{
    // The list in a folder of its own, which becomes the small disk.
    UseSwitches({"/Bin=bin"});
    // The configuration has to be rebuilt after the switches change. Only then does ListFile name
    // the new folder, over which the next line mounts the disk.
    ResetAppConfig();
    TFullDisk disk(512, QFileInfo(ListFile()).path());
    if (!disk.Mounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    TRpsList& list = GetRpsList();
    list.AddRps(NewRps(100));
    ASSERT_TRUE(list.SaveToFile());
    const QByteArray saved = ReadFile(ListFile());
    // Makes .bak equal to the saved list. The second call below runs on the full disk and must
    // leave this copy whole, as must the failed save for the list file.
    list.BackupFile();
    list.AddRps(NewRps(101));
    ASSERT_TRUE(disk.Fill());
    list.BackupFile();
    EXPECT_FALSE(list.SaveToFile());
    EXPECT_EQ(ReadFile(ListFile()), saved);
    EXPECT_EQ(ReadFile(BakFile()), saved);
    EXPECT_TRUE(LastWarning().startsWith("The RPS list cannot be written to the file " + ListFile()))
        << LastWarning().toStdString();
    // Device 101 was never stored, so the old file brings back just device 100.
    EXPECT_EQ(Reload().GetCount(), 1);
}

TEST_F(RpsListTest, KeysIdsAndLookups)
{
    // Keys are padded to six digits and grow beyond that rather than being cut. A minus sign
    // stands in front of the padded digits.
    EXPECT_EQ(RpsKey(7), "000007");
    EXPECT_EQ(RpsKey(1234567), "1234567");
    EXPECT_EQ(RpsKey(0), "000000");
    EXPECT_EQ(RpsKey(-5), "-000005");
    TRpsList& list = GetRpsList();
    list.AddRps(NewRps(57));
    // An index equal to the count gives null, so it is an allowed argument and not an error.
    EXPECT_EQ(list.GetRps(list.GetCount()), nullptr);
    EXPECT_THROW(list.AddRps(NewRps(57)), Exception);
    list.UpdateNextRpsId();
    // The highest id is 57, but the next one is 100: new ids do not start below 100. With device
    // 250 listed, the same call gives 251 further down.
    EXPECT_EQ(GetAppConfig().GetNextRpsId(), 100);

    list.AddRps(NewRps(105));
    list.AddRps(NewRps(106));
    // The stored next id is out of step with the list: 105 and 106 are both taken. AddNewRps
    // passes over them, uses 107 and stores 108.
    GetAppConfig().SetNextRpsId(105);
    EXPECT_EQ(list.AddNewRps(CreateRpsIdentity(TMonitorType::Belko)).RpsId, 107);
    EXPECT_EQ(GetAppConfig().GetNextRpsId(), 108);
    list.AddRps(NewRps(250));
    list.UpdateNextRpsId();
    EXPECT_EQ(GetAppConfig().GetNextRpsId(), 251);
    EXPECT_EQ(list.GetRps(0)->RpsId, 57);

    // Node-tree loading.
    std::unique_ptr<TRpsIdentity> identity = CreateRpsIdentity(TMonitorType::Belko);
    // Ownership of the identity depends on the result. An unknown id leaves it with the caller, a
    // match takes it and leaves the pointer null, and a device of another model raises an
    // exception.
    EXPECT_EQ(list.FindRpsWithIdentity(999, identity), nullptr);
    EXPECT_NE(identity, nullptr);
    EXPECT_EQ(list.FindRpsWithIdentity(107, identity), list.FindRps(107));
    EXPECT_EQ(identity, nullptr);
    identity = CreateRpsIdentity(TMonitorType::Gelvo);
    EXPECT_THROW(list.FindRpsWithIdentity(107, identity), ENodeListRpsListMismatch);

    // Trap receiver and callback server.
    TRps& belko = *list.FindRps(107);
    belko.CommsSettings->ExpectedSerialNumber = "B7";
    // Model and serial number both match, but a device that is not registered is not found. The
    // last of these checks shows that the number alone is not enough either.
    EXPECT_EQ(list.FindRegisteredRps(TMonitorType::Belko, "B7"), nullptr);
    belko.Registered = true;
    EXPECT_EQ(list.FindRegisteredRps(TMonitorType::Belko, "B7"), &belko);
    EXPECT_EQ(list.FindRegisteredRps(TMonitorType::Abrin, "B7"), nullptr);

    // Holding the shared pointer keeps the set alive beyond the list. It is a live view and not a
    // copy: it loses 107 on deletion and 57 when the list is reset.
    std::shared_ptr<const TLiveRpsSet> live = list.LiveRpsSet();
    EXPECT_EQ(live->MonitorTypeOf(107), TMonitorType::Belko);
    list.DeleteRps(107);
    // Deleting an id that is no longer listed does nothing.
    list.DeleteRps(107);
    EXPECT_FALSE(live->Contains(107));
    EXPECT_EQ(list.FindCommsSettings(107), nullptr);

    // A device put in another's place is the one found by its id; a negative id is found too.
    std::unique_ptr<TRps> replacement = NewRps(106);
    // The plain pointer is taken before the move empties the unique_ptr. ReplaceRps hands back the
    // device that had the same id, and the caller owns it.
    TRps* const replacing = replacement.get();
    const std::unique_ptr<TRps> replaced = list.ReplaceRps(std::move(replacement));
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(list.FindRps(106), replacing);
    list.AddRps(NewRps(-5));
    EXPECT_EQ(list.FindRps(-5)->RpsId, -5);
    ResetRpsList();
    EXPECT_FALSE(live->Contains(57));
}

// A Pontal refers to other devices as its members, so it must go while they still exist. Added in
// the order 100, 150, 200, 250, the devices are destroyed as 250, 150, 100, 200: Pontals from the
// end of the list, then the rest from the start.
TEST_F(RpsListTest, ClearReleasesPontalsBeforeTheirMembers)
{
    QList<int> destroyed;
    TTestRps::OnDestroyed = [&](int id) { destroyed << id; };
    TRpsList& list = GetRpsList();
    for (auto [id, type] : {std::pair{100, TMonitorType::Abrin}, {150, TMonitorType::Pontal},
                            {200, TMonitorType::Belko}, {250, TMonitorType::Pontal}})
        list.AddRps(NewRps(id, type));
    list.Clear();
    EXPECT_EQ(destroyed.mid(0, 2), (QList<int>{250, 150}));
    EXPECT_EQ(destroyed.mid(2), (QList<int>{100, 200}));
}

// Clear must not free a device whose polling is still stopping. Device 101 gets its stop and is
// freed through the event queue; device 100 gets none and is freed when the comm manager is reset.
TEST_F(RpsListTest, ADeviceClearedWhileStoppingGoesWithItsStopOrWithTheCommManager)
{
    QList<int> destroyed;
    TTestRps::OnDestroyed = [&](int id) { destroyed << id; };
    TRpsList& list = GetRpsList();
    for (int id : {100, 101}) {
        TRps& rps = list.AddRps(NewRps(id));
        rps.EnableComms();
        rps.DisableComms();
        ASSERT_TRUE(rps.Stopping);
    }
    // Fetched before Clear, because the list no longer finds the device afterwards although the
    // object still exists.
    TRps& stops = *list.FindRps(101);
    list.Clear();
    EXPECT_TRUE(destroyed.isEmpty()) << "a stopping device waits for its stop";
    stops.PollingStopped();
    // No event loop runs here, so the deferred deletion has to be delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(destroyed, QList<int>{101});
    // No stop can come once the lines are gone.
    ResetCommManager();
    EXPECT_EQ(destroyed, (QList<int>{101, 100}));
}

TEST_F(RpsListTest, WaitingForPollingToStopEndsAcrossTheTickWrap)
{
    TRpsList& list = GetRpsList();
    quint32 now = 0xFFFFF000u;  // wraps after about 4 s of the wait
    // Time moves 1000 ms per reading. The counter starts 4096 ms before its wrap, so the fifth
    // reading is 904. Elapsed time must be an unsigned difference; comparing tick values directly
    // would go wrong there.
    list.SetTickSource([&now] { return now += 1000; });
    TRps& stuck = list.AddRps(NewRps(100));
    stuck.EnableComms();
    stuck.DisableComms();
    const quint32 waited = list.WaitForPollingToStop();
    // The device never reports its stop, so the wait ends at its limit of about 10 s. It can
    // overshoot by one step of the tick source, hence the upper bound.
    EXPECT_GT(waited, 10000u);
    EXPECT_LE(waited, 11000u);

    // A device that stops from the event loop ends the wait at once.
    QTimer::singleShot(0, [&stuck] { stuck.PollingStopped(); });
    EXPECT_LE(list.WaitForPollingToStop(), 2000u);
    EXPECT_FALSE(stuck.Stopping);
}

// A burst of changes on a long list: the saves it asks for wait as many times longer as the list
// takes longer to write, within bounds, so the number of writes does not grow with the list.
TEST_F(RpsListTest, ARequestedSaveWaitsLongerAfterASlowSave)
{
    TRpsList& list = GetRpsList();
    list.AddRps(NewRps(100));
    EXPECT_EQ(list.SaveWaitMs(), 500);
    quint32 now = 0;
    quint32 step = 0;
    // Successive readings differ by step, so a save appears to take that many milliseconds however
    // fast the disk is.
    list.SetTickSource([&] { return now += step; });
    struct Row {
        quint32 SaveMs;
        int WaitMs;
    };
    // The wait is 100 times the last save, held between 500 and 10000 ms. A save of 4 ms would
    // give 400 and is raised to 500, 20 ms gives 2000, and 5000 ms is capped at 10000. The final
    // row returns to 500, so earlier slow saves are not remembered.
    for (const Row row : {Row{0, 500}, Row{4, 500}, Row{20, 2000}, Row{5000, 10000}, Row{3, 500}}) {
        step = row.SaveMs;
        ASSERT_TRUE(list.SaveToFile());
        EXPECT_EQ(list.SaveWaitMs(), row.WaitMs) << row.SaveMs;
    }
    // The time a save took counts even when the save failed.
    step = 30;
    // A directory takes the file's place so that the save fails; the wait still becomes 30 times
    // 100, or 3000 ms.
    QFile::remove(ListFile());
    ASSERT_TRUE(QDir().mkpath(ListFile()));
    EXPECT_FALSE(list.SaveToFile());
    EXPECT_EQ(list.SaveWaitMs(), 3000);
}

TEST_F(RpsListTest, KillsDuringSavesLeaveTheListOldOrNewAndItsBackupsWhole)
{
    TRpsList& list = GetRpsList();
    TTestRps& rps = AsTest(list.AddRps(NewRps(100)));
    list.AddRps(NewRps(101));
    TKillLoop({ListFile(), BakFile(), BackupFileName(ListFile(), ".bak2")}, [&](int n) {
        // The name changes with n, so the files of different rounds can be told apart.
        rps.Name = QStringLiteral("Generation %1").arg(n);
        list.BackupFile();
        // Turns a save that fails by itself into an exception, so it is not mistaken for a round
        // that went well.
        if (!list.SaveToFile())
            throw Exception(LastWarning());
    }).Run();
}

}  // namespace
}  // namespace ovd
