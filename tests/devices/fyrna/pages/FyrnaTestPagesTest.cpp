// The Fyrna battery-test and discharge-test pages on a registered release-3 device: the live chart
// of a running test from the element's samples (time and current axes, skipped values, reload when
// out of step), lock-out and last-test texts, guarded and confirmed commands, the discharge tables
// and the tab kept in the form state.

#include "FyrnaPagesWorld.h"

#include "app/controls/OurComboBox.h"
#include "core/Reader.h"
#include "core/TemperatureScale.h"
#include "core/Writer.h"
#include "devices/fyrna/FyrnaDischargeTestElement.h"
#include "devices/fyrna/FyrnaFunction.h"
#include "devices/fyrna/FyrnaSimpleBatteryTestElement.h"
#include "devices/fyrna/pages/FyrnaBatteryTestFrm.h"
#include "devices/fyrna/pages/FyrnaDischargeTestFrm.h"
#include "devices/fyrna/pages/FyrnaTestGraph.h"
#include "mib/MibObject.h"

#include <QCategoryAxis>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QValueAxis>
#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace ovd::test {
namespace {

// Drives two test pages and their chart by writing values straight into a device's objects and
// then reading the widgets' texts, hints and enabled states. Most tests bring a device online, set
// a test's enable and state objects, open a page and announce the change, because the widgets are
// checked only after the page has been told. Chart samples take their own path: the values are
// stored first and AddSample then takes them from the objects. Times on the device are seconds
// counted from kStartTime, while the chart's horizontal axis is in days.
constexpr int kStartTime = 1000;
using TBt = TFyrnaSimpleBatteryTestElement;
using TDt = TFyrnaDischargeTestElement;

double AxisMinutes(const QAbstractAxis* axis)
{
    // The axis maximum is in days, so 1440 minutes per day turns it into minutes: a maximum of
    // 33/1440 gives 33. The cast is unchecked, so the argument must really be a category axis.
    return static_cast<const QCategoryAxis*>(axis)->max() * 1440;
}

class FyrnaTestPages : public FyrnaPagesWorld {
protected:
    // The sampled values as the device holds them.
    TMibObject* Sampled(TFyrna& rps, const char* name)
    {
        return rps.GetRealTimeObject(MibObjectClassOf<TMibObject>(), QString::fromLatin1(name));
    }
    // A sample the test's own poll brings at that minute of the test.
    void Sample(TFyrna& rps, TFyrnaBatteryTest& test, int minute, float volts, float amps, float celsius)
    {
        // The device's clock is moved, not the elapsed time: minute 10 stores 1000 + 600 = 1600,
        // and the test's age is that value less the start time.
        SetInteger(test.Object(TFyrnaTimedFunction::tfSecondsOn), kStartTime + 60 * minute);
        Sampled(rps, "rana-System-Voltage")->SetRealValue(volts);
        Sampled(rps, "rana-Battery-Current")->SetRealValue(amps);
        Sampled(rps, "rana-Battery-Temperature")->SetRealValue(celsius);
        // This has to come last, since the sample is made from what the objects hold at this
        // moment. An observing page hears of it without a NotifyValuesChanged.
        test.AddSample();
    }
    // Enabled and running since kStartTime.
    void Running(TFyrna& rps, TFyrnaBatteryTest& test)
    {
        SetInteger(test.EnableObject(), kFyrnaEnabled);
        SetInteger(test.StateObject(), kFyrnaProcessActive);
        SetInteger(test.Object(TFyrnaTimedFunction::tfStartTime), kStartTime);
        // The enable, state and start-time objects are all set before anyone is told, so an open
        // page refreshes from a complete picture of a running test. The start itself is announced
        // separately afterwards.
        rps.NotifyValuesChanged();
        test.ProcessStarted();
    }
};

TEST_F(FyrnaTestPages, ABatteryTestIsChartedLiveAndReloadedWhenTheChartFallsOutOfStep)
{
    TFyrna& rps = Online();
    TBt& bt = *rps.BatteryTest;
    SetInteger(bt.EnableObject(), kFyrnaEnabled);
    SetInteger(bt.StateObject(), 0);
    // The page is opened while the test is idle, so what follows shows an open page picking up the
    // start and each later sample by itself.
    auto& page = Open<TFyrnaBatteryTestForm>({kProcesses, "Battery Test"});
    TFyrnaTestGraph& graph = *page.Graph;
    Running(rps, bt);
    EXPECT_EQ(page.StatusText->text(), "Active");
    EXPECT_EQ(page.ElapsedtimeStaticText->text(), "0");
    // These interfaces have no test duration: the shortest axis, growing with the test.
    EXPECT_NEAR(AxisMinutes(graph.BottomAxis), 20.1, 1e-6);

    Sample(rps, bt, 10, 53.2f, -40, 21);
    Sample(rps, bt, 20, 52.1f, -120, 22);
    Sample(rps, bt, 30, 51.456f, -250, 23);
    EXPECT_EQ(graph.BusVoltageSeries->count(), 3);
    // With no known duration the axis ends a tenth beyond the newest sample: 30 minutes gives 33,
    // and the last sample below, at 50 minutes, gives 55.
    EXPECT_NEAR(AxisMinutes(graph.BottomAxis), 33, 1e-6);
    EXPECT_EQ(graph.BottomAxis->categoriesLabels().last(), "0:33");
    // Points are placed at a fraction of a day, here 30/1440, and the current changes sign: -250 A
    // is plotted at 250. The text beside the chart keeps the device's sign and reads "-250".
    EXPECT_EQ(graph.BatteryCurrentSeries->at(2), QPointF(30.0 / 1440, 250)) << "discharge shown upwards";
    EXPECT_EQ(graph.RightAxis->max(), 300);
    EXPECT_EQ(graph.BusVoltageStaticText->text(), "51.46");
    EXPECT_EQ(graph.BatteryCurrentStatictext->text(), "-250");
    EXPECT_EQ(graph.BatteryTempStaticText->text(), "23");
    EXPECT_EQ(page.ElapsedtimeStaticText->text(), "30");

    // A value that is not a number leaves its series alone and reads "N/A".
    Sample(rps, bt, 31, std::numeric_limits<float>::quiet_NaN(), -100, 23);
    // The voltage is skipped and the current is still added, so from here on the two series differ
    // in length, 3 against 4. Their points can no longer be paired by index.
    EXPECT_EQ(graph.BusVoltageSeries->count(), 3);
    EXPECT_EQ(graph.BatteryCurrentSeries->count(), 4);
    EXPECT_EQ(graph.BusVoltageStaticText->text(), "N/A");

    // Two samples the page did not hear: the next one reloads the whole chart.
    rps.RemoveObserver(&page);
    Sample(rps, bt, 32, 50, -90, 23);
    Sample(rps, bt, 33, 50, -90, 23);
    rps.AddObserver(&page);
    EXPECT_EQ(graph.BatteryCurrentSeries->count(), 4);
    Sample(rps, bt, 50, 49, -80, 24);
    // Seven results exist, at minutes 10, 20, 30, 31, 32, 33 and 50. Simply appending the newest
    // would have given 5 points; 7 proves that the missed ones were fetched too.
    EXPECT_EQ(graph.BatteryCurrentSeries->count(), 7);
    // One fewer than the currents, because a reload skips the NaN voltage of minute 31 just as
    // live charting did.
    EXPECT_EQ(graph.BusVoltageSeries->count(), 6);
    EXPECT_NEAR(AxisMinutes(graph.BottomAxis), 55, 1e-6);
    EXPECT_EQ(graph.RightAxis->max(), 300) << "never shrinks";

    // The test over: the chart stays, the value texts go back to "N/A".
    SetInteger(bt.StateObject(), 0);
    rps.NotifyValuesChanged();
    EXPECT_EQ(graph.BatteryCurrentSeries->count(), 7);
    EXPECT_EQ(graph.BatteryCurrentStatictext->text(), "N/A");
    EXPECT_EQ(page.ElapsedtimeStaticText->text(), "N/A");
}

TEST_F(FyrnaTestPages, TheTimeAxisOfAKnownDurationEndsAtTheNextTenthOfIt)
{
    TFyrna& rps = Online();
    TBt& bt = *rps.BatteryTest;
    Running(rps, bt);
    // A 120-minute test.
    TFyrnaTestGraph graph(nullptr, [] { return 120.0 / 1440; });
    graph.LoadChart(bt);
    EXPECT_NEAR(AxisMinutes(graph.BottomAxis), 20.1, 1e-6) << "no samples";
    Sample(rps, bt, 10, 53, -10, 20);
    Sample(rps, bt, 30, 53, -10, 20);
    graph.LoadChart(bt);
    // The newest sample, at 30 minutes, is 0.25 of the 120. The next tenth is 0.3, and 0.3 of 120
    // is 36.
    EXPECT_NEAR(AxisMinutes(graph.BottomAxis), 36, 1e-6);
    Sample(rps, bt, 40, 53, -10, 20);
    // Only the newest result is handed over, so this is the live path rather than a reload. 40 of
    // 120 minutes is 0.33, which moves the axis end up to 0.4.
    graph.Sample(bt, bt.GetResult(bt.GetResultCount() - 1));
    EXPECT_NEAR(AxisMinutes(graph.BottomAxis), 48, 1e-6) << "0.4 of 120 minutes";
    EXPECT_EQ(graph.BusVoltageSeries->count(), 3);
    const QStringList labels = graph.BottomAxis->categoriesLabels();
    // Ten equal steps need eleven labels. With the end at 48 minutes a step is 4.8, so label 5
    // falls on 24 minutes and reads "0:24".
    ASSERT_EQ(labels.size(), 11);
    EXPECT_EQ(labels.first(), "0:00");
    EXPECT_EQ(labels[5], "0:24");
    EXPECT_EQ(labels.last(), "0:48");
}

TEST_F(FyrnaTestPages, TheBatteryPageShowsLockoutAndLastTestAndClearsAFailedAlarmWhenConfirmed)
{
    TFyrna& rps = Online();
    rps.Registered = false;
    auto& page = Open<TFyrnaBatteryTestForm>({kProcesses, "Battery Test"});
    rps.NotifyValuesChanged();
    EXPECT_EQ(page.StatusText->text(), "Unknown");
    for (QLabel* text : {page.LockoutRemainingStaticText, page.LastResultStaticText, page.FloatVoltageStaticText,
                         page.Graph->BusVoltageStaticText})
        EXPECT_EQ(text->text(), "?");
    // isVisibleTo asks whether the label would show if the page did, so the answer does not depend
    // on the page itself being on screen.
    EXPECT_TRUE(page.UnknownStaticText1->isVisibleTo(&page));

    rps.Registered = true;
    TBt& bt = *rps.BatteryTest;
    SetInteger(bt.EnableObject(), kFyrnaEnabled);
    SetInteger(bt.StateObject(), 0);
    SetInteger(bt.Object(TBt::btControlAllowed), 1);
    Poll(rps, {{bt.Object(TBt::btLockoutTime), "0"},
               {bt.Object(TBt::btLockoutTimeRemaining), "0"},
               {bt.Object(TBt::btTerminationVoltage), "46"}});
    EXPECT_FALSE(page.UnknownStaticText1->isVisibleTo(&page));
    EXPECT_EQ(page.LockoutRemainingStaticText->text(), "N/A");
    EXPECT_EQ(page.LastResultStaticText->text(), "?") << "no test has run";
    EXPECT_EQ(Hint(page.StartButton), "Start Battery Test.");

    // 11130 seconds is 3 hours, 5 minutes and 30 seconds. The text is in hours and minutes, and
    // the spare 30 seconds are dropped, not rounded up to "3:06".
    Poll(rps, {{bt.Object(TBt::btLockoutTimeRemaining), QString::number(3 * 3600 + 5 * 60 + 30)}});
    EXPECT_EQ(page.LockoutRemainingStaticText->text(), "3:05");
    EXPECT_EQ(Hint(page.StartButton), "Cannot start a battery test because it is locked.");
    // The lock-out is lifted before the next case, so that the hint there can only come from the
    // running discharge test.
    Poll(rps, {{bt.Object(TBt::btLockoutTimeRemaining), "0"}});

    // The discharge test running holds the battery test.
    TDt& dt = *rps.DischargeTest;
    SetInteger(dt.EnableObject(), kFyrnaEnabled);
    SetInteger(dt.StateObject(), kFyrnaProcessActive);
    rps.NotifyValuesChanged();
    EXPECT_FALSE(page.StartButton->isEnabled());
    EXPECT_EQ(Hint(page.StartButton), "Cannot start a battery test because it is unavailable.");
    SetInteger(dt.StateObject(), 0);

    SetInteger(bt.Object(TBt::btFail), 1);
    SetInteger(bt.Object(TBt::btFailState), 1);
    // The duration arrives in seconds and is shown in whole minutes, 1800 becoming "30". The end
    // voltage is shown with two decimals, 46.5 becoming "46.50".
    Poll(rps, {{bt.Object(TBt::btLastDuration), "1800"}, {bt.Object(TBt::btEndVoltage), "46.5"}});
    EXPECT_EQ(page.LastResultStaticText->text(), "Failed");
    EXPECT_EQ(page.EndVoltageStaticText->text(), "46.50");
    EXPECT_EQ(page.TestDurationStaticText->text(), "30");
    ASSERT_TRUE(page.ClearAlarmBtn->isEnabled());

    QString question;
    // The answer is arranged before the click because the confirmation is modal: it opens during
    // click(), and the test's next line is reached only after it has been answered.
    AnswerModal([&](QWidget* box) { question = AnswerBox(box, "Yes"); });
    page.ClearAlarmBtn->click();
    EXPECT_EQ(question, "Clear battery test failed alarm?");
    EXPECT_EQ(bt.Object(TBt::btFailState)->GetIntegerValue(), 2);
    // Confirming only queues the command. The fail state already reads 2 here, while the pending
    // flag keeps the button disabled against a second request.
    EXPECT_TRUE(bt.IsSetFlagPending());
    EXPECT_FALSE(page.ClearAlarmBtn->isEnabled()) << "until the flag is written";

    // Confirmed Start starts the test; an edited duration first holds it.
    Panel->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Panel.get())) << "back from the box";
    // The edited item here is the termination voltage. Typing needs the keyboard focus, hence the
    // wait for the panel to become active again after the box closed.
    Type(page.TerminationVoltageEdit, "44");
    EXPECT_EQ(Hint(page.StartButton),
              "Cannot start a battery test because some of it's configuration items have been edited.");
    // Withdrawing the pending edit, rather than typing 46 back, removes the reason that held
    // Start. The page learns of it through the notification that follows.
    dynamic_cast<TEditableMibObject*>(bt.Object(TBt::btTerminationVoltage))->CancelChange();
    rps.NotifyValuesChanged();
    AnswerModal([&](QWidget* box) { question = AnswerBox(box, "Yes"); });
    page.StartButton->click();
    EXPECT_EQ(question, "Start battery test?");
    EXPECT_TRUE(bt.IsStarting());
}

