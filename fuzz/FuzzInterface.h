#pragma once
// An interface file of the project's fixtures, copied to the scratch directory and read as the
// program reads a device's interface: the specification a target's cells are made from.

#include "FuzzSupport.h"

#include "mib/MibSpec.h"
#include "mib/readers/XmlMibSpecReader.h"

#include <QFile>
#include <memory>

namespace ovd::fuzz {

inline std::unique_ptr<TMibSpec> ReadFixtureInterface(const QString& name)
{
    const QString path = ScratchDir() + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        Fail("cannot write the interface file", path);
    file.write(SourceFile(QStringLiteral("tests/fixtures/interfaces/") + name));
    file.close();
    auto spec = std::make_unique<TMibSpec>();
    TXmlMibSpecReader::Read(*spec, path);
    return spec;
}

}  // namespace ovd::fuzz
