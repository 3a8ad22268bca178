#pragma once
// Writes a specification in the scrambled object-stream form (".bin") that TBinMibSpecReader reads:
// the header, the collection sizes, then every collection written by its classes' own Write.

#include "mib/MibSpec.h"
#include "mib/readers/BinMibSpecReader.h"

#include <QByteArray>
#include <functional>

namespace ovd {

// keepType, when given, leaves out the types it refuses (a file that names a missing type).
QByteArray WriteBinMibSpec(const TIMibSpec& spec, int formatVersion = BinMibSpecFormatVersion,
                           const std::function<bool(const TMibType&)>& keepType = {});

}  // namespace ovd