TEST_F(FyrnaTestPages, TheDischargeTablesShowEveryPointAndAcceptOnlyADifferentValidTable)
{
    TFyrna& rps = Online();
    TDt& dt = *rps.DischargeTest;
    ASSERT_TRUE(dt.IsSupported());
    SetInteger(dt.EnableObject(), kFyrnaEnabled);
    SetInteger(dt.StateObject(), 0);
    SetInteger(dt.Object(TDt::dtControlAllowed), 1);
    TMibObject* points = rps.GetConfigObject(MibObjectClassOf<TMibObject>(), QStringLiteral("cb-Num-Of-Points"));
    SetInteger(points, 2);
    // The loop below indexes entries 0 and 1, so the element must have taken up the new point
    // count before it runs.
    ASSERT_EQ(dt.GetPointCount(), 2);
    // Row 0 gets 2.10 V and 100 % in the battery table against 2.05 V and 100 % in the discharge
    // table; row 1 gets 2.00 V and 80 % against 1.95 V and 80 %. Capacities agree while voltages
    // differ by 0.05 V.
    for (int i = 0; i < 2; ++i) {
        dt.GetBatteryEntry(i).CellVoltage->SetRealValue(2.1f - 0.1f * i);
        dt.GetBatteryEntry(i).PercentageCapacity->SetRealValue(100.0f - 20 * i);
        dt.GetDischargeEntry(i).CellVoltage->SetRealValue(2.05f - 0.1f * i);
        dt.GetDischargeEntry(i).CellCapacity->SetRealValue(100.0f - 20 * i);
    }
    auto& page = Open<TFyrnaDischargeTestForm>({kProcesses, "Discharge Test"});
    rps.NotifyValuesChanged();
    QTableWidget& table = *page.TestTable;
    ASSERT_EQ(table.rowCount(), 2) << "one row per point";
    // Column 0 is the point's number counted from one, so the second row, index 1, reads "2".
    // Columns 1 and 2 hold the configured battery table, 3 and 4 the measured discharge table.
    EXPECT_EQ(table.item(1, 0)->text(), "2");
    EXPECT_EQ(table.item(0, 1)->text(), "2.10");
    EXPECT_EQ(table.item(1, 2)->text(), dt.GetBatteryEntry(1).PercentageCapacity->GetValueAsString());
    // The measured voltage is expected in the format of the configured voltage's spec, so both
    // voltage columns read alike.
    EXPECT_EQ(table.item(0, 3)->text(),
              dt.GetBatteryEntry(0).CellVoltage->GetSpec()->FormatReal(dt.GetDischargeEntry(0).CellVoltage->GetRealValue()));
    EXPECT_TRUE(table.horizontalHeaderItem(4)->text().endsWith("Capacity (%)"));
    EXPECT_TRUE(page.CanEdit());

    // Invalid, then valid but equal to the configuration: Accept held, the second with no reason.
    EXPECT_EQ(Hint(page.AcceptTestBtn), "Cannot accept test results because valid test results have not been obtained.");
    SetInteger(dt.Object(TDt::dtValidTest), 1);
    rps.NotifyValuesChanged();
    EXPECT_EQ(page.LastResultStaticText->text(), "Valid");
    // The tables count as equal although each row's voltages are 0.05 V apart; the capacities, 100
    // and 80, match.
    EXPECT_TRUE(page.TablesEqual());
    EXPECT_FALSE(page.AcceptTestBtn->isEnabled());
    EXPECT_EQ(Hint(page.AcceptTestBtn), "");

    // Changing one capacity from 80 to 75 is enough to make the tables differ and release Accept.
    dt.GetDischargeEntry(1).CellCapacity->SetRealValue(75);
    rps.NotifyValuesChanged();
    ASSERT_TRUE(page.AcceptTestBtn->isEnabled());
    EXPECT_EQ(Hint(page.AcceptTestBtn), "Accept Test Results.");
    QString question;
    AnswerModal([&](QWidget* box) { question = AnswerBox(box, "Yes"); });
    page.AcceptTestBtn->click();
    EXPECT_EQ(question, "Accept discharge test results?");
    EXPECT_TRUE(dt.IsAcceptPending());
    EXPECT_FALSE(page.AcceptTestBtn->isEnabled());

    // While it runs column 4 counts the amp-hours drawn, and the battery test is held.
    SetInteger(dt.StateObject(), kFyrnaProcessActive);
    rps.NotifyValuesChanged();
    EXPECT_TRUE(table.horizontalHeaderItem(4)->text().endsWith("Discharged (Ah)"));
    EXPECT_EQ(Hint(page.AcceptTestBtn), "Cannot accept test results because the discharge test is active.");
    // The discharge test is stopped before the battery test is set running, so that the Start hint
    // below names the other test as the obstacle and not this page's own.
    SetInteger(dt.StateObject(), 0);
    SetInteger(rps.BatteryTest->EnableObject(), kFyrnaEnabled);
    SetInteger(rps.BatteryTest->StateObject(), kFyrnaProcessActive);
    rps.NotifyValuesChanged();
    EXPECT_TRUE(table.horizontalHeaderItem(4)->text().endsWith("Capacity (%)"));
    EXPECT_EQ(Hint(page.StartButton), "Cannot start a discharge test because it is unavailable.");
}

