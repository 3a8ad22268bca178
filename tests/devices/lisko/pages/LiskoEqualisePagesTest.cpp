// The Lisko's equalise pages through their widgets: the time remaining and offset while the page's
// process runs, Stop on the Equalise page stopping whichever equalise runs after its question, an
// edited duration holding Start and Stop, the fixed increment of variants 2 and 3, the time
// picker's cover until registration, and "Control Functions" from the pages below Equalise.

#include "LiskoPagesWorld.h"
#include "../../../app/browser/ModalAnswer.h"

#include "app/controls/OurComboBox.h"
#include "app/controls/OurDateTimePicker.h"
#include "devices/lisko/LiskoEqualise.h"
#include "devices/lisko/pages/LiskoEqualiseFrm.h"
#include "mib/FreeRangingEditableMibObject.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// The common start of the page paths. The tests append "Periodic Equalise" or "Fast Charge" to
// reach the pages below it.
const QStringList kEqualise{QStringLiteral("Control Processes"), QStringLiteral("Equalise")};

class LiskoEqualisePages : public LiskoPagesWorld {
protected:
    TLiskoEqualise& Equalise() { return *Rps->Equalise; }
    // Equalise enabled, the controller reporting that equalise state.
    void Reports(int equaliseState, int minutesRemaining = 42)
    {
        // All the items are written before the single notification, so an open page sees one
        // consistent report rather than a new state beside old minutes.
        Equalise().Enable->SetIntegerValue(255);
        Equalise().EqualiseStateObject->SetIntegerValue(equaliseState);
        Equalise().MinutesRemaining->SetIntegerValue(minutesRemaining);
        Equalise().VoltageIncrement->SetRealValue(2.5f);
        Equalise().Duration->SetIntegerValue(60);
        Rps->NotifyValuesChanged();
    }
};

TEST_F(LiskoEqualisePages, WhileManualEqualiseRunsStopStopsItAfterItsQuestion)
{
    Online();
    TLiskoEqualiseForm& page = Open<TLiskoEqualiseForm>(kEqualise);
    // Periodic equalise has to be enabled for its lamp to show the lockout checked below while the
    // manual one runs.
    Rps->PeriodicEqualise->Enable->SetIntegerValue(255);
    Reports(TLiskoEqualise::esManualEqualiseActive);
    EXPECT_EQ(page.StatusText->text(), "Active");
    EXPECT_EQ(page.TimeRemainingValue->text(), "42");
    // Compared as a number, so the check does not depend on how many decimals the label shows.
    EXPECT_EQ(page.OffSetVoltageValue->text().toDouble(), 2.5);
    EXPECT_FALSE(page.StartButton->isEnabled());
    EXPECT_EQ(page.StartButton->toolTip(), "Cannot start equalise because it is already active.");
    ASSERT_TRUE(page.StopButton->isEnabled());
    EXPECT_EQ(page.StopButton->toolTip(), "Stop Manual Equalise.");
    EXPECT_EQ(page.LedState(0), 9) << "periodic equalise locked out";

    QStringList question;
    // The answer is arranged before the click, since a modal question holds up the click until it
    // has been answered.
    AnswerNextModal(QStringLiteral("No"), &question);
    page.StopButton->click();
    // Answering "No" must leave the process alone. The same button is then clicked again with
    // "Yes", which shows that the answer makes the difference.
    EXPECT_FALSE(Rps->ManualEqualise->IsStopping());
    AnswerNextModal(QStringLiteral("Yes"), &question);
    page.StopButton->click();
    EXPECT_TRUE(Rps->ManualEqualise->IsStopping());
    // One entry for each of the two questions. Fatal, because question[0] is read next.
    ASSERT_EQ(question.size(), 2);
    EXPECT_TRUE(question[0].contains("Stop manual equalise?")) << question[0].toStdString();
    // The button is looked at again after a notification. With the stop already requested it is
    // disabled and carries no hint.
    Rps->NotifyValuesChanged();
    EXPECT_FALSE(page.StopButton->isEnabled());
    EXPECT_EQ(page.StopButton->toolTip(), "");
}

