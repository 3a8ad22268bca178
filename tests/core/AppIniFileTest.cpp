/*
 * Pins down the ini file class on real files: parsing, conversions, encodings, caching, and what a
 * save does to the rest of the file or when it fails. A typical test puts raw bytes in place with
 * Write, works through TAppIniFile and compares the values read, or the bytes that Read returns.
 * The clock and the count of parses belong to the class and not to an object, so a test that moves
 * the clock has to set it back, and counts are compared as differences.
 */
#include "FormatSettingsGuard.h"
#include "core/AppIniFile.h"
#include "core/Format.h"
#include "core/FullDisk.h"
#include "core/KillLoop.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>

namespace ovd {
namespace {

// Owner, group and other bits; Qt's "user" bits only repeat those of whoever runs the test.
QFileDevice::Permissions ModeBits(const QString& fileName)
{
    // The mask keeps the hex digits for owner (7000), group (70) and other (7) and drops the 700
    // of the user bits.
    return QFile::permissions(fileName) & QFileDevice::Permissions(0x7077);
}

class AppIniFileTest : public ::testing::Test {
protected:
    QString Path(const char* name = "test.cfg") const { return FDir.path() + QLatin1Char('/') + QLatin1String(name); }

    // Truncates and rewrites the same file in place, which is one of the kinds of change the
    // caching test needs. A failed ASSERT leaves only this helper, not the test that called it.
    void Write(const QByteArray& content)
    {
        QFile file(Path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    // A file that cannot be opened reads as empty.
    QByteArray Read() const
    {
        QFile file(Path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir FDir;
};

TEST_F(AppIniFileTest, ReadsIgnoreCaseStripQuotesAndSeeEditsAtOnce)
{
    // Blanks around key and value go first, then the quotes, so the blank inside "a b" stays. Host
    // stands in two sections to show that a lookup keeps to its own.
    Write("; comment\n[Comms]\n  Host = \"a b\"  \nEmpty=\n[Other]\nHost=other\n");
    TAppIniFile ini(Path());
    EXPECT_EQ(ini.ReadString("COMMS", "host", "x"), "a b");
    EXPECT_EQ(ini.ReadString("other", "HOST", "x"), "other");
    EXPECT_EQ(ini.ReadString("Comms", "Missing", "x"), "x");
    // A key with nothing after the equals sign exists; it is not the same as a missing one.
    EXPECT_TRUE(ini.ValueExists("comms", "empty"));
    EXPECT_FALSE(ini.ValueExists("comms", "missing"));
    EXPECT_TRUE(ini.SectionExists("OTHER"));
    EXPECT_FALSE(ini.SectionExists("None"));

    Write("[Comms]\nHost=changed\n");
    EXPECT_EQ(ini.ReadString("Comms", "Host", "x"), "changed");

    Write("[Comms]\nLong=" + QByteArray(3000, 'a') + "\n");
    // Longer values are cut: of 3000 characters 2047 are returned.
    EXPECT_EQ(ini.ReadString("Comms", "Long", "").size(), 2047);
}

// The comms read the configuration on every connection: a file unchanged for some seconds is
// parsed once; a file just written is parsed at every read, as its timestamps may not yet tell
// one write from the next; a change by this program or by hand is seen at the next read.
TEST_F(AppIniFileTest, AnUnchangedFileIsParsedOnceAndEveryChangeIsSeen)
{
    Write("[Comms]\nLimit=30\n");
    TAppIniFile ini(Path());
    int before = TAppIniFile::ParsesMade();
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Comms"), QStringLiteral("Limit"), 0), 30);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Comms"), QStringLiteral("Limit"), 0), 30);
    // The file was written a moment ago, so neither read may rely on the one before it.
    EXPECT_EQ(TAppIniFile::ParsesMade() - before, 2);

    // Ten seconds ahead, the file just written looks settled without any sleep. The destructor
    // puts the real clock back even when an ASSERT leaves the test early.
    struct TClockGuard {
        TClockGuard() { TAppIniFile::SetClock([] { return QDateTime::currentSecsSinceEpoch() + 10; }); }
        ~TClockGuard() { TAppIniFile::SetClock(nullptr); }
    } later;
    before = TAppIniFile::ParsesMade();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("Comms"), QStringLiteral("Limit"), 0), 30);
    EXPECT_EQ(TAppIniFile::ParsesMade() - before, 1);

