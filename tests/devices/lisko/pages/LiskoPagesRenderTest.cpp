// Every page of a Lisko drawn to pictures where OVD_RENDER_DIR asks for them: the tree
// registered and not, the schematic with each lamp state, and in Fahrenheit.

#include "LiskoPagesWorld.h"
#include "app/pages/PageRender.h"

#include "alarms/Alarm.h"
#include "alarms/AlarmList.h"
#include "core/TemperatureScale.h"
#include "core/DateTime.h"
#include "devices/lisko/LiskoAlarms.h"
#include "devices/lisko/LiskoBatteryTest.h"
#include "devices/lisko/LiskoCallBack.h"
#include "devices/lisko/LiskoLowVoltsDisconnect.h"
#include "devices/lisko/LiskoTemperatureCompensation.h"
#include "devices/lisko/pages/LiskoAlarmConfigurationFrm.h"
#include "devices/lisko/pages/LiskoBatteryTestFrm.h"
#include "devices/lisko/pages/LiskoCallbackFrm.h"
#include "devices/lisko/pages/LiskoLvdFrm.h"
#include "devices/lisko/pages/LiskoTempCompFrm.h"
#include "devices/lisko/pages/LiskoSchematicFrm.h"
#include "mib/FreeRangingEditableMibObject.h"

#include <QScopeGuard>
#include <QTabWidget>
#include <QTableWidget>
#include <tuple>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// Sets up device states and saves a picture of each. The few assertions only guard the steps; the
// drawings themselves are meant to be looked at.
class LiskoPagesRender : public LiskoPagesWorld {
protected:
    void Grab(const char* name)
    {
        // Lets queued layout and paint events finish, so the picture shows the state just set and
        // not the one before.
        QCoreApplication::processEvents();
        // Draws the most recent panel, so Grab has to follow the Open whose page it is meant to
        // show. The name becomes part of the file name and must be unique within the folder.
        Panels.back()->grab().save(PageRenderDir() + QStringLiteral("/Lisko-") + QLatin1String(name) +
                                   QStringLiteral(".png"));
    }
};

TEST_F(LiskoPagesRender, EveryPageOfTheTreeDraws)
{
    // Without a folder there is nowhere to save, so the test is reported as skipped and returns
    // here.
    if (PageRenderDir().isEmpty())
        GTEST_SKIP() << "OVD_RENDER_DIR names no folder";
    Enable(QStringLiteral("LK-1"));
    // Drawn before Online, since this set shows the pages of a device that is enabled but not yet
    // registered.
    RenderPageTree(*Node, QStringLiteral("LiskoUnregistered"));
    Online();
    AlarmPolledValues(54.25f, 12.5f, 25.0f, -3.5f);
    const int drawn = RenderPageTree(*Node, QStringLiteral("Lisko"));
    EXPECT_GE(drawn, 2);
    {
        GetTemperatureScale().SetScale(TTemperatureScale::kFahrenheit);
        // Restores the scale when the block ends, so the schematic and the pages after it are
        // drawn in the default scale again.
        const auto back = qScopeGuard([] { ResetTemperatureScale(); });
        RenderPageTree(*Node, QStringLiteral("LiskoFahrenheit"));
    }

    TLiskoSchematicForm& page = Open<TLiskoSchematicForm>({}, {900, 700});
    // One urgent and one ordinary alarm, so that both kinds of lamp appear in the same picture.
    auto* urgent = new TSystemAlarm(*Rps, 15);
    urgent->SetUrgent(true);
    auto* minor = new TSystemAlarm(*Rps, 16);
    {
        TAlarmUpdateBatch batch;
        urgent->Activate(false, -1, true);
        minor->Activate(false, -1, true);
    }
    page.UpdateAlarmIndicators();
    Grab("SchematicAlarmsLit");
    // The timer's handler is called directly, which gives the dark half of the blinking without
    // waiting for real time to pass.
    page.Timer1Timer();
    Grab("SchematicAlarmsDark");
    // Acknowledged only after both blink pictures have been taken, because the third picture shows
    // the lamps in their acknowledged state.
    urgent->Acknowledge();
    minor->Acknowledge();
    page.UpdateAlarmIndicators();
    Grab("SchematicAlarmsAcknowledged");

    // The disconnect cycle of each system voltage.
    TLiskoLowVoltsDisconnect& lvd = *Rps->LowVoltsDisconnect;
    lvd.Enable->SetIntegerValue(255);
    // The threshold moves with the system voltage, 42 for 48 V and 21 for 24 V, while the
    // hysteresis stays 4. The reconnect levels are thus 46 and 25.
    for (const auto& [voltage, threshold, name] :
         {std::tuple{sv48VSystem, 42.0f, "Lvd48V"}, std::tuple{sv24VSystem, 21.0f, "Lvd24V"}}) {
        lvd.SystemVoltage = voltage;
        lvd.ThresholdVoltage->SetRealValue(threshold);
        lvd.Hysteresis->SetRealValue(4.0f);
        // Opened again on each pass after the settings are in place, so each picture starts from a
        // new page.
        Open<TLiskoLowVoltsDisconnectForm>({"Control Processes", "LVD"}, {900, 700});
        Grab(name);
    }

    // The compensation curve of each slope sign, in either scale.
    TLiskoTemperatureCompensation& tc = *Rps->TemperatureCompensation;
    tc.Enable->SetIntegerValue(255);
    tc.ReferenceTemperature->SetRealValue(25.0f);
    // A falling and a rising slope, each in both scales, give four pictures with the same
    // reference of 25 °C.
    for (const auto& [slope, scale, name] :
         {std::tuple{-72.0f, TTemperatureScale::kCelsius, "TempCompFallingC"},
          std::tuple{12.0f, TTemperatureScale::kCelsius, "TempCompRisingC"},
          std::tuple{-72.0f, TTemperatureScale::kFahrenheit, "TempCompFallingF"},
          std::tuple{12.0f, TTemperatureScale::kFahrenheit, "TempCompRisingF"}}) {
        GetTemperatureScale().SetScale(scale);
        // Declared inside the loop body, so the scale is reset at the end of each pass before the
        // next one sets its own.
        const auto back = qScopeGuard([] { ResetTemperatureScale(); });
        tc.Slope->SetRealValue(slope);
        Open<TLiskoTempCompForm>({"Control Processes", "Temperature Compensation"}, {900, 760});
        Grab(name);
    }
}

