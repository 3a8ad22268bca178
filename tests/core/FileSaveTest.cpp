/*
 * Checks that SaveFile and BackupFile leave each file either whole and old or whole and new. They
 * are put through a full disk, a writer that raises, a missing folder and a process killed at
 * varying moments. The full disk is a small mounted file system, and its tests are skipped where
 * it cannot be mounted. Faults go to a folder outside that disk, so that a failed backup can still
 * be reported.
 */
#include "core/FileSave.h"

#include "core/BackupFiles.h"
#include "core/FaultReporter.h"
#include "core/FullDisk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ovd {
namespace {

using test::TFullDisk;

// Writes directly and not through SaveFile, so the starting files do not depend on the code under
// test. A failed ASSERT ends this function but not the test that called it.
void Put(const QString& fileName, const QByteArray& data)
{
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(data), data.size());
}

// Only the files the test made: a failed save leaves no temporary file behind.
QStringList Entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

// Points the process-wide fault reporter at a temporary folder for each test and resets it
// afterwards, before the folder is removed.
class FileSaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetFaultReporter();
        SetFaultFileName(Faults.filePath(QStringLiteral("faults.RIP")));
    }
    void TearDown() override { ResetFaultReporter(); }

    QString FaultText() const { return QString::fromUtf8(TFullDisk::Read(Faults.filePath(QStringLiteral("faults.RIP")))); }

    QTemporaryDir Faults;
};

TEST_F(FileSaveTest, FullDiskRaisesAndKeepsTheOldFileForSmallAndLargeSaves)
{
    // Below the device's 16 KB buffer the disk's refusal shows only at the flush.
    for (const int size : {10, 4000, 15000, 40000}) {
        SCOPED_TRACE(size);
        // A new disk for each size, so nothing left from one round takes room in the next.
        TFullDisk disk;
        if (!disk.Mounted())
            GTEST_SKIP() << "mounting a tmpfs needs root";
        const QString fileName = disk.Path(QStringLiteral("List.bin"));
        Put(fileName, "old content");
        // Filled after the old file is written, so that the file itself is complete and just the
        // save runs out of room.
        ASSERT_TRUE(disk.Fill());
        try {
            SaveFile(fileName, QByteArray(size, 'n'));
            ADD_FAILURE() << "the save reported success";
        } catch (const EFileSaveError& e) {
            EXPECT_EQ(e.FileName(), fileName);
            EXPECT_FALSE(e.Reason().isEmpty());
            EXPECT_TRUE(e.Text().startsWith(QStringLiteral("Cannot create file \"") + fileName)) << e.Text().toStdString();
        }
        EXPECT_EQ(TFullDisk::Read(fileName), "old content");
        // A temporary file left behind would also keep its share of the full disk.
        EXPECT_EQ(Entries(disk.Dir()), QStringList{QStringLiteral("List.bin")});
        // With room again the same save goes through.
        disk.Free();
        SaveFile(fileName, QByteArray(size, 'n'));
        EXPECT_EQ(TFullDisk::Read(fileName), QByteArray(size, 'n'));
    }
}

TEST_F(FileSaveTest, AWriterThatRaisesOrAMissingFolderKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("Ovidane.cfg"));
    Put(fileName, "old");
    // The writer fails with part of the data already in the device. Its own exception has to reach
    // the caller as it is, not turned into an EFileSaveError, and the half-written data must not
    // replace the old file.
    EXPECT_THROW(SaveFile(fileName,
                          [](QIODevice& device) {
                              device.write("half");
                              throw EWriteError(QStringLiteral("Invalid property value"));
                          }),
                 EWriteError);
    EXPECT_EQ(TFullDisk::Read(fileName), "old");
    EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("Ovidane.cfg")});
    EXPECT_THROW(SaveFile(dir.filePath(QStringLiteral("missing/Ovidane.cfg")), QByteArray("x")), EFileSaveError);
}