TEST_F(FyrnaTestPages, ADeviceWithoutTheDischargeTestRefusesEveryDischargeAction)
{
    // With these arguments the device comes up without the discharge test, so the page has no
    // values to show and each button has to explain that the function is not installed.
    TFyrna& rps = Online(130, 40);
    auto& page = Open<TFyrnaDischargeTestForm>({kProcesses, "Discharge Test"});
    rps.NotifyValuesChanged();
    EXPECT_EQ(page.LastResultStaticText->text(), "Unknown");
    EXPECT_EQ(page.DeviationStaticText->text(), "?");
    EXPECT_EQ(page.StartVoltageStaticText->text(), "?");
    EXPECT_EQ(page.TestTable->rowCount(), 0);
    EXPECT_FALSE(page.CanEdit());
    EXPECT_FALSE(page.EnabledComboBox->isEnabled());
    const std::pair<QPushButton*, const char*> refused[] = {
        {page.StartButton, "Cannot start a discharge test because the function is not installed."},
        {page.StopButton, "Cannot stop a discharge test because the function is not installed."},
        {page.AcceptTestBtn, "Cannot accept test results because the discharge test function is not installed."},
        {page.ClearAlarmBtn,
         "Cannot clear discharge test finished alarm because the discharge test function is not installed."},
    };
    for (const auto& [button, hint] : refused) {
        // The hint is streamed into the message so that a failure inside the loop tells which of
        // the four buttons it concerns.
        EXPECT_FALSE(button->isEnabled()) << hint;
        EXPECT_EQ(Hint(button), hint);
    }
}

