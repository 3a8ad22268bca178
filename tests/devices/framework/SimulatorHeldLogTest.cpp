// The device simulator as the serve program keeps it for a long run: polled over and over, a share
// of its replies rewritten, it holds no more of what it was asked than since its log was last taken.

#include "simulator/AbrinDevice.h"
#include "simulator/DeviceSimulator.h"
#include "simulator/FixtureInterfaces.h"

#include "comms/tarsel/TarselFrame.h"
#include "comms/tarsel/XModemCrc.h"
#include "core/ByteString.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// A master's read of a data item, as it comes over the line.
QByteArray ReadRequestFrame(int dataId, int toggle)
{
    TByteString frame;
    frame.AppendByte(TTarselFrame::kFlag);
    frame.AppendByte(0);
    frame.AppendByte(1);
    frame.AppendByte(static_cast<std::uint8_t>(TTarselFrame::kData | (toggle << TTarselFrame::kToggleShift)));
    frame.AppendByte(2);
    frame.AppendByte(static_cast<std::uint8_t>(dataId >> 8));
    frame.AppendByte(static_cast<std::uint8_t>(dataId & 0xFF));
    const std::uint16_t crc = TXModemCrc::Calc(frame.GetData(), frame.GetLength());
    frame.AppendByte(static_cast<std::uint8_t>(crc >> 8));
    frame.AppendByte(static_cast<std::uint8_t>(crc & 0xFF));
    return TTarselFrame::Stuff(frame, false).Bytes();
}

TEST(SimulatorHeldLog, ALongPolledControllerHoldsOnlyWhatWasAskedSinceItsLogWasTaken)
{
    TFixtureInterfaces interfaces;
    const TMibSpec& spec = interfaces.LoadInterface(TMonitorType::Abrin, 7, false);
    TDeviceSimulator device(spec);
    FillAbrinDevice(device, spec, 7);
    int replies = 0;
    device.SetWriter([&replies](const QByteArray&) { ++replies; });
    int rewritten = 0;
    device.OnReply = [&rewritten](QByteArray& reply) {
        // Three replies in a hundred, each a byte changed: the CRC is made over it.
        if (++rewritten % 33 == 0 && !reply.isEmpty())
            reply[0] = static_cast<char>(reply[0] ^ 0x5A);
    };
    constexpr int kPolls = 2000;
    constexpr int kRequestsPerPoll = 40;
    for (int poll = 0; poll < kPolls; ++poll) {
        for (int r = 0; r < kRequestsPerPoll; ++r)
            device.Receive(ReadRequestFrame(16384 + r, r & 1));
        // The serve program's echo: shown, then no longer held.
        const QStringList asked = device.TakeLog();
        ASSERT_EQ(asked.size(), kRequestsPerPoll) << poll;
        EXPECT_TRUE(device.Log.isEmpty() && device.CellLog.isEmpty());
    }
    EXPECT_EQ(replies, kPolls * kRequestsPerPoll);
    EXPECT_GT(rewritten, 0);
}

}  // namespace
}  // namespace ovd::test
