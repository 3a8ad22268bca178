/*
 * Saves polled values to the cache files of a device, loads them again and checks which values
 * come from the file and which still have to be fetched. TCacheDevice supplies the identity that
 * goes into the file name and the header, and tests change it between a save and a load to make
 * the file stale or foreign. Saving and appending hand the work to a writer thread, so a test that
 * looks at the disk or at the fault text calls Settle first. Group builds the lists of objects and
 * keeps them alive for the whole test.
 */
#include "TestModels.h"
#include "mib/MibTestItems.h"
#include "core/FullDisk.h"

#include "devices/framework/PolledValueFile.h"
#include "devices/framework/PolledValueWriter.h"
#include "mib/MibSpec.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

const QString kPrefix = QStringLiteral("1.3.6.1.4.1.32473.2.");

// The device as the cache sees it.
class TCacheDevice : public TStubPollingManager {
public:
    int GetConfigCrc() const override { return Crc; }
    QString GetCpuSerialNumber() const override { return Serial; }
    TMonitorType GetMonitorType() const override { return Type; }
    int GetInterfaceMajorVersion() const override { return Major; }
    int GetInterfaceMinorVersion() const override { return Minor; }

    TMonitorType Type = TMonitorType::Gelvo;
    QString Serial = QStringLiteral("123456");
    int Major = 3;
    int Minor = 1;
    int Crc = 0x1234;
};

class PolledValueFileTest : public FrameworkFixture {
protected:
    void SetUp() override
    {
        FrameworkFixture::SetUp();
        TMibSpecBuilder builder(FSpec);
        builder.Type(Primitive(TSysType::stInteger, 4, true, "Int"));
        // c-Item0 gets the number 1.1 below the prefix, c-Item4 gets 1.5. The item number and the
        // last part of its identifier thus differ by one.
        for (int i = 0; i < 5; ++i)
            builder.Item(QStringLiteral("c-Item%1").arg(i), kPrefix + QStringLiteral("1.%1").arg(i + 1), "Int", 10 + i);
    }
    void TearDown() override
    {
        FObjects.clear();
        FrameworkFixture::TearDown();
    }

    // Items first to last of the five, with the values 100 + item number.
    TMibObjectList& Group(int first, int last, bool withValues = true)
    {
        // The list sits behind a pointer, so the returned reference stays valid when later calls
        // make the vector grow.
        auto& list = FLists.emplace_back(std::make_unique<TMibObjectList>());
        for (int i = first; i <= last; ++i) {
            FObjects.push_back(FSpec.CreateMibObject(QStringLiteral("c-Item%1").arg(i)));
            // Objects without a value are what a load starts from; Values shows them as "-".
            if (withValues)
                FObjects.back()->SetIntegerValue(100 + i);
            // The list gets a plain pointer, and FObjects keeps the ownership.
            list->Add(FObjects.back().get());
        }
        return *list;
    }
    static QStringList Values(const TMibObjectList& list)
    {
        QStringList values;
        for (int i = 0; i < list.Count(); ++i) {
            const TMibObject& o = *list.GetMibObject(i);
            values << (o.GetValueIsSet() ? QString::number(o.GetIntegerValue()) : QStringLiteral("-"));
        }
        return values;
    }
    static QStringList Names(const TMibObjectList& list)
    {
        QStringList names;
        for (int i = 0; i < list.Count(); ++i)
            names << list.GetMibObject(i)->GetSpec()->ComponentName;
        return names;
    }
    // Loads a fresh group of all five items; the names that went to be fetched.
    QStringList Load(int cacheIndex, QStringList* values = nullptr)
    {
        TMibObjectList& objects = Group(0, 4, false);
        TMibObjectList toFetch;
        Device.LoadPolledValues(objects, cacheIndex, toFetch);
        if (values)
            *values = Values(objects);
        return Names(toFetch);
    }
    QString FileName(int cacheIndex) { return TPolledValueFile(Device).GetFileName(cacheIndex); }
    // The writer thread done, and its failures reported.
    static void Settle()
    {
        // The order matters: the flush waits for the thread, and only then have its failures been
        // posted to this thread, where the next line delivers them.
        GetPolledValueWriter().Flush();
        QCoreApplication::sendPostedEvents();
    }
    void SaveNow(const TMibObjectList& objects, int cacheIndex)
    {
        Device.SavePolledValues(objects, cacheIndex);
        Settle();
    }
    void AppendNow(const TMibObjectList& objects, int cacheIndex)
    {
        Device.AppendPolledValues(objects, cacheIndex);
        Settle();
    }

