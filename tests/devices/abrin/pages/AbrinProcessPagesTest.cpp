// The Abrin control-process pages on their nodes below "Control Processes": every page before and
// after registration, the manual equalise and fast charge buttons' rules with their hints, a
// confirmed start, the elapsed time and offset, the LVD state text and chart, and longer texts. The
// pages the Abrin shares with the Belko, the control summary among them, are tested over both
// models in tests/devices/mini/pages. With OVD_RENDER_DIR set the pages are also saved there as pictures.

#include "AbrinPagesWorld.h"
#include "../../mini/pages/MiniProcessPagesFixture.h"
#include "../../../i18n/forms/LongTexts.h"
#include "../../../app/browser/ModalAnswer.h"

#include "app/controls/LedSpeedButtonState.h"
#include "app/controls/OurComboBox.h"
#include "app/controls/OurSpeedButton.h"
#include "core/TemperatureScale.h"
#include "devices/abrin/pages/AbrinProcessFrm.h"
#include "i18n/forms/HelpContext.h"
#include "mib/MibObjectSpec.h"

#include <QChartView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QTest>
#include <QValueAxis>

#include <gtest/gtest.h>
#include <limits>

namespace ovd::test {
namespace {

// The tests feed device values through Poll and then read the texts, hints, buttons and chart
// series of an open page. A Poll is enough to bring the page up to date, but a field set directly,
// such as Registered or StartPending, shows only after NotifyValuesChanged. Pages are opened by
// caption on a device that starts registered and online. Expected times and voltages follow from
// the polled numbers.
constexpr int kActive = 30;
// In this state an enabled fast charge counts as pending while its start time is 0, and as
// suspended once it has one.
constexpr int kRunning = 32;
constexpr int kMainsFailSlot = 8;
constexpr int kAllRectifiersFailedSlot = 15;
// The captions find the pages and, with the spaces taken out, name the pictures, as in
// "ManualEqualise-Registered".
const char* const kPages[] = {"Manual Equalise", "Fast Charge", "Temperature Compensation",
                              "Battery Current Limit", "Active Voltage Control", "LVD"};

class AbrinProcessPagesTest : public MiniProcessPagesFixture<AbrinPagesWorld, ovd::TAbrinNode> {
protected:
    AbrinProcessPagesTest() : MiniProcessPagesFixture("AbrinProcess") {}
    TMibObject* SlotActive(int slot) { return Rps->AlarmElement->GetAlarmState(slot).Active; }
};

// Returns a list that can be compared with a braced one in a single check; QPointF equality allows
// for small rounding differences.
QList<QPointF> PointsOf(const QLineSeries* series)
{
    return series->points();
}

TEST_F(AbrinProcessPagesTest, EveryPageShowsQuestionMarksUntilRegisteredThenItsStateAndValues)
{
    TTestAbrin& rps = Online();
    // The list type is spelled out because the six pointers have different classes and only their
    // common base lets one loop enable them all.
    for (TAbrinControlElement* process : std::initializer_list<TAbrinControlElement*>{
             rps.ManualEqualise.get(), rps.FastCharge.get(), rps.TemperatureCompensation.get(),
             rps.BatteryCurrentLimit.get(), rps.ActiveVoltageControl.get(), rps.LowVoltsDisconnect.get()})
        Poll({{process->EnableObject, QString::number(kEnabled)}});
    Poll({{rps.Voltages->FloatVoltage, "54"}, {rps.Voltages->BusVoltage, "53.5"}});
    for (const char* caption : kPages) {
        SCOPED_TRACE(caption);
        // Needed in every round, since the round before left the device registered.
        rps.Registered = false;
        auto& page = Open<TAbrinProcessForm>(caption);
        rps.NotifyValuesChanged();
        ExpectUnknownUntilRegistered(page, 2);
        Render(page, QString::fromLatin1(caption).remove(QLatin1Char(' ')) + QStringLiteral("-Unregistered"));

        rps.Registered = true;
        rps.NotifyValuesChanged();
        // The text differs from process to process, so the check is only that the state is now
        // known.
        EXPECT_NE(page.StatusText->text(), "Unknown");
        Render(page, QString::fromLatin1(caption).remove(QLatin1Char(' ')) + QStringLiteral("-Registered"));
        ExpectEnabledSwitchAndWayBack(page);
    }
}

TEST_F(AbrinProcessPagesTest, ManualEqualiseButtonsFollowTheirRulesWithTheirHints)
{
    struct Case {
        const char* Name;
        int Enable;
        int State;
        int Alarm;  // an active alarm slot, 0 for none
        bool EditedDuration;
        bool StartPending;
        // The hints also give the expected button states: a button is enabled only where its hint
        // is the plain start or stop text.
        const char* StartHint;
        const char* StopHint;
    };
    const char* const kStart = "Start Manual Equalise.";
    const char* const kStop = "Stop Manual Equalise.";
    // Every other row differs from "idle" in a single input, so a changed hint points to the one
    // rule behind it.
    const Case cases[] = {
        {"disabled", kDisabled, 0, 0, false, false, "Cannot start manual equalise because it is disabled.",
         "Cannot stop manual equalise because it is not active."},
        {"idle", kEnabled, 0, 0, false, false, kStart, "Cannot stop manual equalise because it is not active."},
        {"active", kEnabled, kActive, 0, false, false, "Cannot start manual equalise because it is already active.",
         kStop},
        {"mains fail", kEnabled, 0, kMainsFailSlot, false, false,
         "Cannot start manual equalise because there is a mains fail alarm.",
         "Cannot stop manual equalise because it is not active."},
        {"rectifiers failed", kEnabled, 0, kAllRectifiersFailedSlot, false, false,
         "Cannot start manual equalise because all rectifiers are in Rectifier Fail.",
         "Cannot stop manual equalise because it is not active."},
        {"edited", kEnabled, 0, 0, true, false,
         "Cannot start manual equalise because some of it's configuration items have been edited.",
         "Cannot stop manual equalise because it is not active."},
        {"starting", kEnabled, 0, 0, false, true, "", ""},
    };
    TTestAbrin& rps = Online();
    TAbrinManualEqualise& me = *rps.ManualEqualise;
    auto& page = Open<TAbrinManualEqualiseForm>("Manual Equalise");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // One page serves all rows, so each round polls every input again. Both alarm slots are
        // written each time: the mains fail row sends 1 to slot 8 and 0 to slot 15, which also
        // clears what an earlier row raised.
        Poll({{me.EnableObject, QString::number(c.Enable)}, {me.StateObject, QString::number(c.State)},
              {me.Duration, "60"}, {SlotActive(kMainsFailSlot), QString::number(c.Alarm == kMainsFailSlot)},
              {SlotActive(kAllRectifiersFailedSlot), QString::number(c.Alarm == kAllRectifiersFailedSlot)}});
        me.StartPending = c.StartPending;
        // Typing 30 over the polled 60 leaves an edit pending, which is what blocks the start.
        if (c.EditedDuration)
            Type(page.DurationValue, "30");
        // StartPending was set directly and not polled, so the page has to be told.
        rps.NotifyValuesChanged();
        EXPECT_EQ(page.StartButton->toolTip(), QString::fromLatin1(c.StartHint));
        // In the "starting" row both hints are empty, so both buttons must be disabled.
        EXPECT_EQ(page.StartButton->isEnabled(), QString::fromLatin1(c.StartHint) == kStart);
        EXPECT_EQ(page.StopButton->toolTip(), QString::fromLatin1(c.StopHint));
        EXPECT_EQ(page.StopButton->isEnabled(), QString::fromLatin1(c.StopHint) == kStop);
        // The pending edit is dropped before the next row, which would otherwise still be refused
        // as edited.
        if (auto* duration = dynamic_cast<TEditableMibObject*>(me.Duration); duration && c.EditedDuration)
            duration->CancelChange();
        me.StartPending = false;
    }
}

TEST_F(AbrinProcessPagesTest, AConfirmedStartCallsTheElementAndADeclinedOneDoesNot)
{
    TTestAbrin& rps = Online();
    TAbrinManualEqualise& me = *rps.ManualEqualise;
    Poll({{me.EnableObject, QString::number(kEnabled)}, {me.StateObject, "0"}, {me.Duration, "60"}});
    auto& page = Open<TAbrinManualEqualiseForm>("Manual Equalise");
    // click() does nothing on a disabled button, so without this check the declined start below
    // would prove nothing.
    ASSERT_TRUE(page.StartButton->isEnabled());
    QStringList question;
    // The answer is arranged before the click, because the click itself opens the question.
    AnswerNextModal(QStringLiteral("No"), &question);
    page.StartButton->click();
    ASSERT_EQ(question.size(), 1);
    EXPECT_TRUE(question[0].contains("Start manual equalise")) << question[0].toStdString();
    EXPECT_FALSE(me.StartPending);
    AnswerNextModal(QStringLiteral("Yes"));
    page.StartButton->click();
    EXPECT_TRUE(me.StartPending);
    // The page shows the start without a poll or a notification from the test.
    EXPECT_EQ(page.StatusText->text(), "Starting");
    EXPECT_FALSE(page.StartButton->isEnabled());
    EXPECT_EQ(page.StartButton->toolTip(), "");
}

TEST_F(AbrinProcessPagesTest, ElapsedTimeAndOffsetWhileActiveNeverNegative)
{
    TTestAbrin& rps = Online();
    TAbrinManualEqualise& me = *rps.ManualEqualise;
    auto& page = Open<TAbrinManualEqualiseForm>("Manual Equalise");
    // The start time and seconds counter are already set while the state is idle, so the zeros
    // below come from the state and not from missing values.
    Poll({{me.EnableObject, QString::number(kEnabled)}, {me.StateObject, "0"}, {rps.Voltages->FloatVoltage, "54"},
          {me.Voltage, "56.5"}, {rps.System->SecondsOn, "7385"}, {me.StartTime, "100"}});
    EXPECT_EQ(page.ElapsedTimeValue->text(), "0:00");
    EXPECT_EQ(page.OffSetVoltageValue->text(), FloatFormat(0));
    Poll({{me.StateObject, QString::number(kActive)}});
    // 7385 − 100 = 7285 seconds, which is 121 minutes and 25 seconds; the minutes do not roll over
    // into hours.
    EXPECT_EQ(page.ElapsedTimeValue->text(), "121:25");
    // The manual equalise voltage less the float voltage: 56.5 − 54 = 2.5.
    EXPECT_EQ(page.OffSetVoltageValue->text(), FloatFormat(2.5f));
    // After a device restart the counter is below a start time not yet read again.
    Poll({{rps.System->SecondsOn, "20"}});
    // 20 − 100 would be −80 seconds; the page shows zero instead.
    EXPECT_EQ(page.ElapsedTimeValue->text(), "0:00");
}

TEST_F(AbrinProcessPagesTest, FastChargeRunningButNotStartedCannotBeStopped)
{
    TTestAbrin& rps = Online();
    TAbrinFastCharge& fc = *rps.FastCharge;
    auto& page = Open<TAbrinFastChargeForm>("Fast Charge");
    // With a start time of 0, a plain subtraction would give 500 seconds, or 8:20, for a charge
    // that has not begun.
    Poll({{fc.EnableObject, QString::number(kEnabled)}, {fc.StateObject, QString::number(kRunning)},
          {fc.StartTime, "0"}, {rps.System->SecondsOn, "500"}});
    ASSERT_EQ(rps.GetFastChargeState(), apsPending);
    EXPECT_EQ(page.ElapsedTimeValue->text(), "0:00");
    EXPECT_FALSE(page.StopButton->isEnabled());
    EXPECT_EQ(page.StopButton->toolTip(), "Cannot stop fast charge because it is not active.");
    EXPECT_NE(page.BatteryDischargeConditionValue->text(), "N/A");

    // Suspended after a start: its time so far counts and it may be stopped.
    Poll({{fc.StartTime, "200"}});
    ASSERT_EQ(rps.GetFastChargeState(), apsSuspended);
    // 500 − 200 = 300 seconds.
    EXPECT_EQ(page.ElapsedTimeValue->text(), "5:00");
    EXPECT_TRUE(page.StopButton->isEnabled());
    EXPECT_EQ(page.StopButton->toolTip(), "Stop Fast Charge.");

    // Disabling the process takes the discharge condition away, though it was shown even while the
    // charge was pending.
    Poll({{fc.EnableObject, QString::number(kDisabled)}});
    EXPECT_EQ(page.BatteryDischargeConditionValue->text(), "N/A");
}

TEST_F(AbrinProcessPagesTest, LvdShowsItsStateOrIdleAndDrawsItsCycle)
{
    TTestAbrin& rps = Online();
    TAbrinLowVoltsDisconnect& lvd = *rps.LowVoltsDisconnect;
    auto& page = Open<TAbrinLowVoltsDisconnectForm>("LVD");
    // LVD is disabled here, yet the chart must still draw the cycle from the polled voltages.
    Poll({{lvd.EnableObject, QString::number(kDisabled)}, {rps.Voltages->MaxSystemVoltage, "60"},
          {rps.Voltages->FloatVoltage, "54"}, {lvd.DisconnectVoltage, "44"}, {lvd.ReconnectVoltage, "48"}});
    EXPECT_EQ(page.LVDStateValue->text(), "Idle State ");
    // The axis leaves 15% above the maximum system voltage: 1.15 × 60 = 69.
    EXPECT_DOUBLE_EQ(page.VoltageAxis->max(), 1.15 * 60);
    // The voltage holds at float, 54, until 10, falls to the disconnect voltage, 44, at 35, and
    // there drops to 0.
    EXPECT_EQ(PointsOf(page.LVDSeries1), (QList<QPointF>{{0, 54}, {10, 54}, {35, 44}, {35, 0}}));
    // The second half is a series of its own, so the gap from 35 to 60 stays undrawn; it rises at
    // 60 straight to float.
    EXPECT_EQ(PointsOf(page.LVDSeries2), (QList<QPointF>{{60, 0}, {60, 54}, {100, 54}}));
    // Each threshold line runs from the left edge to the point where it acts: disconnect to 35,
    // reconnect to 60.
    EXPECT_EQ(PointsOf(page.DisconnectVoltageSeries), (QList<QPointF>{{0, 44}, {35, 44}}));
    EXPECT_EQ(PointsOf(page.ReconnectVoltageSeries), (QList<QPointF>{{0, 48}, {60, 48}}));
    EXPECT_EQ(PointsOf(page.ACFailSeries), (QList<QPointF>{{10, 54}, {10, 0}}));
    Render(page, QStringLiteral("LVD-Idle"));

    // A device that reports no maximum system voltage still shows its cycle, below an axis that
    // ends above the cycle's highest voltage.
    for (const float maximum : {std::numeric_limits<float>::quiet_NaN(), 0.0F}) {
        // Not a number and 0 both count as no maximum, so the axis comes from the float voltage:
        // 1.15 × 54 = 62.1.
        rps.Voltages->MaxSystemVoltage->SetRealValue(maximum);
        rps.NotifyValuesChanged();
        EXPECT_EQ(PointsOf(page.LVDSeries1), (QList<QPointF>{{0, 54}, {10, 54}, {35, 44}, {35, 0}}));
        EXPECT_EQ(PointsOf(page.ReconnectVoltageSeries), (QList<QPointF>{{0, 48}, {60, 48}}));
        EXPECT_DOUBLE_EQ(page.VoltageAxis->max(), 1.15 * 54);
    }

    Poll({{lvd.EnableObject, QString::number(kEnabled)}, {lvd.StateObject, "1"}});
    // The trailing space belongs to the shown text, as it does in "Idle State ".
    EXPECT_EQ(page.LVDStateValue->text(), lvd.StateObject->GetValueAsString() + QLatin1Char(' '));

    rps.Registered = false;
    rps.NotifyValuesChanged();
    // Losing registration replaces the state text with a padded question mark and empties the
    // chart series, so no old cycle stays on view.
    EXPECT_EQ(page.LVDStateValue->text(), "?     ");
    EXPECT_TRUE(page.LVDSeries1->points().isEmpty());
}

TEST_F(AbrinProcessPagesTest, LongerTextsAreShownWhole)
{
    Online();
    for (const char* caption : kPages) {
        SCOPED_TRACE(caption);
        // The return type must be written out: without it the lambda would return the page by
        // value, and a QWidget cannot be copied.
        ExpectLongerTextsShownWhole([&]() -> QWidget& { return Open<TAbrinProcessForm>(caption); },
                                    QString::fromLatin1(caption).remove(QLatin1Char(' ')));
    }
}

}  // namespace
}  // namespace ovd::test