TEST_F(LiskoEqualisePages, WhilePeriodicEqualiseRunsTheEqualisePagesStopStopsIt)
{
    Online();
    TLiskoEqualiseForm& page = Open<TLiskoEqualiseForm>(kEqualise);
    Rps->PeriodicEqualise->Enable->SetIntegerValue(255);
    // Only the reported state differs from the manual case above, and it decides both the hint and
    // which process the shared Stop button acts on.
    Reports(TLiskoEqualise::esPeriodicEqualiseActive);
    EXPECT_EQ(page.StopButton->toolTip(), "Stop Periodic Equalise.");
    QStringList question;
    AnswerNextModal(QStringLiteral("Yes"), &question);
    page.StopButton->click();
    ASSERT_EQ(question.size(), 1);
    EXPECT_TRUE(question[0].contains("Stop periodic equalise?")) << question[0].toStdString();
    EXPECT_TRUE(Rps->PeriodicEqualise->IsStopping());
    // The negative check matters as much as the positive one: the stop must reach the running
    // process only.
    EXPECT_FALSE(Rps->ManualEqualise->IsStopping());

    // On its own page: the time remaining and offset of the running schedule.
    TLiskoPeriodicEqualiseForm& periodic = Open<TLiskoPeriodicEqualiseForm>(kEqualise + QStringList{"Periodic Equalise"});
    EXPECT_EQ(periodic.TimeRemainingValue->text(), "42");
    // isHidden tells whether the widget itself was hidden, whatever its parents' visibility, so
    // the result does not depend on the panel being on screen.
    EXPECT_TRUE(periodic.UnknownStaticText2->isHidden());
    EXPECT_TRUE(periodic.NextCycleValue->text().endsWith(QLatin1Char(' ')));
}

TEST_F(LiskoEqualisePages, AnEditedDurationHoldsStartAndStopUntilItIsCancelled)
{
    Online();
    TLiskoEqualiseForm& page = Open<TLiskoEqualiseForm>(kEqualise);
    Reports(TLiskoEqualise::esInactive);
    ASSERT_TRUE(page.StartButton->isEnabled());
    EXPECT_EQ(page.StartButton->toolTip(), "Start Equalise.");
    // The item still holds 42 minutes from Reports, but with no equalise running the page shows
    // "N/A". Likewise the offset is 0 although the increment is 2.5.
    EXPECT_EQ(page.TimeRemainingValue->text(), "N/A");
    EXPECT_EQ(page.OffSetVoltageValue->text().toDouble(), 0.0);

    // A disabled field would ignore the typing, and the pending state checked below would then
    // fail for the wrong reason.
    ASSERT_TRUE(page.DurationValue->isEnabled());
    Type(page.DurationValue, "3");
    // Pending means the edit is held beside the stored value. This is the condition that blocks
    // Start, so it is confirmed before the button is read.
    ASSERT_EQ(Equalise().Duration->GetState(), TEditableItemState::pcsPending);
    EXPECT_FALSE(page.StartButton->isEnabled());
    EXPECT_EQ(page.StartButton->toolTip(),
              "Cannot start equalise because some of it's configuration items have been edited.");
    // Cancelling drops the edit in the item. The notification after it lets the page enable Start
    // again.
    Equalise().Duration->CancelChange();
    Rps->NotifyValuesChanged();
    EXPECT_TRUE(page.StartButton->isEnabled());

    // Start asks its own question too, so an answer has to be ready before the click.
    AnswerNextModal(QStringLiteral("Yes"));
    page.StartButton->click();
    EXPECT_TRUE(Rps->ManualEqualise->IsStarting());
}