TEST_F(FyrnaTestPages, EachTestPageKeepsItsTabInItsFormState)
{
    TFyrna& rps = Online();
    // The list's type is spelled out because the two pointers are of different classes, and a
    // braced list of mixed types cannot be deduced.
    for (TFyrnaBatteryTest* test : std::initializer_list<TFyrnaBatteryTest*>{rps.BatteryTest, rps.DischargeTest}) {
        SetInteger(test->EnableObject(), kFyrnaEnabled);
        SetInteger(test->StateObject(), 0);
    }
    // Takes a page's state through its stored form: written to bytes, its class name read back,
    // and a new state object created from that name and the remaining bytes. A null result means
    // that no state could be created for the name.
    const auto roundTrip = [](TRPSForm& page, const char* className) -> std::unique_ptr<TRpsFormState> {
        QByteArray bytes;
        {
            // The writer lives in its own scope, so it is finished and gone before a reader is put
            // on the same bytes.
            TWriter writer(bytes);
            page.CreateFormState()->SaveToWriter(writer);
        }
        TReader reader(bytes);
        // The class name leads the stream and has to be consumed before the state reads its own
        // data. EXPECT is used because a fatal ASSERT cannot stand in a function that returns a
        // value.
        EXPECT_EQ(reader.ReadIdent(), className);
        return CreateRpsFormState(reader, className);
    };
    auto& battery = Open<TFyrnaBatteryTestForm>({kProcesses, "Battery Test"});
    battery.PageControl1->setCurrentIndex(2);
    std::unique_ptr<TRpsFormState> state = roundTrip(battery, "TFyrnaBatteryTestFormState");
    ASSERT_NE(state, nullptr) << "registered with the node";
    auto& again = Open<TFyrnaBatteryTestForm>({kProcesses, "Battery Test"});
    // A new page opens on its first tab, which shows that the tab 2 seen next comes from the
    // applied state and was not left over from the earlier page.
    EXPECT_EQ(again.PageControl1->currentIndex(), 0);
    again.ApplyFormState(*state);
    EXPECT_EQ(again.PageControl1->currentIndex(), 2);
    again.ApplyFormState(TFyrnaBatteryTestFormState(3));
    EXPECT_EQ(again.PageControl1->currentIndex(), 2) << "other values change nothing";

    auto& discharge = Open<TFyrnaDischargeTestForm>({kProcesses, "Discharge Test"});
    discharge.PageControl1->setCurrentIndex(1);
    state = roundTrip(discharge, "TFyrnaDischargeTestFormState");
    ASSERT_NE(state, nullptr);
    auto& second = Open<TFyrnaDischargeTestForm>({kProcesses, "Discharge Test"});
    second.ApplyFormState(*state);
    EXPECT_EQ(second.PageControl1->currentIndex(), 1);
    EXPECT_EQ(second.PageControl1->tabText(2), "Discharge");
}

