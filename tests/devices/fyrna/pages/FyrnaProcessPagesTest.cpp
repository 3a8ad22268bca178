// The Fyrna control-process pages on a registered release-3 device: what each shows before and after
// registration, elapsed time and offset, the refusal of commands while a setting is edited, the
// confirmed command and a question that outlives its user, the periodic page's covers and next
// start, fast charge's "0:00", and the temperature-compensation offset and curve.

#include "FyrnaPagesWorld.h"

#include "app/controls/OurComboBox.h"
#include "app/controls/OurDateTimePicker.h"
#include "app/forms/LogOffTimer.h"
#include "app/pages/SettingRows.h"
#include "core/AppConfig.h"
#include "core/DateTime.h"
#include "core/TemperatureScale.h"
#include "core/UserMessageRecorder.h"
#include "core/VexUtils.h"
#include "devices/fyrna/FyrnaBatteries.h"
#include "devices/fyrna/FyrnaControlFunctions.h"
#include "devices/fyrna/FyrnaFunction.h"
#include "devices/fyrna/FyrnaVoltages.h"
#include "devices/fyrna/pages/FyrnaBatteryCurrentLimitFrm.h"
#include "devices/fyrna/pages/FyrnaFastChargeFrm.h"
#include "devices/fyrna/pages/FyrnaManualEqualiseFrm.h"
#include "devices/fyrna/pages/FyrnaPeriodicEqualiseFrm.h"
#include "devices/fyrna/pages/FyrnaTempCompFrm.h"
#include "mib/MibObjectSpec.h"

#include <QApplication>
#include <QChartView>
#include <QScopeGuard>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QValueAxis>
#include <gtest/gtest.h>
#include <limits>

