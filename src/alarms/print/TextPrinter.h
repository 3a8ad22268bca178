#pragma once
// The printer kind and its queue worker: a report is printed line by line with the line printer,
// "[PageFeed]" starting a new page.

#include "alarms/notify/TextNotification.h"
#include "alarms/notify/ThreadedQueue.h"

#include <QPrinter>
#include <functional>
#include <memory>

namespace ovd {

// The printers installed on this system.
class TPrinterSystem {
public:
    virtual ~TPrinterSystem() = default;
    virtual QStringList Names() const;
    // The printer object of the printer called name (ignoring case); null when none is installed.
    virtual std::unique_ptr<QPrinter> Open(const QString& name) const;
};

class TPrinterNotification : public TTextNotification {
public:
    using TTextNotification::TTextNotification;
    QString GetSuccessText() const override;
    bool Execute() override;
    void OnFail(const QString& text) override;

    QString PrinterName;
};

class TTextPrinter : public TThreadedQueue {
public:
    static TTextPrinter& GetInstance();
    // Any thread; the callbacks run on the worker's thread.
    void Queue(const QString& printerName, const QStringList& report, std::function<void()> onSucceed,
               std::function<void(const QString&)> onFail);
    // Prints the report's lines as one document; throws ELinePrinter.
    static void PrintReport(QPrinter& printer, const QStringList& report);

protected:
    void Run() override;
};

// The printers the printer kind uses; null gives back the system's.
void UsePrinterSystem(TPrinterSystem* printers);
// Registers the printer kind with the notification kinds. The program calls it once at start-up.
void UsePrinterNotifications();

}  // namespace ovd
