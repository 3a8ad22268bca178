// Belkos of the program's own class in an RPS list, enabled, polled and registered against the
// device simulator over loopback TCP through the real comm manager and polling engine, with their
// registration, data-log rows and rectifier events in an embedded database. The comm manager runs
// on live Qt timers; the polling engine's timers belong to the test, and every wait is bounded.

#include "BelkoEndToEnd.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

TEST_P(BelkoEndToEnd, EnablesPollsAndRegistersWithADataLogRowForEachPoll)
{
    TBelko& rps = AddBelko(GetParam());
    rps.EnableComms();
    ASSERT_TRUE(WaitForIdleAnd(rps, [&] { return rps.Registered; })) << Trail(rps);
    EXPECT_EQ(rps.Identity->Version, GetParam());
    EXPECT_EQ(rps.ChannelsSupported(), GetParam() > 4);
    EXPECT_EQ(GetRegisteredSerialStore().GetLastRegisteredSerialNumber(rps.RpsId), kBelkoSerial);
    // The registration's rows are written by the database queue's thread.
    WaitForWriter();
    EXPECT_EQ(Rows(QStringLiteral("SELECT LastRegisteredSerialNumber FROM Rps WHERE RpsID = %1").arg(rps.RpsId)),
              QStringList{kBelkoSerial});
    // The row of the registration: no AC voltage, no capacity (stored as NaN).
    EXPECT_EQ(Rows(QStringLiteral("SELECT ACVoltage, BusVoltage, LoadCurrent, BatteryCurrent, BatteryTemperature, "
                                  "CapacityRemaining, AhDischarged, AuxTemp FROM DataLog WHERE RpsID = %1")
                       .arg(rps.RpsId)),
              QStringList{"nan|53.5|20|-2|25|nan|3|21"});

    // The controllers' values under their own names: the master's rectifier 4 and slave 1's
    // rectifier 2 are present, slave 2 is absent.
    EXPECT_EQ(rps.Monitors->GetMonitor(1).Rectifiers->GetRectifier(4).OutputCurrent->GetRealValue(), 12.5f);
    EXPECT_EQ(rps.Monitors->GetMonitor(2).Rectifiers->GetRectifier(2).OutputCurrent->GetRealValue(), 7.5f);
    EXPECT_FALSE(rps.Monitors->GetMonitor(2).Rectifiers->GetRectifier(3).OutputCurrent->GetValueIsSet());
    EXPECT_EQ(rps.Monitors->GetMonitor(4).BusVoltage->GetRealValue(), 53.2f);
    EXPECT_EQ(rps.Monitors->GetMonitor(3).PresentObject->GetIntegerValue(), 0);

    SetBelkoItem(*Device, *Spec, QStringLiteral("rana-Bus-Voltage 52.5"));
    ASSERT_TRUE(PollData(rps)) << Trail(rps);
    EXPECT_EQ(DataLogRows(rps.RpsId), 2);
    EXPECT_EQ(rps.Voltages->BusVoltage->GetRealValue(), 52.5f);
}

INSTANTIATE_TEST_SUITE_P(Versions, BelkoEndToEnd, testing::Values(6, 4));

using BelkoRectifierEndToEnd = BelkoEndToEnd;

TEST_F(BelkoRectifierEndToEnd, AShutdownAndARestartChangeTheDeviceAndAreLogged)
{
    TBelko& rps = AddBelko(6);
    rps.EnableComms();
    ASSERT_TRUE(WaitForIdleAnd(rps, [&] { return rps.Registered; })) << Trail(rps);
    TBelkoRectifier& rectifier = rps.Monitors->GetMonitor(1).Rectifiers->GetRectifier(4);
    const int shutdownId = CellId("rrectct-Shutdown");

    ASSERT_TRUE(rectifier.Shutdown());
    ASSERT_TRUE(WaitForIdleAnd(rps, [&] { return rectifier.Command == TMiniRectifierCommand::None; })) << Trail(rps);
    EXPECT_EQ(Device->Cell(shutdownId, 4), QByteArray(1, '\xFF'));
    ASSERT_TRUE(PollData(rps)) << Trail(rps);

    ASSERT_TRUE(rectifier.Restart());
    ASSERT_TRUE(WaitForIdleAnd(rps, [&] { return rectifier.Command == TMiniRectifierCommand::None; })) << Trail(rps);
    EXPECT_EQ(Device->Cell(shutdownId, 4), QByteArray(1, '\0'));
    EXPECT_EQ(rectifier.OutputCurrent->GetRealValue(), 12.5f);
    ASSERT_TRUE(PollData(rps)) << Trail(rps);

    WaitForWriter();
    EXPECT_EQ(Rows(QStringLiteral("SELECT c.StateID, c.Description FROM ControlFunction c JOIN EventLog e ON "
                                  "e.EventID = c.EventID WHERE e.RpsID = %1 ORDER BY e.EventID")
                       .arg(rps.RpsId)),
              (QStringList{"14|Rectifer 4 Shutdown", "13|Rectifer 4 Restart"}))
        << Trail(rps);
}

TEST_F(BelkoRectifierEndToEnd, TheRpsListKeepsTheFittedFlags)
{
    TBelko& rps = AddBelko(6);
    const int id = rps.RpsId;
    rps.Slave1Fitted = true;
    rps.Slave3Fitted = true;
    ASSERT_TRUE(GetRpsList().SaveToFile());
    ResetRpsList();
    GetRpsList().LoadFromFile();
    TBelko* back = nullptr;
    for (int i = 0; i < GetRpsList().GetCount(); ++i) {
        if (GetRpsList().GetRps(i)->RpsId == id)
            back = dynamic_cast<TBelko*>(GetRpsList().GetRps(i));
    }
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->Slave1Fitted);
    EXPECT_FALSE(back->Slave2Fitted);
    EXPECT_TRUE(back->Slave3Fitted);
}

}  // namespace
}  // namespace ovd::test
