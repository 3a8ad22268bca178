// The Lisko's schematic page: "?" and grey lamps until registered, the four values of the alarm
// poll (the battery temperature in the user's scale), the lamps flashing while an alarm is
// unacknowledged and steady after, the data age, and the ways to the other pages.

#include "LiskoPagesWorld.h"

#include "alarms/Alarm.h"
#include "alarms/AlarmList.h"
#include "core/TemperatureScale.h"
#include "devices/lisko/pages/LiskoSchematicFrm.h"
#include "i18n/forms/HelpContext.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// The page is driven by hand rather than by waiting: tests change the Lisko's alarms or values,
// call the page's update and timer handlers directly, and read back label texts and lamp pixels.
// New values reach the page through NotifyValuesChanged, and changed alarms through
// UpdateAlarmIndicators, so a test that skips the matching call would read the old display. Lamp
// colours are compared exactly with the constants below.
const QColor kRed(0xFF, 0, 0);
const QColor kYellow(0xFF, 0xFF, 0);
const QColor kGrey(0x80, 0x80, 0x80);

// Samples the centre pixel, which lies well inside the lamp, so a border or smoothed edge does not
// affect the comparison.
QColor LampColour(const QLabel* lamp)
{
    const int middle = TLiskoSchematicForm::kLampSize / 2;
    return lamp->pixmap().toImage().pixelColor(middle, middle);
}

class LiskoSchematic : public LiskoPagesWorld {
protected:
    // The urgency is set before Activate, so the alarm already carries it when it becomes active.
    // The batch lives until the function returns, so the activation happens inside it.
    TSystemAlarm& Raise(int code, bool urgent)
    {
        auto* alarm = new TSystemAlarm(*Rps, code);
        alarm->SetUrgent(urgent);
        TAlarmUpdateBatch batch;
        alarm->Activate(false, -1, true);
        return *alarm;
    }
    // The order is float voltage, load current, battery current, temperature. AlarmPolledValues
    // takes the temperature before the boost current, so its third and fourth arguments come back
    // here as entries 3 and 2.
    static QStringList Values(const TLiskoSchematicForm& page)
    {
        return {page.FloatVoltageValue->text(), page.LoadCurrentValue->text(), page.BatteryCurrentValue->text(),
                page.BatteryTemperatureValue->text()};
    }
};

TEST_F(LiskoSchematic, UnknownAndGreyUntilRegisteredThenTheAlarmPolledValues)
{
    // Opened before the device is enabled, so one page is followed from unknown to known values
    // and back.
    TLiskoSchematicForm& page = Open<TLiskoSchematicForm>();
    Enable(QStringLiteral("LK-1"));
    // An urgent alarm is already active here, so the grey lamps below come from the missing
    // registration and not from a lack of alarms.
    Raise(15, true);
    page.UpdateAlarmIndicators();
    Rps->NotifyValuesChanged();
    EXPECT_EQ(Values(page), (QStringList{"?", "?", "?", "?"}));
    EXPECT_EQ(LampColour(page.UrgentAlarmLED), kGrey);
    EXPECT_EQ(LampColour(page.NonUrgentAlarmLED), kGrey);
    EXPECT_FALSE(page.UpdateDataAgeTimer.isActive());
    EXPECT_EQ(HelpContextOf(page.BatteryTemperatureValue), 3140);
    EXPECT_EQ(HelpContextOf(page.AlarmPanel), 3141);

    Online();
    AlarmPolledValues(54.25f, 12.5f, 25.0f, -3.5f);
    const QStringList celsius = Values(page);
    EXPECT_EQ(celsius[0].toDouble(), 54.25) << celsius[0].toStdString();
    EXPECT_EQ(celsius[1].toDouble(), 12.5);
    EXPECT_EQ(celsius[2].toDouble(), -3.5);
    EXPECT_EQ(celsius[3].toDouble(), 25.0);
    EXPECT_EQ(page.TemperatureLabel->text(), QString::fromUtf8("Temperature (\u00B0C)"));
    EXPECT_EQ(LampColour(page.UrgentAlarmLED), kRed);
    {
        // Cell 5 says nothing of a temperature: the page converts it, and its caption says so.
        GetTemperatureScale().SetScale(TTemperatureScale::kFahrenheit);
        // The scale is shared by the whole process; the guard puts it back at the end of this
        // block, so the Celsius checks that follow and other tests are not affected.
        const auto back = qScopeGuard([] { ResetTemperatureScale(); });
        TLiskoSchematicForm& fahrenheit = Open<TLiskoSchematicForm>();
        // 25 °C × 9/5 + 32 = 77 °F.
        EXPECT_EQ(fahrenheit.BatteryTemperatureValue->text().toDouble(), 77.0);
        EXPECT_EQ(fahrenheit.TemperatureLabel->text(), QString::fromUtf8("Temperature (\u00B0F)"));
        EXPECT_EQ(fahrenheit.FloatVoltageValue->text(), celsius[0]);
    }
    // Not a number: out of range, said so in the hint.
    AlarmPolledValues(54.25f, 12.5f, kLiskoNoValue, -3.5f);
    EXPECT_EQ(page.BatteryTemperatureValue->text(), "O/R");
    EXPECT_EQ(page.BatteryTemperatureValue->toolTip(), "Out of range.");

    // Only the flag is cleared and the value objects stay in place, so the return to "?" shows
    // that the page asks for registration and not just for values.
    Rps->Registered = false;
    Rps->NotifyValuesChanged();
    EXPECT_EQ(Values(page), (QStringList{"?", "?", "?", "?"}));
}

