// The interface-file tool of the build: "ovd_mibbin SOURCE.xml TARGET.bin" writes the object-stream
// form of an interface from its readable source (see MibSpecSource.h). The source's file name gives
// the model, as an interface file's name does.

#include "core/Exception.h"
#include "core/FileSave.h"
#include "mib/readers/BinMibSpecWriter.h"
#include "mib/readers/MibSpecSource.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "Usage: ovd_mibbin SOURCE.xml TARGET.bin\n");
        return 2;
    }
    try {
        ovd::TMibSpec spec;
        ovd::TMibSpecSource::Read(spec, arguments[1]);
        ovd::SaveFile(arguments[2], ovd::WriteBinMibSpec(spec));
    } catch (const ovd::Exception& e) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(arguments[1]), qPrintable(e.Text()));
        return 1;
    }
    return 0;
}
