/*
 * Checks how a fault becomes a report. Raising an Exception puts a stack dump into its message
 * behind a zero character, and WriteFaultReport appends that part to the fault file under a
 * running count. Reports also arrive through the handler for exceptions that reach RunGuarded,
 * from several threads at once, and from a fatal signal. The reporter's file name and count belong
 * to the process, so the tests that write reports reset it before and after.
 */
#include "core/FaultReporter.h"

#include "core/Exception.h"
#include "core/StackDump.h"
#include "core/SymbolMap.h"
#include "core/VersionInfo.h"
#include "core/VexUtils.h"
#include "platform/Guarded.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>
#include <vector>

namespace ovd {
namespace {

// Without a symbol map a dump line is the bare code offset, eight upper-case hex digits.
const QRegularExpression kOffsetLine(QStringLiteral("^[0-9A-F]{8}$"));

// Kept out of line so that it has a stack frame and an address of its own, which the first dump
// line is compared with.
__attribute__((noinline)) void RaiseDiskFull()
{
    throw Exception(QStringLiteral("Disk full"));
}

__attribute__((noinline)) void WriteThroughNull()
{
    // Pointer and pointee are volatile, so the optimiser keeps the store and it faults.
    volatile int* volatile target = nullptr;
    *target = 1;
}

// Returns a copy, so the message can be examined after the handler has ended. If nothing is raised
// the test is marked as failed, and an empty exception lets the caller carry on.
Exception Caught(void (*raise)())
{
    try {
        raise();
    } catch (const Exception& e) {
        return e;
    }
    ADD_FAILURE() << "nothing raised";
    return Exception(QString());
}

// The text after the dump's rule line, split into lines without the final empty one.
QStringList DumpLines(const QString& message)
{
    const QString rule = QStringLiteral("----------\r\n");
    const int at = message.indexOf(rule);
    if (at < 0)
        return {};
    // Every line ends in CR LF, so the split yields an empty piece at the end, which is dropped.
    QStringList lines = message.mid(at + rule.size()).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

TEST(StackDump, RaisedExceptionCarriesTheDumpBehindAZeroCharacter)
{
    const Exception e = Caught(RaiseDiskFull);
    const QString m = e.Message();
    // The short text for the user, the zero character, then the dump, which repeats the text in
    // its Fault line. what() further down gives the text as raised, without the added full stop.
    const QString head = QStringLiteral("Disk full.") + QChar(0) +
                         QStringLiteral("Fault: Disk full.\r\nDate/time: ");
    ASSERT_TRUE(m.startsWith(head)) << m.toStdString();
    EXPECT_TRUE(m.contains(QStringLiteral("\r\nStack dump\r\n----------\r\n")));
    EXPECT_TRUE(m.endsWith(QStringLiteral("\r\n")));
    EXPECT_EQ(TruncateExceptionMessage(m), QStringLiteral("Disk full."));
    EXPECT_STREQ(e.what(), "Disk full.");

    const QStringList lines = DumpLines(m);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_LE(lines.size(), kMaxStackDumpLines);
    for (const QString& line : lines)
        EXPECT_TRUE(kOffsetLine.match(line).hasMatch()) << line.toStdString();
    // The reporter's own frames are left out: the first line is the raising function.
    const std::uint32_t raiser = CodeOffset(reinterpret_cast<const void*>(&RaiseDiskFull));
    // With an offset of zero the comparisons below would prove nothing.
    ASSERT_NE(raiser, 0u);
    const std::uint32_t first = lines.first().toUInt(nullptr, 16);
    // The frame holds an address after the call, so it lies a little beyond the start of the
    // function and not on it.
    EXPECT_GT(first, raiser);
#ifndef OVD_TEST_SANITIZED
    // Instrumented code is several times larger.
    EXPECT_LT(first, raiser + 256);
#endif
}

TEST(StackDump, FullStopIsAddedOnlyWhereMissing)
{
    // An empty text stays empty and does not become a lone full stop.
    const struct {
        const char* raised;
        const char* kept;
    } cases[] = {{"Disk full", "Disk full."}, {"Done.", "Done."}, {"", ""}};
    for (const auto& c : cases) {
        const Exception e(QString::fromLatin1(c.raised));
        EXPECT_EQ(TruncateExceptionMessage(e.Message()), QString::fromLatin1(c.kept)) << c.raised;
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Fault: %1\r\n").arg(QString::fromLatin1(c.kept))));
    }
}

TEST(StackDump, FaultAddressIsListedFirstAndADumpIsNeverDoubled)
{
    Exception e(QStringLiteral("Access violation"));
    // The constructor has already added a dump, so this call has to work the address into the one
    // message: one zero character and one "Stack dump" title remain.
    AppendStackDump(e, 0x1234);
    const QString m = e.Message();
    EXPECT_EQ(m.count(QChar(0)), 1);
    EXPECT_EQ(m.count(QStringLiteral("Stack dump")), 1);
    EXPECT_EQ(DumpLines(m).value(0), QStringLiteral("00001234"));
}

TEST(StackDump, CurrentStackDumpWithoutMapIsBareOffsets)
{
    ResetFaultReporter();
    // GetCurrentStackDump returns the lines without the rule, which is put in front so that
    // DumpLines can split them.
    const QStringList lines = DumpLines(QStringLiteral("----------\r\n") + GetCurrentStackDump());
    ASSERT_FALSE(lines.isEmpty());
    for (const QString& line : lines)
        EXPECT_TRUE(kOffsetLine.match(line).hasMatch()) << line.toStdString();
}

// Gives each test a fault file in a temporary folder of its own. TearDown resets the reporter
// while that folder still exists, as members are destroyed later.
class FaultReport : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        ResetFaultReporter();
        SetFaultFileName(FileName());
    }
    void TearDown() override { ResetFaultReporter(); }