namespace ovd::test {
namespace {

// Compared with the start button's tooltip character for character, so the page's wording, its
// spelling included, cannot change without changing this text too.
const QString kMeEditedHint =
    "Cannot start manual equalise because some of it's configuration items have been edited.";

// Online() binds the device and builds its node, Open() puts one page on that node, and the test
// then changes objects and reads the page's controls. SetInteger() writes an object without
// calling NotifyValuesChanged(), so a test that changes values under an open page follows it with
// that call, or with Poll(), which ends in it. Expected texts come after that refresh.
class FyrnaProcessPages : public FyrnaPagesWorld {
protected:
    // Enabled and idle, control allowed, float 54 V, for 60 minutes (the interfaces give the one
    // charging voltage to fast charge).
    TFyrnaManualEqualise& IdleManualEqualise(TFyrna& rps)
    {
        // The integers are written first and Poll() comes last, so its closing notification hands
        // an open page the whole idle state at once. Callers with a page open need no
        // NotifyValuesChanged() of their own afterwards. Values a test has changed are put back to
        // idle only for the five objects set here.
        TFyrnaManualEqualise& me = *rps.ManualEqualise;
        SetInteger(me.EnableObject(), kFyrnaEnabled);
        SetInteger(me.StateObject(), 0);
        SetInteger(me.Object(TFyrnaManualEqualise::meControlAllowed), 1);
        Poll(rps, {{rps.Voltages->Object(TFyrnaVoltages::voFloatVoltage), "54"},
                   {me.Object(TFyrnaManualEqualise::meDuration), "60"}});
        return me;
    }
    QString FloatPrecision(TFyrna& rps, float value) const
    {
        // Borrowing the float voltage's own spec gives the expected offset as many decimals as
        // that object has, whatever interface versions are bound. The device has to be bound
        // first, as the spec is dereferenced unchecked.
        return rps.Voltages->Object(TFyrnaVoltages::voFloatVoltage)->GetSpec()->FormatReal(value);
    }
};

// One page is kept open through four states: unregistered, idle, active, and active without the
// configuration right. This proves that a refresh alone moves the controls from one state to the
// next, with no need to reopen the page.
TEST_F(FyrnaProcessPages, ManualEqualiseShowsQuestionMarksUntilRegisteredThenItsValues)
{
    TFyrna& rps = Online();
    // Online() leaves the device registered, so the flag is taken back before the page opens;
    // otherwise the question marks would never be the page's first state.
    rps.Registered = false;
    auto& page = Open<TFyrnaManualEqualiseForm>({kProcesses, "Manual Equalise"});
    rps.NotifyValuesChanged();
    EXPECT_EQ(page.StatusText->text(), "Unknown");
    EXPECT_EQ(page.MECombo->currentText(), "?");
    for (QLineEdit* edit : {page.VoltageValue, page.DurationValue})
        EXPECT_EQ(edit->text(), "?");
    for (QLabel* text : {page.FloatVoltageValue, page.OffSetVoltageValue, page.ElapsedTimeValue})
        EXPECT_EQ(text->text(), "?");
    EXPECT_FALSE(page.StartButton->isEnabled());
    EXPECT_EQ(Hint(page.StartButton), "Cannot start manual equalise until comms are established.");
    EXPECT_FALSE(page.VoltageValue->isEnabled()) << "no edits while offline";

    // Has to be set before IdleManualEqualise(), whose Poll() is the only refresh between here and
    // the checks. Set afterwards, the page would still be showing question marks.
    rps.Registered = true;
    TFyrnaManualEqualise& me = IdleManualEqualise(rps);
    EXPECT_EQ(page.StatusText->text(), "Inactive");
    EXPECT_EQ(page.DurationValue->text(), "60");
    EXPECT_EQ(page.FloatVoltageValue->text(), rps.Voltages->Object(TFyrnaVoltages::voFloatVoltage)->GetValueAsString());
    EXPECT_EQ(page.ElapsedTimeValue->text(), "N/A");
    EXPECT_EQ(page.OffSetVoltageValue->text(), FloatPrecision(rps, 0));
    EXPECT_TRUE(page.StartButton->isEnabled());
    EXPECT_EQ(Hint(page.StartButton), "Start Manual Equalise.");
    EXPECT_EQ(Hint(page.StopButton), "Cannot stop manual equalise because it is not active.");
    EXPECT_TRUE(page.DurationValue->isEnabled());

    // Active, its start time not read yet: "0" minutes.
    SetInteger(me.StateObject(), kFyrnaProcessActive);
    rps.NotifyValuesChanged();
    EXPECT_EQ(page.StatusText->text(), "Active");
    EXPECT_EQ(page.ElapsedTimeValue->text(), "0");
    EXPECT_FALSE(page.StartButton->isEnabled());
    EXPECT_EQ(Hint(page.StartButton), "Cannot start manual equalise because it is already active.");
    EXPECT_EQ(Hint(page.StopButton), "Stop Manual Equalise.");

    // Without the configuration right nothing can be edited.
    Main->User.SetRight(ar_ConfigChanges, false);
    // The right is withdrawn while the page is open, so this refresh has to disable controls that
    // were enabled a moment ago.
    rps.NotifyValuesChanged();
    EXPECT_FALSE(page.MECombo->isEnabled());
    EXPECT_FALSE(page.DurationValue->isEnabled());
}

TEST_F(FyrnaProcessPages, AnEditedDurationHoldsBothButtonsUntilCancelledAndAConfirmedStartStarts)
{
    TFyrna& rps = Online();
    TFyrnaManualEqualise& me = IdleManualEqualise(rps);
    auto& page = Open<TFyrnaManualEqualiseForm>({kProcesses, "Manual Equalise"});
    // The pending state, the new value and CancelChange() are reached through TEditableMibObject,
    // while Object() is used as a plain object elsewhere; the assertion below keeps a read-only
    // binding from being dereferenced as null.
    auto* duration = dynamic_cast<TEditableMibObject*>(me.Object(TFyrnaManualEqualise::meDuration));
    ASSERT_NE(duration, nullptr);

    // Enter only leaves the edit pending: the polled "60" is still the device's value and "30" is
    // held beside it as the new one. That pending state is what ConfigurationEdited() reports and
    // what blocks the commands.
    Type(page.DurationValue, "30");
    ASSERT_EQ(duration->GetState(), TEditableItemState::pcsPending);
    EXPECT_EQ(duration->GetNewValueAsString(), "30");
    EXPECT_TRUE(page.ConfigurationEdited());
    EXPECT_FALSE(page.StartButton->isEnabled());
    EXPECT_EQ(Hint(page.StartButton), kMeEditedHint);
    // An idle process would disable the stop button anyway. Making it active removes that reason,
    // so the edit alone accounts for the disabled button and its hint.
    SetInteger(me.StateObject(), kFyrnaProcessActive);
    rps.NotifyValuesChanged();
    EXPECT_FALSE(page.StopButton->isEnabled());
    EXPECT_EQ(Hint(page.StopButton),
              "Cannot stop manual equalise because some of it's configuration items have been edited.");

    // Both obstacles to starting have to go before the refresh: the pending edit and the active
    // state. With either left, the start button would stay disabled.
    duration->CancelChange();
    SetInteger(me.StateObject(), 0);
    rps.NotifyValuesChanged();
    EXPECT_FALSE(page.ConfigurationEdited());
    // Fatal on purpose: clicking a disabled button does nothing in Qt, so no question would open
    // and the answers prepared below would have nothing to act on.
    ASSERT_TRUE(page.StartButton->isEnabled());

    // Declined: nothing starts; confirmed: the element starts and the page shows "Starting" with
    // both buttons held and no reason given.
    QString question;
    // The answer is prepared before the click because the question is modal: the click returns
    // only once the box has been dealt with, which is why the captured text can be checked right
    // after it.
    AnswerModal([&](QWidget* box) { question = AnswerBox(box, "No"); });
    page.StartButton->click();
    EXPECT_EQ(question, "Start manual equalise?");
    EXPECT_FALSE(me.IsStarting());
    AnswerModal([&](QWidget* box) { AnswerBox(box, "Yes"); });
    page.StartButton->click();
    EXPECT_TRUE(me.IsStarting());
    rps.NotifyValuesChanged();
    EXPECT_EQ(page.StatusText->text(), "Starting");
    for (QPushButton* button : {page.StartButton, page.StopButton}) {
        EXPECT_FALSE(button->isEnabled());
        EXPECT_EQ(Hint(button), "");
    }
}

// Ticks only when the test says so.
class TManualTicker : public ILogOffTicker {
public:
    // The ticker keeps a reference to the test's function, not a copy. The timer owns the ticker,
    // yet the test can still fire the callback through its own variable, which must outlive the
    // ticker.
    explicit TManualTicker(std::function<void()>& tick) : FTick(tick) {}
    // The interval is ignored and the callback goes into the test's variable; a further Start()
    // replaces the earlier callback.
    void Start(int, std::function<void()> onTimeout) override { FTick = std::move(onTimeout); }

private:
    std::function<void()>& FTick;
};

TEST_F(FyrnaProcessPages, AStartQuestionOutlivingItsUserStartsNothing)
{
    TFyrna& rps = Online();
    TFyrnaManualEqualise& me = IdleManualEqualise(rps);
    auto& page = Open<TFyrnaManualEqualiseForm>({kProcesses, "Manual Equalise"});
    ASSERT_TRUE(page.StartButton->isEnabled());
    // The log-off is recognised below by IsDefault turning true, so it has to be false beforehand
    // for that check to mean anything.
    Main->User.IsDefault = false;
    TUserMessageRecorder messages;
    qint64 nowMs = 0;
    std::function<void()> tick;
    // The clock and the tick function are captured by reference, so both are declared before the
    // timer and destroyed after it. Time moves only when the test adds to nowMs.
    TLogOffTimer logOff([&] { return nowMs; }, [&] { return std::make_unique<TManualTicker>(tick); });
    logOff.SetCurrentUserHolder(Main.get());
    GetAppConfig().InactivityMinutes = 1;
    logOff.Configure();
    // The application configuration is shared by the whole process. The guard puts the limit back
    // to 0 even when a failed ASSERT leaves the test early, so later tests get no log-off.
    const auto noLogOff = qScopeGuard([] { GetAppConfig().InactivityMinutes = 0; });

    // The inactivity log-off comes while the question is open: the question goes, nothing starts.
    QString question;
    bool closed = false;
    AnswerModal([&](QWidget* box) {
        question = qobject_cast<TIvMessageForm*>(box)->Message()->text();
        // One tick at 0 ms, then one at 60 000 ms, which is exactly the single minute configured.
        // Both run inside the open question, so the log-off happens while the start button's click
        // is still waiting for its answer.
        tick();
        nowMs += 60'000;
        tick();
        // Read before the fallback below, which would close the box itself. That fallback answers
        // "No" when the log-off has not closed the question, so a failure shows up as a failed
        // check instead of a test that hangs.
        closed = !box->isVisible();
        if (!closed)
            AnswerBox(box, "No");
    });
    QTest::mouseClick(page.StartButton, Qt::LeftButton);
    EXPECT_EQ(question, "Start manual equalise?");
    EXPECT_TRUE(Main->User.IsDefault) << "logged off";
    EXPECT_TRUE(closed);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(me.IsStarting());
    ASSERT_EQ(messages.Entries.size(), 1u);
    EXPECT_EQ(messages.Entries[0].Text, "User 'Operator' logged off after 1 minutes inactivity.");

    // Another user takes the place of the one asked, without the control right: his Yes is refused.
    Main->User.SetUserId(QStringLiteral("Operator"));
    // The log-off has ended the first session, so the name and the control right are given again;
    // the question can then be asked of a user who is entitled to start.
    Main->User.SetRight(ar_ControlProcesses, true);
    QStringList texts;
    AnswerYesAsUserWithout(*Main, ar_ControlProcesses, texts);
    QTest::mouseClick(page.StartButton, Qt::LeftButton);
    // The question comes first and the refusal second: the right is checked again after the Yes,
    // against whoever is the user by then, and not just when the button is clicked.
    EXPECT_EQ(texts, (QStringList{"Start manual equalise?", "Cannot start manual equalise because user 'Viewer' does "
                                                             "not have control process access rights."}));
    EXPECT_FALSE(me.IsStarting());
}

TEST_F(FyrnaProcessPages, PeriodicEqualiseCoversItsPickersUntilRegisteredAndShowsTheNextStart)
{
    TFyrna& rps = Online();
    rps.Registered = false;
    auto& page = Open<TFyrnaPeriodicEqualiseForm>({kProcesses, "Periodic Equalise"});
    rps.NotifyValuesChanged();
    for (QLabel* cover : {page.UnknownStaticText1, page.UnknownStaticText2}) {
        EXPECT_TRUE(cover->isVisible());
        EXPECT_EQ(cover->text(), "?");
    }
    EXPECT_EQ(page.NextActiveTimeValue->text(), "?");

    // Set ahead of the Poll() below, whose notification is what takes the covers off the pickers.
    rps.Registered = true;
    TFyrnaPeriodicEqualise& pe = *rps.PeriodicEqualise;
    SetInteger(pe.EnableObject(), 0);
    SetInteger(pe.StateObject(), 0);
    Poll(rps, {{pe.Object(TFyrnaPeriodicEqualise::peInterval), "4"},
               {pe.Object(TFyrnaPeriodicEqualise::peFirstDate), "11000"},
               {pe.Object(TFyrnaPeriodicEqualise::peTimeOfDay), "3600"}});
    EXPECT_FALSE(page.UnknownStaticText1->isVisible());
    EXPECT_FALSE(page.UnknownStaticText2->isVisible());
    EXPECT_EQ(page.StatusText->text(), "Disabled");
    EXPECT_EQ(page.NextActiveTimeValue->text(), "N/A");

    // 2 January 2001, 06:00 UTC.
    SetInteger(pe.EnableObject(), kFyrnaEnabled);
    pe.Object(TFyrnaPeriodicEqualise::peNextStartTime)->SetCardinalValue(978415200u);
    rps.NotifyValuesChanged();
    EXPECT_EQ(page.StatusText->text(), "Inactive");
    // The expected date goes through the project's own converters, so the check is about the
    // day-first format and the absence of a time: 2 January 2001 reads 02/01/2001.
    EXPECT_EQ(page.NextActiveTimeValue->text(),
              DateTimeToQDateTime(UnixTimeToDateTime(978415200u)).date().toString("dd/MM/yyyy"));
    EXPECT_EQ(page.ElapsedTimeValue->text(), "N/A");
    EXPECT_EQ(Hint(page.StopButton), "Cannot stop periodic equalise because it is not active.");
}

TEST_F(FyrnaProcessPages, FastChargeShowsNoMinutesWhileInactiveAndTheDischargeOnlyWhileEnabled)
{
    TFyrna& rps = Online();
    TFyrnaFastCharge& fc = *rps.FastCharge;
    SetInteger(fc.EnableObject(), 0);
    // The discharge is known before the page opens, so the "N/A" below can come only from fast
    // charge being disabled, not from a missing value.
    Poll(rps, {{rps.Batteries->Object(TFyrnaBatteries::boDischargedCondition), "12"}});
    auto& page = Open<TFyrnaFastChargeForm>({kProcesses, "Fast Charge"});
    rps.NotifyValuesChanged();
    EXPECT_EQ(page.StatusText->text(), "Disabled");
    EXPECT_EQ(page.ElapsedTimeValue->text(), "0:00");
    EXPECT_EQ(page.BatteryDischargeConditionValue->text(), "N/A");

    SetInteger(fc.EnableObject(), kFyrnaEnabled);
    rps.NotifyValuesChanged();
    EXPECT_EQ(page.BatteryDischargeConditionValue->text(),
              rps.Batteries->Object(TFyrnaBatteries::boDischargedCondition)->GetValueAsString());
    EXPECT_EQ(Hint(page.StopButton), "Cannot stop fast charge because it is not active.");

    EXPECT_EQ(page.OffsetVoltageValue->text(), FloatPrecision(rps, 0));

    // Active before its start time is read: the minutes shown stay; the offset is the charging
    // voltage over the float voltage, as precise as the float voltage.
    SetInteger(fc.StateObject(), kFyrnaProcessActive);
    // 57 V charging less 54 V float gives an offset of 3 V. The active state was written just
    // before, so this one refresh brings state and voltages together.
    Poll(rps, {{rps.Voltages->Object(TFyrnaVoltages::voFloatVoltage), "54"},
               {fc.Object(TFyrnaFastCharge::fcVoltage), "57"}});
    EXPECT_EQ(page.StatusText->text(), "Active");
    EXPECT_EQ(page.ElapsedTimeValue->text(), "0:00");
    EXPECT_EQ(page.OffsetVoltageValue->text(), FloatPrecision(rps, 3));
    // Checks the number itself, independently of the formatting helper used for the line above.
    EXPECT_TRUE(page.OffsetVoltageValue->text().startsWith("3"));
    EXPECT_EQ(Hint(page.StopButton), "Stop Fast Charge.");
}

TEST_F(FyrnaProcessPages, FastChargeSettingsShowTheirOwnObjects)
{
    TFyrna& rps = Online();
    TFyrnaFastCharge& fc = *rps.FastCharge;
    auto& page = Open<TFyrnaFastChargeForm>({kProcesses, "Fast Charge"});
    // The callback polls one object at a time and refreshes the page, so a control tied to a
    // neighbouring setting's object would show the wrong text.
    ExpectSettingsShowTheirOwnObjects({{page.VoltageValue, fc.Object(TFyrnaFastCharge::fcVoltage)},
                                       {page.VoltsThresholdValue, fc.Object(TFyrnaFastCharge::fcVoltsThreshold)},
                                       {page.DischargeThresholdValue, fc.Object(TFyrnaFastCharge::fcAmpHrThreshold)},
                                       {page.MaxDurationValue, fc.Object(TFyrnaFastCharge::fcMaxDuration)},
                                       {page.RechargeValue, fc.Object(TFyrnaFastCharge::fcRechargePercentage)}},
                                      [&](TMibObject* obj, const QString& text) { Poll(rps, {{obj, text}}); });
}

TEST_F(FyrnaProcessPages, TemperatureCompensationOffsetAndCurve)
{
    TFyrna& rps = Online();
    TFyrnaTemperatureCompensation& tc = *rps.TemperatureCompensation;
    SetInteger(tc.EnableObject(), kFyrnaEnabled);
    SetInteger(rps.Batteries->Object(TFyrnaBatteries::boCellsPerString), 24);
    // The project's interface holds an unsigned slope: a rising curve (the falling one is in the
    // rules' test).
    Poll(rps, {{tc.Object(TFyrnaTemperatureCompensation::tcSlope), "3"},
               {tc.Object(TFyrnaTemperatureCompensation::tcReferenceTemperature), "20"},
               {tc.Object(TFyrnaTemperatureCompensation::tcLowCutoff), "0"},
               {tc.Object(TFyrnaTemperatureCompensation::tcHighCutoff), "40"},
               {rps.Batteries->Object(TFyrnaBatteries::boBatteryTemperature), "45"}});
    auto& page = Open<TFyrnaTempCompForm>({kProcesses, "Temperature Compensation"});
    rps.NotifyValuesChanged();
    EXPECT_EQ(page.StatusText->text(), "Enabled");
    // The battery's 45 °C is held at the high cutoff of 40, so the offset is (40 - 20) * 3 mV * 24
    // cells = 1440 mV; without the cutoff it would be 1800.
    EXPECT_EQ(page.TempCompValue->text(), "1440");
    EXPECT_EQ(page.BatteryTempValue->toolTip(), "");
    const QList<QPointF> curve = page.TCSeries->points();
    ASSERT_EQ(curve.size(), 4);
    // The curve is level outside the cutoffs and runs to the ends of the axis, -25 and 85 °C. At
    // the low cutoff it is (0 - 20) * 3 * 24 = -1440.
    EXPECT_EQ(curve[0], QPointF(-25, -1440));
    EXPECT_EQ(curve[1], QPointF(0, -1440));
    EXPECT_EQ(curve[2], QPointF(40, 1440));
    EXPECT_EQ(curve[3], QPointF(85, 1440));
    EXPECT_EQ(page.TCLabels, (QStringList{" ", "TMin", "TMax", " "}));
    // The markers at the cutoffs are upright lines from zero to the curve, so the low one goes
    // down and the high one up.
    EXPECT_EQ(page.TMinSeries->points(), (QList<QPointF>{{0, 0}, {0, -1440}}));
    EXPECT_EQ(page.TMaxSeries->points(), (QList<QPointF>{{40, 0}, {40, 1440}}));
    EXPECT_EQ(page.MinOffsetSeries->points(), (QList<QPointF>{{-25, 1440}, {40, 1440}}));
    EXPECT_EQ(page.LeftAxis->min(), -3000);
    EXPECT_EQ(page.LeftAxis->max(), 3000);

    // A temperature out of the sensor's range.
    rps.Batteries->Object(TFyrnaBatteries::boBatteryTemperature)->SetRealValue(std::numeric_limits<float>::quiet_NaN());
    rps.NotifyValuesChanged();
    EXPECT_EQ(page.BatteryTempValue->text(), "O/R");
    EXPECT_EQ(page.BatteryTempValue->toolTip(), "Out of range.");
    // Without a usable temperature the offset falls back to 0, although slope, reference and
    // cutoffs are unchanged.
    EXPECT_EQ(page.TempCompValue->text(), "0");

    rps.Registered = false;
    rps.NotifyValuesChanged();
    EXPECT_EQ(page.StatusText->text(), "Unknown");
    EXPECT_TRUE(page.TCSeries->points().isEmpty());
    EXPECT_EQ(page.SlopeValue->text(), "?");
}

TEST_F(FyrnaProcessPages, TheTemperatureAxisAndItsCaptionAreInTheUsersScale)
{
    TFyrna& rps = Online();
    rps.Registered = false;
    // The scale is chosen before the page opens, as this test sends no refresh afterwards. The
    // axis ends of -25 and 85 °C become -25 * 1.8 + 32 = -13 and 85 * 1.8 + 32 = 185 °F.
    GetTemperatureScale().SetScale(TTemperatureScale::kFahrenheit);
    const auto celsius = qScopeGuard([] { ResetTemperatureScale(); });
    auto& page = Open<TFyrnaTempCompForm>({kProcesses, "Temperature Compensation"});
    EXPECT_DOUBLE_EQ(page.BottomAxis->min(), -13);
    EXPECT_DOUBLE_EQ(page.BottomAxis->max(), 185);
    EXPECT_EQ(page.AxisLabel->text(), QString::fromUtf8("Battery Temperature (\u00B0F)"));
}

TEST_F(FyrnaProcessPages, InFahrenheitTheSettingsShowAndAreTypedInTheScaleTheirCaptionsSay)
{
    TFyrna& rps = Online();
    GetTemperatureScale().SetScale(TTemperatureScale::kFahrenheit);
    const auto celsius = qScopeGuard([] { ResetTemperatureScale(); });
    TFyrnaTemperatureCompensation& tc = *rps.TemperatureCompensation;
    using T = TFyrnaTemperatureCompensation;
    SetInteger(tc.EnableObject(), kFyrnaEnabled);
    SetInteger(rps.Batteries->Object(TFyrnaBatteries::boCellsPerString), 24);
    // The device holds 25 °C, cutoffs of 0 and 50 °C and 3 mV per °C per cell.
    for (const auto& [row, value] : {std::pair{T::tcReferenceTemperature, 25}, std::pair{T::tcLowCutoff, 0},
                                     std::pair{T::tcHighCutoff, 50}, std::pair{T::tcSlope, 3}})
        SetInteger(tc.Object(row), value);
    auto& page = Open<TFyrnaTempCompForm>({kProcesses, "Temperature Compensation"});
    rps.NotifyValuesChanged();
    // Finds a control's caption through the label's buddy link. A control without such a label
    // gives an empty text, which fails the comparison.
    const auto caption = [&page](const QWidget* control) {
        for (QLabel* label : page.findChildren<QLabel*>())
            if (label->buddy() == control)
                return label->text();
        return QString();
    };
    EXPECT_EQ(caption(page.ReferenceTempValue), QStringLiteral("Reference (°F)"));
    // 25 * 1.8 + 32 = 77; the cutoffs of 0 and 50 °C become 32 and 122 in the same way.
    EXPECT_EQ(page.ReferenceTempValue->text(), "77");
    EXPECT_EQ(caption(page.LowTempCutOffValue), QStringLiteral("Low Cutoff (°F)"));
    EXPECT_EQ(page.LowTempCutOffValue->text(), "32");
    EXPECT_EQ(page.HighTempCutOffValue->text(), "122");
    // A whole number of millivolts per °C has no whole number per °F: it stays in °C, and says so.
    EXPECT_EQ(caption(page.SlopeValue), QStringLiteral("Slope (mV/°C/Cell)"));
    EXPECT_EQ(page.SlopeValue->text(), "3");
    // The curve bends at 32 and 122 °F to the millivolts of 0 and 50 °C.
    const QList<QPointF> points = page.TCSeries->points();
    ASSERT_EQ(points.size(), 4);
    EXPECT_EQ(points[1].x(), 32);
    // Only the x values are converted. The millivolts still come from Celsius differences, -1800
    // and 1800 here; taken from the Fahrenheit ones, the first would be (32 - 77) * 3 * 24 =
    // -3240.
    EXPECT_NEAR(points[1].y(), (0 - 25) * 3 * 24, 1e-3);
    EXPECT_EQ(points[2].x(), 122);
    EXPECT_NEAR(points[2].y(), (50 - 25) * 3 * 24, 1e-3);

    // 86 °F typed reaches the device as 30 °C.
    auto* reference = dynamic_cast<TEditableMibObject*>(tc.Object(T::tcReferenceTemperature));
    ASSERT_NE(reference, nullptr);
    Type(page.ReferenceTempValue, "86");
    ASSERT_EQ(reference->GetState(), TEditableItemState::pcsPending);
    // (86 - 32) / 1.8 = 30, so the typed text is converted back before it is held as the pending
    // value.
    EXPECT_EQ(reference->GetNewIntegerValue(), 30);
    reference->CancelChange();
}

TEST_F(FyrnaProcessPages, BatteryCurrentLimitAndNavigation)
{
    TFyrna& rps = Online();
    TFyrnaBatteryCurrentLimit& bcl = *rps.BatteryCurrentLimit;
    SetInteger(bcl.EnableObject(), kFyrnaEnabled);
    Poll(rps, {{bcl.Object(TFyrnaBatteryCurrentLimit::bclThreshold), "10"},
               {rps.Batteries->Object(TFyrnaBatteries::boBatteryCurrent), "-12.5"}});
    auto& page = Open<TFyrnaBatteryCurrentLimitForm>({kProcesses, "Battery Current Limit"});
    rps.NotifyValuesChanged();
    EXPECT_EQ(page.StatusText->text(), "Enabled");
    EXPECT_EQ(page.ThresholdValue->text(), "10");
    EXPECT_EQ(page.BatteryCurrentValue->text(),
              rps.Batteries->Object(TFyrnaBatteries::boBatteryCurrent)->GetValueAsString());
    // The objects keep their last values, so the question marks below follow from the registration
    // alone.
    rps.Registered = false;
    rps.NotifyValuesChanged();
    EXPECT_EQ(page.StatusText->text(), "Unknown");
    EXPECT_EQ(page.BCLCombo->currentText(), "?");
    EXPECT_EQ(page.BatteryCurrentValue->text(), "?");

    // Navigation works with the device still unregistered. The browser only records the path, so
    // the page stays open; "Plant" is the name MakeNode() gives the device node.
    page.ControlFunctionsButton->click();
    EXPECT_EQ(Browser.Paths, QStringList{"\\Plant\\Control Processes"});
}

}  // namespace
}  // namespace ovd::test
