#pragma once
// A Mini test device at the device simulator: the simulator answering with the Mini test interface
// as a Belko, and the Mini that the RPS list makes for that model.

#include "MiniWorld.h"
#include "devices/framework/SimulatorLine.h"

#include "mib/readers/MibSpecFileReader.h"
#include "simulator/DeviceSimulator.h"

namespace ovd::test {

// Made by the list's class table, with the services set before; TMini is the model's test class,
// made from its polling services.
template <class TMini = TTestMini>
class TListedMini : public TMini {
public:
    TListedMini() : TMini(NextServices) {}
    static inline TPollingServices NextServices;
};

// The identity the Mini's enabling reads, and a few values of its groups.
inline std::unique_ptr<TDeviceSimulator> NewMiniSimulator(TMibSpecCatalogue& catalogue)
{
    catalogue.SetFileReader(std::make_unique<TMibSpecFileReader>());
    auto device = std::make_unique<TDeviceSimulator>(catalogue.LoadFile(QStringLiteral("MiniTest-MIB-4")));
    device->SetData(kMiniSlaveTypeId, QByteArray(1, static_cast<char>(SlaveDeviceTypeOf(TMonitorType::Belko))));
    device->SetData(kMiniProtocolVersionId, Word(kMiniVersion));
    device->SetData(kMiniSerialId, QByteArray("BK-0001").leftJustified(16, '\0'));
    device->SetData(kMiniCrcId, Word(0x1234));
    device->SetData(kMiniVoltagesId, Word(5310) + Word(5520));
    device->SetData(kMiniOutputId, Word(5320));
    device->SetData(kMiniLoadId, Word(16));
    return device;
}

}  // namespace ovd::test
