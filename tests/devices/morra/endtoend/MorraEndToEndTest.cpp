// A Morra of the program's own class in an RPS list, enabled, polled and registered against the
// device simulator over loopback TCP through the real comm manager and polling engine, registering
// and logging its clock settings into an embedded database. The comm manager runs on live Qt
// timers; the polling engine's timers belong to the test, and every wait is bounded.

#include "devices/mini/MiniModelEndToEnd.h"

#include "core/Writer.h"
#include "devices/framework/FormatClockError.h"
#include "devices/framework/RpsList.h"
#include "devices/morra/MorraClock.h"
#include "devices/morra/MorraModel.h"
#include "devices/morra/MorraRps.h"
#include "devices/morra/MorraStrings.h"
#include "devices/morra/MorraSystemElements.h"
#include "simulator/MorraDevice.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

constexpr int kConfigChangeEvent = 10;
constexpr double kSecond = 1.0 / 86400;

class TStructureCounter : public IRpsObserver {
public:
    void RpsMessage(TMessage& message) override { Count += message.Msg == WM_MORRA_STRUCTURE_CHANGED; }
    int Count = 0;
};

QByteArray Written(const TRps& rps)
{
    QByteArray bytes;
    TWriter writer(bytes);
    rps.WriteToStream(writer);
    return bytes;
}

class MorraEndToEnd : public MiniModelEndToEnd<TMorra> {
protected:
    MorraEndToEnd() : MiniModelEndToEnd(BuiltFixturesPath("interfaces/"), true) {}

    void SetUp() override
    {
        MiniModelEndToEnd::SetUp();
        UseAlarmList();
        Install(BuiltFixturesPath("interfaces/"), {"Morra-MIB-5.bin"});
        RegisterMorraModel();
    }
    void TearDown() override
    {
        TRpsList& list = GetRpsList();
        for (int i = 0; i < list.GetCount(); ++i)
            list.GetRps(i)->RemoveObserver(&Structure);
        MiniModelEndToEnd::TearDown();
    }

    // The simulated Morra and a listed device polling it, registered.
    TMorra& StartMorra(bool standalone = false)
    {
        TMorra& rps = AddModel(TMonitorType::Morra, 5, FillMorraDevice, "Morra");
        rps.AddObserver(&Structure);
        rps.SetStandalone(standalone);
        return rps;
    }
    bool Register(TMorra& rps)
    {
        rps.EnableComms();
        return WaitForIdleAnd(rps, [&] { return rps.Registered; });
    }
    int ClockId() const { return Spec->CreateMibObject(QStringLiteral("rsv-Time-Date"))->GetSpec()->DataId; }

    TStructureCounter Structure;
};

