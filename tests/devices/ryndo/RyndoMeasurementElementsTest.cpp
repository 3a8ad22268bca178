// The measurement, battery, generator, AC metering and rectifier elements of the Gelvo, Hesta,
// Kemba and Jarol models: what they bind and poll by model and version, the values they compute,
// and the rectifiers' presence, status texts and display order.

#include "RyndoWorld.h"

#include "devices/framework/PollingManager.h"
#include "devices/ryndo/gelvo/GelvoMeasurements.h"
#include "devices/ryndo/gelvo/GelvoRectifiers.h"
#include "devices/ryndo/gelvo/GelvoRps.h"
#include "devices/ryndo/hesta/HestaMeasurements.h"
#include "devices/ryndo/hesta/HestaRectifiers.h"
#include "devices/ryndo/hesta/HestaRps.h"
#include "devices/ryndo/jarol/JarolMeasurements.h"
#include "devices/ryndo/jarol/JarolRectifiers.h"
#include "devices/ryndo/jarol/JarolRps.h"
#include "devices/ryndo/kemba/KembaMeasurements.h"
#include "devices/ryndo/kemba/KembaRectifiers.h"
#include "devices/ryndo/kemba/KembaRps.h"
#include "devices/mini/MiniPendingChangeElement.h"
#include "mib/EditableMibObject.h"
#include "mib/MibObject.h"
#include "mib/MibSpec.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

using enum TMonitorType;

// Fixture that turns each bound object pointer into a short text, so one string comparison checks
// which object was bound, which table cell it is and which polling list holds it. A mismatch then
// prints readable names instead of addresses.
class RyndoMeasurementElements : public RyndoUnitTest {
protected:
    // "name list": the list is "E" (editable, configuration group 2), "C2", "R1", "R2" or "-";
    // "none" for a null field. A table cell adds its index: "name[3] R2".
    static QString Where(TRps& rps, const TMibObject* obj)
    {
        // An unbound field has no spec to read, so null is answered before anything is
        // dereferenced. The result is the bare word without a list, which is why expected rows
        // hold "none" and not "none -".
        if (!obj)
            return QStringLiteral("none");
        QString text = obj->GetSpec()->ComponentName;
        // The spec's dynamic type tells a table cell from a scalar. Cells of one column share the
        // component name, so without the index [0] and [2] of a column would compare equal.
        if (dynamic_cast<const TMibTableColumnSpec*>(obj->GetSpec()))
            text += QStringLiteral("[%1]").arg(CellIndex(*obj));
        return text + QLatin1Char(' ') + ListOf(rps, obj);
    }
    static QString ListOf(TRps& rps, const TMibObject* obj) { return PollListKind(rps, obj); }
    // Takes the part after the last dot of the instance name, so a name ending in ".3" gives 3. A
    // last part that is not a number gives 0, because toInt returns 0 on failure.
    static int CellIndex(const TMibObject& obj) { return obj.GetInstanceName().section(QLatin1Char('.'), -1).toInt(); }
    // Keeps the order of the arguments and gives one text for each, nulls included, so the
    // expected list must have the same length and order.
    static QStringList WhereAll(TRps& rps, std::initializer_list<const TMibObject*> objects)
    {
        QStringList list;
        for (const TMibObject* obj : objects)
            list << Where(rps, obj);
        return list;
    }
};