    QString FileName() const { return FDir.filePath(QStringLiteral("Ovidane.RIP")); }
    QString Report() const
    {
        QFile f(FileName());
        // A file that cannot be opened reads as empty text, so a lost report shows up as a failed
        // comparison. Latin-1 turns each byte into one character.
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }

    QTemporaryDir FDir;
};

// The count line is indented by 49 blanks; the number goes in with arg().
const QString kCountLine = QString(49, QLatin1Char(' ')) + QStringLiteral("Unhandled Exception Count: %1\r\n");

TEST_F(FaultReport, HeaderOnceThenOneCountedReportEach)
{
    Exception first(QStringLiteral("Disk full"));
    Exception second(QStringLiteral("Line busy"));
    WriteFaultReport(first);
    WriteFaultReport(second);

    const QString text = Report();
    const TRVIVersionInfo& v = GetVersionInfo();
    const QString header = QStringLiteral("Application Version %1.%2.%3 (build %4)\r\nApplication Start: ")
                               .arg(v.FileVersionMajor())
                               .arg(v.FileVersionMinor())
                               .arg(v.FileVersionRelease())
                               .arg(v.FileVersionBuild());
    EXPECT_TRUE(text.startsWith(QStringLiteral("Platform: "))) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("           ComputerName: ")), 1);
    EXPECT_EQ(text.count(header), 1);
    // The zero character separates the two parts of a message and must not reach the file.
    EXPECT_FALSE(text.contains(QChar(0)));

    const int one = text.indexOf(QStringLiteral("\r\n\r\n") + kCountLine.arg(1) + QStringLiteral("Fault: Disk full.\r\n"));
    // The second report goes to an existing file: an empty line first.
    const int two = text.indexOf(QStringLiteral("\r\n\r\n") + kCountLine.arg(2) + QStringLiteral("Fault: Line busy.\r\n"));
    // indexOf gives -1 for a missing report, which fails here as well, since the header was found
    // above.
    EXPECT_GT(one, text.indexOf(header));
    EXPECT_GT(two, one);
}

TEST_F(FaultReport, ExceptionWithoutDumpGivesTheCountLineAlone)
{
    Exception e(QStringLiteral("plain"));
    // SetMessage replaces the whole message and so drops the dump. The report then ends at its
    // count line, without even the text "plain".
    e.SetMessage(QStringLiteral("plain"));
    WriteFaultReport(e);
    EXPECT_TRUE(Report().endsWith(QStringLiteral("\r\n\r\n") + kCountLine.arg(1)));
}

