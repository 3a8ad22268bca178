/*
 * Turns an exception caught at the edge of the message loop into a fault report and a message.
 * TOvdApplication::notify runs events under RunGuarded, and the edge fault handler set by
 * InstallExceptionHandler hands faults to the one Handler object. Faults that reach std::terminate
 * go through ReportTermination instead, which writes the report and aborts without a message.
 */
#include "app/shell/ExceptionHook.h"

#include "core/Exception.h"
#include "core/FaultReporter.h"
#include "i18n/Dictionaries.h"
#include "platform/Guarded.h"

#include <QMessageBox>
#include <cstdlib>
#include <memory>

namespace ovd {
namespace {

std::unique_ptr<TExceptionHandler> Handler;

void ReportTermination()
{
    // std::terminate can also run with no exception in flight; the pointer is then null and there
    // is nothing to report.
    if (std::exception_ptr fault = std::current_exception())
        WriteFaultReport(fault);
    std::abort();
}

}  // namespace

QString FaultMessage(std::exception_ptr fault)
{
    try {
        std::rethrow_exception(fault);
    } catch (const Exception& e) {
        return e.Text();
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("Unknown exception");
    }
}

TExceptionHandler::TExceptionHandler(TShowMessage show) : FShow(std::move(show))
{
    if (!FShow)
        FShow = [](const QString& message) { QMessageBox::critical(nullptr, QApplication::applicationDisplayName(), message); };
}

void TExceptionHandler::HandleException(const char*, std::exception_ptr fault)
{
    if (!fault)
        return;
    WriteFaultReport(fault);
    FShow(IvExceptionText(FaultMessage(fault)));
}

void InstallExceptionHandler(TExceptionHandler::TShowMessage show)
{
    // A second call keeps the first handler and drops its own show argument.
    if (Handler)
        return;
    Handler = std::make_unique<TExceptionHandler>(std::move(show));
    SetEdgeFaultHandler([](const char* where, std::exception_ptr fault) { Handler->HandleException(where, fault); });
    std::set_terminate(ReportTermination);
}

bool TOvdApplication::notify(QObject* receiver, QEvent* event)
{
    // Stays false when a handler throws, so the event counts as not handled.
    bool result = false;
    RunGuarded("event", [&] { result = QApplication::notify(receiver, event); });
    return result;
}

}  // namespace ovd
