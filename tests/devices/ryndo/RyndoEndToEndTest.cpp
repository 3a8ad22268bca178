// Each model of the Gelvo, Hesta, Kemba and Jarol families polled against the device simulator over
// loopback TCP through the real comm manager and polling engine: it registers in a database of the
// program's own, a refused interface version fails the enabling, a changed configuration CRC brings
// the configuration back, and a Gelvo's empty product serial number is filled in as configured.

#include "RyndoEndToEndWorld.h"

#include "devices/ryndo/gelvo/GelvoMeasurements.h"
#include "devices/ryndo/gelvo/GelvoRectifiers.h"
#include "devices/ryndo/gelvo/GelvoRps.h"
#include "devices/ryndo/hesta/HestaMeasurements.h"
#include "devices/ryndo/hesta/HestaRectifiers.h"
#include "devices/ryndo/hesta/HestaRps.h"
#include "devices/ryndo/kemba/KembaMeasurements.h"
#include "devices/ryndo/kemba/KembaRectifiers.h"
#include "devices/ryndo/kemba/KembaRps.h"
#include "mib/MibObject.h"
#include "models/DeviceDriving.h"
#include "simulator/RyndoMeasurements.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

using enum TMonitorType;

// Seven devices run one after another in the same fixture. Each gets its own simulator and its own
// row, and its polling is switched off before the next one starts.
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
        // Start points Device and Spec at the new simulator, so Trail and Read speak of the
        // current case only.
        TMiniRps& rps = Start(c.model, c.version, c.serial);
        rps.EnableComms();
        // The wait ends only when the polling machine is idle again as well, so the checks below
        // do not run in the middle of a session.
        ASSERT_TRUE(WaitForIdle(rps, [&] { return rps.Registered; })) << label << ": " << Trail(rps);
        EXPECT_EQ(rps.Identity->Version, c.version) << label;
        EXPECT_EQ(rps.LastSerialNumber, QLatin1String(c.serial)) << label;
        // LastSerialNumber is what the object holds in memory. This reads the Rps row, so it also
        // shows that the number reached the database.
        EXPECT_EQ(RegisteredSerial(rps.RpsId), QLatin1String(c.serial)) << label;
        rps.DisableComms();
    }
}

TEST_F(RyndoEndToEnd, ARejectedInterfaceVersionFailsTheEnabling)
{
    // The interface file is there: only the model's own refusal keeps the device out.
    InstallAs(Hesta, 13, 14);
    // The simulator reports version 14 but is built on the items of version 13's file, which is
    // the fourth argument.
    TMiniRps& rps = Start(Hesta, 14, "HS-0014", 13);
    rps.EnableComms();
    const QString refusal =
        QStringLiteral("OvidaneII does not support a Hesta of interface version 14, please contact Velmark.");
    // Registered is expected to stay false here, so the error text is what ends the wait.
    ASSERT_TRUE(RunUntil([&] { return Machine(rps).LastErrorText.contains(refusal); })) << Trail(rps);
    EXPECT_FALSE(rps.Registered);
    // Start inserted the row with an id and a name only, so the serial column still reads "null".
    // A missing row would give an empty string and fail the check.
    EXPECT_EQ(RegisteredSerial(rps.RpsId), QStringLiteral("null"));
}

TEST_F(RyndoEndToEnd, AChangedConfigurationCrcBringsTheConfigurationBack)
{
    // The first poll, with the hash unchanged, must not ask for the site name, and the second,
    // after the hash changes, must. The site name stands for the whole configuration.
    TMiniRps& rps = Start(Hesta, 111, "HS-0111");
    rps.EnableComms();
    ASSERT_TRUE(WaitForIdle(rps, [&] { return rps.Registered; })) << Trail(rps);

    // PollData clears the device's log before it polls, so the reads made while registering do not
    // count in the check that follows.
    ASSERT_TRUE(PollData(rps, "rDynamics-Auxiliary-Temperature")) << Trail(rps);
    EXPECT_FALSE(Device->Log.contains(Read("cIdentityReadWrite-Site-Name"))) << Trail(rps);

    // Only the hash is changed and the site name is left alone, so a new read of the name can only
    // come from the hash differing.
    Device->SetData(RyndoDataId(*Spec, QStringLiteral("r-Configuration-Hash")), QByteArray::fromHex("0BADF00D"));
    ASSERT_TRUE(PollData(rps, "rDynamics-Auxiliary-Temperature")) << Trail(rps);
    EXPECT_TRUE(Device->Log.contains(Read("cIdentityReadWrite-Site-Name"))) << Trail(rps);
}

