/*
 * Connects the shared catalogue to the binary and XML readers. The catalogue is made on the first
 * request and gets its file reader before it is returned. FreeMibSpecCatalogue ends the life of
 * every reference handed out, and a later request builds a new catalogue.
 */
#include "mib/readers/MibSpecFileReader.h"

#include "mib/readers/BinMibSpecReader.h"
#include "mib/readers/XmlMibSpecReader.h"
#include "core/AppConfig.h"

namespace ovd {

namespace {
std::unique_ptr<TMibSpecCatalogue> gCatalogue;
}  // namespace

void TMibSpecFileReader::ReadBinFile(TIMibSpec& spec, const QString& path)
{
    TBinMibSpecReader::Read(spec, path);
}

void TMibSpecFileReader::ReadXmlFile(TIMibSpec& spec, const QString& path)
{
    TXmlMibSpecReader::Read(spec, path);
}

TMibSpecCatalogue& GetMibSpecCatalogue()
{
    if (!gCatalogue) {
        gCatalogue = std::make_unique<TMibSpecCatalogue>(GetAppConfig().GetDataPath());
        gCatalogue->SetFileReader(std::make_unique<TMibSpecFileReader>());
    }
    return *gCatalogue;
}

void FreeMibSpecCatalogue()
{
    gCatalogue.reset();
}

}  // namespace ovd