    TCacheDevice Device;
    const QStringList kAll{"c-Item0", "c-Item1", "c-Item2", "c-Item3", "c-Item4"};

private:
    // Declared before the objects made from it, so it is destroyed after them.
    TMibSpec FSpec;
    std::vector<std::unique_ptr<TMibObject>> FObjects;
    std::vector<std::unique_ptr<TMibObjectList>> FLists;
};

TEST_F(PolledValueFileTest, FileNamesFollowModelCacheIndexAndTrimmedSerial)
{
    const QString dir = GetAppConfig().GetRpsDataDirectory();
    EXPECT_EQ(FileName(1), dir + "Gelvoc1-123456.bin");
    EXPECT_EQ(FileName(2), dir + "Gelvoc2-123456.bin");
    // Index 1 has a file of its own; 0 and 7 share the file of index 2.
    EXPECT_EQ(FileName(0), dir + "Gelvoc2-123456.bin");
    EXPECT_EQ(FileName(7), dir + "Gelvoc2-123456.bin");
    Device.Type = TMonitorType::Eskel_00c;
    // Blanks and tabs are trimmed at the ends, but the blank inside the serial stays in the name.
    Device.Serial = QStringLiteral("  A 7\t");
    EXPECT_EQ(FileName(1), dir + "Eskel_00cc1-A 7.bin");
}

TEST_F(PolledValueFileTest, SerialNumbersThatWouldLeaveTheDataDirectoryAreMadeHarmless)
{
    const QString dir = GetAppConfig().GetRpsDataDirectory();
    // Slashes, the backslash and the control character each become an underscore, while the dots
    // stay. Without separators the name cannot climb out of the directory.
    Device.Serial = QStringLiteral("../../etc\\x\x01y");
    EXPECT_EQ(FileName(1), dir + "Gelvoc1-.._.._etc_x_y.bin");

    // Two serials that share a name stay apart through the header.
    SaveNow(Group(0, 4), 1);
    ASSERT_TRUE(QFile::exists(FileName(1)));
    // This serial gives the same file name as the one before but differs in the header, so the
    // load takes no values, reports the mismatch and deletes the file.
    Device.Serial = QStringLiteral("../../etc/x\x02y");
    EXPECT_EQ(Load(1), kAll);
    EXPECT_FALSE(QFile::exists(FileName(1)));
    EXPECT_TRUE(FaultText().contains("CPUSerialNumber is incorrectly stored as ../../etc"));
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList());
}

TEST_F(PolledValueFileTest, FileHoldsHeaderAndEntriesInTheStreamLayout)
{
    TMibObjectList& objects = Group(1, 2);
    SaveNow(objects, 1);

    // The raw values are taken from the objects, so the test fixes the framing around them and not
    // their encoding.
    const QByteArray raw1 = *objects.GetMibObject(0)->GetRawValue();
    const QByteArray raw2 = *objects.GetMibObject(1)->GetRawValue();
    QByteArray expected;
    expected += QByteArray("\x07\x10TPolledValueFile", 18);
    expected += QByteArray("\x02\x02", 2);                  // version 2
    expected += QByteArray("\x02\x04", 2);                  // Gelvo
    // The literal is split because a hex escape runs on over following hex digits: joined, the
    // first digits of the serial would be swallowed. The entries below are split for the same
    // reason.
    expected += QByteArray("\x06\x06" "123456", 8);          // serial number
    expected += QByteArray("\x02\x03\x02\x01", 4);          // interface 3.1
    // The CRC 0x1234 is stored with its low byte first.
    expected += QByteArray("\x03\x34\x12", 3);              // configuration CRC
    expected += QByteArray("\x07\x0ETMibObjectList\x01", 17);
    // An entry holds the name, then the identifier without the common prefix but with the instance
    // .0, then the raw value.
    expected += QByteArray("\x08\x06\x07" "c-Item1" "\x06\x05" "1.2.0" "\x02\x04", 19) + raw1;
    expected += QByteArray("\x08\x06\x07" "c-Item2" "\x06\x05" "1.3.0" "\x02\x04", 19) + raw2;
    // The length must be given, as a literal starting with a zero byte would otherwise make an
    // empty array.
    expected += QByteArray("\x00", 1);
    EXPECT_EQ(ReadFile(FileName(1)).toHex(' '), expected.toHex(' '));
}

