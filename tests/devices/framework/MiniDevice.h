#pragma once
// The device simulator as a Mini test device: the identity, the configuration CRC and the values
// of the Mini test interface that the end-to-end tests poll.

#include "MiniWorld.h"
#include "SimulatorLine.h"

#include "devices/framework/Rps.h"
#include "simulator/DeviceSimulator.h"

namespace ovd::test {

inline void ServeMiniDevice(TDeviceSimulator& device, const QByteArray& serial)
{
    device.SetData(kMiniSlaveTypeId, QByteArray(1, static_cast<char>(SlaveDeviceTypeOf(TMonitorType::Belko))));
    device.SetData(kMiniProtocolVersionId, Word(kMiniVersion));
    device.SetData(kMiniSerialId, serial.leftJustified(16, '\0'));
    device.SetData(kMiniCrcId, Word(0x1234));
    device.SetData(kMiniVoltagesId, Word(5310) + Word(5520));
    device.SetData(kMiniOutputId, Word(5320));
    device.SetData(kMiniLoadId, Word(16));
}

}  // namespace ovd::test