TEST_F(RyndoEndToEnd, WithSetting10AGelvosEmptyProductSerialNumberIsWrittenFromItsSerialNumber)
{
    // The settings are in place before the device is created. The DataLog entries name FPath, the
    // same database that Start inserts the device's row into.
    ResetAppConfig();
    WriteConfig("[DataLog]\nDataLog File=" + FPath.toUtf8()
                + "\nDataLog Enabled=1\n[Polling]\nDuplicate Serial Number Fix=10\n");
    auto& gelvo = dynamic_cast<TGelvo&>(Start(Gelvo, 29, "GV-0029"));
    const int product = RyndoDataId(*Spec, QStringLiteral("cid-Product-Serial-Number"));
    // The number has to start as sixteen zero bytes, or the comparison further down could succeed
    // without any write.
    ASSERT_EQ(Device->Data(product), QByteArray(16, '\0'));
    gelvo.EnableComms();
    ASSERT_TRUE(WaitForIdle(gelvo, [&] { return gelvo.Registered; })) << Trail(gelvo);
    // The write waits for a session if the enabling's own did not take it.
    if (Device->Data(product) != RyndoText("GV-0029"))
        gelvo.PollDataNow();
    // If the enabling already wrote the number, this returns as soon as the machine is idle.
    // Otherwise it waits for the poll just asked for.
    ASSERT_TRUE(WaitForIdle(gelvo, [&] { return Device->Data(product) == RyndoText("GV-0029"); })) << Trail(gelvo);
    EXPECT_TRUE(WrittenInsideLock(Device->Log, product));
}

// The measurement and rectifier elements against the simulator's values and rectifier table.
class RyndoMeasurementEndToEnd : public RyndoEndToEnd {
protected:
    // A registered device whose simulator serves the measurements and rectifiers 2 and 5.
    TMiniRps& Registered(TMonitorType model, int version, int servedVersion = 0)
    {
        // Start creates the simulator, so the measurements can only be filled in after it, and
        // they are filled in before polling begins so that the first reads find them.
        TMiniRps& rps = Start(model, version, "MS-0001", servedVersion);
        FillRyndoMeasurements(*Device, *Spec);
        rps.EnableComms();
        // An ASSERT needs a function returning void, so a device that fails to register is only
        // reported here and the caller goes on with it.
        EXPECT_TRUE(WaitForIdle(rps, [&] { return rps.Registered; })) << Trail(rps);
        return rps;
    }
    // Data polls, each done when the real-time item was read, until the condition holds.
    bool PollUntil(TMiniRps& rps, const char* realTimeItem, const std::function<bool()>& condition)
    {
        // The condition is tested before each poll, so one that already holds costs no poll. There
        // are at most six polls, and the first that does not finish ends the loop with false.
        for (int i = 0; i < 6 && !condition(); ++i)
            if (!PollData(rps, realTimeItem))
                return false;
        return condition();
    }
    static TRegisteredRectifier& At(TRectifierCollection& c, int number)
    {
        // The number must be one the collection holds, present or not, and the collection must be
        // of registered rectifiers.
        return static_cast<TRegisteredRectifier&>(**std::find_if(c.Rectifiers.begin(), c.Rectifiers.end(),
                                                                 [number](const auto& r) { return r->Number == number; }));
    }
    // The positions whose cell of the column the device was asked for.
    QList<int> CellsRead(const char* column) const
    {
        // A cell is logged with its row as two hex digits, so row 5 of data id 40 is looked up as
        // "Read 40[05]". The column is resolved in the current Spec, so call this before another
        // device is started.
        QList<int> positions;
        const int dataId = RyndoItemDataId(*Spec, QString::fromLatin1(column));
        for (int n = 1; n <= 8; ++n)
            if (Device->CellLog.contains(QStringLiteral("Read %1[%2]").arg(dataId).arg(n, 2, 16, QLatin1Char('0'))))
                positions << n;
        return positions;
    }
};