TEST_F(RyndoMeasurementElements, EachModelBindsItsVoltagesLoadAndBatteriesItems)
{
    // The second argument is the version to bind with. Hesta and Kemba are each bound twice, with
    // a newer and an older version, because some of their fields change with it.
    auto& gelvo = Bound<TGelvo>(Gelvo, 29);
    auto& hesta = Bound<THesta>(Hesta, 68);
    auto& oldHesta = Bound<THesta>(Hesta, 21);
    auto& kemba = Bound<TKemba>(Kemba, 56);
    auto& oldKemba = Bound<TKemba>(Kemba, 21);
    auto& jarol = Bound<TJarol>(Jarol, 14);
    // The references are to the element types common to the four models, so one loop can read the
    // same fields from all of them. Nothing is copied: the rows read the devices' live elements.
    struct Row {
        TRps& rps;
        const TRyndoVoltages& v;
        const TRyndoLoad& l;
        const TRyndoBatteries& b;
        QStringList expected;
    };
    // Each expected list has 18 entries in the order of the loop below: nine voltage fields with
    // the system power last, three load fields, then six battery fields. For Gelvo and Jarol the
    // system power and the load power are the same percentage object, so it appears twice. Battery
    // cells and capacity are editable except on Kemba, and of these four rows Kemba's alone has a
    // battery state.
    const Row rows[] = {
        {gelvo, *gelvo.Voltages, *gelvo.Load, *gelvo.Batteries,
         {"csv-Max-System-Voltage C2", "csv-Min-System-Voltage C2", "csv-Float-Voltage E", "rvc-Operating-Voltage R2",
          "rvc-Target-Voltage R2", "rvc-Control-Voltage R2", "rana-Bus-Voltage R2", "rana-AC-Voltage R2",
          "rana-Percentage-Max-Power R2", "rana-Load-Current R2", "rana-Rectifier-Current R2",
          "rana-Percentage-Max-Power R2", "cb-Cells-Per-String E", "cb-Battery-Capacity E", "rana-Battery-Current R2",
          "rana-Battery-Temperature R2", "none", "none"}},
        {hesta, *hesta.Voltages, *hesta.Load, *hesta.Batteries,
         {"cConfigItems-Maximum-System-Voltage C2", "cConfigItems-Minimum-System-Voltage C2",
          "cConfigItems-Float-Voltage E", "rDynamics-Operating-Voltage R2", "rDynamics-Target-Voltage R2",
          "rDynamics-Base-Voltage R2", "rDynamics-Bus-Voltage R2", "rDynamics-AC-Voltage R2",
          "rDynamics-System-Power R2", "rDynamics-Load-Current R2", "rDynamics-Rectifier-Current R2",
          "rDynamics-Load-Power R2", "cConfigItems-Cells-Per-String E", "cConfigItems-Battery-Capacity E",
          "rDynamics-Battery-Current R2", "rDynamics-Battery-Temperature R2", "rDynamics-Ampere-Hours-Discharged R2",
          "none"}},
        {kemba, *kemba.Voltages, *kemba.Load, *kemba.Batteries,
         {"cSystemControlsConfig-Maximum-System-Voltage C2", "cSystemControlsConfig-Minimum-System-Voltage C2",
          "cSystemControlsConfig-Float-Voltage E", "rControlProcesses-Operating-Voltage R2",
          "rControlProcesses-Target-Voltage R2", "rControlProcesses-Base-Voltage R2", "rSystemAnalogs-Bus-Voltage R2",
          "rSystemAnalogs-AC-Voltage R2", "rSystemAnalogs-System-Power R2", "rSystemAnalogs-Load-Current R2",
          "rSystemAnalogs-Rectifier-Current R2", "rSystemAnalogs-Load-Power R2",
          "cSystemControlsConfig-Cells-Per-String C2", "cSystemControlsConfig-Battery-Capacity C2",
          "rSystemAnalogs-Battery-Current R2", "rSystemAnalogs-Battery-Temperature R2",
          "rDynamics-Ampere-Hours-Discharged R2", "rControlProcesses-Battery-State R2"}},
        {jarol, *jarol.Voltages, *jarol.Load, *jarol.Batteries,
         {"cSystemControlsConfig-Maximum-System-Voltage C2", "cSystemControlsConfig-Minimum-System-Voltage C2",
          "cSystemControlsConfig-Float-Voltage E", "rOperatingVoltage-Operating-Voltage R2",
          "rOperatingVoltage-Target-Voltage R2", "rOperatingVoltage-Control-Voltage R2",
          "rSystemAnalogs-Bus-Voltage R2", "rSystemAnalogs-AC-Voltage R2",
          "rSystemAnalogs-System-Power-Percentage R2", "rSystemAnalogs-Load-Current R2",
          "rSystemAnalogs-Rectifier-Current R2", "rSystemAnalogs-System-Power-Percentage R2",
          "cBatteryConfiguration-Cells-Per-String E", "cBatteryConfiguration-Battery-Capacity E",
          "rSystemAnalogs-Battery-Current R2", "rSystemAnalogs-Battery-Temperature R2",
          "rControlProcess-Amp-Hours-Discharged R2", "none"}},
    };
    // The model name is streamed into the failure text, since all four rows share this one
    // assertion.
    for (const Row& r : rows)
        EXPECT_EQ(WhereAll(r.rps, {r.v.MaxSystemVoltage, r.v.MinSystemVoltage, r.v.FloatVoltage, r.v.OperatingVoltage,
                                   r.v.TargetVoltage, r.v.ControlVoltage, r.v.BusVoltage, r.v.ACVoltage,
                                   r.v.SystemPower, r.l.LoadCurrent, r.l.RectifierCurrent, r.l.LoadPower,
                                   r.b.CellsPerString, r.b.BatteryCapacity, r.b.BatteryCurrent,
                                   r.b.BatteryTemperature, r.b.AhDischarged, r.b.BatteryState}),
                  r.expected)
            << MonitorTypeName(r.rps.Identity->MonitorType).toStdString();

    // Older interfaces: no load power, and the second of the two names.
    EXPECT_EQ(WhereAll(oldHesta, {oldHesta.Load->LoadPower, oldHesta.Batteries->AhDischarged}),
              (QStringList{"none", "rDynamics-Fast-Charge-Ah-Discharged R2"}));
    // Compared with version 56, the discharged ampere-hours move from rDynamics to
    // rControlProcesses, and the battery state stays in its group under another member name.
    EXPECT_EQ(WhereAll(oldKemba, {oldKemba.Load->LoadPower, oldKemba.Batteries->AhDischarged,
                                  oldKemba.Batteries->BatteryState}),
              (QStringList{"none", "rControlProcesses-Fast-Charge-Ah-Discharged R2",
                           "rControlProcesses-Battery-Charge-State R2"}));
    // The editable ones join the device's pending-change element, and leave it with their element.
    TMibObjectList& editables = hesta.PendingChangeElement->Writer.EditableList;
    // The lookup needs somewhere to put a position, but the test uses just the found or not found
    // result.
    int at = 0;
    EXPECT_TRUE(editables.FindMibObject(*hesta.Voltages->FloatVoltage, at));
    // Counted right before the release, so the drop can come from the voltages alone. It is
    // exactly one because the float voltage is the one "E" entry among Hesta's voltages; the
    // battery editables must stay in the list.
    const int count = editables.Count();
    hesta.Voltages->DestroyMibObjects();
    EXPECT_EQ(editables.Count(), count - 1);
}

