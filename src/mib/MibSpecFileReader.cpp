/*
 * Passes the caller's specification and path on to the reader for that file form, adding no checks
 * itself.
 */
#include "mib/MibSpecFileReader.h"

#include "mib/BinMibSpecReader.h"
#include "mib/XmlMibSpecReader.h"

namespace ovd {

void TMibSpecFileReader::ReadBinFile(TIMibSpec& spec, const QString& path)
{
    TBinMibSpecReader::Read(spec, path);
}

void TMibSpecFileReader::ReadXmlFile(TIMibSpec& spec, const QString& path)
{
    TXmlMibSpecReader::Read(spec, path);
}

}  // namespace ovd