TEST_F(LiskoEqualisePages, VariantsTwoAndThreeKeepTheIncrementFixed)
{
    Online();
    TLiskoEqualiseForm& page = Open<TLiskoEqualiseForm>(kEqualise);
    // Run first with the model the fixture gives, to show that the increment is editable before
    // the model text changes.
    Reports(TLiskoEqualise::esInactive);
    EXPECT_TRUE(page.VoltageIncrementValue->isEnabled());
    Rps->System->Model->SetStringValue(QStringLiteral("Lisko 25"));
    // Written after Reports, which sets 2.5. The field below is then expected to read the fixed
    // 2.0 and to be disabled.
    Equalise().VoltageIncrement->SetRealValue(TLiskoEqualise::kFixedVoltageIncrement);
    Rps->NotifyValuesChanged();
    EXPECT_FALSE(page.VoltageIncrementValue->isEnabled());
    EXPECT_EQ(page.VoltageIncrementValue->text().toDouble(), 2.0);
}

// The controller keeps the periodic equalise's time of day in minutes after midnight.
TEST_F(LiskoEqualisePages, TheTimeOfDayIsShownAndStoredInTheMinutesOfItsItem)
{
    Online();
    TLiskoPeriodicEqualiseForm& periodic = Open<TLiskoPeriodicEqualiseForm>(kEqualise + QStringList{"Periodic Equalise"});
    TEditableMibObject& timeOfDay = *Rps->PeriodicEqualise->TimeOfDay;
    // 120 minutes after midnight is 2:00, the time expected in the picker.
    timeOfDay.SetIntegerValue(120);
    Rps->NotifyValuesChanged();
    EXPECT_EQ(periodic.TimeOfDayValue->time(), QTime(2, 0));

    // The edit is framed by focus: the picker gets it, the time changes, then the focus moves to
    // another field. The item is examined only after the picker has lost the focus.
    Focus(periodic.TimeOfDayValue);
    periodic.TimeOfDayValue->setTime(QTime(3, 30));
    Focus(periodic.IntervalValue);
    EXPECT_EQ(timeOfDay.GetState(), TEditableItemState::pcsPending);
    // 3:30 is 3 * 60 + 30 = 210 minutes. It is read as the new value because the edit is still
    // pending.
    EXPECT_EQ(timeOfDay.GetNewIntegerValue(), 210);
    EXPECT_EQ(periodic.TimeOfDayValue->time(), QTime(3, 30));
}

TEST_F(LiskoEqualisePages, UnknownUntilRegisteredAndControlFunctionsLeadsToTheSummary)
{
    // Enabled but never brought online, so the device exists for the pages while its values are
    // still unknown.
    Enable(QStringLiteral("LK-1"));
    TLiskoPeriodicEqualiseForm& periodic = Open<TLiskoPeriodicEqualiseForm>(kEqualise + QStringList{"Periodic Equalise"});
    TLiskoFastChargeForm& fast = Open<TLiskoFastChargeForm>(kEqualise + QStringList{"Fast Charge"});
    // A time picker cannot display "?", so a separate text stands in for the unknown value, in
    // contrast to the plain fields checked next.
    EXPECT_FALSE(periodic.UnknownStaticText2->isHidden());
    EXPECT_EQ(periodic.IntervalValue->text(), "?");
    EXPECT_EQ(periodic.PECombo->currentText(), "?");
    EXPECT_EQ(fast.MainsFailTimeValue->text(), "?");
    EXPECT_FALSE(fast.StopButton->isEnabled());
    EXPECT_EQ(fast.StopButton->toolTip(), "Cannot stop fast charge until comms are established.");
    QTest::mouseClick(periodic.GoToControlSummary, Qt::LeftButton);
    QTest::mouseClick(fast.GoToControlSummary, Qt::LeftButton);
    const QString summary = Node->GetPath() + "\\Control Processes";
    // Both pages lead to the same summary, so the path is expected twice, once for each click.
    EXPECT_EQ(Browser.VisitedPaths, (QStringList{summary, summary}));
}

}  // namespace
}  // namespace ovd::test
