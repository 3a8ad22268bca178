// Ovidane: supervision of remote DC power systems.

#include "alarms/AlarmList.h"
#include "alarms/AlarmNotifier.h"
#include "alarms/forms/NotificationFailureDlg.h"
#include "alarms/notify/NotificationKinds.h"
#include "alarms/print/TextPrinter.h"
#include "app/instance/AppInstance.h"
#include "app/browser/FormStateFile.h"
#include "app/browser/ViewServices.h"
#include "app/dialogs/AppDialogs.h"
#include "app/users/UserEventLog.h"
#include "app/eventlog/FacadeRegisteredSerialStore.h"
#include "app/eventlog/FacadeRpsTableUpdates.h"
#include "app/eventlog/FacadeUserEventLog.h"
#include "app/guardian/GuardianFrm.h"
#include "app/main/MainFrm.h"
#include "app/main/MainWindowServices.h"
#include "app/maps/MapFrm.h"
#include "app/properties/PropertiesFrm.h"
#include "app/shell/AppGlobals.h"
#include "app/shell/DesktopOpener.h"
#include "app/shell/EntryRoutine.h"
#include "app/shell/ExceptionHook.h"
#include "app/shell/ShellParts.h"
#include "app/shell/SplashOVD2.h"
#include "core/AppConfig.h"
#include "core/CommandLine.h"
#include "core/Exception.h"
#include "core/FaultReporter.h"
#include "core/Format.h"
#include "core/Translations.h"
#include "comms/forms/RetryCallbackSetupFrm.h"
#include "db/DBAccess.h"
#include "db/facade/FacadeEventLogs.h"
#include "db/forms/AutoPurgeWarningFrm.h"
#include "db/forms/DataBackupFrm.h"
#include "db/forms/DatabaseUpgradingForm.h"
#include "devices/framework/CallbackRegistry.h"
#include "devices/belko/BelkoModel.h"
#include "devices/framework/RpsList.h"
#include "devices/belko/pages/BelkoNode.h"
#include "devices/caspe/pages/CaspeNode.h"
#include "devices/morra/pages/MorraNode.h"
#include "devices/pontal/pages/PontalRegistration.h"
#include "devices/lisko/pages/LiskoNode.h"
#include "devices/abrin/pages/AbrinNode.h"
#include "devices/caspe/CaspeModel.h"
#include "devices/abrin/AbrinModel.h"
#include "devices/morra/MorraModel.h"
#include "devices/lisko/LiskoModel.h"
#include "devices/fyrna/FyrnaModel.h"
#include "devices/fyrna/pages/FyrnaNode.h"
#include "devices/fyrna/pages/FyrnaRectifierFrm.h"
#include "devices/ryndo/pages/RyndoNode.h"
#include "app/maps/RyndoPasswordPropertiesFrm.h"
#include "devices/ryndo/RyndoModels.h"
#include "forms/FormsUserMessages.h"
#include "i18n/BinaryDictionary.h"
#include "i18n/SystemLocaleProvider.h"
#include "mib/readers/ExtractSupportedBinFiles.h"
#include "views/DataNoteManager.h"
#include "views/forms/LogViews.h"
#include "platform/EventDispatcher.h"
#include "platform/FileLimit.h"
#include "platform/TerminationSignals.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QTextStream>
#include <memory>

