// A trap from the real snmptrap program naming the simulated Fyrna test model's serial number: the
// device is polled at once, and that session's alarm step writes the acknowledgement to the device.

#include "TrapOids.h"
#include "TrapTestSupport.h"
#include "polling/PollingEndToEnd.h"
#include "TestPaths.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// The acknowledgement item of the test interface.
constexpr int kTrapAcknowledgedId = 16409;

class TrapEndToEnd : public PollingEndToEnd {
protected:
    void SetUp() override
    {
        PollingEndToEnd::SetUp();
        // The test model's one interface file is its real-time file too.
        ASSERT_TRUE(QFile::copy(FixturesPath("interfaces/Fyrna-TEST-MIB-1.xml"),
                                GetAppConfig().GetDataPath() + QStringLiteral("Fyrna-RTDB-MIB-1.xml")));
        static_cast<TFyrnaIdentity&>(*Rps->Identity).RealTimeVersion = 1;
        SetTrapReceiverPort(0);
    }
    void TearDown() override
    {
        FinaliseTrapReceivers();
        SetTrapReceiverPort(TTrapReceiver::kTrapPort);
        PollingEndToEnd::TearDown();
    }

    QStringList Steps() const { return Device->Log.filter(QRegularExpression(QStringLiteral("^(Read|Write) "))); }
};

TEST_F(TrapEndToEnd, ATrapPollsTheDeviceAtOnceAndItsAlarmSessionWritesTheAcknowledgement)
{
    ASSERT_TRUE(EnableAndPoll()) << Machine().StateName() << ": " << Trail();
    // As the model keeps it, the serial number the device reported.
    Rps->CommsSettings->ExpectedSerialNumber = Object("cid-CPU-Serial-Number").GetStringValue();
    TTrapReceiver& receiver = GetTrapReceiver();
    receiver.Resume();
    ASSERT_TRUE(WaitFor([&] { return receiver.BoundPort() != 0; }));

    Device->Log.clear();
    Device->SetData(kBusId, Word(525));
    // No polling timer is fired: only the trap starts the session.
    SendTrap(receiver.BoundPort(), kOurs, {kSerialFyrna, "s", "FY-0001"}, Dir());
    ASSERT_TRUE(WaitFor([&] { return Device->Log.contains(QStringLiteral("Read %1").arg(kLoadId)); }))
        << Machine().StateName() << ": " << Trail();
    ASSERT_TRUE(WaitForState("TPSIdle")) << Machine().StateName() << ": " << Trail();
    EXPECT_EQ(Steps(), (QStringList{"Read 16394", "Read 16387", "Read 16404", "Write 16409", "Read 16408",
                                    "Read 16405", "Read 16406"}));
    EXPECT_EQ(Device->Data(kTrapAcknowledgedId), QByteArray(1, 1));
    EXPECT_EQ(Object("rrd-Bus-Voltage").GetIntegerValue(), 525);
    EXPECT_EQ(Rps->PollingManager->GetAlarmReportFlagObject(), nullptr);

    // Written once: the next data poll only reads.
    ASSERT_TRUE(PollData()) << Machine().StateName() << ": " << Trail();
    EXPECT_TRUE(Steps().filter(QStringLiteral("Write")).isEmpty()) << Trail();
}

}  // namespace
}  // namespace ovd::test
