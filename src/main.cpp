// Ovidane: supervision of remote DC power systems.

#include "core/AppConfig.h"
#include "core/CommandLine.h"
#include "core/Exception.h"
#include "core/FaultReporter.h"
#include "core/Format.h"
#include "app/UserEventLog.h"
#include "app/eventlog/FacadeRegisteredSerialStore.h"
#include "app/eventlog/FacadeRpsTableUpdates.h"
#include "app/eventlog/FacadeUserEventLog.h"
#include "db/facade/FacadeEventLogs.h"
#include "mib/readers/ExtractSupportedBinFiles.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {

void RegisterEventLogs()
{
    ovd::SetUserEventLog(&ovd::FacadeUserEventLog());
    ovd::SetDeviceEventLog(&ovd::FacadeDeviceEventLog());
    ovd::SetRpsTableUpdates(&ovd::FacadeRpsTableUpdates());
    ovd::SetRegisteredSerialStore(&ovd::FacadeRegisteredSerialStore());
}

}  // namespace

int main(int argc, char** argv)
{
    ovd::InstallFaultReporter();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Ovidane"));
    ovd::LoadFormatSettingsFromSystem();

    QTextStream out(stdout);
    QTextStream err(stderr);
    if (const std::optional<QString> failure = ovd::StartAppConfig()) {
        err << *failure << '\n';
        return ovd::kConfigFailureExitCode;
    }

    // Copies and converts the supported interface files beside the executable, then exits.
    if (const QString source = ovd::GetCommandLineValue(QStringLiteral("extractbin")); !source.isEmpty()) {
        try {
            ovd::TExtractSupportedBinFiles(QCoreApplication::applicationDirPath()).ExtractSupportedInterfaceFiles(source);
            return 0;
        } catch (const ovd::Exception& e) {
            err << "Error Extracting Supported bin files.\n\r" << e.Text() << '\n';
            return 1;
        }
    }

    // With a fresh linker map beside the executable, this writes the symbol map.
    if (ovd::GetCommandLineValue(QStringLiteral("GenerateBim")).compare(QStringLiteral("yes"), Qt::CaseInsensitive) == 0) {
        ovd::GetCurrentStackDump();
        return 0;
    }

    RegisterEventLogs();
    out << "Ovidane " << OVD_VERSION_TEXT << '\n';
    out << "Data directory: " << ovd::GetAppConfig().GetDataPath() << '\n';
    for (const char* name : {"Path", "cfg", "NoGuardian", "Restart", "extractbin", "GenerateBim"}) {
        const QString n = QString::fromLatin1(name);
        if (ovd::HasCommandLineSwitch(n))
            out << "Switch " << n << " = \"" << ovd::GetCommandLineValue(n) << "\"\n";
    }
    return 0;
}
