#pragma once
// The program's fault hook: an exception that reaches the edge of the message loop (a guarded
// handler, or any event through the application object) is written to the fault report, then its
// message is shown, and the program goes on. An exception that would end the process is reported
// before it does.

#include <QApplication>
#include <QString>
#include <exception>
#include <functional>

namespace ovd {

class TExceptionHandler {
public:
    using TShowMessage = std::function<void(const QString& message)>;
    // Shows the standard message box unless show is given (tests).
    explicit TExceptionHandler(TShowMessage show = {});

    void HandleException(const char* where, std::exception_ptr fault);

private:
    TShowMessage FShow;
};

// Makes the handler the edge handler for the rest of the run and reports an exception that ends
// the process; once.
void InstallExceptionHandler(TExceptionHandler::TShowMessage show = {});
// The message of a fault as the operator sees it.
QString FaultMessage(std::exception_ptr fault);

// The application object, which hands an exception of any event to the edge handler.
class TOvdApplication : public QApplication {
public:
    TOvdApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace ovd