TEST_F(RyndoMeasurementEndToEnd, OnlyPresentRectifiersHaveTheirDetailsPolledAsTheyComeAndGo)
{
    struct Case {
        TMonitorType model;
        int version;
        const char* bus;
        const char* status;
    };
    const Case cases[] = {{Gelvo, 29, "rana-Bus-Voltage", "rrectv-Status"},
                          {Hesta, 68, "rDynamics-Bus-Voltage", "rRectifierRow-Rectifier-Status"}};
    // Both models go through the same steps: rectifiers 2 and 5 are found, then 5 is replaced by
    // 3, and after each step only the cells of the present ones may be read.
    for (const Case& c : cases) {
        const std::string label = MonitorTypeName(c.model).toStdString();
        TMiniRps& rps = Registered(c.model, c.version);
        // Each model keeps its collection in its own class. One arm is cast to the base so that
        // the conditional has a single type, and the other converts to it.
        TRectifierCollection* rectifiers = c.model == Gelvo ? static_cast<TRectifierCollection*>(
                                                                  dynamic_cast<TGelvo&>(rps).Rectifiers)
                                                            : dynamic_cast<THesta&>(rps).Rectifiers;
        TRyndoVoltages* voltages = c.model == Gelvo ? static_cast<TRyndoVoltages*>(dynamic_cast<TGelvo&>(rps).Voltages)
                                                    : dynamic_cast<THesta&>(rps).Voltages;
        const auto statusOf = [&](int number) {
            TRectifier& r = *std::find_if(rectifiers->Rectifiers.begin(), rectifiers->Rectifiers.end(),
                                          [number](const auto& x) { return x->Number == number; })
                                 ->get();
            return r.GetStatusText();
        };
        ASSERT_TRUE(PollUntil(rps, c.bus, [&] { return statusOf(2) == "Shutdown; " && statusOf(5) == "-"; }))
            << label << ": " << Trail(rps);
        // Reads from the search for rectifiers would still be in the log, so it is emptied and a
        // single settled poll is judged.
        Device->CellLog.clear();
        ASSERT_TRUE(PollData(rps, c.bus)) << label;
        EXPECT_EQ(CellsRead(c.status), (QList<int>{2, 5})) << label;
        EXPECT_EQ(voltages->BusVoltage->GetIntegerValue(), 5400) << label;
        EXPECT_EQ(rectifiers->GetPresentCount(), 2) << label;
        if (c.model == Hesta) {
            EXPECT_EQ(At(*rectifiers, 2).SerialNumber->GetCardinalValue(), 500u);
            // An index is not a position: index 0 is rectifier 5 and index 1 is rectifier 2.
            EXPECT_EQ(rectifiers->GetRectifier(0)->Number, 5);
            EXPECT_EQ(rectifiers->GetRectifier(1)->Number, 2);
        }

        // Rectifier 5 leaves, 3 arrives.
        SetRyndoRectifiers(*Device, *Spec, {{2, 500, 1u << 4}, {3, 900, 1u << 11}});
        // Each triple above is a position, a serial number and a status word. Bit 11 in rectifier
        // 3's word is what reads as "Fail; ".
        ASSERT_TRUE(PollUntil(rps, c.bus, [&] { return statusOf(3) == "Fail; "; })) << label << ": " << Trail(rps);
        // One more poll runs before the log is cleared, so that reads belonging to the changeover
        // do not count against rectifier 5.
        ASSERT_TRUE(PollData(rps, c.bus)) << label;
        Device->CellLog.clear();
        ASSERT_TRUE(PollData(rps, c.bus)) << label;
        EXPECT_EQ(CellsRead(c.status), (QList<int>{2, 3})) << label << ": " << Device->CellLog.join(' ').toStdString();
        EXPECT_FALSE(rectifiers->Rectifiers.empty());
        // A rectifier that left keeps its entry in the collection, and only its objects are
        // unregistered. Code that walks Rectifiers must therefore expect absent ones.
        EXPECT_FALSE(std::find_if(rectifiers->Rectifiers.begin(), rectifiers->Rectifiers.end(),
                                  [](const auto& r) { return r->Number == 5; })
                         ->get()
                         ->ObjectsRegistered)
            << label;
        if (c.model == Hesta) {
            // The serial number of the departed unit must not linger, or it would look like that
            // of a present one.
            EXPECT_FALSE(At(*rectifiers, 5).SerialNumber->GetValueIsSet());
        }
        rps.DisableComms();
    }
}

