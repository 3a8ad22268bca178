#pragma once
// The interface readers that the shared catalogue loads its files with.

#include "mib/MibSpecCatalogue.h"

namespace ovd {

class TMibSpecFileReader : public IMibSpecFileReader {
public:
    void ReadBinFile(TIMibSpec& spec, const QString& path) override;
    void ReadXmlFile(TIMibSpec& spec, const QString& path) override;
};

}  // namespace ovd
