#pragma once
// An interface file of the project's fixtures, copied to the scratch directory and read as the
// program reads a device's interface: the specification a target's cells are made from.

#include "FuzzSupport.h"

#include "mib/MibSpec.h"
#include "mib/readers/MibSpecSource.h"
#include "mib/readers/XmlMibSpecReader.h"

#include <QFile>
#include <memory>

namespace ovd::fuzz {

// A fixture that only the object-stream form can describe is read from its source, as the build
// reads it to make that form.
inline std::unique_ptr<TMibSpec> ReadFixtureInterface(const QString& name)
{
    const QString plain = QStringLiteral("tests/fixtures/interfaces/") + name;
    const QString source = QStringLiteral("tests/fixtures/interface-sources/") + name;
    const bool fromSource = !QFile::exists(SourceDir() + QLatin1Char('/') + plain);
    const QString path = ScratchDir() + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        Fail("cannot write the interface file", path);
    file.write(SourceFile(fromSource ? source : plain));
    file.close();
    auto spec = std::make_unique<TMibSpec>();
    if (fromSource)
        TMibSpecSource::Read(*spec, path);
    else
        TXmlMibSpecReader::Read(*spec, path);
    return spec;
}

// The specification a target reads once, in its initialisation, and uses for every input.
inline std::unique_ptr<TMibSpec>& TargetInterface()
{
    static std::unique_ptr<TMibSpec> spec;
    return spec;
}

}  // namespace ovd::fuzz
