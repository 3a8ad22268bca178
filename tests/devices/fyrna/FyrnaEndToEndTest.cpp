// A Fyrna RPS of each release, of the program's own classes, enabled and polled against the device
// simulator over loopback TCP through the real comm manager and polling engine.

#include "FyrnaWorld.h"

#include "core/Reader.h"
#include "devices/fyrna/FyrnaAnalogStateTable.h"
#include "devices/fyrna/FyrnaSystem.h"
#include "devices/fyrna/FyrnaSystemAnalogs.h"
#include "devices/fyrna/FyrnaVoltages.h"

#include <gtest/gtest.h>
#include <string>
#include <typeinfo>

namespace ovd::test {
namespace {

struct TReleaseCase {
    int ConfigVersion;
    int RealTimeVersion;
    const std::type_info& Class;
    const char* SoftwareVersion;
};

class FyrnaEndToEnd : public FyrnaWorld, public testing::WithParamInterface<TReleaseCase> {};

// A new device (variant 0) becomes the class of the release it reports in its first session,
// reads every group and registers.
TEST_P(FyrnaEndToEnd, ANewDeviceBecomesItsReleaseAndIsPolledAndRegistered)
{
    const TReleaseCase& c = GetParam();
    CreateDevice(c.ConfigVersion, c.RealTimeVersion);
    TFyrna& created = AddFyrna();
    const int id = created.RpsId;
    ASSERT_TRUE(Connect(created));
    created.EnableComms();
    ASSERT_TRUE(WaitForIdle(id, [](TFyrna& rps) { return rps.Registered; })) << Trail(id);

    TFyrna& rps = Listed(id);
    EXPECT_EQ(typeid(rps), c.Class);
    EXPECT_EQ(rps.GetConfigVersion(), c.ConfigVersion);
    EXPECT_EQ(rps.GetRealTimeVersion(), c.RealTimeVersion);
    EXPECT_EQ(rps.LastSerialNumber, QStringLiteral("FY-0001"));
    // Versions, identity, comms enable, CRC, both configuration and both real-time groups.
    for (int dataId : {TDeviceSimulator::kConfigVersionId, TDeviceSimulator::kRealTimeVersionId, kFyrnaSerialId,
                       kFyrnaCrcId, kFyrnaAnalogCountId, kFyrnaAnalogsId, kFyrnaInternalValueId})
        EXPECT_TRUE(Device->Log.contains(QStringLiteral("Read %1").arg(dataId))) << dataId << " " << Trail(id);
    // The first release has no system element.
    EXPECT_EQ(Device->Log.contains(QStringLiteral("Read %1").arg(kFyrnaSystemId)), rps.GetRelease() > 0);
    // Configuration group 1 holds the grouped analogue states of release 4 alone.
    EXPECT_EQ(CacheFiles().size(), rps.GetRelease() == 3 ? 2 : 1) << CacheFiles().join(", ").toStdString();
    EXPECT_FLOAT_EQ(rps.Voltages->GetSystemVoltage(), 53.5f);
    EXPECT_FLOAT_EQ(rps.Voltages->GetRectifierCurrent(), 18);
    ASSERT_EQ(rps.AnalogStateTable->GetActiveCount(), 1);
    // Its label and threshold were read in the same session, though release 4 binds them from the
    // first group before the count is read with the second.
    const TAnalogTableEntry& active = rps.AnalogStateTable->GetActiveEntry(0);
    ASSERT_TRUE(active.AlphaLabel && active.NominalThreshold);
    EXPECT_EQ(active.AlphaLabel->GetValueAsString(), QStringLiteral("Mains"));
    EXPECT_TRUE(active.NominalThreshold->GetValueIsSet());
    EXPECT_EQ(Store.Versions.at(id), QString::fromLatin1(c.SoftwareVersion));
    EXPECT_EQ(Store.Serials.at(id), QStringLiteral("FY-0001"));
}

INSTANTIATE_TEST_SUITE_P(Releases, FyrnaEndToEnd,
                         testing::Values(TReleaseCase{50, 38, typeid(TFyrna), "50-38"},
                                         TReleaseCase{60, 39, typeid(TFyrnar2), "60-39"},
                                         TReleaseCase{120, 39, typeid(TFyrnar3), "120-39"},
                                         TReleaseCase{200, 106, typeid(TFyrnar4), "CPU 4.1"}),
                         [](const testing::TestParamInfo<TReleaseCase>& info) {
                             return "Config" + std::to_string(info.param.ConfigVersion);
                         });

class FyrnaPolling : public FyrnaWorld {
protected:
    // A release-3 controller enabled, polled and registered.
    int EnableRegistered()
    {
        CreateDevice(120, 39);
        return EnableRegisteredDevice();
    }
    // A data poll the user asked for, run to its end; whether it read the configuration.
    bool PollDataReadsConfiguration(int id)
    {
        Device->Log.clear();
        Listed(id).PollDataNow();
        const QString lastRead = QStringLiteral("Read %1").arg(kFyrnaAnalogsId);
        EXPECT_TRUE(WaitForIdle(id, [&](TFyrna&) { return Device->Log.contains(lastRead); })) << Trail(id);
        return Device->Log.contains(QStringLiteral("Read %1").arg(kFyrnaSystemId));
    }
};

TEST_F(FyrnaPolling, OnlyAChangedCrcBringsTheConfigurationGroupsBack)
{
    const int id = EnableRegistered();
    EXPECT_FALSE(PollDataReadsConfiguration(id));
    Device->SetData(kFyrnaCrcId, BigEndian32(0x4321));
    EXPECT_TRUE(PollDataReadsConfiguration(id));
    EXPECT_FALSE(PollDataReadsConfiguration(id));
}

// The device called in: the session on its connection clears its dial-out report at the device,
// once; the next data poll writes nothing.
TEST_F(FyrnaPolling, ADialInClearsTheDialOutReportAtTheDeviceOnce)
{
    const int id = EnableRegistered();
    Device->SetData(kFyrnaDialOutId, QByteArray(1, 1));
    Device->Log.clear();
    TFyrna& rps = Listed(id);
    rps.ConnectUsing(*rps.CommsSettings);
    const QString write = QStringLiteral("Write %1").arg(kFyrnaDialOutId);
    ASSERT_TRUE(WaitForIdle(id, [&](TFyrna&) { return Device->Log.contains(write); })) << Trail(id);
    EXPECT_EQ(Device->Data(kFyrnaDialOutId), QByteArray(1, 2));
    EXPECT_EQ(Device->Log.count(write), 1) << Trail(id);

    // A data poll passes the same step: the report is not written again.
    PollDataReadsConfiguration(id);
    EXPECT_FALSE(Device->Log.contains(write)) << Trail(id);
}

TEST_F(FyrnaPolling, AVersionWithoutInterfaceFilesFailsEnablingWithItsText)
{
    CreateDevice(120, 39);
    Device->SetInterfaceVersions(121, 39);
    TFyrna& rps = AddFyrna();
    const int id = rps.RpsId;
    ASSERT_TRUE(Connect(rps));
    rps.EnableComms();
    const QString text = QStringLiteral("The interface file Fyrna-CONFIG-MIB-121 for the Fyrna's configuration interface "
                                        "version 121 is not installed in ");
    EXPECT_TRUE(RunUntil([&] { return Machine(Listed(id)).LastErrorText.contains(text); })) << Trail(id);
    EXPECT_FALSE(Listed(id).Registered);
}

}  // namespace
}  // namespace ovd::test
