// Each model of the Gelvo, Hesta, Kemba and Jarol families polled against the device simulator over
// loopback TCP through the real comm manager and polling engine: it registers in a database of the
// program's own, a refused interface version fails the enabling, a changed configuration CRC brings
// the configuration back, and a Gelvo's empty product serial number is filled in as configured.

#include "RyndoEndToEndWorld.h"

#include "devices/ryndo/gelvo/GelvoRps.h"
#include "models/DeviceDriving.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

using enum TMonitorType;

TEST_F(RyndoEndToEnd, EachModelIsPolledAndRegistersItsSerialNumber)
{
    struct Case {
        TMonitorType model;
        int version;
        const char* serial;
    };
    const Case cases[] = {
        {Gelvo, 39, "GV-0001"}, {Dumar, 20, "DM-0002"}, {Eskel_00c, 44, "EC-0003"}, {Hesta, 135, "HS-0004"},
        {Eskel, 68, "ES-0005"}, {Kemba, 56, "KB-0006"}, {Jarol, 14, "JR-0007"},
    };
    for (const Case& c : cases) {
        const std::string label = MonitorTypeName(c.model).toStdString();
        TMiniRps& rps = Start(c.model, c.version, c.serial);
        rps.EnableComms();
        ASSERT_TRUE(WaitForIdle(rps, [&] { return rps.Registered; })) << label << ": " << Trail(rps);
        EXPECT_EQ(rps.Identity->Version, c.version) << label;
        EXPECT_EQ(rps.LastSerialNumber, QLatin1String(c.serial)) << label;
        EXPECT_EQ(RegisteredSerial(rps.RpsId), QLatin1String(c.serial)) << label;
        rps.DisableComms();
    }
}

TEST_F(RyndoEndToEnd, ARejectedInterfaceVersionFailsTheEnabling)
{
    // The interface file is there: only the model's own refusal keeps the device out.
    InstallAs(Hesta, 13, 14);
    TMiniRps& rps = Start(Hesta, 14, "HS-0014", 13);
    rps.EnableComms();
    const QString refusal =
        QStringLiteral("OvidaneII does not support an Hesta of interface version 14, please contact Velmark.");
    ASSERT_TRUE(RunUntil([&] { return Machine(rps).LastErrorText.contains(refusal); })) << Trail(rps);
    EXPECT_FALSE(rps.Registered);
    EXPECT_EQ(RegisteredSerial(rps.RpsId), QStringLiteral("null"));
}

TEST_F(RyndoEndToEnd, AChangedConfigurationCrcBringsTheConfigurationBack)
{
    TMiniRps& rps = Start(Hesta, 111, "HS-0111");
    rps.EnableComms();
    ASSERT_TRUE(WaitForIdle(rps, [&] { return rps.Registered; })) << Trail(rps);

    ASSERT_TRUE(PollData(rps, "rDynamics-Auxiliary-Temperature")) << Trail(rps);
    EXPECT_FALSE(Device->Log.contains(Read("cIdentityReadWrite-Site-Name"))) << Trail(rps);

    Device->SetData(RyndoDataId(*Spec, QStringLiteral("r-Configuration-Hash")), QByteArray::fromHex("0BADF00D"));
    ASSERT_TRUE(PollData(rps, "rDynamics-Auxiliary-Temperature")) << Trail(rps);
    EXPECT_TRUE(Device->Log.contains(Read("cIdentityReadWrite-Site-Name"))) << Trail(rps);
}

TEST_F(RyndoEndToEnd, WithSetting10AGelvosEmptyProductSerialNumberIsWrittenFromItsSerialNumber)
{
    ResetAppConfig();
    WriteConfig("[DataLog]\nDataLog File=" + FPath.toUtf8()
                + "\nDataLog Enabled=1\n[Polling]\nDuplicate Serial Number Fix=10\n");
    auto& gelvo = dynamic_cast<TGelvo&>(Start(Gelvo, 29, "GV-0029"));
    const int product = RyndoDataId(*Spec, QStringLiteral("cid-Product-Serial-Number"));
    ASSERT_EQ(Device->Data(product), QByteArray(16, '\0'));
    gelvo.EnableComms();
    ASSERT_TRUE(WaitForIdle(gelvo, [&] { return gelvo.Registered; })) << Trail(gelvo);
    // The write waits for a session if the enabling's own did not take it.
    if (Device->Data(product) != RyndoText("GV-0029"))
        gelvo.PollDataNow();
    ASSERT_TRUE(WaitForIdle(gelvo, [&] { return Device->Data(product) == RyndoText("GV-0029"); })) << Trail(gelvo);
    EXPECT_TRUE(WrittenInsideLock(Device->Log, product));
}

}  // namespace
}  // namespace ovd::test