TEST_F(RyndoMeasurementElements, ACMeteringFollowsEachModelsFeatureTest)
{
    // Gelvo, Hesta and Kemba are bound on both sides of their feature test: 29 against 20, 68
    // against 21 and 36 against 21. Jarol is checked with version 7 alone.
    auto& gelvo = Bound<TGelvo>(Gelvo, 29);
    auto& oldGelvo = Bound<TGelvo>(Gelvo, 20);
    auto& hesta = Bound<THesta>(Hesta, 68);
    auto& oldHesta = Bound<THesta>(Hesta, 21);
    auto& kemba = Bound<TKemba>(Kemba, 36);
    auto& oldKemba = Bound<TKemba>(Kemba, 21);
    auto& jarol = Bound<TJarol>(Jarol, 7);

    const TGelvoACMetering& g = *gelvo.ACMetering;
    // Gelvo has two sets of phase voltages: the rectifier phases are polled with configuration
    // group 2, the voltages themselves with the R2 list. The first and last phase are checked,
    // which catches a shifted index.
    EXPECT_EQ(WhereAll(gelvo, {g.RectifierPhaseVoltage[0], g.RectifierPhaseVoltage[2], g.PhaseVoltage[0],
                               g.PhaseVoltage[2]}),
              (QStringList{"cia-AC-Voltage-Phase-1-Rectifier C2", "cia-AC-Voltage-Phase-3-Rectifier C2",
                           "rana-AC-Voltage-Phase-1 R2", "rana-AC-Voltage-Phase-3 R2"}));
    EXPECT_EQ(WhereAll(kemba, {kemba.ACMetering->PhaseVoltage[1]}), QStringList{"rSystemAnalogs-Phase-2 R2"});
    EXPECT_EQ(WhereAll(jarol, {jarol.ACMetering->PhaseVoltage[2]}), QStringList{"rSystemAnalogs-Phase-3 R2"});
    // The phase rows are numbered by the "AC-Phase" members "1" to "3", which the interface gives 0 to 2.
    const THestaACMetering& h = *hesta.ACMetering;
    // Frequency and energy are scalars and carry no index. The phase fields are table cells, and a
    // different phase is taken from each column to show that array position i is bound to cell i.
    EXPECT_EQ(WhereAll(hesta, {h.Frequency, h.Energy, h.PhaseVoltage[0], h.PhaseCurrent[1],
                               h.PhaseHarmonicDistortion[2]}),
              (QStringList{"r-AC-Frequency R2", "r-AC-Energy R2", "rACPhaseData-AC-Phase-Voltage[0] R2",
                           "rACPhaseData-AC-Phase-Current[1] R2", "rACPhaseData-AC-Phase-Harmonic-Distortion[2] R2"}));

    // On an older interface the metering element itself still exists and can be dereferenced; its
    // object pointers are null. Code that reads a phase has to test the pointer, not the element.
    EXPECT_EQ(WhereAll(oldGelvo, {oldGelvo.ACMetering->RectifierPhaseVoltage[0], oldGelvo.ACMetering->PhaseVoltage[0]}),
              (QStringList{"none", "none"}));
    EXPECT_EQ(WhereAll(oldHesta, {oldHesta.ACMetering->Frequency, oldHesta.ACMetering->PhaseVoltage[0]}),
              (QStringList{"none", "none"}));
    EXPECT_EQ(Where(oldKemba, oldKemba.ACMetering->PhaseVoltage[0]), "none");
}

