// Ovidane: supervision of remote DC power systems.

#include "core/CommandLine.h"
#include "core/FaultReporter.h"
#include "core/Format.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    ovd::InstallFaultReporter();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Ovidane"));
    ovd::LoadFormatSettingsFromSystem();

    // With a fresh linker map beside the executable, this writes the symbol map.
    if (ovd::GetCommandLineValue(QStringLiteral("GenerateBim")).compare(QStringLiteral("yes"), Qt::CaseInsensitive) == 0) {
        ovd::GetCurrentStackDump();
        return 0;
    }

    QTextStream out(stdout);
    out << "Ovidane " << OVD_VERSION_TEXT << '\n';
    const QStringList parameters = ovd::GetCommandLineParameters();
    if (parameters.isEmpty())
        out << "No switches given.\n";
    for (const char* name : {"Path", "cfg", "NoGuardian", "Restart", "extractbin", "GenerateBim"}) {
        const QString n = QString::fromLatin1(name);
        if (ovd::HasCommandLineSwitch(n))
            out << "Switch " << n << " = \"" << ovd::GetCommandLineValue(n) << "\"\n";
    }
    return 0;
}