TEST_F(LiskoSchematic, TheLampsFlashWhileAnAlarmIsUnacknowledgedAndStaySteadyAfter)
{
    Online();
    TLiskoSchematicForm& page = Open<TLiskoSchematicForm>();
    EXPECT_FALSE(page.Lamps().FlashTimer.isActive());
    TSystemAlarm& urgent = Raise(15, true);
    TSystemAlarm& minor = Raise(16, false);
    page.UpdateAlarmIndicators();
    EXPECT_TRUE(page.Lamps().FlashTimer.isActive());
    EXPECT_EQ(page.Lamps().FlashTimer.interval(), 500);
    // A lambda, so each call reads the lamps afresh instead of comparing colours captured once.
    const auto colours = [&page] {
        return std::pair{LampColour(page.UrgentAlarmLED), LampColour(page.NonUrgentAlarmLED)};
    };
    EXPECT_EQ(colours(), std::pair(kRed, kYellow));
    // Steps the flash phase by hand: the first call turns both lamps dark, the second lights them
    // again.
    page.Timer1Timer();
    EXPECT_EQ(colours(), std::pair(kGrey, kGrey));
    page.Timer1Timer();
    EXPECT_EQ(colours(), std::pair(kRed, kYellow));

    // The urgent one acknowledged: steady red, while the minor one still flashes.
    urgent.Acknowledge();
    page.UpdateAlarmIndicators();
    page.Timer1Timer();
    // The same tick darkens only the unacknowledged lamp; the acknowledged one no longer follows
    // the phase.
    EXPECT_EQ(colours(), std::pair(kRed, kGrey));
    minor.Acknowledge();
    page.UpdateAlarmIndicators();
    EXPECT_FALSE(page.Lamps().FlashTimer.isActive());
    // The last tick had left the yellow lamp dark, so this also checks that acknowledging lights
    // it again and does not freeze it in its dark phase.
    EXPECT_EQ(colours(), std::pair(kRed, kYellow));
    urgent.DeactivateAndRemove(false, -1);
    minor.DeactivateAndRemove(false, -1);
    page.UpdateAlarmIndicators();
    EXPECT_EQ(colours(), std::pair(kGrey, kGrey));
}

TEST_F(LiskoSchematic, TheDataAgeCountsFromEitherRefreshAndTheButtonsLeadDown)
{
    Online();
    TLiskoSchematicForm& page = Open<TLiskoSchematicForm>();
    // The data poll refreshed the four values.
    EXPECT_TRUE(page.HasDataAge());
    EXPECT_TRUE(page.UpdateDataAgeTimer.isActive());
    EXPECT_EQ(page.UpdateDataAgeTimer.interval(), 1000);
    EXPECT_GE(page.GetDataAge(), 0.0);
    // Ages are in days: 1.0 / 86400 is one second, so the limit is five seconds.
    EXPECT_LT(page.GetDataAge(), 1.0 / 86400 * 5);
    page.UpdateDataAgeTimerTimer();
    EXPECT_EQ(Browser.StatusRefreshes, 1);
    // An alarm-poll read stamps them too.
    TLiskoAlarmPolledAnalogues& analogues = *Rps->AlarmPolledAnalogues;
    // A stamp far in the past makes the age huge, so an age below one day afterwards proves that
    // the read set a new stamp.
    analogues.TimeStamp = 1.0;
    analogues.StartRead();
    // No comms run here: each queued command is taken out and completed by hand, then freed at the
    // end of its pass. An empty pointer marks the end of the queue.
    while (std::unique_ptr<TOvdCommand> command = Manager().Coordinator->Machine->Queue.PopFirst())
        command->CommandComplete();
    EXPECT_LT(page.GetDataAge(), 1.0);
    // Gone: the timer stops, and the status line hears once more.
    analogues.DestroyMibObjects();
    Rps->NotifyValuesChanged();
    EXPECT_FALSE(page.UpdateDataAgeTimer.isActive());
    EXPECT_EQ(Browser.StatusRefreshes, 2);
    // -1.0 stands for no age at all, and cannot be mistaken for fresh data, whose age is zero or
    // more.
    EXPECT_EQ(page.GetDataAge(), -1.0);

    QTest::mouseClick(page.GoToControlSummary, Qt::LeftButton);
    QTest::mouseClick(page.GoToAlarms, Qt::LeftButton);
    EXPECT_EQ(Browser.VisitedPaths, (QStringList{Node->GetPath() + "\\Control Processes",
                                            Node->GetPath() + "\\Alarm Configuration"}));
}

}  // namespace
}  // namespace ovd::test
