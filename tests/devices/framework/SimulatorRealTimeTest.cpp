// A controller's real-time values are live: a program that holds its configuration database open
// (a Fyrna's session does, from its start) reads an alarm the controller cleared meanwhile as
// cleared, while the configuration it reads stays as the database was opened.

#include "simulator/DeviceSimulator.h"
#include "simulator/FixtureInterfaces.h"
#include "simulator/FyrnaDevice.h"

#include "comms/tarsel/TarselFrame.h"
#include "comms/tarsel/XModemCrc.h"
#include "core/ByteString.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

constexpr int kWriteBit = 0x8000;
constexpr int kHeaderLength = 5;

// A master's request for a data item, a write when it carries a value.
QByteArray RequestFrame(int dataId, const QByteArray& value = {})
{
    const int word = dataId | (value.isEmpty() ? 0 : kWriteBit);
    TByteString frame;
    frame.AppendByte(TTarselFrame::kFlag);
    frame.AppendByte(0);
    frame.AppendByte(1);
    frame.AppendByte(TTarselFrame::kData);
    frame.AppendByte(static_cast<std::uint8_t>(2 + value.size()));
    frame.AppendByte(static_cast<std::uint8_t>(word >> 8));
    frame.AppendByte(static_cast<std::uint8_t>(word & 0xFF));
    for (char c : value)
        frame.AppendByte(static_cast<std::uint8_t>(c));
    const std::uint16_t crc = TXModemCrc::Calc(frame.GetData(), frame.GetLength());
    frame.AppendByte(static_cast<std::uint8_t>(crc >> 8));
    frame.AppendByte(static_cast<std::uint8_t>(crc & 0xFF));
    return TTarselFrame::Stuff(frame, false).Bytes();
}

class SimulatorRealTime : public ::testing::Test {
protected:
    SimulatorRealTime()
    {
        Device.AddInterface(RealTime);
        FillFyrnaDevice(Device, 150, 106);
        Device.SetWriter([this](const QByteArray& bytes) { Reply = bytes; });
    }
    // The value of the item as the controller answers a read of it.
    QByteArray Read(int dataId)
    {
        Device.Receive(RequestFrame(dataId));
        QByteArray frame;
        for (qsizetype i = 0; i < Reply.size(); ++i)
            frame.append(Reply[i] == char(TTarselFrame::kEscape) && i + 1 < Reply.size()
                             ? static_cast<char>(Reply[++i] ^ TTarselFrame::kEscapeXor)
                             : Reply[i]);
        const int length = static_cast<std::uint8_t>(frame.at(kHeaderLength - 1));
        // The status byte first.
        return frame.mid(kHeaderLength + 1, length - 1);
    }
    void OpenDatabase()
    {
        Device.Receive(RequestFrame(TDeviceSimulator::kCommandId, BigEndian32(TDeviceSimulator::kCommandBase)));
        ASSERT_EQ(Device.Database(), TDeviceSimulator::dbOpen);
    }

    TFixtureInterfaces Interfaces;
    const TMibSpec& Config = Interfaces.LoadInterface(TMonitorType::Fyrna, 150, false);
    const TMibSpec& RealTime = Interfaces.LoadInterface(TMonitorType::Fyrna, 106, true);
    TDeviceSimulator Device{Config};
    QByteArray Reply;
};

TEST_F(SimulatorRealTime, AnAlarmClearedWhileTheDatabaseIsOpenIsReadClearedAndTheConfigurationAsOpened)
{
    const QByteArray raised("\x00\x01", 2);
    const QByteArray cleared("\x00\x00", 2);
    Device.SetData(kFyrnaSystemAlarmBitsId, raised);
    OpenDatabase();
    EXPECT_EQ(Read(kFyrnaSystemAlarmBitsId).toHex(), raised.toHex());

    Device.SetData(kFyrnaSystemAlarmBitsId, cleared);
    Device.SetData(kFyrnaSerialId, FyrnaText("FY-0002"));
    EXPECT_EQ(Read(kFyrnaSystemAlarmBitsId).toHex(), cleared.toHex());
    EXPECT_EQ(Read(kFyrnaSerialId), FyrnaText("FY-0001"));
}

}  // namespace
}  // namespace ovd::test
