// The control processes of the Gelvo, Hesta, Kemba and Jarol models: what they bind by model and
// version, the process state each device value stands for, their toggles, their logging, their
// time texts, the Kemba's LVD list, and the device's latched-alarm clearing.

#include "RyndoWorld.h"

#include "devices/mini/DeviceEventRecorder.h"
#include "devices/mini/MiniPendingChangeElement.h"
#include "devices/ryndo/common/GelvoToggleStateCommand.h"
#include "devices/ryndo/common/HestaToggleStateCommand.h"
#include "devices/ryndo/common/HestaToggleStateElement.h"
#include "devices/ryndo/gelvo/GelvoAlarmElement.h"
#include "devices/ryndo/gelvo/GelvoControlElements.h"
#include "devices/ryndo/gelvo/GelvoRps.h"
#include "devices/ryndo/gelvo/GelvoSystemElement.h"
#include "devices/ryndo/hesta/HestaAlarmElement.h"
#include "devices/ryndo/hesta/HestaControlElements.h"
#include "devices/ryndo/hesta/HestaRps.h"
#include "devices/ryndo/jarol/JarolControlElements.h"
#include "devices/ryndo/jarol/JarolElements.h"
#include "devices/ryndo/jarol/JarolRps.h"
#include "devices/ryndo/kemba/KembaAlarmElement.h"
#include "devices/ryndo/kemba/KembaControlElements.h"
#include "devices/ryndo/kemba/KembaRps.h"
#include "core/VexUtils.h"
#include "mib/EditableMibObject.h"
#include "mib/MibObject.h"
#include "mib/MibSpec.h"
#include "mib/MibSpecCatalogue.h"
#include "polling/OvdCommands.h"

#include <gtest/gtest.h>

#include <functional>