TEST_F(FaultReport, UnwritableFileLosesTheReportSilently)
{
    // The folder does not exist, so the file cannot be created. Reporting a fault must not raise
    // another one, and the folder is not made either.
    SetFaultFileName(FDir.filePath(QStringLiteral("missing/Ovidane.RIP")));
    Exception e(QStringLiteral("Disk full"));
    EXPECT_NO_THROW(WriteFaultReport(e));
    EXPECT_FALSE(QFile::exists(FDir.filePath(QStringLiteral("missing/Ovidane.RIP"))));
}

TEST_F(FaultReport, EdgeHandlerWritesReportsForEveryKindOfException)
{
    InstallFaultReporter();
    // The file name is set again after the installation, so that the reports go to the file this
    // test reads.
    SetFaultFileName(FileName());
    RunGuarded("test", [] { throw Exception(QStringLiteral("Disk full")); });
    RunGuarded("test", [] { throw std::runtime_error("boom"); });
    // Not an exception class, so there is no text to take over and the report says "Unknown
    // exception."
    RunGuarded("test", [] { throw 42; });
    // Handler and signal actions hold for the whole process and would otherwise stay active in
    // later tests.
    SetEdgeFaultHandler(nullptr);
    std::signal(SIGSEGV, SIG_DFL);
    std::signal(SIGABRT, SIG_DFL);
    std::signal(SIGFPE, SIG_DFL);

    const QString text = Report();
    EXPECT_TRUE(text.contains(kCountLine.arg(1) + QStringLiteral("Fault: Disk full.\r\n")));
    EXPECT_TRUE(text.contains(kCountLine.arg(2) + QStringLiteral("Fault: boom.\r\n")));
    EXPECT_TRUE(text.contains(kCountLine.arg(3) + QStringLiteral("Fault: Unknown exception.\r\n")));
}

TEST_F(FaultReport, ReportsFromManyThreadsDoNotInterleave)
{
    constexpr int kThreads = 8;
    constexpr int kReportsEach = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kReportsEach; ++i) {
                Exception e(QStringLiteral("thread %1 report %2").arg(t).arg(i));
                WriteFaultReport(e);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();

    const QString text = Report();
    // Matches a count line directly followed by its Fault line, so a report broken into by another
    // thread is missing from the matches and the total falls below 8 * 25 = 200.
    static const QRegularExpression countThenFault(
        QStringLiteral("Unhandled Exception Count: (\\d+)\r\nFault: thread \\d+ report \\d+\\.\r\n"));
    QList<int> counts;
    for (auto it = countThenFault.globalMatch(text); it.hasNext();)
        counts.append(it.next().captured(1).toInt());
    ASSERT_EQ(counts.size(), kThreads * kReportsEach);
    // The numbers have to rise by one in file order. That holds only if taking the number and
    // writing the report are one step for the threads; two separate locks could write 2 before 1.
    for (int i = 0; i < counts.size(); ++i)
        EXPECT_EQ(counts[i], i + 1);
}

TEST_F(FaultReport, FatalSignalWritesAReportBeforeTheProcessEnds)
{
#ifdef OVD_TEST_SANITIZED
    GTEST_SKIP() << "the sanitizer handles the fatal signal itself";
#endif
    // Forked, so that the child writes into this test's directory.
    GTEST_FLAG_SET(death_test_style, "fast");
    const QString fileName = FileName();
    // The child has to die from SIGSEGV itself, so the handler must write its report and then let
    // the signal end the process. An ordinary exit would fail here even with the report written.
    EXPECT_EXIT(
        {
            InstallFaultReporter();
            SetFaultFileName(fileName);
            WriteThroughNull();
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    const QString text = Report();
    ASSERT_TRUE(text.contains(kCountLine.arg(1) + QStringLiteral("Fault: Access violation at address 0000000000000000.")))
        << text.toStdString();
    // The faulting instruction comes first.
    const std::uint32_t faulting = CodeOffset(reinterpret_cast<const void*>(&WriteThroughNull));
    // The child is a fork, so its code offsets can be compared with those of this process. Here
    // the offset is that of the faulting instruction and not a return address, so it may equal the
    // start of the function.
    const std::uint32_t first = DumpLines(text).value(0).toUInt(nullptr, 16);
    EXPECT_GE(first, faulting);
    EXPECT_LT(first, faulting + 64);
}

}  // namespace
}  // namespace ovd
