// A controller's real-time values are live: a program that holds its configuration database open
// (a Fyrna's session does, from its start) reads an alarm the controller cleared meanwhile as
// cleared, while the configuration it reads stays as the database was opened.

#include "simulator/DeviceSimulator.h"
#include "simulator/FixtureInterfaces.h"
#include "simulator/FyrnaDevice.h"

#include "comms/tarsel/TarselFrame.h"
#include "comms/tarsel/TarselReceiver.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

constexpr int kWriteBit = 0x8000;
constexpr TTarselFrameFormat kTarsel{};
constexpr TTarselFrameHeader kDevice{.Address = 1};

class SimulatorRealTime : public ::testing::Test {
protected:
    SimulatorRealTime()
    {
        Device.AddInterface(RealTime);
        FillFyrnaDevice(Device, 150, 106);
        Device.SetWriter([this](const QByteArray& bytes) {
            for (char c : bytes)
                Reply.AddByte(static_cast<std::uint8_t>(c));
        });
    }
    // The data field of the controller's answer to a request for the item, a write when it carries
    // a value: the status byte, then any value.
    QByteArray Ask(int dataId, const QByteArray& value = {})
    {
        const int word = dataId | (value.isEmpty() ? 0 : kWriteBit);
        const QByteArray request = QByteArray(1, static_cast<char>(word >> 8)) + static_cast<char>(word & 0xFF) + value;
        Device.Receive(TTarselFrame::BuildStuffed(kTarsel, kDevice, TTarselFrame::kData, TByteString(request), false).Bytes());
        EXPECT_TRUE(Reply.IsComplete());
        return TTarselFrame::Check(kTarsel, kDevice, Reply.TakeFrame(), TTarselFrame::kData).Bytes();
    }
    QByteArray Read(int dataId) { return Ask(dataId).mid(1); }

    TFixtureInterfaces Interfaces;
    const TMibSpec& Config = Interfaces.LoadInterface(TMonitorType::Fyrna, 150, false);
    const TMibSpec& RealTime = Interfaces.LoadInterface(TMonitorType::Fyrna, 106, true);
    TDeviceSimulator Device{Config};
    TTarselReceiver Reply{kTarsel.AddressWidth, false};
};

TEST_F(SimulatorRealTime, AnAlarmClearedWhileTheDatabaseIsOpenIsReadClearedAndTheConfigurationAsOpened)
{
    const QByteArray raised("\x00\x01", 2);
    const QByteArray cleared("\x00\x00", 2);
    Device.SetData(kFyrnaSystemAlarmBitsId, raised);
    Ask(TDeviceSimulator::kCommandId, BigEndian32(TDeviceSimulator::kCommandBase));
    ASSERT_EQ(Device.Database(), TDeviceSimulator::dbOpen);
    EXPECT_EQ(Read(kFyrnaSystemAlarmBitsId).toHex(), raised.toHex());

    Device.SetData(kFyrnaSystemAlarmBitsId, cleared);
    Device.SetData(kFyrnaSerialId, FyrnaText("FY-0002"));
    EXPECT_EQ(Read(kFyrnaSystemAlarmBitsId).toHex(), cleared.toHex());
    EXPECT_EQ(Read(kFyrnaSerialId), FyrnaText("FY-0001"));
}

}  // namespace
}  // namespace ovd::test