TEST_F(MorraEndToEnd, RegistersReadsEveryStringAndBlocAndFollowsAShrinkingBattery)
{
    TMorra& rps = StartMorra();
    ASSERT_TRUE(Register(rps)) << Trail(rps);
    EXPECT_EQ(GetRegisteredSerialStore().GetLastRegisteredSerialNumber(rps.RpsId), kMorraSerial);
    EXPECT_TRUE(rps.IsDataValid());
    EXPECT_EQ(Structure.Count, 1);
    ASSERT_EQ(rps.Strings->GetCount(), kMorraSimulatedStrings);
    for (int s = 0; s < kMorraSimulatedStrings; ++s) {
        const TMorraString& string = rps.Strings->GetString(s);
        ASSERT_EQ(string.GetBlocCount(), kMorraSimulatedBlocs) << s;
        EXPECT_EQ(string.Current->GetRealValue(), -1.5f * (s + 1)) << s;
        EXPECT_EQ(string.StateOfHealth->GetIntegerValue(), 91 + s) << s;
        for (int b = 0; b < kMorraSimulatedBlocs; ++b) {
            const TMorraBloc& bloc = string.GetBloc(b);
            EXPECT_EQ(bloc.GetVoltageValue(), 2200 + 10 * (s + 1) + b + 1) << s << " " << b;
            EXPECT_EQ(bloc.StateOfHealth->GetIntegerValue(), 81 + b) << s << " " << b;
        }
    }
    EXPECT_EQ(rps.Summary->AmbientTemperature->GetRealValue(), 21.5f);
    EXPECT_EQ(rps.SystemParameters->SystemLocation->GetStringValue(), "Depot");
    EXPECT_EQ(rps.SystemParameters->GetRatedBatteryCapacity(), 600);

    SetMorraLayout(*Device, *Spec, 2, 10);
    SetMorraItem(*Device, *Spec, QStringLiteral("ccc-Configuration-CRC 5002"));
    ASSERT_TRUE(PollData(rps)) << Trail(rps);
    EXPECT_EQ(rps.Strings->GetCount(), 2);
    EXPECT_EQ(rps.Strings->GetString(1).GetBlocCount(), 10);
    EXPECT_EQ(rps.Strings->GetString(1).GetBloc(9).GetVoltageValue(), 2230);
    EXPECT_EQ(Structure.Count, 2);
    ASSERT_TRUE(PollData(rps)) << Trail(rps);
    EXPECT_EQ(Structure.Count, 2);

    // The list keeps the counts: read back from its file, the device is the same.
    GetRpsList().FlushSave();
    TRpsList loaded;
    loaded.LoadFromFile();
    const TRps* back = loaded.FindRps(rps.RpsId);
    ASSERT_NE(back, nullptr);
    const auto& morra = dynamic_cast<const TMorra&>(*back);
    EXPECT_EQ(morra.GetNumberOfStrings(), 2);
    EXPECT_EQ(morra.GetBlocsPerString(), 10);
    EXPECT_EQ(Written(morra), Written(rps));
    rps.DisableComms();
}

// The unit's clock five minutes behind with clock updates on: a standalone unit has it set once,
// outside the configuration database, and the correction logged; an attached one is left alone.
TEST_F(MorraEndToEnd, AStandaloneUnitsClockIsSetOnceAndLogged)
{
    GetAppConfig().SetEnableRpsClockUpdates(true);
    for (bool standalone : {true, false}) {
        SCOPED_TRACE(standalone);
        TMorra& rps = StartMorra(standalone);
        const TDateTime behind = NowDateTime() - 300 * kSecond;
        SetMorraClock(*Device, *Spec, behind);
        int writes = 0;
        Device->OnWritten = [&](int dataId) { writes += dataId == ClockId(); };
        ASSERT_TRUE(Register(rps)) << Trail(rps);
        ASSERT_TRUE(PollData(rps)) << Trail(rps);
        ASSERT_TRUE(PollData(rps)) << Trail(rps);
        EXPECT_FALSE(rps.Clock->SetPending);
        EXPECT_FALSE(Device->Log.contains(QStringLiteral("Open"))) << Trail(rps);
        WaitForWriter();
        const QStringList events = Rows(QStringLiteral("SELECT e.RpsID, e.EventTypeID, e.GroupId, e.RecordNumber, "
                                                       "c.InitiatedFromID, c.ConfigItem, c.OldValue, c.NewValue FROM "
                                                       "EventLog e JOIN ConfigChange c ON c.EventID = e.EventID WHERE "
                                                       "e.RpsID = %1")
                                            .arg(rps.RpsId));
        if (standalone) {
            EXPECT_EQ(writes, 1) << Trail(rps);
            EXPECT_NEAR(MorraClock(*Device, *Spec), NowDateTime(), 5 * kSecond);
            EXPECT_NEAR(rps.Clock->Drift, 300 * kSecond, 5 * kSecond);
            EXPECT_EQ(events, QStringList{QStringLiteral("%1|%2|0|-1|4|Morra Clock Updated. %3|N/A|N/A")
                                              .arg(rps.RpsId)
                                              .arg(kConfigChangeEvent)
                                              .arg(FormatClockError(rps.Clock->Drift))});
        } else {
            EXPECT_EQ(writes, 0) << Trail(rps);
            EXPECT_NEAR(MorraClock(*Device, *Spec), behind, kSecond);
            EXPECT_EQ(events, QStringList{});
        }
        rps.DisableComms();
        Device->OnWritten = nullptr;
    }
}

}  // namespace
}  // namespace ovd::test
