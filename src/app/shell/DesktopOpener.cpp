/*
 * Install registers one opener object with Qt for three URL schemes; QDesktopServices::openUrl
 * then calls its Open slot, which starts the found program detached with the URL as argument.
 */
#include "app/shell/DesktopOpener.h"

#include "platform/ProgramEnvironment.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

namespace ovd {

TDesktopOpener::TDesktopOpener(QString program, QObject* parent) : QObject(parent), FProgram(std::move(program)) {}

void TDesktopOpener::Install()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (program.isEmpty())
        return;
    auto* opener = new TDesktopOpener(program, QCoreApplication::instance());
    for (const char* scheme : {"file", "http", "https"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), opener, "Open");
}

void TDesktopOpener::Open(const QUrl& url)
{
    QProcess process;
    process.setProgram(FProgram);
    // Fully encoded, a space in a file name goes out as %20, so the argument stays a valid URL.
    process.setArguments({url.toString(QUrl::FullyEncoded)});
    process.setStandardInputFile(QProcess::nullDevice());
    UseProgramEnvironment(process);
    process.startDetached();
}

}  // namespace ovd