TEST_F(RyndoMeasurementEndToEnd, AKembaReadsItsThreePhaseObjectsAndItsGeneratorOnlyFromTheirVersions)
{
    auto& kemba = dynamic_cast<TKemba&>(Registered(Kemba, 36));
    // The tests are ordered: rectifier 2's phase object is only touched once its objects are
    // registered.
    ASSERT_TRUE(PollUntil(kemba, "rSystemAnalogs-Bus-Voltage", [&] {
        return kemba.Rectifiers->ThreePhaseSystem->GetValueIsSet() && At(*kemba.Rectifiers, 2).ObjectsRegistered
               && At(*kemba.Rectifiers, 2).Phase[0]->GetValueIsSet();
    })) << Trail(kemba);
    EXPECT_EQ(kemba.Rectifiers->ThreePhaseSystem->GetIntegerValue(), 1);
    EXPECT_EQ(kemba.ACMetering->PhaseVoltage[2]->GetIntegerValue(), 232);
    // The cell log has not been cleared since the simulator was created, so no other position was
    // asked for at any time.
    EXPECT_EQ(CellsRead("rRectifierRow-Rectifier-Phase-1"), (QList<int>{2, 5}));
    EXPECT_EQ(CellsRead("rRectifierRow-Rectifier-Output-Power"), (QList<int>{2, 5}));
    EXPECT_EQ(kemba.Generator->FuelLevel, nullptr);
    kemba.DisableComms();

    auto& old = dynamic_cast<TKemba&>(Registered(Kemba, 21));
    ASSERT_TRUE(PollUntil(old, "rSystemAnalogs-Bus-Voltage", [&] { return At(*old.Rectifiers, 5).ObjectsRegistered; }))
        << Trail(old);
    // -1 means that the interface file of version 21 has no such item, which is why the pointers
    // checked below are null.
    EXPECT_EQ(RyndoItemDataId(*Spec, QStringLiteral("rRectifierRow-Rectifier-Phase-1")), -1);
    EXPECT_EQ(RyndoItemDataId(*Spec, QStringLiteral("rControlProcesses-Is-Three-Phase-System")), -1);
    EXPECT_EQ(old.Rectifiers->ThreePhaseSystem, nullptr);
    EXPECT_EQ(old.ACMetering->PhaseVoltage[0], nullptr);
    EXPECT_EQ(At(*old.Rectifiers, 5).Phase[0], nullptr);
    old.DisableComms();

    auto& generator = dynamic_cast<TKemba&>(Registered(Kemba, 65));
    // The wait below dereferences FuelLevel, so the test has to stop here if it was not created.
    ASSERT_NE(generator.Generator->FuelLevel, nullptr);
    ASSERT_TRUE(PollUntil(generator, "rSystemAnalogs-Bus-Voltage",
                          [&] { return generator.Generator->FuelLevel->GetValueIsSet(); }))
        << Trail(generator);
    EXPECT_EQ(generator.Generator->FuelLevel->GetIntegerValue(), 70);
    EXPECT_TRUE(Device->Log.contains(Read("rSystemAnalogs-Fuel-Level")));
    generator.DisableComms();

    auto& none = dynamic_cast<TKemba&>(Registered(Kemba, 56));
    // No data poll is needed for this: which generator objects exist is settled once the device
    // has registered.
    EXPECT_EQ(none.Generator->FuelLevel, nullptr);
    EXPECT_EQ(none.Generator->StartToggle, nullptr);
}

TEST_F(RyndoMeasurementEndToEnd, AnotherInterfaceVersionRebindsTheElementsWithItsObjects)
{
    // Served from the later file, whose items keep the earlier one's data ids.
    auto& gelvo = dynamic_cast<TGelvo&>(Registered(Gelvo, 20, 29));
    // The simulator could serve the phase voltages, being built on version 29's file, but the
    // device reports 20 and so the element must not bind them.
    ASSERT_TRUE(PollData(gelvo, "rana-Bus-Voltage")) << Trail(gelvo);
    EXPECT_EQ(gelvo.ACMetering->PhaseVoltage[0], nullptr);

    Device->SetData(kRyndoVersionId, QByteArray::fromHex("001D"));
    // 001D is 29 in hex. The pointer is null until the element is bound again, so it is tested
    // before its value.
    ASSERT_TRUE(PollUntil(gelvo, "rana-Bus-Voltage", [&] {
        return gelvo.Identity->Version == 29 && gelvo.ACMetering->PhaseVoltage[0]
               && gelvo.ACMetering->PhaseVoltage[0]->GetValueIsSet();
    })) << Trail(gelvo);
    EXPECT_EQ(gelvo.ACMetering->PhaseVoltage[0]->GetIntegerValue(), 230);
    // Index 2 is phase 3. The component name shows that the pointer is bound to the rectifier's
    // own item and not to another phase voltage.
    EXPECT_EQ(gelvo.ACMetering->RectifierPhaseVoltage[2]->GetSpec()->ComponentName,
              "cia-AC-Voltage-Phase-3-Rectifier");
}

}  // namespace
}  // namespace ovd::test