namespace {

void RegisterEventLogs()
{
    ovd::SetUserEventLog(&ovd::FacadeUserEventLog());
    ovd::SetDeviceEventLog(&ovd::FacadeDeviceEventLog());
    ovd::SetRpsTableUpdates(&ovd::FacadeRpsTableUpdates());
    ovd::SetRegisteredSerialStore(&ovd::FacadeRegisteredSerialStore());
    // Device notes reach the database and every list that shows them.
    ovd::SetRpsNoteManager(&ovd::GetDataNoteManager());
}

// The main window and the shell's shutdown flag as the alarm list sees them.
class TMainWindowAlarmHost : public ovd::IAlarmListHost {
public:
    bool ApplicationShuttingDown() const override { return ovd::ApplicationShuttingDown(); }
    void BeginEventLogUpdate() override
    {
        if (ovd::TMainForm* form = ovd::GetMainForm())
            form->BeginEventLogUpdate();
    }
    void EndEventLogUpdate() override
    {
        if (ovd::TMainForm* form = ovd::GetMainForm())
            form->EndEventLogUpdate();
    }
    void UpdateAlarmIndicators() override
    {
        if (ovd::TMainForm* form = ovd::GetMainForm())
            form->UpdateAlarmIndicators();
    }
};

class TGlobalAlarmCounts : public ovd::IAlarmCounts {
public:
    int GetUnacknowledgedCount() const override { return ovd::GetGlobalAlarmList().GetUnacknowledgedCount(); }
    int GetAcknowledgedCount() const override { return ovd::GetGlobalAlarmList().GetAcknowledgedCount(); }
};

// The shared notifier's part in the program's start-up and shutdown.
class TAlarmNotifierShell : public ovd::IAlarmNotifierShell {
public:
    void Shutdown() override { ovd::GetAlarmNotifier().Shutdown(); }
    void UpdateHeartbeats() override { ovd::GetAlarmNotifier().UpdateHeartbeats(); }
};

// The global alarm list for the framework, the event log and the main window, and the behaviours of
// the node tree; the notifier behind the list, the shell and the main window's notification log.
void RegisterAlarms()
{
    static TMainWindowAlarmHost host;
    static TGlobalAlarmCounts counts;
    static TAlarmNotifierShell notifierShell;
    ovd::UseAlarmList();
    ovd::SetAlarmListHost(&host);
    ovd::SetAlarmCounts(&counts);
    ovd::UseAlarmNotifier();
    ovd::SetAlarmNotifierShell(&notifierShell);
    ovd::UseNotificationKinds();
    ovd::UsePrinterNotifications();
    ovd::UseNotifierInMainWindow();
}

void RegisterMainProgramParts()
{
    ovd::UseCallBackServerList();
    ovd::UseRpsListForCallbacks();
    ovd::UseRetryCallbackWindows();
    ovd::RegisterAutoPurgeWindows();
    ovd::RegisterAppDialogs();
    ovd::RegisterPropertiesOpeners();
    ovd::RegisterBrowserWindows();
    ovd::RegisterMapPages();
    ovd::RegisterFyrnaModel();
    ovd::RegisterBelkoModel();
    ovd::RegisterCaspeModel();
    ovd::RegisterAbrinModel();
    ovd::RegisterPontal();
    ovd::RegisterMorraModel();
    ovd::RegisterLiskoModel();
    ovd::RegisterFyrnaNode();
    ovd::RegisterBelkoNode();
    ovd::RegisterCaspeNode();
    ovd::RegisterMorraNode();
    ovd::RegisterLiskoNode();
    ovd::RegisterAbrinNode();
    ovd::RegisterFyrnaRectifierWindow();
    // The Gelvo, Hesta, Kemba and Jarol families: their device classes and their password page.
    ovd::RegisterRyndoModels();
    ovd::RegisterRyndoNodes();
    for (ovd::TMonitorType model : ovd::RyndoMonitorTypes())
        ovd::RegisterPasswordModel(model);
    ovd::RegisterLogViews();
    // The lower libraries' warnings (a bad integer in a dialog, an unreadable security file) as boxes;
    // without a screen nobody could answer one, and they stay on standard error.
    // During the start-up they wait for nobody: after a restart by the Guardian the comms must resume
    // without someone pressing OK.
    // The upgrade asks before it changes the database, and the backup warns, where someone can answer.
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        ovd::InstallFormsUserMessageSink([] { return ovd::ApplicationStartingUp(); });
        ovd::RegisterUpgradeWindows();
        ovd::RegisterBackupWindows();
    }
    RegisterAlarms();
}

// A message box, and the same text on standard error for a run without a screen to read.
void ShowPlainMessage(const QString& text)
{
    QTextStream(stderr) << text << '\n';
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        QMessageBox::information(nullptr, QGuiApplication::applicationDisplayName(), text);
}