TEST_F(RyndoMeasurementElements, TheHestaShuntRatingIsTheLargestSumOfGainsOfOneType)
{
    struct Case {
        int types[3];
        float gains[3];
        int rating;
    };
    // Gains are added up per type and the largest sum is cut to a whole number. First case: type
    // 61 gives 100 + 200 = 300, more than 150 for type 62. Third: type 63 gives 10.75 + 2 = 12.75,
    // which becomes 12 and not 13. Types 0 and 40 do not count, so the second case gives 0 and the
    // last ignores the gain of 500 and cuts 99.9 to 99.
    const Case cases[] = {
        {{61, 61, 62}, {100, 200, 150}, 300},
        {{0, 0, 0}, {100, 200, 150}, 0},
        {{63, 62, 63}, {10.75f, 12.5f, 2}, 12},
        {{61, 40, 62}, {99.9f, 500, 20}, 99},
    };
    auto& hesta = Bound<THesta>(Hesta, 68);
    THestaBatteries& b = *hesta.Batteries;
    EXPECT_EQ(WhereAll(hesta, {b.ShuntType[0], b.ShuntType[2], b.ShuntGain[1]}),
              (QStringList{"c-Shunt-Type[0] C2", "c-Shunt-Type[2] C2", "c-Shunt-Gain[1] C2"}));
    bool first = true;
    for (const Case& c : cases) {
        // All three pairs are set before the notification, so the rating is never worked out from
        // a mix of two cases.
        for (int i = 0; i < 3; ++i) {
            b.ShuntType[i]->SetIntegerValue(c.types[i]);
            b.ShuntGain[i]->SetRealValue(c.gains[i]);
        }
        // The first case goes through the first arrival of configuration group 2 and the later
        // ones through a change of it, so both paths must compute the rating. Later cases also
        // show that an earlier, larger rating is replaced: 300 falls to 0.
        first ? hesta.Config2Available() : hesta.Config2Changed();
        first = false;
        EXPECT_EQ(b.ShuntRating, c.rating) << c.types[0] << " " << c.gains[0];
    }
}