TEST_F(FyrnaTestPages, TheAxisTitlesAndTheTemperatureAxisFollowTheTemperatureScale)
{
    TFyrna& rps = Online();
    SetInteger(rps.BatteryTest->EnableObject(), kFyrnaEnabled);
    SetInteger(rps.BatteryTest->StateObject(), 0);
    struct TCase {
        std::uint8_t Scale;
        const char* Left;
        const char* Right;
        bool TemperatureOnRight;
        const char* Units;
    };
    // The unit is the scale's: Fahrenheit temperatures are charted in degrees Fahrenheit.
    const TCase cases[] = {
        {TTemperatureScale::kCelsius, "Volts         \u00B0C", "Amps (-ve)", false, "(\u00B0C)"},
        {TTemperatureScale::kFahrenheit, "Volts", "Amps (-ve)     \u00B0F", true, "(\u00B0F)"},
    };
    for (const TCase& c : cases) {
        // The scale is shared by the whole program and is set before the page is opened, so each
        // case checks a page built under its own scale.
        GetTemperatureScale().SetScale(c.Scale);
        auto& page = Open<TFyrnaBatteryTestForm>({kProcesses, "Battery Test"});
        const TFyrnaTestGraph& graph = *page.Graph;
        // The literals hold the degree sign as UTF-8, hence fromUtf8. The scale is cast to int for
        // the message because a uint8_t would be printed as a character.
        EXPECT_EQ(graph.LeftAxis->titleText(), QString::fromUtf8(c.Left)) << int(c.Scale);
        EXPECT_EQ(graph.RightAxis->titleText(), QString::fromUtf8(c.Right)) << int(c.Scale);
        const QList<QAbstractAxis*> axes = graph.BatteryTemperatureSeries->attachedAxes();
        EXPECT_EQ(axes.contains(graph.RightAxis), c.TemperatureOnRight) << int(c.Scale);
        // Together with the check above, this requires the temperature series to be attached to
        // exactly one of the two vertical axes; attached to both, it would be tied to two
        // different ranges.
        EXPECT_EQ(axes.contains(graph.LeftAxis), !c.TemperatureOnRight) << int(c.Scale);
        EXPECT_EQ(graph.BatteryTempUnits->text(), QString::fromUtf8(c.Units));
    }
}

}  // namespace
}  // namespace ovd::test