    // The file is then watched, its reads take not even its stamp; each change made while it is
    // watched, by this program, in place, or as an editor saves (a new file renamed over it), is
    // seen at the next read. Two reads after a change parse the file and watch it again.
    const auto limit = [&ini] { return ini.ReadInteger(QStringLiteral("Comms"), QStringLiteral("Limit"), 0); };
    // Written through a second object, so the reader has to notice a change that it did not make
    // itself.
    TAppIniFile(Path()).WriteInteger(QStringLiteral("Comms"), QStringLiteral("Limit"), 31);
    EXPECT_EQ(limit(), 31);
    EXPECT_EQ(limit(), 31);
    Write("[Comms]\nLimit=4\n");
    EXPECT_EQ(limit(), 4);
    EXPECT_EQ(limit(), 4);
    {
        // The block closes the file, so that its bytes are written out before the rename.
        QFile edited(Path("edited.cfg"));
        ASSERT_TRUE(edited.open(QIODevice::WriteOnly));
        edited.write("[Comms]\nLimit=5\n");
    }
    // QFile::rename does not replace an existing file, which is the very thing to be tried here.
    ASSERT_EQ(std::rename(QFile::encodeName(Path("edited.cfg")).constData(), QFile::encodeName(Path()).constData()), 0);
    EXPECT_EQ(limit(), 5);
    EXPECT_EQ(limit(), 5);
    // Removal is a change as well: the next read gives the default 0, not the last value 5.
    QFile::remove(Path());
    EXPECT_EQ(limit(), 0);
}

// A settled file's reads come from an index of its values: they find what the parse of the lines
// finds, the first section and the first key of a name.
TEST_F(AppIniFileTest, ASettledFileReadsTheSameValuesAsAFreshOne)
{
    // Each line is a trap for the index. Stray belongs to no section, the second host is hidden by
    // the first, and [COMMS] repeats a section, so its Port is not found. [Ünits] needs case
    // folding beyond ASCII, and Bare, a line without an equals sign, reads as an empty value and
    // not as the default.
    Write("Stray=before any section\n[Comms]\nHost=\"a b\"\nhost=second\n[Ünits]\nMax=1\n"
          "[COMMS]\nPort=7\n[Other]\nLong=" + QByteArray(3000, 'a') + "\nBare\n");
    struct TCase {
        const char* Section;
        const char* Key;
        QString Expected;
    };
    const TCase cases[] = {{"comms", "HOST", "a b"},        {"Comms", "Port", "none"}, {"", "Stray", "none"},
                           {"üNITS", "max", "1"},           {"Other", "Bare", ""},     {"Other", "Long", QString(2047, 'a')},
                           {"Missing", "Host", "none"}};
    TAppIniFile ini(Path());
    for (const bool settled : {false, true}) {
        // The clock moves only for the second pass, so the same cases run first with a parse at
        // every read and then from the index.
        if (settled)
            TAppIniFile::SetClock([] { return QDateTime::currentSecsSinceEpoch() + 10; });
        for (const TCase& c : cases) {
            // Twice: the first settled read parses the file, the second uses its index.
            for (int read = 0; read < 2; ++read)
                EXPECT_EQ(ini.ReadString(QString::fromUtf8(c.Section), QString::fromUtf8(c.Key), "none"), c.Expected)
                    << c.Section << "/" << c.Key << (settled ? " settled" : " fresh");
        }
    }
    // Left in place, the clock would make files just written look settled in later tests too.
    TAppIniFile::SetClock(nullptr);
}

TEST_F(AppIniFileTest, IntegersBooleansAndRealsFallBackToTheirDefaults)
{
    struct Case {
        const char* text;
        int integer;
        bool boolean;
    };
    // The default 99 marks a refused text. The whole text has to be a number that fits an int:
    // 0x1F gives 31, while 12abc, 1.5 and 99999999999 give 99. A boolean is true for any integer
    // but 0, so -7 is true, and a refused text gives the boolean's own default.
    const Case cases[] = {
        {"42", 42, true},    {"-7", -7, true},         {"0", 0, false},        {"0x1F", 31, true},
        {"0X10", 16, true},  {"0x", 99, true},         {"0xZZ", 99, true},     {"12abc", 99, true},
        {"", 99, true},      {"99999999999", 99, true}, {"1.5", 99, true},
    };
    TAppIniFile ini(Path());
    for (const Case& c : cases) {
        Write(QByteArray("[S]\nK=") + c.text + "\n");
        EXPECT_EQ(ini.ReadInteger("S", "K", 99), c.integer) << c.text;
        EXPECT_EQ(ini.ReadBool("S", "K", true), c.boolean) << c.text;
    }

    // Point and comma both serve as the decimal separator, so "2,5" is 2.5. A text with both, such
    // as "1,234.5", is refused, and so is "inf"; both give the default 7.
    const std::pair<const char*, double> reals[] = {
        {"2.5", 2.5}, {"2,5", 2.5}, {"-1", -1.0}, {"1E-5", 1e-5}, {"abc", 7.0}, {"", 7.0}, {"1,234.5", 7.0}, {"inf", 7.0},
    };
    for (const auto& [text, value] : reals) {
        Write(QByteArray("[S]\nK=") + text + "\n");
        EXPECT_DOUBLE_EQ(ini.ReadFloat("S", "K", 7.0), value) << text;
    }
}

TEST_F(AppIniFileTest, RealsAreWrittenWithTheLocaleSeparatorAndReadBackAnywhere)
{
    const test::TFormatSettingsGuard guard;
    guard.UseDecimalComma();
    TAppIniFile ini(Path());
    ini.WriteFloat("S", "K", 40180.1666666667);
    // Restored before the read, so the text written with a comma is parsed under the settings that
    // were there before.
    guard.Restore();

    EXPECT_TRUE(Read().contains("K=40180,1666666667"));
    EXPECT_NEAR(ini.ReadFloat("S", "K", 0), 40180.1666666667, 1e-9);
}

TEST_F(AppIniFileTest, WritesKeepTheRestOfTheFileAsItWas)
{
    Write("; keep me\r\n[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
    TAppIniFile ini(Path());
    // The section is found whatever its case, and a new key goes behind the section's last key,
    // before the blank line: z=3 follows x=1. A replaced line takes the caller's spelling, so y=2
    // becomes Y=changed. A new section goes to the end after a blank line, and the file's CRLF
    // line ends are used throughout.
    ini.WriteInteger("a", "z", 3);
    ini.WriteString("B", "Y", "changed");
    ini.WriteBool("New", "flag", true);
    EXPECT_EQ(Read(), "; keep me\r\n[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\nY=changed\r\n\r\n[New]\r\nflag=1\r\n");

    ini.DeleteKey("A", "X");
    // A key that is not there is passed over; z remains.
    ini.DeleteKey("A", "missing");
    EXPECT_FALSE(ini.ValueExists("A", "x"));
    EXPECT_EQ(ini.ReadSectionValues("a"), QStringList({"z=3"}));
}

TEST_F(AppIniFileTest, ALineBreakInAValueCannotAddKeys)
{
    TAppIniFile ini(Path());
    // CR and LF each become a blank, hence the two blanks in the value read back. Left as they
    // are, they would put Injected=1 on a line of its own, where it would be a key.
    ini.WriteString("S", "Name", "a\r\nInjected=1");
    EXPECT_FALSE(ini.ValueExists("S", "Injected"));
    EXPECT_EQ(ini.ReadString("S", "Name", ""), "a  Injected=1");
}

TEST_F(AppIniFileTest, ACarriageReturnAloneEndsALineAsItDoesForTheWriter)
{
    // CRLF, a lone CR and a lone LF in one file, each of them ending a line.
    Write("[S]\r\nName=a\rInjected=1\r\nOther=x\n");
    TAppIniFile ini(Path());
    EXPECT_EQ(ini.ReadString("S", "Name", ""), "a");
    EXPECT_EQ(ini.ReadString("S", "Injected", ""), "1");
    // Written back as read, no value changes.
    ini.WriteString("S", "Name", ini.ReadString("S", "Name", ""));
    EXPECT_EQ(ini.ReadSectionValues("S"), QStringList({"Name=a", "Injected=1", "Other=x"}));
}

TEST_F(AppIniFileTest, ANewFileIsPrivateAndAnExistingOneKeepsItsPermissions)
{
    TAppIniFile created(Path());
    created.WriteBool("S", "K", false);
    EXPECT_EQ(ModeBits(Path()), QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    Write("[S]\n");
    // Mode 644, wider than the 600 a new file gets, so a save that gave its result the mode of a
    // new file would be noticed.
    const auto shared = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(Path(), shared));
    created.WriteInteger("S", "K", 1);
    EXPECT_EQ(ModeBits(Path()), shared);
}

TEST_F(AppIniFileTest, AFileThatCannotBeReadGivesDefaultsAndIsNeverReplaced)
{
    // A directory in the file's place cannot be opened as a file, whoever runs the test.
    ASSERT_TRUE(QDir(FDir.path()).mkdir("test.cfg"));
    TAppIniFile ini(Path());
    EXPECT_EQ(ini.ReadInteger("S", "K", 5), 5);
    // Both calls are dropped without an exception, since a save could only replace what could not
    // be read.
    ini.WriteInteger("S", "K", 1);
    ini.DeleteKey("S", "K");
    EXPECT_TRUE(QFileInfo(Path()).isDir());
    EXPECT_TRUE(ini.ReadSectionValues("S").isEmpty());

    // The parent directory does not exist, so the value is not stored and the read after it gives
    // the default.
    TAppIniFile nowhere(Path("missing/dir.cfg"));
    nowhere.WriteString("S", "K", "v");
    EXPECT_EQ(nowhere.ReadString("S", "K", "d"), "d");
}

TEST_F(AppIniFileTest, WritesUtf8AndReadsOlderCodePageFilesAndByteOrderMarks)
{
    struct Case {
        QByteArray File;
        QString Value;
    };
    // Bytes that are valid UTF-8 are taken as such; e9 and 80 in the second case are not and
    // become é and € by the code page. The byte order mark has to be skipped, or it would cling to
    // [S] and the section would not be found.
    const Case cases[] = {
        {"[S]\nK=/home/ana/\xd0\xb4\xd0\xb0\xd0\xbd\xd0\xbd\xd1\x8b\xd0\xb5/\n", QStringLiteral("/home/ana/данные/")},
        // Not valid UTF-8: a file of an older version, in Windows-1252.
        {"[S]\nK=caf\xe9 \x80\n", QStringLiteral("café €")},
        {"\xef\xbb\xbf[S]\nK=caf\xc3\xa9\n", QStringLiteral("café")},
        {"\xef\xbb\xbf[S]\r\nK=x\r\n", QStringLiteral("x")},
    };
    TAppIniFile ini(Path());
    for (const Case& c : cases) {
        Write(c.File);
        EXPECT_EQ(ini.ReadString("S", "K", "default"), c.Value) << c.File.toHex().toStdString();
    }

    Write("[S]\nOld=caf\xe9\n");
    // The whole file is saved as UTF-8, so e9 in the untouched line becomes c3 a9. Kept as it was
    // beside the new value, it would make the file invalid as UTF-8, and the next read would take
    // all of it for the old code page.
    ini.WriteString("S", "Path", QStringLiteral("/home/ana/данные/ ☃"));
    EXPECT_EQ(Read(), "[S]\nOld=caf\xc3\xa9\nPath=/home/ana/\xd0\xb4\xd0\xb0\xd0\xbd\xd0\xbd\xd1\x8b\xd0\xb5/ \xe2\x98\x83\n");
    EXPECT_EQ(ini.ReadString("S", "Path", ""), QStringLiteral("/home/ana/данные/ ☃"));
    EXPECT_EQ(ini.ReadString("S", "Old", ""), QStringLiteral("café"));
}

TEST_F(AppIniFileTest, AnUpdateSavesItsWritesOnceAtItsEnd)
{
    Write("[A]\nx=1\n");
    TAppIniFile ini(Path());
    {
        TIniUpdate update(ini);
        ini.WriteInteger("A", "y", 2);
        {
            TIniUpdate inner(ini);
            ini.DeleteKey("A", "x");
            ini.WriteString("B", "z", "3");
        }
        // Only the outermost end saves; reads see the writes already.
        EXPECT_EQ(Read(), "[A]\nx=1\n");
        EXPECT_FALSE(ini.ValueExists("A", "x"));
        EXPECT_EQ(ini.ReadSectionValues("A"), QStringList({"y=2"}));
        EXPECT_TRUE(ini.SectionExists("B"));
    }
    EXPECT_EQ(Read(), "[A]\ny=2\n\n[B]\nz=3\n");
    // With the update over, a single write is saved at once again.
    ini.WriteInteger("A", "y", 5);
    EXPECT_EQ(Read(), "[A]\ny=5\n\n[B]\nz=3\n");
}

TEST_F(AppIniFileTest, AFileThatCannotBeReadGivesTheSystemsReasonAndIsNeverReplaced)
{
    QDir(FDir.path()).mkdir("test.cfg");
    TAppIniFile ini(Path());
    EXPECT_FALSE(ini.ReadError().isEmpty());
    EXPECT_EQ(ini.ReadString("S", "K", "default"), "default");
    ini.WriteString("S", "K", "v");
    {
        TIniUpdate update(ini);
        ini.WriteString("S", "K", "v");
        // Inside an update a read normally sees the pending writes. Here there are none, as a file
        // that cannot be read takes no changes.
        EXPECT_FALSE(ini.ValueExists("S", "K"));
    }
    // A save the user asked for hears that its writes were dropped, and why.
    QStringList told;
    // Set only now, so the list holds nothing from the dropped writes above. Save returns false
    // and gives the handler the read error once, as the reason.
    ini.SetSaveFailureHandler([&](const QString& reason) { told << reason; });
    EXPECT_FALSE(ini.Save([&] { ini.WriteString("S", "K", "v"); }));
    EXPECT_EQ(told, QStringList{ini.ReadError()});
    EXPECT_TRUE(QFileInfo(Path()).isDir());

    // A file that does not exist is no read error, unlike one that is there and cannot be opened.
    EXPECT_TRUE(TAppIniFile(Path("missing.cfg")).ReadError().isEmpty());
    // A save into a directory that cannot be made reports why.
    TAppIniFile nowhere(Path("test.cfg/missing/x.cfg"));
    nowhere.WriteString("S", "K", "v");
    EXPECT_FALSE(nowhere.WriteError().isEmpty());
    TAppIniFile fine(Path("fine.cfg"));
    fine.WriteString("S", "K", "v");
    EXPECT_TRUE(fine.WriteError().isEmpty());
}

TEST_F(AppIniFileTest, AFullDiskKeepsTheOldFileAndGivesTheReason)
{
    test::TFullDisk disk;
    if (!disk.Mounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    const QString fileName = disk.Path("Ovidane.cfg");
    {
        // Saved while the disk still has room, to give the file contents that could be lost.
        TAppIniFile ini(fileName);
        ini.WriteString("FileLocations", "DataPath", "/var/lib/ovidane/");
        ASSERT_TRUE(ini.WriteError().isEmpty());
    }
    // A save that emptied the file before writing the new contents would lose these bytes on the
    // full disk.
    const QByteArray before = test::TFullDisk::Read(fileName);
    ASSERT_TRUE(disk.Fill());
    TAppIniFile ini(fileName);
    ini.WriteString("Common", "Next RpsId", "101");
    EXPECT_FALSE(ini.WriteError().isEmpty());
    EXPECT_EQ(test::TFullDisk::Read(fileName), before);
    // A new object reads what is on the disk, not anything left in the one whose save failed.
    EXPECT_EQ(TAppIniFile(fileName).ReadString("FileLocations", "DataPath", ""), "/var/lib/ovidane/");
}

TEST_F(AppIniFileTest, KillsDuringSavesLeaveTheFileOldOrNew)
{
    const QString fileName = Path("killed.cfg");
    test::TKillLoop(QStringList{fileName}, [&](int n) {
        TAppIniFile ini(fileName);
        // Joins the sixty writes into one save when it goes out of scope. With a save for each
        // write, a kill between two of them would leave a mixture of old and new values.
        const TIniUpdate update(ini);
        // Twelve keys go into each of five sections. The values of a round lie between n * 1000
        // and n * 1000 + 59, so no two rounds share one: in round 2, Key 7 stands in Section 2
        // with the value 2007.
        for (int key = 0; key < 60; ++key)
            ini.WriteInteger(QString("Section %1").arg(key % 5), QString("Key %1").arg(key), n * 1000 + key);
    }).Run();
}

}  // namespace
}  // namespace ovd
