#include "app/shell/EntryRoutine.h"

#include "app/instance/AppInstance.h"
#include "app/model/NodeList.h"
#include "app/shell/AppGlobals.h"
#include "app/shell/ExceptionHook.h"
#include "app/shell/ShellParts.h"
#include "comms/CommManager.h"
#include "core/CommandLine.h"
#include "core/Exception.h"
#include "core/Translations.h"
#include "devices/framework/RpsList.h"
#include "devices/traps/TrapReceiver.h"

#include "platform/TerminationSignals.h"

#include <QApplication>
#include <QWidget>

namespace ovd {
namespace {

// An exception's text ends at its first NUL.
QString TruncateExceptionMessage(const QString& text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

}  // namespace

int RunEntryRoutine(IEntrySteps& steps)
{
    if (const QString source = GetCommandLineValue(QStringLiteral("extractbin")); !source.isEmpty()) {
        try {
            steps.ExtractSupportedBinFiles(source);
            return 0;
        } catch (const Exception& e) {
            steps.ShowMessage(QStringLiteral("Error Extracting Supported bin files.\n\r")
                              + TruncateExceptionMessage(e.Text()));
            return 1;
        }
    }
    if (GetCommandLineValue(QStringLiteral("GenerateBim")).compare(QStringLiteral("yes"), Qt::CaseInsensitive) == 0) {
        steps.GenerateSymbolMap();
        return 0;
    }
    try {
        const QString dictionary = steps.InstalledDirectory() + QString::fromLatin1(kDictionaryFileName);
        if (!steps.FileExists(dictionary))
            throw Exception(TranslateFormat(QStringLiteral("File '%s' not found. \rUnable to run Aplication."),
                                            {dictionary}));
    } catch (const Exception& e) {
        steps.ShowMessage(e.Text());
        return 0;
    }
    if (!HasCommandLineSwitch(QStringLiteral("NoGuardian")) && !HasCommandLineSwitch(QStringLiteral("Restart")))
        return steps.RunGuardian();
    return steps.RunMainProgram();
}

int RunMainProgram(const TMainWindowFactory& makeMainWindow)
{
    TAppInstanceReporter& reporter = GetAppInstanceReporter(QString::fromLatin1(kMainInstanceName));
    reporter.SendStartupCommence();
    if (!reporter.IsFirstInstance()) {
        TAppInstanceReporter::SayAlreadyRunning();
        return 0;
    }
    GetAppInstanceObserver(QString::fromLatin1(kGuardianInstanceName));
    InstallExceptionHandler();
    // The signals are held in every thread (main holds them first): the database engine's own
    // handlers never see them, and its attachments stay for the shutdown's last writes.
    OnTerminationSignal(qApp, [] { RequestTermination(); });
    TShellParts parts;
    IShellParts* previous = SetShellParts(&parts);
    {
        std::unique_ptr<QWidget> window = makeMainWindow(reporter);
        reporter.SendStartupComplete();
        // A termination request during the start ends it: shut down instead of running on.
        if (StartupApplication()) {
            window->show();
            QApplication::exec();
        } else {
            ShutdownApplication();
        }
        // The Guardian ends instead of restarting the program.
        reporter.SendClosedByUser();
    }
    SetShellParts(previous);
    FinaliseAppGlobals();
    ReleaseNodeList();
    ResetRpsList();
    // The lines go after the devices: a device whose polling was still stopping is freed as they
    // go, as no answer can reach it afterwards.
    ResetCommManager();
    FinaliseTrapReceivers();
    return 0;
}

}  // namespace ovd