TEST_F(RyndoMeasurementElements, TheKembaBatteriesHaveTogglesMidpointObjectsAndStringsFromThreePhaseInterfaces)
{
    // With version 21 the batteries element is present but has no toggles, no midpoint objects and
    // a string count of zero.
    auto& old = Bound<TKemba>(Kemba, 21);
    EXPECT_EQ(old.Batteries->ResetBatteryStateToggle, nullptr);
    EXPECT_EQ(old.Batteries->ClearStringFailToggle, nullptr);
    EXPECT_EQ(old.Batteries->MPMState, nullptr);
    EXPECT_EQ(old.Batteries->GetStringCount(), 0);

    auto& kemba = Bound<TKemba>(Kemba, 36);
    TKembaBatteries& b = *kemba.Batteries;
    // These two stop the test on null, because the table below dereferences both pointers.
    ASSERT_NE(b.ResetBatteryStateToggle, nullptr);
    ASSERT_NE(b.ClearStringFailToggle, nullptr);
    // The tuples hold references, so the loop examines the element's own toggles. The dash in the
    // expected text means that the control object is in none of the named polling lists.
    const std::tuple<TKembaToggleStateElement&, const char*, const char*> toggles[] = {
        {*b.ResetBatteryStateToggle, "r-Reset-Battery-State -", "Reset Battery State."},
        {*b.ClearStringFailToggle, "r-Clear-String-Fail -", "Reset string state"},
    };
    for (const auto& [toggle, object, action] : toggles) {
        EXPECT_EQ(Where(kemba, toggle.ControlObject), QLatin1String(object));
        // Neither toggle has an object to read a state back from, and their progress text is
        // empty.
        EXPECT_EQ(toggle.StateObject, nullptr);
        EXPECT_EQ(toggle.ActionText, QLatin1String(action));
        EXPECT_EQ(toggle.ProgressText, QString());
    }
    EXPECT_EQ(WhereAll(kemba, {b.MPMState, b.TimeInThisState, b.CurrentMPMThreshold, b.ReferenceVoltage}),
              (QStringList{"r-MPM-State R2", "r-Time-In-This-State R2", "r-Current-MPM-Threshold R2",
                           "r-Reference-Voltage R2"}));
    // The string table's index runs 1 to 4.
    ASSERT_EQ(b.GetStringCount(), 4);
    // Strings are asked for from 1, and a position just outside either end gives null instead of a
    // neighbouring entry.
    EXPECT_EQ(b.GetString(0), nullptr);
    EXPECT_EQ(b.GetString(5), nullptr);
    for (int number = 1; number <= 4; ++number) {
        const TKembaMPMStringTableEntry& s = *b.GetString(number);
        EXPECT_EQ(s.Number, number);
        // The cell index is expected to equal the string's number, so string 3 must read the cells
        // marked [3] in all four columns.
        const QString cell = QStringLiteral("[%1] R2").arg(number);
        EXPECT_EQ(WhereAll(kemba, {s.StringName, s.MidpointVoltage, s.ImbalancePercent, s.StringState}),
                  (QStringList{"rMidpointMonitoringValues-String-Name" + cell,
                               "rMidpointMonitoringValues-Midpoint-Voltage" + cell,
                               "rMidpointMonitoringValues-Imbalance-Percent" + cell,
                               "rMidpointMonitoringValues-String-State" + cell}));
    }

    // The reset queues the toggle's write; polling disabled forgets the command; the release frees all.
    b.ResetBatteryState();
    ASSERT_EQ(Commands.size(), 1u);
    EXPECT_TRUE(b.ResetBatteryStateToggle->IsBusy());
    // A handle set by hand makes this toggle look as if it had a command under way, without
    // queuing a second one. Both toggles are then busy when polling is disabled.
    b.ClearStringFailToggle->CommandHandle = 9;
    b.PollingDisabled();
    EXPECT_FALSE(b.ResetBatteryStateToggle->IsBusy());
    EXPECT_FALSE(b.ClearStringFailToggle->IsBusy());
    // After the release the pointers are null and the count is zero, so nothing is left that
    // points to a freed toggle or string.
    b.DestroyMibObjects();
    EXPECT_EQ(b.ResetBatteryStateToggle, nullptr);
    EXPECT_EQ(b.ClearStringFailToggle, nullptr);
    EXPECT_EQ(b.GetStringCount(), 0);
    EXPECT_EQ(b.MPMState, nullptr);
}

TEST_F(RyndoMeasurementElements, TheStringsAreNumberedByTheIndexRangeRoundedHalfToEven)
{
    auto& kemba = Bound<TKemba>(Kemba, 36);
    // A reference to the spec's own pointer, not a copy: assigning to it below replaces the range
    // that the next binding reads.
    std::unique_ptr<TRange>& range =
        kemba.MibSpec->FindMibTableColumn(QStringLiteral("cr-Midpoint-Monitoring-String-Table-Index"))->Range;
    struct Case {
        double minimum;
        double maximum;
        QList<int> numbers;
    };
    // Both ends are rounded, and a half goes to the even neighbour. 0.5 to 2.5 becomes 0 to 2,
    // giving three strings, while 1.5 to 3.5 becomes 2 to 4. 0.7 to 1.49 becomes 1 to 1, a single
    // string.
    const Case cases[] = {{1.0, 4.0, {1, 2, 3, 4}}, {0.5, 2.5, {0, 1, 2}}, {1.5, 3.5, {2, 3, 4}}, {0.7, 1.49, {1}}};
    for (const Case& c : cases) {
        range = std::make_unique<TRange>(c.minimum, c.maximum);
        TKembaBatteries& b = *kemba.Batteries;
        // The strings of the previous range are released first, then the binding is run again so
        // that it picks up the new range.
        b.DestroyMibObjects();
        b.MibSpecAvailable();
        QList<int> numbers;
        // Position and number differ here: positions start at 1 whatever the range, so with
        // numbers 0 to 2 position 1 returns the string numbered 0.
        for (int n = 1; n <= b.GetStringCount(); ++n)
            numbers << b.GetString(n)->Number;
        EXPECT_EQ(numbers, c.numbers) << c.minimum << " " << c.maximum;
    }
}