namespace ovd::test {
namespace {

using enum TMonitorType;

// Shared base for the control-element tests. A test binds a device to a mib interface, sets values
// straight into its mib objects in place of polled answers, and then reads the elements back.
// Nothing here answers a queued command, so a toggle stays busy until the test calls
// PollingDisabled or binds the device again.
class RyndoControlElements : public RyndoUnitTest {
protected:
    // "name E" (editable), "name C2", "name R2", "name -" (not polled); "none" for a null field.
    static QString Where(TRps& rps, const TMibObject* obj)
    {
        // The null case gives text instead of failing, so one comparison covers the item's
        // identity, its poll list and whether the field is bound. A field that is bound but on no
        // list reads "rbt-Start -", while an unbound one reads "none".
        return obj ? obj->GetSpec()->ComponentName + QLatin1Char(' ') + PollListKind(rps, obj) : QStringLiteral("none");
    }
    // The device holds the interface of fileVersion as if it had reported version.
    static void LoadAs(TMiniRps& rps, int version, int fileVersion)
    {
        // The interface and the version are both set before Reinitialise, which binds the fields
        // again from them. Because fileVersion can stay at 20 while version drops to 15, a field
        // that turns null does so through the version check and not because its item is absent
        // from the interface.
        rps.MibSpec = &GetMibSpecCatalogue().LoadInterface(rps.Identity->MonitorType, fileVersion, false);
        rps.Identity->Version = version;
        rps.Reinitialise();
    }
    // Leaves value as a pending edit and does not touch the polled value, which is what separates
    // it from SetIntegerValue in these tests. The reference cast throws std::bad_cast when the
    // object is not editable, so a wrongly bound item stops the test.
    static void Edit(TMibObject* obj, int value)
    {
        auto& editable = dynamic_cast<TEditableMibObject&>(*obj);
        editable.BeginEdit();
        editable.SetNewIntegerValue(value);
        editable.EndEdit();
    }
    // The component written by each command queued from index first on.
    QStringList Written(size_t first) const
    {
        // Callers take Commands.size() before the action and pass it as first, which keeps writes
        // queued by earlier devices out of the result. A command of neither type is passed over,
        // so the list holds writes alone, in queue order.
        QStringList names;
        for (size_t i = first; i < Commands.size(); ++i) {
            if (const auto* hesta = dynamic_cast<const THestaToggleStateCommand*>(Commands[i].get()))
                names << hesta->ControlObject->GetSpec()->ComponentName;
            else if (const auto* set = dynamic_cast<const TCSetObject*>(Commands[i].get()))
                names << set->ValueObject->GetSpec()->ComponentName;
        }
        return names;
    }
};

TEST_F(RyndoControlElements, EachModelBindsItsProcessItemsByVersion)
{
    auto& gelvo = Bound<TGelvo>(Gelvo, 20);
    EXPECT_EQ(Where(gelvo, gelvo.BatteryTest->EnableObject), "cbt-Battery-Test E");
    EXPECT_EQ(Where(gelvo, gelvo.BatteryTest->StateObject), "rbt-Battery-Test-State R2");
    EXPECT_EQ(Where(gelvo, gelvo.BatteryTest->ElapsedTime), "rbt-Elapsed-Time R2");
    EXPECT_EQ(Where(gelvo, gelvo.BatteryTest->StartTime), "none");
    // The start item is bound but on no poll list, in contrast to the state item above, which is
    // read in R2.
    EXPECT_EQ(Where(gelvo, gelvo.BatteryTest->StartObject), "rbt-Start -");
    EXPECT_EQ(Where(gelvo, gelvo.Equalise->ExternalInput), "ce-External-Input C2");
    EXPECT_EQ(Where(gelvo, gelvo.LVD1->TimerEnable), "clvd1-Timer-Enable C2");
    EXPECT_EQ(Where(gelvo, gelvo.LVD2->SlaveModeEnable), "clvd2-Slave-Mode-Enable C2");
    EXPECT_EQ(Where(gelvo, gelvo.BCL->EngineRunState), "rbcl-Engine-Run-State R2");
    ASSERT_NE(gelvo.BatteryTest->Collector, nullptr);
    EXPECT_NE(gelvo.BatteryTest->Collector->StateObject, nullptr);

    // Before the extended settings: no timer, delay, slave-mode or external input.
    LoadAs(gelvo, 15, 20);
    EXPECT_EQ(gelvo.LVD1->TimerEnable, nullptr);
    EXPECT_EQ(gelvo.LVD1->TimerDelay, nullptr);
    EXPECT_EQ(gelvo.LVD2->SlaveModeEnable, nullptr);
    EXPECT_EQ(gelvo.Equalise->ExternalInput, nullptr);
    // Before elapsed times: start and next-start times instead of elapsed times and count-downs.
    LoadAs(gelvo, 14, 20);
    // With version 14 the start and next-start fields take the place of ElapsedTime and CountDown.
    // One of each pair is null, so code that uses them has to test for null first; the time-text
    // test below works through both sets.
    EXPECT_EQ(Where(gelvo, gelvo.BatteryTest->StartTime), "rbt-Start-Time R2");
    EXPECT_EQ(Where(gelvo, gelvo.Equalise->NextStartTime), "req-Next-Start-Time R2");
    EXPECT_EQ(Where(gelvo, gelvo.FastCharge->StartTime), "rfc-Start-Time R2");
    EXPECT_EQ(gelvo.BatteryTest->ElapsedTime, nullptr);
    EXPECT_EQ(gelvo.Equalise->CountDown, nullptr);

    // The same choice on the Hesta: version 135 binds the time remaining and leaves ElapsedTime
    // null, and version 111 does the opposite.
    auto& timeLeft = Bound<THesta>(Hesta, 135);
    EXPECT_EQ(Where(timeLeft, timeLeft.FastCharge->MaxTimeRemaining), "rStates-Fast-Charge-Maximum-Time-Remaining R2");
    EXPECT_EQ(timeLeft.FastCharge->ElapsedTime, nullptr);
    EXPECT_EQ(Where(timeLeft, timeLeft.BatteryTest->FirstDateTime), "cConfigItems-Battery-Test-First-Date-Time C2");
    EXPECT_EQ(Where(timeLeft, timeLeft.Equalise->FirstDateTime), "cConfigItems-Periodic-Equalize-First-Date-Time E");
    EXPECT_EQ(Where(timeLeft, timeLeft.LVD2->SlaveModeEnable), "cConfigItems-Enable-LVD2-Slave-Mode C2");
    EXPECT_EQ(timeLeft.LVD1->SlaveModeEnable, nullptr);
    auto& elapsed = Bound<THesta>(Hesta, 111);
    EXPECT_EQ(Where(elapsed, elapsed.FastCharge->ElapsedTime), "rStates-Fast-Charge-Elapsed-Time R2");
    EXPECT_EQ(elapsed.FastCharge->MaxTimeRemaining, nullptr);

    // The Kemba's fast-charge times and engine-run state go by what its interface has.
    auto& older = Bound<TKemba>(Kemba, 36);
    // The version number is no guide here. Interface 36 has a maximum time remaining and a
    // generator state, while the lower-numbered 21 has an elapsed time and an engine-run state. In
    // both cases the other time field stays null.
    EXPECT_EQ(older.FastCharge->ElapsedTime, nullptr);
    EXPECT_EQ(Where(older, older.FastCharge->MaxTimeRemaining),
              "rControlProcesses-Fast-Charge-Maximum-Time-Remaining R2");
    EXPECT_EQ(Where(older, older.BCL->EngineRunState), "rControlProcesses-Generator-State R2");
    EXPECT_EQ(older.BCL->EngineRunEnable, nullptr);
    auto& newer = Bound<TKemba>(Kemba, 21);
    EXPECT_EQ(Where(newer, newer.FastCharge->ElapsedTime), "rControlProcesses-Fast-Charge-Elapsed-Time R2");
    EXPECT_EQ(newer.FastCharge->MaxTimeRemaining, nullptr);
    EXPECT_EQ(Where(newer, newer.BCL->EngineRunState), "rControlProcesses-Engine-Run-State R2");

    // The Jarol's LVD1 timer enable is editable, its LVD2 one not.
    auto& jarol = Bound<TJarol>(Jarol, 14);
    EXPECT_EQ(Where(jarol, jarol.LVD1->TimerEnable), "cSystemControlsConfig-Enable-LVD1-AC-Timer E");
    EXPECT_EQ(Where(jarol, jarol.LVD2->TimerEnable), "cSystemControlsConfig-Enable-LVD2-AC-Timer C2");
    EXPECT_EQ(Where(jarol, jarol.BatteryTest->CountDown), "rControlProcess-Battery-Test-CountDown R2");
    EXPECT_EQ(jarol.BatteryTest->NextStartTime, nullptr);
    EXPECT_EQ(Where(jarol, jarol.AuxTempDisconnect->DisconnectState),
              "rAuxTempDisconnectStates-Aux-Temp-Disconnect-State R2");
    // This element has no enable item of its own. Whether it is enabled comes from the two LVD
    // enables and the rectifier-shutdown enable, as its own test below shows.
    EXPECT_EQ(jarol.AuxTempDisconnect->EnableObject, nullptr);
}

TEST_F(RyndoControlElements, EachDeviceValueGivesItsModelsProcessState)
{
    auto& gelvo = Bound<TGelvo>(Gelvo, 20);
    auto& hesta = Bound<THesta>(Hesta, 68);
    auto& kemba = Bound<TKemba>(Kemba, 36);
    auto& jarol = Bound<TJarol>(Jarol, 14);
    // The LVDs read their state only while enabled.
    gelvo.LVD1->EnableObject->SetIntegerValue(20);
    // Enabled is 1 on the Hesta but 20 on the Gelvo and Jarol. A disabled LVD gives process state
    // 1 whatever its state item holds, so without these settings the LVD rows below would not
    // reach their value maps.
    hesta.LVD2->EnableObject->SetIntegerValue(1);
    jarol.LVD1->EnableObject->SetIntegerValue(20);
    struct Case {
        const char* label;
        TRyndoControlElement* element;
        int value;
        std::uint8_t state;
        bool active;
    };
    // Raw values have to be read per model and per process. Fast charge 1 is active (8) on the
    // Hesta but inactive (7) on the Jarol, and 2 is the reverse. The value 115 gives 24 for the
    // Gelvo's BCL but 1 for its AVC. A value outside the element's map gives 19, as with 2 for the
    // Gelvo battery test. In these rows active goes with states 8, 22 and 23.
    const Case cases[] = {
        {"Gelvo battery test 97", gelvo.BatteryTest, 97, 8, true},
        {"Gelvo battery test 98", gelvo.BatteryTest, 98, 10, false},
        {"Gelvo battery test 99", gelvo.BatteryTest, 99, 9, false},
        {"Gelvo battery test 2", gelvo.BatteryTest, 2, 19, false},
        {"Kemba battery test 95", kemba.BatteryTest, 95, 1, false},
        {"Jarol battery test 2", jarol.BatteryTest, 2, 8, true},
        {"Jarol battery test 4", jarol.BatteryTest, 4, 9, false},
        {"Gelvo fast charge 108", gelvo.FastCharge, 108, 3, false},
        {"Gelvo fast charge 109", gelvo.FastCharge, 109, 4, false},
        {"Hesta fast charge 1", hesta.FastCharge, 1, 8, true},
        {"Hesta fast charge 2", hesta.FastCharge, 2, 7, false},
        {"Jarol fast charge 1", jarol.FastCharge, 1, 7, false},
        {"Jarol fast charge 2", jarol.FastCharge, 2, 8, true},
        {"Gelvo equalise 102", gelvo.Equalise, 102, 8, true},
        {"Kemba equalise 3", kemba.Equalise, 3, 3, false},
        {"Jarol equalise 3", jarol.Equalise, 3, 19, false},
        {"Gelvo TC 92", gelvo.TC, 92, 8, true},
        {"Hesta TC 81", hesta.TC, 81, 7, false},
        {"Jarol TC 0", jarol.TC, 0, 1, false},
        {"Gelvo BCL 115", gelvo.BCL, 115, 24, false},
        {"Kemba BCL 113", kemba.BCL, 113, 7, false},
        {"Hesta BCL 114", hesta.BCL, 114, 18, false},
        {"Jarol BCL 3", jarol.BCL, 3, 7, false},
        {"Jarol BCL 2", jarol.BCL, 2, 8, true},
        {"Gelvo AVC 115", gelvo.AVC, 115, 1, false},
        {"Kemba AVC 119", kemba.AVC, 119, 24, false},
        {"Jarol AVC 3", jarol.AVC, 3, 18, false},
        {"Gelvo LVD1 121", gelvo.LVD1, 121, 23, true},
        {"Gelvo LVD1 124", gelvo.LVD1, 124, 21, false},
        {"Hesta LVD2 72", hesta.LVD2, 72, 22, true},
        {"Hesta LVD2 121", hesta.LVD2, 121, 19, false},
        {"Jarol LVD1 3", jarol.LVD1, 3, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Several rows share an element, and each overwrites the last value; GetProcessState works
        // from what the object holds at the call, with no poll in between. The toggles must be
        // idle here, since a busy start or stop would show 5 or 6 instead of the mapped state.
        c.element->StateObject->SetIntegerValue(c.value);
        EXPECT_EQ(c.element->GetProcessState(), c.state);
        EXPECT_EQ(c.element->IsActive(), c.active);
    }
}

TEST_F(RyndoControlElements, EnabledIsThePolledTwentyOnTheGelvoAndTheValueOneWithAPendingEditOnTheHesta)
{
    auto& gelvo = Bound<TGelvo>(Gelvo, 20);
    auto& hesta = Bound<THesta>(Hesta, 68);
    // An LVD not enabled is Disabled whatever its state, yet still active by its state.
    gelvo.LVD1->EnableObject->SetIntegerValue(21);
    // GetProcessState looks at the enable first and IsActive does not. State 121 therefore counts
    // as active although the disabled LVD reports 1 instead of the 23 that 121 gives when enabled.
    gelvo.LVD1->StateObject->SetIntegerValue(121);
    EXPECT_FALSE(gelvo.LVD1->IsEnabled());
    EXPECT_EQ(gelvo.LVD1->GetProcessState(), 1);
    EXPECT_TRUE(gelvo.LVD1->IsActive());
    // A Gelvo counts the polled value, not an edit waiting to be written.
    Edit(gelvo.LVD1->EnableObject, 20);
    EXPECT_FALSE(gelvo.LVD1->IsEnabled());
    EXPECT_EQ(gelvo.LVD1->GetProcessState(), 1);

    // A Hesta counts the edit at once.
    hesta.LVD1->EnableObject->SetIntegerValue(0);
    hesta.LVD1->StateObject->SetIntegerValue(71);
    EXPECT_EQ(hesta.LVD1->GetProcessState(), 1);
    // The polled enable is still 0; the pending 1 alone moves the state from 1 to 23. The Gelvo
    // above keeps 1 after the same kind of edit, so the two enable checks cannot share one
    // implementation.
    Edit(hesta.LVD1->EnableObject, 1);
    EXPECT_TRUE(hesta.LVD1->IsEnabled());
    EXPECT_EQ(hesta.LVD1->GetProcessState(), 23);
    // Never polled: not enabled.
    EXPECT_FALSE(hesta.BatteryTest->IsEnabled());
    // The result is 19 and not 1: unlike an LVD, the battery test does not turn a missing enable
    // into Disabled, and its unset state item falls outside the map.
    EXPECT_EQ(hesta.BatteryTest->GetProcessState(), 19);
}

TEST_F(RyndoControlElements, TheJarolAuxiliaryTemperatureDisconnectStateIsItsDisconnectStateOnly)
{
    // Three answers come from different inputs. Enabled needs one of the three enables at 20,
    // active needs the disconnect state or the shutdown state at 2, and the process state follows
    // the disconnect state alone.
    auto& jarol = Bound<TJarol>(Jarol, 14);
    TJarolAuxTempDisconnect& aux = *jarol.AuxTempDisconnect;
    struct Case {
        int lvd1, lvd2, shutdown, disconnectState, shutdownState;
        bool enabled, active;
        std::uint8_t state;
    };
    // In the first row the shutdown state 2 makes the element active while disconnect state 0
    // still gives process state 1. The third row is active through disconnect state 2, which gives
    // 8. In the last row LVD2 alone enables it, and disconnect state 3 gives 1, the same as 0.
    const Case cases[] = {
        {21, 21, 20, 0, 2, true, true, 1},
        {21, 21, 20, 1, 2, true, true, 7},
        {20, 21, 21, 2, 0, true, true, 8},
        {21, 21, 21, 1, 1, false, false, 7},
        {21, 20, 21, 3, 0, true, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.disconnectState);
        aux.LVD1Enable->SetIntegerValue(c.lvd1);
        aux.LVD2Enable->SetIntegerValue(c.lvd2);
        aux.RectifierShutdownEnable->SetIntegerValue(c.shutdown);
        aux.DisconnectState->SetIntegerValue(c.disconnectState);
        aux.RectifierShutdownState->SetIntegerValue(c.shutdownState);
        EXPECT_EQ(aux.IsEnabled(), c.enabled);
        EXPECT_EQ(aux.IsActive(), c.active);
        EXPECT_EQ(aux.GetProcessState(), c.state);
    }
    // A pending edit counts.
    aux.LVD1Enable->SetIntegerValue(21);
    aux.LVD2Enable->SetIntegerValue(21);
    aux.RectifierShutdownEnable->SetIntegerValue(21);
    Edit(aux.LVD2Enable, 20);
    EXPECT_TRUE(aux.IsEnabled());
}

TEST_F(RyndoControlElements, TheTogglesCarryTheirTextsAndABusyToggleShowsStartingOrStopping)
{
    auto& hesta = Bound<THesta>(Hesta, 68);
    THestaBatteryTest& test = *hesta.BatteryTest;
    auto& start = dynamic_cast<THestaToggleStateElement&>(*test.StartToggle);
    auto& stop = dynamic_cast<THestaToggleStateElement&>(*test.StopToggle);
    auto& reset = dynamic_cast<THestaToggleStateElement&>(*test.ResetFailToggle);
    EXPECT_EQ(start.ActionText, "start battery test");
    EXPECT_EQ(start.ProgressText, "Starting battery test");
    EXPECT_EQ(stop.ProgressText, "Stopping battery test");
    EXPECT_EQ(reset.ActionText, "clear battery test fail alarm");
    EXPECT_EQ(reset.ProgressText, "Clearing battery test fail alarm");
    // The toggle holds the very object the element polls, not another object for the same item, so
    // both see the same device state.
    EXPECT_EQ(start.StateObject, test.StateObject);
    EXPECT_EQ(start.ControlObject->GetSpec()->ComponentName, "r-Start-Battery-Test");
    // HasChangeFromState says whether ChangeFromState carries a value. The reset toggle carries
    // 98; the start toggle carries none.
    EXPECT_TRUE(reset.HasChangeFromState);
    EXPECT_EQ(reset.ChangeFromState, 98);
    EXPECT_FALSE(start.HasChangeFromState);
    auto& equalise = dynamic_cast<THestaToggleStateElement&>(*hesta.Equalise->StartToggle);
    EXPECT_EQ(equalise.ActionText, "start equalise");
    EXPECT_EQ(equalise.ProgressText, "Starting equalise");
    EXPECT_EQ(dynamic_cast<THestaToggleStateElement&>(*hesta.FastCharge->StopToggle).ProgressText,
              "Stopping fast charge");

    // The device still reports Active while the stop waits: the element shows Stopping.
    test.StateObject->SetIntegerValue(97);
    // Taken after the state is set and before the first action, so Written(before) lists just what
    // the actions below queue.
    const size_t before = Commands.size();
    test.Start();
    EXPECT_EQ(test.GetProcessState(), 5);
    test.Stop();
    // Each toggle guards only itself: the stop is queued although the start is still busy. With
    // both busy the element shows 6, so Stopping takes precedence over Starting. IsActive stays
    // true because it goes by the device's 97 and not by the toggles.
    EXPECT_EQ(test.GetProcessState(), 6);
    EXPECT_TRUE(test.IsActive());
    // A second action while the first runs is not queued.
    test.Start();
    test.Stop();
    test.ResetFailAlarm();
    test.ResetFailAlarm();
    EXPECT_TRUE(test.IsResetBusy());
    // Seven calls give three writes, one for each toggle, in the order of their first calls. The
    // later Start, Stop and second reset find their own toggle busy.
    EXPECT_EQ(Written(before),
              (QStringList{"r-Start-Battery-Test", "r-Stop-Battery-Test", "r-Reset-Battery-Test-Failed-Alarm"}));
    // Polling stops: the toggles forget their commands and the device's state shows again.
    test.PollingDisabled();
    // StateObject still holds 97, so the element falls back to 8 as soon as neither toggle is
    // busy.
    EXPECT_EQ(test.GetProcessState(), 8);
    EXPECT_FALSE(test.IsResetBusy());

    // The Gelvo and Jarol write their toggle with the action's caption.
    auto& gelvo = Bound<TGelvo>(Gelvo, 20);
    auto& equaliseStart = dynamic_cast<TGelvoToggleStateCommand&>(*gelvo.Equalise->StartToggle);
    EXPECT_EQ(equaliseStart.ActionCaption, "start equalise");
    EXPECT_EQ(equaliseStart.ToggleObject->GetSpec()->ComponentName, "req-Start");
    auto& jarol = Bound<TJarol>(Jarol, 14);
    EXPECT_EQ(dynamic_cast<TGelvoToggleStateCommand&>(*jarol.FastCharge->StopToggle).ActionCaption, "stop fast charge");
    // The Hesta's three writes are already in Commands, so a fresh index is needed for the Gelvo's
    // list.
    const size_t gelvoBefore = Commands.size();
    gelvo.FastCharge->Stop();
    gelvo.FastCharge->Stop();
    // No state has been set for this fast charge, yet it shows 6: a busy stop is looked at before
    // the device value.
    EXPECT_EQ(gelvo.FastCharge->GetProcessState(), 6);
    EXPECT_EQ(Written(gelvoBefore), QStringList{"rfc-Stop"});
}

TEST_F(RyndoControlElements, AReloadFreesTheTogglesAndTheCollectorAndBindsThemAnew)
{
    auto& kemba = Bound<TKemba>(Kemba, 36);
    kemba.BatteryTest->Start();
    // Makes sure the old toggle really is busy; otherwise the idle toggle after the reload would
    // prove nothing.
    ASSERT_TRUE(kemba.BatteryTest->StartToggle->IsBusy());
    Bind(kemba, 56);
    // The toggle is fetched again through BatteryTest because Bind frees the earlier ones. A
    // toggle or collector pointer kept from before a reload must not be used after it.
    ASSERT_NE(kemba.BatteryTest->StartToggle, nullptr);
    EXPECT_FALSE(kemba.BatteryTest->StartToggle->IsBusy());
    EXPECT_NE(kemba.BatteryTest->Collector, nullptr);
    EXPECT_TRUE(kemba.BatteryTest->Logging);
    // The LVD list is rebuilt as well: interface 36 gives two LVDs and interface 56 gives four.
    EXPECT_EQ(kemba.LVDs->GetLvdCount(), 4);
}

class RyndoControlLogging : public RyndoControlElements {
protected:
    // A member of the fixture, so it is recording before the test body binds a device and raises
    // its first event.
    TEventRecorder Events;
};

TEST_F(RyndoControlLogging, OnlyTheBatteryTestFastChargeAndEqualiseLogAndOnlyChanges)
{
    auto& hesta = Bound<THesta>(Hesta, 68);
    const QString id = QString::number(hesta.RpsId);
    THestaBatteryTest& test = *hesta.BatteryTest;
    // Without "Log Control Processes on Registration" the state at registration is only remembered.
    test.StateObject->SetIntegerValue(97);
    hesta.FastCharge->StateObject->SetIntegerValue(2);
    hesta.LVD1->EnableObject->SetIntegerValue(1);
    hesta.LVD1->StateObject->SetIntegerValue(71);
    // The casts give the three pointers one common type, which the braced list in a range-based
    // for needs in order to deduce its element type.
    for (TRyndoControlElement* element : {static_cast<TRyndoControlElement*>(&test),
                                          static_cast<TRyndoControlElement*>(hesta.FastCharge),
                                          static_cast<TRyndoControlElement*>(hesta.LVD1)})
        element->RpsRegistered();
    EXPECT_TRUE(Events.Events.isEmpty());
    // The states equal those remembered at registration (8 for the battery test, 7 for the fast
    // charge), so the first poll finds no change to write.
    hesta.PollComplete();
    EXPECT_TRUE(Events.Events.isEmpty());

    // Active, Stopping, Inactive: Stopping is remembered, not written.
    test.Stop();
    // The stop toggle is still busy, so this poll hands the logger state 6, which has no event
    // state. PollingDisabled then frees the toggle; without it the element would go on showing 6
    // and the Inactive from value 96 would not be logged.
    test.PollComplete();
    test.PollingDisabled();
    test.StateObject->SetIntegerValue(96);
    hesta.FastCharge->StateObject->SetIntegerValue(1);
    hesta.LVD1->StateObject->SetIntegerValue(72);
    hesta.BCL->StateObject->SetIntegerValue(112);
    hesta.PollComplete();
    hesta.PollComplete();
    // The second field is the event state: 1 for process state 8 and 2 for process state 7. The
    // fast charge went from 7 to 8 and the battery test from 6 to 7. The second PollComplete adds
    // nothing, and the changed LVD1 and BCL states leave no event because those elements do not
    // log.
    EXPECT_EQ(Events.Events, (QStringList{id + " 1 1 -1 Fast Charge 0", id + " 2 1 -1 Battery Test 0"}));
    EXPECT_EQ(test.GetLogger().State, 7);
    EXPECT_FALSE(hesta.LVD1->Logging);
}

class RyndoControlLoggingOnRegistration : public RyndoControlLogging {
protected:
    // Supplies the configuration text that switches on writing at registration. The tests on the
    // base logging fixture run without it.
    QByteArray ConfigBody() const override { return "[DataLog]\nLog Control Processes on Registration=1\n"; }
};

TEST_F(RyndoControlLoggingOnRegistration, TheStateAtRegistrationIsWritten)
{
    auto& jarol = Bound<TJarol>(Jarol, 14);
    jarol.Equalise->StateObject->SetIntegerValue(2);
    jarol.BCL->StateObject->SetIntegerValue(4);
    jarol.Equalise->RpsRegistered();
    jarol.BCL->RpsRegistered();
    // The second registration finds the state the first one remembered, so the list holds one
    // Equalise event. The BCL's registration leaves none, as the setting does not make a process
    // log that otherwise does not.
    jarol.Equalise->RpsRegistered();
    EXPECT_EQ(Events.Events, QStringList{QStringLiteral("%1 1 1 -1 Equalise 0").arg(jarol.RpsId)});
}

// Tests the loggers alone, without a device: the id 7 and the process name are passed in and come
// back in the event text.
TEST(RyndoControlLogger, EachProcessStateWritesItsEventStateExceptStartingStoppingAndUnknown)
{
    // Several process states can share an event state: 7 and 11 both write 2, and 1 and 12 both
    // write 5. States 13 to 25 write nothing on the Gelvo, which takes in the LVD states 20 to 25.
    TEventRecorder events;
    // Event state per process state 0..25; 0 means nothing is written. The Jarol's writes Lost
    // Control (18) as Inactive.
    const int gelvo[26] = {0, 5, 4, 6, 12, 0, 0, 2, 1, 7, 11, 2, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int state = 0; state < 26; ++state) {
        SCOPED_TRACE(state);
        for (const bool jarol : {false, true}) {
            // A new logger for each state keeps the state remembered from the previous round out
            // of the result.
            std::unique_ptr<TGelvoControlLogger> logger =
                jarol ? std::make_unique<TJarolControlLogger>(7, QStringLiteral("Equalise"))
                      : std::make_unique<TGelvoControlLogger>(7, QStringLiteral("Equalise"));
            events.Events.clear();
            logger->UpdateState(static_cast<std::uint8_t>(state));
            // The same state a second time must not write again, so one event at most is expected.
            logger->UpdateState(static_cast<std::uint8_t>(state));
            const int expected = jarol && state == 18 ? 2 : gelvo[state];
            EXPECT_EQ(events.Events, expected ? QStringList{QStringLiteral("7 %1 1 -1 Equalise 0").arg(expected)}
                                              : QStringList{});
            // The state is remembered even when it has no event state. This is how the battery
            // test above passes through Stopping without an event and still logs the Inactive that
            // follows.
            EXPECT_EQ(logger->State, state);
        }
    }
    // SetState remembers without writing; the same state later writes nothing.
    TGelvoControlLogger logger(7, QStringLiteral("Battery Test"));
    events.Events.clear();
    // State 8 would normally write event state 1. Remembering it first suppresses that, which
    // matches registration with the setting off.
    logger.SetState(8);
    logger.UpdateState(8);
    EXPECT_TRUE(events.Events.isEmpty());
}

TEST_F(RyndoControlElements, TheGelvoAndJarolTimeTexts)
{
    auto& gelvo = Bound<TGelvo>(Gelvo, 20);
    // The next start is the run-up time plus the seconds on plus the count-down: 08:00 plus 7200 s
    // is 10:00, and 3600 s more gives 11:00.
    gelvo.System->RunUpTime = EncodeDate(2026, 3, 1) + EncodeTime(8, 0, 0);
    gelvo.System->SecondsOn->SetIntegerValue(7200);
    TGelvoBatteryTest& test = *gelvo.BatteryTest;
    // The device's elapsed count, "N/A" when it reads not available; next start from the count-down.
    test.ElapsedTime->SetIntegerValue(90);
    test.CountDown->SetIntegerValue(3600);
    test.RealTime2Changed();
    EXPECT_EQ(test.ElapsedText.Text(), FormatDuration(90));
    EXPECT_EQ(test.NextStartText.Text(), "01/03/2026 11:00:00");
    // The texts are the read's, whatever the objects hold when a page shows them.
    gelvo.System->SecondsOn->SetIntegerValue(9000);
    test.ElapsedTime->SetIntegerValue(95);
    EXPECT_EQ(test.ElapsedText.Text(), FormatDuration(90));
    EXPECT_EQ(test.NextStartText.Text(), "01/03/2026 11:00:00");
    test.ElapsedTime->SetIntegerValue(-1);
    test.CountDown->SetIntegerValue(-1);
    // Confirms that -1 is this item's not-available value, which the "N/A" texts below depend on.
    ASSERT_TRUE(test.ElapsedTime->IsNotAvailable());
    test.RealTime2Changed();
    EXPECT_EQ(test.ElapsedText.Text(), "N/A");
    EXPECT_EQ(test.NextStartText.Text(), "N/A");

    // Before elapsed times: seconds-on less the start time, and the next start's seconds-on count.
    LoadAs(gelvo, 14, 20);
    TGelvoBatteryTest& older = *gelvo.BatteryTest;
    gelvo.System->RunUpTime = EncodeDate(2026, 3, 1);
    gelvo.System->SecondsOn->SetIntegerValue(4600);
    older.StartTime->SetIntegerValue(1000);
    older.EnableObject->SetIntegerValue(20);
    older.Interval->SetIntegerValue(7);
    // Here the next start is a seconds-on count and not a time still to go: midnight of 1 March
    // plus 86460 s is 00:01 on 2 March. The elapsed time is 4600 - 1000 = 3600 s.
    older.NextStartTime->SetIntegerValue(86400 + 60);
    older.RealTime2Changed();
    EXPECT_EQ(older.ElapsedText.Text(), FormatDuration(3600));
    EXPECT_EQ(older.NextStartText.Text(), "02/03/2026 00:01:00");
    struct Case {
        int start, enable, interval;
        const char* elapsed;
        const char* next;
    };
    // Each row spoils the next start in one way: the first with an interval of 0 while enabled,
    // the second with the enable at 21 while the interval is 7. A start time of 0 gives "N/A" for
    // the elapsed time. A null elapsed means that the text is not checked for that row.
    for (const Case& c : {Case{0, 20, 0, "N/A", "N/A"}, Case{1000, 21, 7, nullptr, "N/A"}}) {
        older.StartTime->SetIntegerValue(c.start);
        older.EnableObject->SetIntegerValue(c.enable);
        older.Interval->SetIntegerValue(c.interval);
        older.RealTime2Changed();
        if (c.elapsed) {
            EXPECT_EQ(older.ElapsedText.Text(), c.elapsed);
        }
        EXPECT_EQ(older.NextStartText.Text(), c.next);
    }
    // A start after the seconds-on count (the device restarted since) counts as just started.
    older.StartTime->SetIntegerValue(5000);
    older.RealTime2Changed();
    // 4600 - 5000 would be -400 s; the result is held at 0.
    EXPECT_EQ(older.ElapsedText.Text(), FormatDuration(0));
    gelvo.FastCharge->StartTime->SetIntegerValue(4000);
    gelvo.FastCharge->RealTime2Changed();
    EXPECT_EQ(gelvo.FastCharge->ElapsedText.Text(), FormatDuration(600));

    auto& jarol = Bound<TJarol>(Jarol, 14);
    jarol.System->PowerOnTime = EncodeDate(2026, 3, 1);
    jarol.System->SecondsOn->SetIntegerValue(3600);
    jarol.Equalise->RealTime2Changed();
    // The count-down has not been set yet, and that gives "N/A" and not the present time. With
    // 1800 it becomes midnight plus 3600 s plus 1800 s, which is 01:30.
    EXPECT_EQ(jarol.Equalise->NextStartText.Text(), "N/A");
    jarol.Equalise->CountDown->SetIntegerValue(1800);
    jarol.Equalise->RealTime2Changed();
    EXPECT_EQ(jarol.Equalise->NextStartText.Text(), "01/03/2026 01:30:00");
}

TEST_F(RyndoControlElements, TheKembaLvdListComesFromTheTableOrIsLvd1AndLvd2)
{
    auto& fixed = Bound<TKemba>(Kemba, 36);
    TKembaLVDs& lvds = *fixed.LVDs;
    ASSERT_EQ(lvds.GetLvdCount(), 2);
    // LVDs are numbered from 1, so index 0 gives null, as does an index past the count. Loops over
    // them run from 1 up to and including GetLvdCount.
    EXPECT_EQ(lvds.GetLvd(0), nullptr);
    EXPECT_EQ(lvds.GetLvd(3), nullptr);
    EXPECT_EQ(Where(fixed, lvds.GetLvd(1)->StateObject), "rControlProcesses-LVD1-State R2");
    // Slave mode exists for LVD2 alone in the fixed pair, so the field has to be tested for null
    // before use.
    EXPECT_EQ(lvds.GetLvd(1)->SlaveModeEnable, nullptr);
    EXPECT_EQ(Where(fixed, lvds.GetLvd(2)->DisconnectVoltage), "cSystemControlsConfig-LVD2-Disconnect-Voltage E");
    EXPECT_EQ(Where(fixed, lvds.GetLvd(2)->SlaveModeEnable), "cSystemControlsConfig-Enable-LVD2-Slave-Mode C2");
    EXPECT_EQ(Where(fixed, lvds.GetLvd(2)->AINumber), "cSystemControlsConfig-LVD2-AI-Number C2");
    EXPECT_EQ(lvds.GetLvd(2)->ChainedToPrevious, nullptr);
    EXPECT_EQ(Where(fixed, lvds.InhibitPeriod), "cSystemControlsConfig-LVD-Inhibit-Period C2");
    // Without the trigger item no trigger or analogue-input number.
    auto& noTrigger = Bound<TKemba>(Kemba, 21);
    EXPECT_EQ(noTrigger.LVDs->GetLvd(1)->AIDisconnectTrigger, nullptr);
    EXPECT_EQ(noTrigger.LVDs->GetLvd(1)->AINumber, nullptr);

    auto& table = Bound<TKemba>(Kemba, 56);
    ASSERT_EQ(table.LVDs->GetLvdCount(), 4);
    TKembaLVD& third = *table.LVDs->GetLvd(3);
    EXPECT_EQ(third.Number, 3);
    // In the table the LVDs share component names such as r-LVD-State, so only the last part of
    // the instance name shows that the object belongs to row 3.
    EXPECT_EQ(third.StateObject->GetInstanceName().section(QLatin1Char('.'), -1), "3");
    EXPECT_EQ(Where(table, third.StateObject), "r-LVD-State R2");
    EXPECT_EQ(Where(table, third.ReconnectVoltage), "c-LVD-Reconnect-Voltage E");
    EXPECT_EQ(Where(table, third.SADisconnectEnable), "c-Enable-LVD-SA-Disconnect C2");
    EXPECT_EQ(third.SlaveModeEnable, nullptr);
    EXPECT_EQ(table.LVDs->GetLvd(5), nullptr);
    // One map takes both the small values and those in the seventies: 3 and 74 both give 21, while
    // 5 and 76 lie just outside it and give 19. Nothing enables the row in this test, so a Kemba
    // LVD's state does not wait for an enable; Disabled comes from the value 75.
    const std::pair<int, std::uint8_t> states[] = {{0, 20}, {71, 23}, {2, 22}, {3, 21}, {74, 21}, {4, 25},
                                                   {73, 10}, {75, 1},  {5, 19}, {76, 19}};
    for (const auto& [value, state] : states) {
        SCOPED_TRACE(value);
        third.StateObject->SetIntegerValue(value);
        EXPECT_EQ(third.GetProcessState(), state);
    }
}

TEST_F(RyndoControlElements, ClearLatchedAlarmsStartsEachResetInTheModelsOrderUnlessItRuns)
{
    struct Case {
        TMonitorType model;
        int version;
        QStringList written;
    };
    // The order differs by model: the Kemba resets the battery-test alarm first, the other three
    // the rectifier alarm.
    const Case cases[] = {
        {Hesta, 68, {"r-Reset-Rectifier-Comms-Lost-Alarm", "r-Reset-Battery-Test-Failed-Alarm"}},
        {Kemba, 56, {"r-Reset-Battery-Test-Failed-Alarm", "r-Reset-Rectifier-Comms-Lost-Alarm"}},
        {Gelvo, 20, {"ra-Reset-Rectifier-Comms-Lost", "ra-Reset-Battery-Test-Fail"}},
        {Jarol, 14, {"r-Reset-Rectifier-Comms-Lost", "r-Reset-Battery-Test-Fail"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        TMiniRps& rps = New(c.model);
        Bind(rps, c.version);
        // Taken after Bind, so writes from the earlier models are left out of the comparison.
        const size_t before = Commands.size();
        rps.ClearLatchedAlarms();
        // Both resets are still busy from the first call, so this one must queue nothing.
        rps.ClearLatchedAlarms();
        EXPECT_EQ(Written(before), c.written);
    }
}

TEST_F(RyndoControlElements, EnablingCompleteLetsTheGelvoAndJarolCollectorCheckWhenOnline)
{
    auto& jarol = Bound<TJarol>(Jarol, 14);
    // Value 2 is an active battery test on the Jarol, which gives the collector a reason to poll
    // fast. The first EnablingComplete still has no effect, as the three flags below are not yet
    // set.
    jarol.BatteryTest->StateObject->SetIntegerValue(2);
    jarol.EnablingComplete();
    EXPECT_FALSE(jarol.BatteryTest->Collector->IsFastPolling());
    jarol.CommsEnabled = true;
    jarol.Enabled = true;
    jarol.Registered = true;
    jarol.EnablingComplete();
    EXPECT_TRUE(jarol.BatteryTest->Collector->IsFastPolling());
    // Off again, so that the list frees the device at once.
    jarol.BatteryTest->PollingDisabled();
    jarol.CommsEnabled = false;
}

TEST_F(RyndoControlElements, TheInterfaceRulesKeepAReconnectVoltageAboveItsDisconnectVoltage)
{
    // The Kemba 36's rule is over its fixed LVD1 items; the Kemba 56's over each row of its LVD
    // table, checked while that row's voltage disconnect is enabled (20).
    auto& fixed = Bound<TKemba>(Kemba, 36);
    auto& table = Bound<TKemba>(Kemba, 56);
    ASSERT_EQ(table.LVDs->GetLvdCount(), 4);
    // Puts each LVD of both devices in a state that keeps the rule, 460 below 500 with the
    // disconnect enabled, so that an invalid result can come only from the edit under test.
    for (TKemba* kemba : {&fixed, &table}) {
        for (int n = 1; n <= kemba->LVDs->GetLvdCount(); ++n) {
            TKembaLVD& lvd = *kemba->LVDs->GetLvd(n);
            lvd.VoltageDisconnectEnable->SetIntegerValue(20);
            lvd.DisconnectVoltage->SetIntegerValue(460);
            lvd.ReconnectVoltage->SetIntegerValue(500);
        }
    }
    struct TCase {
        TKemba* Rps;
        int Lvd;
        int Enable;
        int Value;
        bool Valid;
    };
    // A disconnect voltage of 480 is below the reconnect voltage of 500 and passes; 520 fails.
    // Equal values fail too, as the last row shows with 500. With the enable at 10 the table's
    // rule is not applied, so 520 passes.
    const TCase cases[] = {
        {&fixed, 1, 20, 480, true}, {&fixed, 1, 20, 520, false},
        {&table, 2, 20, 480, true}, {&table, 2, 20, 520, false},
        {&table, 2, 10, 520, true}, {&table, 4, 20, 500, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Rps->MibSpec->FileName.toStdString() << " LVD" << c.Lvd << " enable "
                                        << c.Enable << " disconnect " << c.Value);
        TKembaLVD& lvd = *c.Rps->LVDs->GetLvd(c.Lvd);
        lvd.VoltageDisconnectEnable->SetIntegerValue(c.Enable);
        auto& disconnect = dynamic_cast<TEditableMibObject&>(*lvd.DisconnectVoltage);
        Edit(&disconnect, c.Value);
        // The rules are run explicitly after the edit and judge the pending value, as the polled
        // disconnect voltage is still 460. An invalid edit also cannot be downloaded.
        c.Rps->PendingChangeElement->Writer.CheckRules();
        EXPECT_EQ(disconnect.IsValid(), c.Valid);
        EXPECT_EQ(disconnect.CanDownload(), c.Valid);
        // A row's rule leaves the other rows alone.
        for (int n = 1; n <= c.Rps->LVDs->GetLvdCount(); ++n) {
            if (n != c.Lvd) {
                EXPECT_TRUE(dynamic_cast<TEditableMibObject&>(*c.Rps->LVDs->GetLvd(n)->DisconnectVoltage).IsValid()) << n;
            }
        }
        // Table LVD 2 is used by three cases, so the edit is dropped and the enable put back to 20
        // for the next one to start from 460 and 500.
        disconnect.CancelChange();
        lvd.VoltageDisconnectEnable->SetIntegerValue(20);
    }
}

}  // namespace
}  // namespace ovd::test
