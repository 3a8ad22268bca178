// The printer kind and its worker: reports printed through the notifier onto a PDF printer, the
// page feed marker, and the failures.

#include "alarms/NotifierFixture.h"
#include "alarms/notify/NotificationKinds.h"
#include "alarms/print/PdfPrinting.h"

#include <QPrinterInfo>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// Carries a raised alarm through the notifier and the print worker to a PDF in a temporary folder.
// The printer system and the kinds are handed over by address, so they are members that last as
// long as the test body.
class TextPrinterTest : public NotifierTest {
protected:
    void SetUp() override
    {
        NotifierTest::SetUp();
        UsePrinterNotifications();
        UsePrinterSystem(&Printers);
        Notifier.SetKinds(&RealKinds);
    }
    void TearDown() override
    {
        // The global pointer to Printers must go before that member is destroyed.
        UsePrinterSystem(nullptr);
        NotifierTest::TearDown();
    }
    QString WriteReport(const QByteArray& text)
    {
        const QString path = Dir.filePath(QStringLiteral("report.txt"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(text);
        return path;
    }
    void Print(const QString& printer, const QByteArray& report)
    {
        TImmediateBehaviour& i = Behaviour().Critical.Immediate;
        i.PrinterEnabled = true;
        i.PrinterName = printer;
        i.PrinterTextFile = WriteReport(report);
    }
    void Settle()
    {
        // Wait first, so the worker has finished; then what it left for this thread is delivered.
        // The other way round the log could be checked too early.
        TTextPrinter::GetInstance().Wait();
        DeliverMessages();
    }
    QTemporaryDir Dir;
    // Declared after Dir, because the initialiser already asks Dir for a path.
    TPdfPrinters Printers{Dir.filePath(QStringLiteral("out.pdf"))};
    TNotificationKinds RealKinds;
};

TEST_F(TextPrinterTest, TheReportIsPrintedWithItsPageFeedsOnThePrinterNamedInAnyCase)
{
    // Two feeds make three pages. The one after "first" breaks in mid-line, and the blank rests of
    // lines around the second are dropped by TextLines.
    Print(QStringLiteral("pdf office"),
          "Alarm [AlarmNumber] on [AlarmRpsName]\r\nfirst[PageFeed]second\r\n[PageFeed]\r\n[AlarmDescription]\r\n");
    AddDevice(1, QStringLiteral("North"));
    RaiseOn(7, asCritical, QStringLiteral("Fuse"));
    Settle();
    const QStringList pages = PdfPages(Printers.File);
    ASSERT_EQ(pages.size(), 3);
    EXPECT_EQ(TextLines(pages[0]), QStringList({"Alarm 7 on North", "first"}));
    EXPECT_EQ(TextLines(pages[1]), QStringList({"second"}));
    EXPECT_EQ(TextLines(pages[2]), QStringList({"Fuse"}));
    EXPECT_TRUE(LogText().contains(" : Printer Notification Ok, Printer: pdf office, Alarm: 7 - Fuse\r\n"));
    EXPECT_EQ(Notifier.PendingCount(), 0);
}

TEST_F(TextPrinterTest, AnUnknownPrinterAndAFailedJobLogTheirReports)
{
    QStringList failures;
    // Queued without the notifier: Open returns null for "Nowhere", and the failure has been
    // reported by the time Wait returns.
    TTextPrinter::GetInstance().Queue(QStringLiteral("Nowhere"), {QStringLiteral("x")}, [] {},
                                      [&](const QString& text) { failures << text; });
    TTextPrinter::GetInstance().Wait();
    EXPECT_EQ(failures, QStringList({"The specified printer does not exist - Nowhere"}));

    // "Broken" does open, but its output folder does not exist, so the job fails later with the
    // general error.
    Print(QStringLiteral("Broken"), "text\r\n");
    RaiseOn(2, asCritical, QStringLiteral("Door"));
    Settle();
    // 23 blanks are the width of "NOTIFICATION DETAILS - ", which lines the details up under
    // "Notification Time". The 46 closing asterisks match the width of the heading.
    const QString n(23, ' ');
    EXPECT_TRUE(LogText().contains(
        "\r******   PRINTER NOTIFICATION FAILURE   ******\r\rERROR - Unspecified Printer notification error\r\r"
        "NOTIFICATION DETAILS - Notification Time : 01/03/2026 08:00:00\r" +
        n + "Printer : Broken\r" + n + "TextFile : " + Behaviour().Critical.Immediate.PrinterTextFile + "\r\r"))
        << LogText().toStdString();
    EXPECT_TRUE(LogText().contains("Alarm Desc : Door\r\r" + QString(46, '*') + "\r"));
    EXPECT_EQ(Notifier.PendingCount(), 0);
}

TEST_F(TextPrinterTest, PrintsThroughTheSystemsPrinterWhereOneIsInstalled)
{
    const QStringList installed = TPrinterSystem().Names();
    if (installed.isEmpty())
        GTEST_SKIP() << "no printer is installed";
    // Upper case shows that the system's names are matched in any case too.
    std::unique_ptr<QPrinter> printer = TPrinterSystem().Open(installed.first().toUpper());
    ASSERT_TRUE(printer);
    EXPECT_NO_THROW(TTextPrinter::PrintReport(*printer, {QStringLiteral("Ovidane printer test")}));
}

}  // namespace
}  // namespace ovd::test