TEST_F(FileSaveTest, NewFilesTakeTheGivenPermissionsAndOldFilesKeepTheirOwn)
{
    QTemporaryDir dir;
    const QString created = dir.filePath(QStringLiteral("new.cfg"));
    SaveFile(created, QByteArray("a"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    // The mask covers read and write for group and others, so a single one of these bits fails the
    // check.
    EXPECT_FALSE(QFile::permissions(created) & others);
    EXPECT_TRUE(QFile::permissions(created) & QFileDevice::ReadOwner);
    const QString shared = dir.filePath(QStringLiteral("old.cfg"));
    Put(shared, "a");
    // What Put creates depends on the umask, so the permissions are compared with those before the
    // save and not with a fixed value.
    const QFileDevice::Permissions before = QFile::permissions(shared);
    SaveFile(shared, QByteArray("b"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(QFile::permissions(shared), before);
    EXPECT_EQ(TFullDisk::Read(shared), "b");
}

TEST_F(FileSaveTest, BackupsRotateAndAFullDiskDeletesNone)
{
    TFullDisk disk;
    if (!disk.Mounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    const QString fileName = disk.Path(QStringLiteral("NodeList.bin"));
    const QString bak = disk.Path(QStringLiteral("NodeList.bak"));
    const QString bak2 = disk.Path(QStringLiteral("NodeList.bak2"));
    Put(fileName, "three");
    Put(bak, "two");
    Put(bak2, "one");
    // Each content moves one place along: bak2 takes "two" from bak, bak takes "three" from the
    // file, and "one" is dropped. The file itself stays where it is, so it exists throughout.
    BackupFile(fileName);
    EXPECT_EQ(TFullDisk::Read(fileName), "three");
    EXPECT_EQ(TFullDisk::Read(bak), "three");
    EXPECT_EQ(TFullDisk::Read(bak2), "two");
    EXPECT_TRUE(FaultText().isEmpty());

    Put(fileName, "four");
    ASSERT_TRUE(disk.Fill());
    // A failed backup does not raise but goes to the fault file. All three files keep their
    // content, so "two" and "three" are not lost for want of room for "four".
    BackupFile(fileName);
    EXPECT_EQ(TFullDisk::Read(fileName), "four");
    EXPECT_EQ(TFullDisk::Read(bak), "three");
    EXPECT_EQ(TFullDisk::Read(bak2), "two");
    EXPECT_TRUE(FaultText().contains(QStringLiteral("NodeList.bak2"))) << FaultText().toStdString();
    EXPECT_EQ(Entries(disk.Dir()), (QStringList{QStringLiteral("NodeList.bak"), QStringLiteral("NodeList.bak2"),
                                                QStringLiteral("NodeList.bin")}));
}

// One generation of the file: its number, then filler up to a length that depends on it, some
// below the device's buffer and some above.
QByteArray Generation(int n)
{
    QByteArray data = "G" + QByteArray::number(n) + ":";
    // For n = 1 the filler is 100 + 7919 = 8019 times 'b', for n = 3 it is 23857 times 'd'.
    // Neighbouring generations differ in length and letter, so a mixture of two is noticed.
    return data + QByteArray(100 + (n * 7919) % 40000, char('a' + n % 26));
}

// The generation a file holds, or -1 when it is not a whole one.
int GenerationOf(const QByteArray& data)
{
    const int colon = data.indexOf(':');
    if (!data.startsWith('G') || colon < 0)
        return -1;
    bool ok = false;
    const int n = data.mid(1, colon - 1).toInt(&ok);
    // Builds the whole expected content again and compares it, so a cut or mixed file gives -1
    // even if its number can be read.
    return ok && data == Generation(n) ? n : -1;
}

TEST_F(FileSaveTest, KillsDuringBackupAndSaveLeaveEveryFileOldOrNewAndBothBackups)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("RpsList.bin"));
    const QString bak = dir.filePath(QStringLiteral("RpsList.bak"));
    const QString bak2 = dir.filePath(QStringLiteral("RpsList.bak2"));
    SaveFile(fileName, Generation(0));
    // The first backup creates bak, the second bak2. All three files then hold generation 0, so
    // the checks below also hold when the first child is killed early.
    BackupFile(fileName);
    BackupFile(fileName);
    int generation = 0;
    for (int kill = 0; kill < 50; ++kill) {
        SCOPED_TRACE(kill);
        int progress[2];
        ASSERT_EQ(pipe(progress), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Each step tells the parent, which kills after a number of steps that moves on with
            // every round, so the kills land all over the backup and the save.
            close(progress[0]);
            // Runs until the kill and so does not return into the test code. Numbering goes on
            // from the last generation found on disk.
            for (int n = generation + 1;; ++n) {
                BackupFile(fileName);
                (void)!write(progress[1], "b", 1);
                SaveFile(fileName, Generation(n));
                (void)!write(progress[1], "s", 1);
            }
        }
        // With the parent's copy of the write end closed, read returns 0 if the child dies early,
        // instead of waiting forever.
        close(progress[1]);
        char step = 0;
        // Waits for 1 to 7 steps. After an odd number the child has just finished a backup and is
        // on its way into the save; after an even number it is heading for the next backup.
        for (int steps = 1 + kill % 7; steps > 0 && read(progress[0], &step, 1) == 1; --steps) {
        }
        ::kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is really gone, so the files no longer change while they are read.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        close(progress[0]);

        const int current = GenerationOf(TFullDisk::Read(fileName));
        const int first = GenerationOf(TFullDisk::Read(bak));
        const int second = GenerationOf(TFullDisk::Read(bak2));
        ASSERT_GE(current, generation);
        ASSERT_GE(first, 0);
        ASSERT_GE(second, 0);
        // Not equality: depending on where the kill fell, a backup may hold the same generation as
        // the next newer file or an earlier one. It must not be newer.
        EXPECT_LE(first, current);
        EXPECT_LE(second, first);
        // The child may have saved several generations, so the next round starts from the one on
        // disk and checks that the file does not fall back behind it.
        generation = current;
    }
    // Shows that saves did get through; otherwise the rounds would have compared generation 0 with
    // itself.
    EXPECT_GT(generation, 0);
}

}  // namespace
}  // namespace ovd
