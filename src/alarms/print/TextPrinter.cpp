/*
 * Prints alarm reports away from the thread that raises them and tells the notification how it
 * went. Execute hands the printer name, the report's lines and two callbacks to the queue; Run
 * takes the jobs in turn, opens the named printer, prints and reports the outcome through the job.
 * Both the list of names and the opening of a printer go through Printers(), so a replacement
 * given to UsePrinterSystem serves both. A lock guards the choice of printer system, which is
 * shared between threads.
 */
#include "alarms/print/TextPrinter.h"

#include "alarms/notify/NotificationKinds.h"
#include "alarms/print/LinePrinter.h"
#include "core/FaultReporter.h"
#include "core/Translations.h"

#include <QMutex>
#include <QPrinterInfo>

namespace ovd {

namespace {

constexpr const char* kPrinterTitle = "******   PRINTER NOTIFICATION FAILURE   ******";
const QString kPageFeed = QStringLiteral("[PageFeed]");

class TPrintItem : public TCallbackQueueItem {
public:
    QString PrinterName;
    QStringList Lines;
};

// Guards ChosenPrinters, which the worker's thread reads while another thread may set it.
QMutex PrintersLock;
TPrinterSystem* ChosenPrinters = nullptr;

// The lock covers the reading of the pointer, not the use of the result, so a replacement printer
// system has to stay alive while a job or a name query may still be using it.
TPrinterSystem& Printers()
{
    static TPrinterSystem system;
    QMutexLocker lock(&PrintersLock);
    return ChosenPrinters ? *ChosenPrinters : system;
}

class TPrinterKind : public IPrinterKind {
public:
    QStringList InstalledPrinters() const override { return Printers().Names(); }
    std::unique_ptr<TAlarmNotification> CreatePrinter(TAlarmNotifier& n, TAlarm& alarm, const QString& printer,
                                                      const QString& textFile) override
    {
        auto made = std::make_unique<TPrinterNotification>(n, &alarm);
        // The constructor takes just the notifier and the alarm, so the printer and the text file
        // are filled in before the notification is handed over.
        made->PrinterName = printer;
        made->TextFile = textFile;
        return made;
    }
};

}  // namespace

// TPrinterSystem

QStringList TPrinterSystem::Names() const
{
    return QPrinterInfo::availablePrinterNames();
}

std::unique_ptr<QPrinter> TPrinterSystem::Open(const QString& name) const
{
    // The list is asked for at every job, and the first printer whose name matches is taken. The
    // caller owns the returned object.
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters())
        if (info.printerName().compare(name, Qt::CaseInsensitive) == 0)
            return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    return nullptr;
}

// TPrinterNotification

QString TPrinterNotification::GetSuccessText() const
{
    return TranslateFormat(QStringLiteral("Printer Notification Ok, Printer: %s, Alarm: %s - %s"),
                           {PrinterName, AlarmNumberText, DescriptionText});
}

// True means that the job is queued, not that it is printed: the outcome comes later on the
// worker's thread. The callbacks hold a plain this, so the notification must live until one of
// them has run.
bool TPrinterNotification::Execute()
{
    if (!TAlarmNotification::Execute() || !LoadReport())
        return false;
    TTextPrinter::GetInstance().Queue(
        PrinterName, *Report, [this] { OnSucceed(); }, [this](const QString& text) { OnFail(text); });
    return true;
}

void TPrinterNotification::OnFail(const QString& text)
{
    const QStringList details{TranslateFormat(QStringLiteral("Printer : %s"), {PrinterName}),
                              TranslateFormat(QStringLiteral("TextFile : %s"), {TextFile})};
    // The base class receives the composed report, with the printer and the text file named, in
    // place of the bare text.
    TAlarmNotification::OnFail(FailureReport({kPrinterTitle, "Unspecified Printer notification error", 46}, text, details));
}

// TTextPrinter

TTextPrinter& TTextPrinter::GetInstance()
{
    static TTextPrinter printer;
    return printer;
}

void TTextPrinter::Queue(const QString& printerName, const QStringList& report, std::function<void()> onSucceed,
                         std::function<void(const QString&)> onFail)
{
    auto item = std::make_unique<TPrintItem>();
    item->PrinterName = printerName;
    item->Lines = report;
    item->OnSucceed = std::move(onSucceed);
    item->OnFail = std::move(onFail);
    Add(std::move(item));
}

void TTextPrinter::PrintReport(QPrinter& printer, const QStringList& report)
{
    TLinePrinter lines(&printer);
    lines.BeginDoc();
    for (const QString& line : report) {
        // For "Total[PageFeed]Next" feed is 5 and the marker is 10 characters long, so "Total"
        // ends the old page and mid(15), "Next", begins the new one. A line that is just the
        // marker writes no text on either page.
        const qsizetype feed = line.indexOf(kPageFeed);
        if (feed < 0) {
            lines.WriteLine(line);
        } else if (line == kPageFeed) {
            lines.NewPage();
        } else {
            lines.WriteLine(line.left(feed));
            lines.NewPage();
            lines.WriteLine(line.mid(feed + kPageFeed.size()));
        }
    }
    lines.EndDoc();
}

void TTextPrinter::Run()
{
    // The worker ends when Take returns null. The cast below relies on Queue adding TPrintItem
    // objects and nothing else.
    while (auto taken = Take()) {
        auto& item = static_cast<TPrintItem&>(*taken);
        std::unique_ptr<QPrinter> printer = Printers().Open(item.PrinterName);
        QString failure;
        // Set only after PrintReport has returned, so a job cut short by a caught exception is
        // reported as failed.
        bool printed = false;
        if (!printer) {
            failure = TranslateFormat(QStringLiteral("The specified printer does not exist - %s"), {item.PrinterName});
        } else {
            try {
                PrintReport(*printer, item.Lines);
                printed = true;
            } catch (const ELinePrinter&) {
                // Reported as the unspecified printer error.
            } catch (const std::exception& e) {
                // Anything else would end the program on this thread: it goes to the fault report.
                ReportCurrentException();
                failure = ExceptionText(e);
            }
        }
        // A missing printer, a caught exception and a finished print all arrive here, so the
        // notification hears of each of these outcomes.
        item.Report(printed, failure);
    }
}

void UsePrinterSystem(TPrinterSystem* printers)
{
    QMutexLocker lock(&PrintersLock);
    // Only the pointer is kept; ownership stays with the caller. A job that has already opened its
    // printer carries on with that one.
    ChosenPrinters = printers;
}

void UsePrinterNotifications()
{
    // Static because the registration keeps a pointer to it beyond this call.
    static TPrinterKind kind;
    SetPrinterKind(&kind);
}

}  // namespace ovd