TEST_F(PolledValueFileTest, LoadGivesStoredValuesAndFetchesOnlyWhatTheFileLacks)
{
    // The two cache indexes are separate files, so a load of one does not find what was saved in
    // the other.
    SaveNow(Group(0, 2), 1);
    SaveNow(Group(3, 4), 2);

    QStringList values;
    EXPECT_EQ(Load(1, &values), QStringList({"c-Item3", "c-Item4"}));
    EXPECT_EQ(values, QStringList({"100", "101", "102", "-", "-"}));
    EXPECT_EQ(Load(2, &values), QStringList({"c-Item0", "c-Item1", "c-Item2"}));
    EXPECT_EQ(values, QStringList({"-", "-", "-", "103", "104"}));
    EXPECT_TRUE(FaultText().isEmpty());
}

TEST_F(PolledValueFileTest, StaleFilesAreKeptAndForeignOrDamagedFilesDeleted)
{
    struct TCase {
        const char* what;
        std::function<void(TCacheDevice&, QByteArray&)> change;
        bool kept;
        const char* fault;
    };
    // A changed configuration or interface version leaves the file in place, since the next save
    // replaces it. A wrong serial, model, version or ident deletes it and reports a fault. The
    // offsets follow the header layout: byte 2 is the first letter of the ident, 19 the version
    // and 21 the model. The serial with blanks finds the same file, as the name is trimmed, but
    // the header is compared untrimmed.
    const std::vector<TCase> cases = {
        {"missing", [](TCacheDevice&, QByteArray& f) { f.clear(); }, false, ""},
        {"configuration changed", [](TCacheDevice& d, QByteArray&) { d.Crc = 0x4321; }, true, ""},
        {"interface major changed", [](TCacheDevice& d, QByteArray&) { d.Major = 4; }, true, ""},
        {"interface minor changed", [](TCacheDevice& d, QByteArray&) { d.Minor = 0; }, true, ""},
        {"blanks around the serial", [](TCacheDevice& d, QByteArray&) { d.Serial = " 123456 "; }, false,
         "CPUSerialNumber is incorrectly stored as 123456 in"},
        {"other model", [](TCacheDevice&, QByteArray& f) { f[21] = 5; }, false,
         "MonitorType is incorrectly stored as Morra in"},
        {"model out of range", [](TCacheDevice&, QByteArray& f) { f[21] = 22; }, false,
         "MonitorType is incorrectly stored as 22 in"},
        {"version 1", [](TCacheDevice&, QByteArray& f) { f[19] = 1; }, false,
         "contains a version 1 PolledValuelist. A version 2 PolledValuelist is required"},
        {"other ident", [](TCacheDevice&, QByteArray& f) { f[2] = 'X'; }, false, "does not contain a PolledValueList"},
        {"truncated", [](TCacheDevice&, QByteArray& f) { f.chop(3); }, false, "Stream read error"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Some cases change the device, so its identity is restored before the file is saved.
        Device.Serial = QStringLiteral("123456");
        Device.Major = 3;
        Device.Minor = 1;
        Device.Crc = 0x1234;
        // Faults of the previous case are cleared, so the text checked below belongs to this one.
        ResetFaultReporter();
        QFile::remove(FaultFileName());
        SaveNow(Group(0, 4), 1);
        QByteArray file = ReadFile(FileName(1));
        c.change(Device, file);
        // Cleared bytes stand for a missing file, not an empty one.
        if (file.isEmpty())
            QFile::remove(FileName(1));
        else
            WriteFile(FileName(1), file);

        QStringList values;
        EXPECT_EQ(Load(1, &values), kAll);
        EXPECT_EQ(QFile::exists(FileName(1)), c.kept);
        if (*c.fault)
            EXPECT_TRUE(FaultText().contains(c.fault)) << FaultText().toStdString();
        else
            EXPECT_TRUE(FaultText().isEmpty()) << FaultText().toStdString();
        QFile::remove(FileName(1));
    }
}

TEST_F(PolledValueFileTest, ChangedConfigurationIsFetchedAndRewrittenWithTheNewCrc)
{
    SaveNow(Group(0, 4), 1);
    // The stored CRC no longer fits, so every item is fetched. The save that follows writes the
    // header with 0x777, and the next load needs nothing.
    Device.Crc = 0x777;
    EXPECT_EQ(Load(1), kAll);
    SaveNow(Group(0, 4), 1);
    QStringList values;
    EXPECT_EQ(Load(1, &values), QStringList());
    EXPECT_EQ(values, QStringList({"100", "101", "102", "103", "104"}));
}

TEST_F(PolledValueFileTest, AppendAddsToACurrentFileAndReplacesAnyOther)
{
    QStringList values;
    SaveNow(Group(0, 1), 1);
    AppendNow(Group(3, 3), 1);
    EXPECT_EQ(Load(1, &values), QStringList({"c-Item2", "c-Item4"}));
    EXPECT_EQ(values, QStringList({"100", "101", "-", "103", "-"}));

    // Stale: the file then holds the appended objects alone, under the current header.
    Device.Crc = 99;
    // Adding to the stale file would put its old values under a header that calls them current, so
    // items 0, 1 and 3 are dropped.
    AppendNow(Group(4, 4), 1);
    EXPECT_EQ(Load(1, &values), QStringList({"c-Item0", "c-Item1", "c-Item2", "c-Item3"}));
    EXPECT_EQ(values, QStringList({"-", "-", "-", "-", "104"}));

    // Missing, and damaged (reported, then replaced).
    AppendNow(Group(2, 2), 2);
    EXPECT_EQ(Load(2, &values), QStringList({"c-Item0", "c-Item1", "c-Item3", "c-Item4"}));
    WriteFile(FileName(2), "garbage");
    AppendNow(Group(1, 1), 2);
    EXPECT_EQ(Load(2, &values), QStringList({"c-Item0", "c-Item2", "c-Item3", "c-Item4"}));
    EXPECT_EQ(values, QStringList({"-", "101", "-", "-", "-"}));
    EXPECT_TRUE(FaultText().contains("Invalid property value")) << FaultText().toStdString();
}

// The files are written on the writer's thread: a read sees the newest write at once, whether or
// not it has reached the disk, and the disk ends with the newest.
TEST_F(PolledValueFileTest, ReadsSeeTheNewestWriteBeforeItIsOnDisk)
{
    for (int round = 0; round < 20; ++round) {
        // There is no Settle before the load, so the file may not be written yet. Even rounds save
        // two items and leave 3 to fetch, odd rounds save four and leave 1.
        Device.SavePolledValues(Group(0, round % 2 == 0 ? 1 : 3), 1);
        EXPECT_EQ(Load(1).size(), round % 2 == 0 ? 3 : 1) << round;
    }
    Settle();
    // With nothing waiting, the load below is answered from the disk. Round 19, the last, was odd,
    // so just c-Item4 is lacking.
    EXPECT_FALSE(GetPolledValueWriter().Waiting(FileName(1)));
    EXPECT_EQ(Load(1), QStringList({"c-Item4"}));
}

TEST_F(PolledValueFileTest, WriteErrorCostsOnlyTheCache)
{
    const QString dir = GetAppConfig().GetRpsDataDirectory();
    // With the directory gone the file cannot be created. The save reports this instead of
    // throwing, and the load then fetches everything.
    ASSERT_TRUE(QDir(dir).removeRecursively());
    SaveNow(Group(0, 4), 1);
    EXPECT_FALSE(QFile::exists(FileName(1)));
    EXPECT_TRUE(FaultText().contains("Cannot create file")) << FaultText().toStdString();
    EXPECT_EQ(Load(1), kAll);
}

TEST_F(PolledValueFileTest, AFullDiskKeepsTheOldCache)
{
    TFullDisk disk(512, GetAppConfig().GetRpsDataDirectory());
    if (!disk.Mounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    // A small cache is written while there is still room, and its bytes are the reference for the
    // rest of the test.
    SaveNow(Group(1, 1), 1);
    const QByteArray before = ReadFile(FileName(1));
    ASSERT_FALSE(before.isEmpty());
    ASSERT_TRUE(disk.Fill());
    // Both ways of writing must leave the old file byte for byte, so a failed write may not
    // truncate or partly replace it.
    SaveNow(Group(0, 4), 1);
    AppendNow(Group(2, 2), 1);
    EXPECT_EQ(ReadFile(FileName(1)), before);
    EXPECT_TRUE(FaultText().contains("Cannot create file")) << FaultText().toStdString();
}

}  // namespace
}  // namespace ovd::test