TEST_F(LiskoPagesRender, TheBatteryTestCallbackAndAlarmPagesDraw)
{
    if (PageRenderDir().isEmpty())
        GTEST_SKIP() << "OVD_RENDER_DIR names no folder";
    Enable(QStringLiteral("LK-1"));
    // Opened before Online, to picture the alarm page with nothing known about the device.
    Open<TLiskoAlarmConfigurationForm>({"Alarm Configuration"}, {900, 700});
    Grab("AlarmsUnregistered");
    Online(true);
    TLiskoAlarms& alarms = *Rps->Alarms;
    // Codes 3, 11 and 15 get fitted positions 1 to 3, the last one inactive, so active and
    // inactive rows can be compared.
    for (const auto& [code, position, active] : {std::tuple{3, 1, true}, std::tuple{11, 2, true}, std::tuple{15, 3, false}}) {
        alarms.GetAlarmState(code).SetFittedPosition(position);
        alarms.GetAlarmState(code).ActiveObject->SetBooleanValue(active);
    }
    alarms.GetAlarmState(3).ThresholdObject->SetRealValue(58.5f);
    alarms.GetAlarmState(4).ThresholdObject->SetRealValue(56.0f);
    // Alarm 4 has 56.0 stored and 55.5 entered as a new value, so the picture includes a setting
    // with an unsaved edit.
    alarms.GetAlarmState(4).ThresholdObject->SetNewValueAsString(QStringLiteral("55.5"));
    Rps->NotifyValuesChanged();
    Open<TLiskoAlarmConfigurationForm>({"Alarm Configuration"}, {900, 700});
    Grab("AlarmsTall");
    // The same content in a panel 260 high instead of 700, to show how the page copes when there
    // is little room.
    Open<TLiskoAlarmConfigurationForm>({"Alarm Configuration"}, {900, 260});
    Grab("AlarmsShort");

    // The battery test: a discharge charted live, then cleared, in either scale.
    TLiskoBatteryTest& test = *Rps->BatteryTest;
    test.Enable->SetIntegerValue(255);
    test.State->SetIntegerValue(TLiskoBatteryTest::kActiveState);
    test.Duration->SetIntegerValue(120);
    test.TerminationVoltage->SetRealValue(44.0f);
    // Dates count in days, so 50.0 / 1440 is 50 minutes. The test appears to have been running for
    // that long out of its 120.
    test.StartTime = NowDateTime() - 50.0 / 1440;
    BatteryTemperature().SetRealValue(24.0f);
    TLiskoAnalogueChannels& channels = *Rps->AnalogueChannels;
    channels.GetChannel(TLiskoAnalogueChannels::acSystemBusVoltage).ValueObject->SetRealValue(48.0f);
    channels.GetChannel(TLiskoAnalogueChannels::acBoostBusCurrent).ValueObject->SetRealValue(-280.0f);
    // Eleven results, five minutes apart. The last has 52 - 50 * 0.08 = 48 V and -180 - 100 = -280
    // A, the same as the live channel values set above, so the curve runs on into the present
    // reading without a jump.
    for (int minute = 0; minute <= 50; minute += 5) {
        auto result = std::make_unique<TLiskoBatteryTestResult>();
        result->TimeStamp = test.StartTime + minute / 1440.0;
        result->FloatVoltage = 52.0f - minute * 0.08f;
        result->BoostBusCurrent = -180.0f - minute * 2;
        result->BatteryTemperature = 22.0f + minute * 0.05f;
        // The list takes over the result, so result is empty after this line.
        test.Results.push_back(std::move(result));
    }
    for (const auto& [scale, name] : {std::pair{TTemperatureScale::kCelsius, "BatteryTestC"},
                                      std::pair{TTemperatureScale::kFahrenheit, "BatteryTestF"}}) {
        GetTemperatureScale().SetScale(scale);
        const auto back = qScopeGuard([] { ResetTemperatureScale(); });
        Open<TLiskoBatteryTestForm>({"Control Processes", "Battery Test"}, {900, 760});
        // Sent after the page is open, so that the page itself receives the update before it is
        // drawn.
        Rps->NotifyValuesChanged();
        Grab(name);
    }
    test.State->SetIntegerValue(0);
    // The state has gone back to 0 first, so the page opened next shows neither a running test nor
    // old results.
    test.ClearResults();
    Open<TLiskoBatteryTestForm>({"Control Processes", "Battery Test"}, {900, 760});
    Rps->NotifyValuesChanged();
    Grab("BatteryTestCleared");

    // The callback's sheets, the alarm table with its list open, and the controller without callback.
    TLiskoCallBack& callBack = *Rps->CallBack;
    // The model text decides whether the callback is available: this one has it, and the one set
    // near the end does not.
    Rps->System->Model->SetStringValue(QStringLiteral("Lisko 27"));
    callBack.Enable->SetIntegerValue(1);
    callBack.PhoneNumber->SetStringValue(QStringLiteral("5550100"));
    // The two items are reached through their common editable base, so one loop can set both to 3.
    for (TEditableMibObject* setting : {callBack.RetryCount.get(), callBack.NumberOfAttempts.get()})
        setting->SetIntegerValue(3);
    callBack.RetryInterval->SetIntegerValue(5);
    callBack.AttemptInterval->SetIntegerValue(60);
    callBack.WaitForCarrierTimeout->SetIntegerValue(45);
    callBack.GetAlarmCheckObject(12)->SetBooleanValue(true);
    callBack.GetAlarmCheckObject(13)->SetBooleanValue(true);
    // Alarms 12 and 13 are stored as checked, while 3 only has a new value entered, so the table
    // shows stored and edited marks side by side.
    callBack.GetAlarmCheckObject(3)->SetNewValueAsString(QStringLiteral("True"));
    TLiskoCallbackForm& callback = Open<TLiskoCallbackForm>({"Control Processes", "Active Alarm Callback"}, {900, 760});
    Rps->NotifyValuesChanged();
    Grab("CallbackConfiguration");
    // The same page is used for the remaining pictures. Only its sheet or the model changes, so
    // the order of these steps matters.
    callback.PageControl->setCurrentIndex(TLiskoCallbackForm::kTableSheet);
    Grab("CallbackTable");
    Focus(callback.CallbackTable);
    // The mouse events go to the viewport, since that is the widget of a Qt table that receives
    // clicks on cells, and the rectangle is used in its coordinates.
    const QRect cell = callback.Grid->CellRect(1, 12);
    // Two separate clicks on the same cell, after which the list must be open. The check below
    // keeps the next picture from showing a closed list unnoticed.
    for (int click = 0; click < 2; ++click)
        QTest::mouseClick(callback.CallbackTable->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_TRUE(callback.Grid->IsOpen());
    Grab("CallbackTableListOpen");
    // Sent to the combo box, not to the table, and before the model changes, so that the next
    // picture is not begun with the list in use.
    QTest::keyClick(callback.TableComboBox, Qt::Key_Escape);
    // Enable, phone number and check marks all stay as they were, so the pictures that follow
    // differ through the model alone.
    Rps->System->Model->SetStringValue(QStringLiteral("Lisko 29"));
    Rps->NotifyValuesChanged();
    Grab("CallbackTableNotAvailable");
    callback.PageControl->setCurrentIndex(TLiskoCallbackForm::kConfigurationSheet);
    Grab("CallbackConfigurationNotAvailable");
}

}  // namespace
}  // namespace ovd::test