class TProgramEntry : public ovd::IEntrySteps {
public:
    std::unique_ptr<ovd::TSplashScreenOVD2> Splash;

    void ShowMessage(const QString& text) override
    {
        if (Splash)
            Splash->hide();
        ShowPlainMessage(text);
    }
    void ExtractSupportedBinFiles(const QString& source) override
    {
        ovd::TExtractSupportedBinFiles(QCoreApplication::applicationDirPath()).ExtractSupportedInterfaceFiles(source);
    }
    void GenerateSymbolMap() override { ovd::GetCurrentStackDump(); }
    QString InstalledDirectory() override
    {
        QString directory = ovd::GetAppConfig().GetInstalledDirectory();
        if (!directory.endsWith(QLatin1Char('/')))
            directory += QLatin1Char('/');
        return directory;
    }
    bool FileExists(const QString& path) override { return QFileInfo(path).isFile(); }

    int RunGuardian() override
    {
        ovd::ReleaseTerminationSignals();
        OpenDictionary();
        ovd::SetGuardianDictionary(FDictionary.get());
        Splash.reset();
        ovd::TGuardianParameters parameters;
        parameters.Executable = QCoreApplication::applicationFilePath();
        parameters.Parameters = ovd::GetCommandLineParameters();
        const int code = ovd::RunGuardian(parameters, FDictionary.get());
        ovd::SetGuardianDictionary(nullptr);
        return code;
    }

    int RunMainProgram() override
    {
        RegisterEventLogs();
        RegisterMainProgramParts();
        // The main window opens the installed dictionary itself, in the configured language.
        return ovd::RunMainProgram([this](ovd::TAppInstanceReporter& reporter) -> std::unique_ptr<QWidget> {
            std::unique_ptr<ovd::TMainForm> window = ovd::CreateForm<ovd::TMainForm>();
            window->AttachToShell(reporter);
            if (Splash)
                Splash->CloseWhenShown(*window);
            return window;
        });
    }

private:
    void OpenDictionary()
    {
        FDictionary = std::make_unique<ovd::TIvBinaryDictionary>(FLocales);
        FDictionary->SetFileName(InstalledDirectory() + QString::fromLatin1(ovd::kDictionaryFileName));
        FDictionary->Open();
    }

    ovd::TSystemLocaleProvider FLocales;
    std::unique_ptr<ovd::TIvBinaryDictionary> FDictionary;
};

}  // namespace

int main(int argc, char** argv)
{
    ovd::HoldTerminationSignals();
    ovd::InstallFaultReporter();
    // One descriptor per open line: thousands of TCP devices need more than the usual soft limit.
    ovd::RaiseOpenFileLimit();
    ovd::UseUnixEventDispatcher();
    ovd::SetWriterGatherWindow(ovd::kProgramWriterGatherWindow);
    ovd::TOvdApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Ovidane"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("OvidaneII"));
    QGuiApplication::setWindowIcon(ovd::ProgramIcon());
    ovd::TDesktopOpener::Install();
    ovd::LoadFormatSettingsFromSystem();

    TProgramEntry entry;
    // A symbol-map run makes neither the configuration nor the splash.
    if (ovd::GetCommandLineValue(QStringLiteral("GenerateBim")).isEmpty()) {
        if (const std::optional<QString> failure = ovd::StartAppConfig()) {
            ShowPlainMessage(*failure);
            return ovd::kConfigFailureExitCode;
        }
        entry.Splash = std::make_unique<ovd::TSplashScreenOVD2>();
        entry.Splash->show();
        QCoreApplication::processEvents();
    }
    // A start-up step that fails ends the process: reported, and said, instead of an abort.
    try {
        return ovd::RunEntryRoutine(entry);
    } catch (ovd::Exception& e) {
        ovd::WriteFaultReport(e);
        ShowPlainMessage(e.Text());
    } catch (const std::exception& e) {
        ovd::WriteFaultReport(std::current_exception());
        ShowPlainMessage(QString::fromLocal8Bit(e.what()));
    }
    return 1;
}