TEST_F(RyndoMeasurementElements, TheKembaGeneratorBindsFromItsVersionWithCaptionsFromTheDescriptions)
{
    // Version 56 is still too old for the generator, although the same version has the newer
    // battery names. Version 65 below has it.
    auto& none = Bound<TKemba>(Kemba, 56);
    const TKembaGenerator& n = *none.Generator;
    EXPECT_EQ(n.StartToggle, nullptr);
    EXPECT_EQ(WhereAll(none, {n.FuelLevel, n.FuelTankVolume, n.RunTimeRemaining}), (QStringList{"none", "none", "none"}));

    auto& kemba = Bound<TKemba>(Kemba, 65);
    TKembaGenerator& g = *kemba.Generator;
    // The captions are separate texts for the three commands; the start toggle's own action text
    // stays empty, unlike those of the battery toggles.
    EXPECT_EQ((QStringList{g.StartCaption, g.StopCaption, g.ClearFuelHistoryCaption}),
              (QStringList{"Start generator", "Stop generator", "Clear fuel history"}));
    // Guards the dereferences of the start toggle that follow.
    ASSERT_NE(g.StartToggle, nullptr);
    EXPECT_EQ((QStringList{Where(kemba, g.StartToggle->ControlObject), Where(kemba, g.StopToggle->ControlObject),
                           Where(kemba, g.ClearFuelHistoryToggle->ControlObject)}),
              (QStringList{"r-Manual-Generator-Start -", "r-Manual-Generator-Stop -",
                           "r-Clear-Fuel-Consumption-History -"}));
    EXPECT_EQ(g.StartToggle->StateObject, nullptr);
    EXPECT_EQ(g.StartToggle->ActionText, QString());
    // The tank volume and the manual run time are settings and come with configuration group 2;
    // the other six are readings in the R2 list.
    EXPECT_EQ(WhereAll(kemba, {g.FuelLevel, g.BackupTime, g.TankEmptyTime, g.FuelTankVolume, g.RefuelDate,
                               g.RefuelVolume, g.ManualRunTime, g.RunTimeRemaining}),
              (QStringList{"rSystemAnalogs-Fuel-Level R2", "rControlProcesses-Generator-Backup-Time R2",
                           "rControlProcesses-Tank-Empty-Date-Time R2", "cSystemControlsConfig-Fuel-Tank-Volume C2",
                           "rControlProcesses-Generator-Refuel-Date R2", "rControlProcesses-Generator-Refuel-Volume R2",
                           "cSystemControlsConfig-Manual-Generator-Run-Time C2",
                           "rControlProcesses-Generator-Run-Time-Remaining R2"}));

    // Marks all three toggles as having a command under way without sending any, so the check
    // after polling is disabled covers each of them.
    for (auto* toggle : {g.StartToggle.get(), g.StopToggle.get(), g.ClearFuelHistoryToggle.get()})
        toggle->CommandHandle = 3;
    g.PollingDisabled();
    for (auto* toggle : {g.StartToggle.get(), g.StopToggle.get(), g.ClearFuelHistoryToggle.get()})
        EXPECT_FALSE(toggle->IsBusy());
    // The release must clear toggles and polled objects alike; one reading and two of the toggles
    // are checked here.
    g.DestroyMibObjects();
    EXPECT_EQ(g.StartToggle, nullptr);
    EXPECT_EQ(g.ClearFuelHistoryToggle, nullptr);
    EXPECT_EQ(g.FuelLevel, nullptr);
}

}  // namespace
}  // namespace ovd::test
