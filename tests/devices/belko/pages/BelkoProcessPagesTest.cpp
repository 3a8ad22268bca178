// The Belko control-process pages on their nodes below "Control Processes": every page before and
// after registration, the manual equalise buttons with an edited duration, a start in progress and
// a confirmed start, fast charge suspended, the next periodic equalise with an edited interval,
// the LVD and battery test pages, the way back to the control summary, help and longer texts. The
// pages the Belko shares with the Abrin are tested over both models in tests/devices/mini/pages.
// With OVD_RENDER_DIR set the pages are also saved there as pictures to look at.

#include "BelkoPagesWorld.h"
#include "../../mini/pages/MiniProcessPagesFixture.h"
#include "../../../i18n/forms/LongTexts.h"
#include "../../../app/browser/ModalAnswer.h"

#include "alarms/AlarmNotifier.h"
#include "app/controls/OurComboBox.h"
#include "app/pages/SystemFrm.h"
#include "core/TemperatureScale.h"
#include "core/Translations.h"
#include "devices/belko/BelkoControlElements.h"
#include "devices/belko/BelkoElements.h"
#include "devices/belko/BelkoFastChargeElement.h"
#include "devices/belko/BelkoManualEqualiseElement.h"
#include "devices/belko/BelkoPeriodicEqualiseElement.h"
#include "devices/belko/BelkoSystemElement.h"
#include "devices/belko/BelkoBatteryTestElement.h"
#include "devices/belko/BelkoMonitorElements.h"
#include "devices/belko/pages/BelkoBatteryTestFrm.h"
#include "devices/belko/pages/BelkoLvdFrm.h"
#include "devices/belko/pages/BelkoProcessFrm.h"
#include "app/pages/TestChart.h"
#include "i18n/forms/HelpContext.h"
#include "i18n/forms/MessageFrm.h"
#include "mib/MibObjectSpec.h"

#include <QChartView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QTest>
#include <QDateTimeAxis>
#include <QScrollBar>
#include <QValueAxis>
#include <functional>
#include <limits>
#include <stdexcept>

namespace ovd::test {
namespace {

using B = TBelkoSystemForm;
// Compared letter for letter with the hint of the page's start button, so any change to the
// program's text has to be made here too.
const QString kMeEditedHint =
    "Cannot start manual equalise because some of it's configuration items have been edited.";

// Puts the shared process page helpers on top of the Belko world, so these tests set state codes
// and object values by hand and then look at the widgets. The LVD and battery test fixtures
// further down build on this class.
class BelkoProcessPagesTest : public MiniProcessPagesFixture<BelkoPagesWorld, ovd::TBelkoNode> {
protected:
    BelkoProcessPagesTest() : MiniProcessPagesFixture("BelkoProcess") {}
};

TEST_F(BelkoProcessPagesTest, EveryPageShowsQuestionMarksUntilRegisteredThenItsStateAndValues)
{
    TStatedBelko& rps = Online();
    // Every process starts with code 2, and the loop below raises one code at a time. In these
    // tests the pages show code 1 as Disabled, 2 as Enabled, 4 as Suspended, 5 as Starting, 8 as
    // Active and 10 as Failed.
    rps.Codes.fill(2);
    Poll({{Rps->Voltages->FloatVoltage, "54"}, {Rps->Voltages->BusVoltage, "53.5"}});
    // The enable object is separate from the state code: the code gives the status text, while
    // this value feeds the page's enable switch. Here 20 means enabled and 0 disabled.
    for (TBelkoControlElement* process :
         std::initializer_list<TBelkoControlElement*>{Rps->ManualEqualise.get(), Rps->FastCharge.get(),
                                                      Rps->PeriodicEqualise.get(), Rps->TemperatureCompensation.get(),
                                                      Rps->BatteryCurrentLimit.get(), Rps->ActiveVoltageControl.get()})
        Poll({{process->EnableObject, "20"}});
    // Each caption is paired with the index of its process in Codes, since the page is found by
    // caption but its state is set by index.
    const std::vector<std::pair<const char*, B::TControlButton>> pages = {
        {"Manual Equalise", B::cbME},      {"Fast Charge", B::cbFC},
        {"Periodic Equalise", B::cbPE},    {"Temperature Compensation", B::cbTC},
        {"Battery Current Limit", B::cbBCL}, {"Active Voltage Control", B::cbAVC},
    };
    for (const auto& [caption, button] : pages) {
        SCOPED_TRACE(caption);
        // Registration is taken away before the page opens, so the page is built without known
        // values instead of losing them later.
        rps.Registered = false;
        auto& page = Open<TBelkoProcessForm>(caption);
        rps.NotifyValuesChanged();
        ExpectUnknownUntilRegistered(page, 4);
        // The caption without its blanks names the picture, so "Manual Equalise" is drawn as
        // "ManualEqualise-Unregistered".
        Render(page, QString::fromLatin1(caption).remove(QLatin1Char(' ')) + QStringLiteral("-Unregistered"));

        rps.Registered = true;
        rps.Codes[button] = 8;
        rps.NotifyValuesChanged();
        EXPECT_EQ(page.StatusText->text(), "Active");
        Render(page, QString::fromLatin1(caption).remove(QLatin1Char(' ')) + QStringLiteral("-Registered"));
        ExpectEnabledSwitchAndWayBack(page);

        // Without the configuration right nothing is editable.
        Main->User.SetRight(ar_ConfigChanges, false);
        // Changing a right does not tell the page by itself. The refresh makes it look at the
        // rights again.
        rps.NotifyValuesChanged();
        auto* combo = page.findChild<TOurComboBox*>();
        EXPECT_FALSE(combo->isEnabled());
        for (QLineEdit* edit : page.findChildren<QLineEdit*>())
            EXPECT_FALSE(edit->isEnabled()) << edit->objectName().toStdString();
        // The right and the code go back to their starting values, or the next page would open
        // without editable fields and with this process still active.
        Main->User.SetRight(ar_ConfigChanges, true);
        rps.Codes[button] = 2;
    }
}

TEST_F(BelkoProcessPagesTest, ManualEqualiseShowsElapsedAndOffsetOnlyWhileActive)
{
    TStatedBelko& rps = Online();
    // The process is enabled but not active. The poll below still supplies a start time and two
    // different voltages, so the zeros expected for elapsed time and offset come from the state
    // and not from missing values.
    rps.Codes[B::cbME] = 2;
    TBelkoManualEqualise& me = *Rps->ManualEqualise;
    auto& page = Open<TBelkoManualEqualiseForm>("Manual Equalise");
    Poll({{Rps->Voltages->FloatVoltage, "54"}, {me.Voltage, "56.5"}, {me.Duration, "60"},
          {Rps->System->SecondsOn, "5000"}, {me.StartTime, "4000"}});
    EXPECT_EQ(page.StatusText->text(), "Enabled");
    EXPECT_EQ(page.DurationValue->text(), "60");
    EXPECT_EQ(page.FloatVoltageValue->text(), Rps->Voltages->FloatVoltage->GetValueAsString());
    EXPECT_EQ(page.ElapsedTimeValue->text(), "0:00");
    EXPECT_EQ(page.OffSetVoltageValue->text(), FloatFormat(0));
    EXPECT_EQ(HelpContextOf(page.OffSetVoltageValue), 2219);

    rps.Codes[B::cbME] = 8;
    // Elapsed time is the device's seconds counter less the start time, in minutes and seconds:
    // 5065 - 4000 = 1065 s, which is 17:45. The offset is the equalise voltage less the float
    // voltage: 56.5 - 54 = 2.5.
    Poll({{Rps->System->SecondsOn, "5065"}});
    EXPECT_EQ(page.ElapsedTimeValue->text(), "17:45");
    EXPECT_EQ(page.OffSetVoltageValue->text(), FloatFormat(2.5f));
    // The device restarted: its counter is below the start time not yet read again.
    Poll({{Rps->System->SecondsOn, "20"}});
    // 20 - 4000 would be negative, and the page shows zero instead.
    EXPECT_EQ(page.ElapsedTimeValue->text(), "0:00");
}

TEST_F(BelkoProcessPagesTest, AnEditedDurationHoldsStartUntilCancelledAndAConfirmedStartStarts)
{
    TStatedBelko& rps = Online();
    rps.Codes[B::cbME] = 2;
    TBelkoManualEqualise& me = *Rps->ManualEqualise;
    // Gives the duration a value read from the device, 60, which the typed 30 can then differ from
    // and to which a cancel returns.
    Poll({{me.Duration, "60"}, {me.StateObject, "0"}});
    auto& page = Open<TBelkoManualEqualiseForm>("Manual Equalise");
    ASSERT_TRUE(page.StartButton->isEnabled());
    EXPECT_EQ(Hint(page.StartButton), "Start Manual Equalise.");
    EXPECT_EQ(Hint(page.StopButton), "Cannot stop manual equalise because it is not active.");

    // The edit state belongs to the editable kind of object, so the cast also proves that the
    // duration was bound as one. Without that, typing could not leave a pending change.
    auto* duration = dynamic_cast<TEditableMibObject*>(me.Duration);
    ASSERT_NE(duration, nullptr);
    // The typed value stays pending on the object and is not yet the device's. The start button
    // must be refused at once, as no refresh is asked for between typing and the checks.
    Type(page.DurationValue, "30");
    ASSERT_EQ(duration->GetState(), TEditableItemState::pcsPending);
    EXPECT_FALSE(page.StartButton->isEnabled());
    EXPECT_EQ(Hint(page.StartButton), kMeEditedHint);
    // Cancelling drops the pending 30. The page is then refreshed by hand before its button is
    // looked at again.
    duration->CancelChange();
    rps.NotifyValuesChanged();
    ASSERT_TRUE(page.StartButton->isEnabled());

    // Declined, nothing starts; confirmed, the element sends its start.
    QStringList question;
    // The answer has to be arranged before the click, because the click opens the modal question
    // and does not return until it is answered.
    AnswerNextModal(QStringLiteral("No"), &question);
    page.StartButton->click();
    ASSERT_EQ(question.size(), 1);
    EXPECT_TRUE(question[0].contains("Start manual equalise?")) << question[0].toStdString();
    EXPECT_FALSE(me.StartSent);
    AnswerNextModal(QStringLiteral("Yes"));
    page.StartButton->click();
    // This flag shows that the confirmed click reached the element. The state code does not follow
    // from it, since this Belko reports whatever Codes holds, so the test sets the starting code
    // itself below.
    EXPECT_TRUE(me.StartSent);

    // Starting: both buttons held without a reason.
    rps.Codes[B::cbME] = 5;
    rps.NotifyValuesChanged();
    EXPECT_EQ(page.StatusText->text(), "Starting");
    for (QPushButton* button : {page.StartButton, page.StopButton}) {
        EXPECT_FALSE(button->isEnabled());
        EXPECT_EQ(Hint(button), "");
    }
}

TEST_F(BelkoProcessPagesTest, ASuspendedFastChargeShowsItsTimeAndCanBeStopped)
{
    TStatedBelko& rps = Online();
    TBelkoFastCharge& fc = *Rps->FastCharge;
    // Code 4 is a charge that has begun but is held. The page treats it as running for both the
    // elapsed time and the stop button.
    rps.Codes[B::cbFC] = 4;
    auto& page = Open<TBelkoFastChargeForm>("Fast Charge");
    Poll({{fc.EnableObject, "20"}, {Rps->Batteries->DischargeCondition, "35"}, {Rps->System->SecondsOn, "7300"},
          {fc.StartTime, "100"}, {fc.StateObject, "0"}});
    EXPECT_EQ(page.StatusText->text(), "Suspended");
    // 7300 - 100 = 7200 s. Minutes are not turned into hours, so two hours read as 120:00.
    EXPECT_EQ(page.ElapsedTimeValue->text(), "120:00");
    EXPECT_EQ(page.BatteryDischargeConditionValue->text(), Rps->Batteries->DischargeCondition->GetValueAsString());
    EXPECT_TRUE(page.StopButton->isEnabled());
    EXPECT_EQ(Hint(page.StopButton), "Stop Fast Charge.");

    // Pending: nothing to stop, no time yet. Disabled: no discharge condition.
    rps.Codes[B::cbFC] = 3;
    // Two things change here. The pending code brings the time back to zero and refuses the stop,
    // while the enable object at 0 replaces the discharge condition with N/A, although its value
    // 35 is still stored.
    Poll({{fc.EnableObject, "0"}});
    EXPECT_EQ(page.ElapsedTimeValue->text(), "0:00");
    EXPECT_EQ(page.BatteryDischargeConditionValue->text(), "N/A");
    EXPECT_FALSE(page.StopButton->isEnabled());
    EXPECT_EQ(Hint(page.StopButton), "Cannot stop fast charge because it is not active.");
}

TEST_F(BelkoProcessPagesTest, AnEditedIntervalMovesTheNextActiveDateInGreen)
{
    TStatedBelko& rps = Online();
    rps.Codes[B::cbPE] = 2;
    TBelkoPeriodicEqualise& pe = *Rps->PeriodicEqualise;
    auto& page = Open<TBelkoPeriodicEqualiseForm>("Periodic Equalise");
    // A start time and an interval are both known, but a disabled process has no next run, so the
    // date is N/A.
    Poll({{pe.EnableObject, "0"}, {pe.Interval, "14"}, {pe.StartTime, "86400"}});
    EXPECT_EQ(page.NextActiveTimeValue->text(), "N/A");

    // The device gives its start time in seconds since its last reset, so the date needs that
    // reset as its base: 1 May plus 86400 s is 2 May, and 14 days more make 16 May. The poll after
    // this line refreshes the page with the new base.
    Rps->System->LastResetTime = EncodeDate(2026, 5, 1);
    Poll({{pe.EnableObject, "20"}});
    EXPECT_EQ(page.NextActiveTimeValue->text(), DateTimeToStr(EncodeDate(2026, 5, 16)));
    // Taken before the edit, as the usual colour to compare the pending colour with.
    const QColor normal = page.NextActiveTimeValue->palette().color(QPalette::WindowText);

    // The date follows the typed interval before it is sent to the device: 2 May plus 30 days is 1
    // June.
    Type(page.IntervalValue, "30");
    ASSERT_EQ(dynamic_cast<TEditableMibObject*>(pe.Interval)->GetState(), TEditableItemState::pcsPending);
    EXPECT_EQ(page.NextActiveTimeValue->text(), DateTimeToStr(EncodeDate(2026, 6, 1)));
    EXPECT_EQ(page.NextActiveTimeValue->palette().color(QPalette::WindowText),
              page.GetStateColor(TEditableItemState::pcsPending));
    // Without this the colour check above would prove nothing, as it would also pass if pending
    // values were drawn in the usual colour.
    EXPECT_NE(page.GetStateColor(TEditableItemState::pcsPending), normal);
    EXPECT_EQ(Hint(page.StopButton), "Cannot stop periodic equalise because it is not active.");
}

TEST_F(BelkoProcessPagesTest, LongerTextsAreShownWhole)
{
    Online();
    for (const char* caption : {"Manual Equalise", "Fast Charge", "Periodic Equalise", "Temperature Compensation",
                                "Battery Current Limit", "Active Voltage Control"}) {
        SCOPED_TRACE(caption);
        // The check receives a function that opens the page, not a page already open, so the
        // opening takes place under the check's control. The common base form lets one function
        // serve all six captions.
        ExpectLongerTextsShownWhole([&]() -> QWidget& { return Open<TBelkoProcessForm>(caption); },
                                    QString::fromLatin1(caption).remove(QLatin1Char(' ')));
    }
}

// The LVD pages and the battery test page ---------------------------------------------------------

class BelkoLvdPageTest : public BelkoProcessPagesTest {
protected:
    // The page of the node at that path of captions below the device's node, in a panel.
    template <class TPage>
    TPage& OpenAt(const QStringList& path, QSize size = {900, 760})
    {
        // Walks down one caption at a time, so the path "Control Processes", "Master LVD", "Slave
        // 2 LVD" ends at the slave's page node. The throw is needed because an EXPECT lets the
        // function go on with a null node, and an ASSERT cannot be used in a function that returns
        // a value.
        TNode* node = &DeviceNode();
        for (const QString& caption : path) {
            node = node->FindChild(caption);
            EXPECT_NE(node, nullptr) << caption.toStdString();
            if (!node)
                throw std::runtime_error("no such node");
        }
        auto& rpsNode = dynamic_cast<TRpsNode&>(*node);
        // Assigning a new panel destroys the one before it together with its page. A reference
        // from an earlier call must not be used after this point.
        Panel = std::make_unique<QWidget>();
        Panel->resize(size);
        EXPECT_TRUE(rpsNode.PageFormClass) << path.join('/').toStdString();
        // The node makes its own page inside the panel. The page is then looked up there and cast
        // to the type the test asked for.
        rpsNode.PageFormClass(nullptr, rpsNode, Panel.get());
        auto* page = dynamic_cast<TPage*>(TSystemForm::PageIn(Panel.get()));
        EXPECT_NE(page, nullptr);
        // The page's links go through this browser, which lets the tests read from Visited where a
        // click led.
        page->SetBrowser(&Browser);
        Panel->show();
        Panel->activateWindow();
        // Qt gives keyboard focus to widgets of the active window, so typing into a field before
        // this could be lost.
        EXPECT_TRUE(QTest::qWaitForWindowActive(Panel.get()));
        return *page;
    }
    // Monitor 1 is the master and the only one asked here for a second LVD. The slaves follow it,
    // slave 1 being monitor 2.
    TBelkoLowVoltsDisconnect& MasterLvd(bool second = false)
    {
        TBelkoMonitor& master = Rps->Monitors->GetMonitor(1);
        return *(second ? master.Lvd2 : master.Lvd);
    }
    // Float 54, maximum system voltage 60, disconnect 42 and reconnect 48.
    void PollCycle(TBelkoLowVoltsDisconnect& lvd)
    {
        // The three voltages all differ, so each line of the chart can be told from the others by
        // its height, and a mixed-up source shows in the points.
        Poll({{Rps->Voltages->FloatVoltage, "54"}, {Rps->Voltages->MaxSystemVoltage, "60"},
              {lvd.DisconnectVoltage, "42"}, {lvd.ReconnectVoltage, "48"}, {lvd.RecognitionTime, "30"}});
    }
    static QList<QPointF> Points(const QLineSeries* s) { return s->points(); }
};

TEST_F(BelkoLvdPageTest, TheMasterLvdsShowTheirSettingsStateAndDisconnectCycle)
{
    TStatedBelko& rps = Online();
    // Both master LVDs have pages of the same base form, so one body tests them. They differ in
    // the element, the state code and the node, and a page tied to the wrong one fails in its own
    // pass.
    for (bool second : {false, true}) {
        SCOPED_TRACE(second ? "LVD 2" : "LVD");
        const B::TControlButton button = second ? B::cbLVD2 : B::cbLVD;
        TBelkoLowVoltsDisconnect& lvd = MasterLvd(second);
        rps.Codes[button] = 2;
        auto& page = OpenAt<TBelkoLowVoltsDisconnectForm>(
            {ovd::TBelkoNode::kControlProcesses, second ? QStringLiteral("Master LVD 2") : QStringLiteral("Master LVD")});
        EXPECT_EQ(page.GetLvdElement(), &lvd);
        PollCycle(lvd);
        Poll({{lvd.EnableObject, "20"}, {lvd.StateObject, "30"}, {Rps->Voltages->BusVoltage, "53.5"}});
        EXPECT_EQ(page.StatusText->text(), "Enabled");
        EXPECT_EQ(page.DisconnectVoltageValue->text(), lvd.DisconnectVoltage->GetValueAsString());
        EXPECT_EQ(page.RecognitionTimeValue->text(), "30");
        EXPECT_EQ(page.BusVoltageValue->text(), Rps->Voltages->BusVoltage->GetValueAsString());
        // The state text is shown with a blank after it, which has to be part of the comparison.
        EXPECT_EQ(page.LVDStateValue->text(), lvd.StateObject->GetValueAsString() + " ");
        // The axis ends 15 percent above the maximum system voltage: 1.15 * 60 = 69.
        EXPECT_DOUBLE_EQ(page.LeftAxis->max(), 69);
        // The voltage stays at float, 54, until 10, falls to the disconnect voltage, 42, at 35 and
        // drops from there to 0. The reconnect voltage is a level line across the whole width,
        // from 0 to 60.
        EXPECT_EQ(Points(page.LVDSeries1), (QList<QPointF>{{0, 54}, {10, 54}, {35, 42}, {35, 0}}));
        EXPECT_EQ(Points(page.ReconnectVoltageSeries), (QList<QPointF>{{0, 48}, {60, 48}}));
        EXPECT_EQ(Points(page.LVDSeries2).size(), 3);
        // No maximum reported: the cycle stays, below an axis ending above its highest voltage.
        for (const float maximum : {0.0F, std::numeric_limits<float>::quiet_NaN()}) {
            // Set on the object directly, so the page has to be refreshed by hand afterwards. Zero
            // and not-a-number both count as no maximum.
            Rps->Voltages->MaxSystemVoltage->SetRealValue(maximum);
            rps.NotifyValuesChanged();
            // Float is the highest voltage of the cycle, above reconnect at 48 and disconnect at
            // 42, so the axis ends at 1.15 * 54 = 62.1.
            EXPECT_DOUBLE_EQ(page.LeftAxis->max(), 1.15 * 54);
            EXPECT_EQ(Points(page.LVDSeries1), (QList<QPointF>{{0, 54}, {10, 54}, {35, 42}, {35, 0}}));
        }
        Poll({{Rps->Voltages->MaxSystemVoltage, "60"}});
        Render(page, second ? "Lvd2-Enabled" : "Lvd-Enabled");

        // The failed alarm outranks the enabled state; disabled, the state object no longer counts.
        rps.Codes[button] = 10;
        rps.NotifyValuesChanged();
        EXPECT_EQ(page.StatusText->text(), "Failed");
        Render(page, second ? "Lvd2-Failed" : "Lvd-Failed");
        rps.Codes[button] = 1;
        Poll({{lvd.EnableObject, "0"}});
        EXPECT_EQ(page.StatusText->text(), "Disabled");
        // The state object still holds 30 from the earlier poll. With the enable object at 0 the
        // page shows the idle text instead.
        EXPECT_EQ(page.LVDStateValue->text(), "Idle State ");
        Render(page, second ? "Lvd2-Disabled" : "Lvd-Disabled");

        // A typed disconnect voltage becomes the LVD's pending change.
        Type(page.DisconnectVoltageValue, "43");
        EXPECT_EQ(dynamic_cast<TEditableMibObject*>(lvd.DisconnectVoltage)->GetState(), TEditableItemState::pcsPending);
        // The focus leaves the edit field first, so the change is cancelled while no field is
        // being edited.
        page.GoToControlSummary->setFocus();
        dynamic_cast<TEditableMibObject*>(lvd.DisconnectVoltage)->CancelChange();

        // All values stay stored in their objects. Registration alone decides whether the page
        // shows them, so every text must turn to a question mark and every line of the chart must
        // be emptied.
        rps.Registered = false;
        rps.NotifyValuesChanged();
        EXPECT_EQ(page.StatusText->text(), "Unknown");
        EXPECT_EQ(page.LVDStateValue->text(), "?     ");
        EXPECT_EQ(page.BusVoltageValue->text(), "?");
        EXPECT_EQ(page.DisconnectVoltageValue->text(), "?");
        for (const QLineSeries* s : {page.LVDSeries1, page.LVDSeries2, page.DisconnectVoltageSeries,
                                     page.ReconnectVoltageSeries, page.ACFailSeries})
            EXPECT_TRUE(s->points().isEmpty()) << s->objectName().toStdString();
        Render(page, second ? "Lvd2-Unregistered" : "Lvd-Unregistered");
        // Put back before the pass ends, because the second LVD's page is expected to open on a
        // registered device.
        rps.Registered = true;

        // The browser outlives the panel, so the path visited in the first pass would still be
        // there in the second.
        Browser.Visited.clear();
        page.GoToControlSummary->click();
        EXPECT_EQ(Browser.Visited, FNode->FindChild(ovd::TBelkoNode::kControlProcesses)->GetPath());
        const std::pair<QWidget*, int> help[] = {
            {&page, 2260}, {page.ContentPanel, 2260}, {page.StatusText, 2261}, {page.RecognitionTimeValue, 2264},
            {page.DisconnectVoltageValue, 2265}, {page.ReconnectVoltageValue, 2266}, {page.LVDChart, 2267},
            {page.LVDStateValue, 2268}, {page.BusVoltageValue, 2159}, {page.LVDCombo, 2180},
            {page.GoToControlSummary, 2132}};
        for (const auto& [control, context] : help)
            EXPECT_EQ(HelpContextOf(control), context) << control->objectName().toStdString();
        // Closes this page before the other LVD's page is opened. Nothing may use the page
        // reference after this.
        Panel.reset();
    }
}

TEST_F(BelkoLvdPageTest, ASlaveLvdShowsItsOwnControllerAndGoesBackToControlProcesses)
{
    TStatedBelko& rps = Online();
    // The slave's page node is made from this stored flag, so it has to be set before the first
    // walk through the device's tree.
    rps.Slave2Fitted = true;
    // The state of slave 2 is kept one place after that of slave 1. As slave 2 is monitor 3,
    // GetLvdState(3) reads the index cbLVDS1 + 3 - 2, the same place.
    rps.Codes[B::cbLVDS1 + 1] = 8;
    TBelkoMonitor& slave2 = Rps->Monitors->GetMonitor(3);
    ASSERT_NE(slave2.Lvd, nullptr);
    // Reported present, the slave keeps its page; the configuration poll that read it makes the
    // slave's cells.
    Poll({{slave2.PresentObject, "20"}});
    Rps->Monitors->Config1Changed();
    auto& page = OpenAt<TBelkoSlave2LVDForm>(
        {ovd::TBelkoNode::kControlProcesses, QStringLiteral("Master LVD"), QStringLiteral("Slave 2 LVD")});
    EXPECT_EQ(page.GetLvdElement(), slave2.Lvd.get());
    EXPECT_EQ(page.GetBusVoltage(), slave2.BusVoltage);
    // The slave's bus voltage and the system's differ on purpose: a page that took the master's
    // reading would show 53.5 where 51.25 is expected.
    Poll({{slave2.BusVoltage, "51.25"}, {Rps->Voltages->BusVoltage, "53.5"}, {slave2.Lvd->EnableObject, "20"}});
    EXPECT_EQ(page.StatusText->text(), "Active");
    EXPECT_EQ(page.BusVoltageValue->text(), slave2.BusVoltage->GetValueAsString());
    // The slave's node stands below "Master LVD", yet the way back skips that parent and leads to
    // the control summary.
    page.GoToControlSummary->click();
    EXPECT_EQ(Browser.Visited, FNode->FindChild(ovd::TBelkoNode::kControlProcesses)->GetPath());
}

TEST_F(BelkoLvdPageTest, AStateTextWiderThanThePanelWidensItAndTheScrollBarsFollow)
{
    const QString longState =
        QStringLiteral("Idle State, awaiting the reconnect voltage on the bus after the disconnect has opened the contactor");
    // The texts are indexed by language. Every place up to French holds the native text, and the
    // French one is then replaced by the long sentence.
    QStringList texts(kFrench + 1, QStringLiteral("Idle State"));
    texts[kFrench] = longState;
    // A new main form replaces the one made in SetUp, and the operator's rights go with the old
    // one. The right to control processes is therefore granted again on the next line.
    Main = std::make_unique<TUserMainForm>(QList<TMemoryRow>{{.Native = QStringLiteral("Idle State"), .Texts = texts}},
                                           kFrench);
    Main->User.SetRight(ar_ControlProcesses, true);
    // The dictionary is shared by the whole program, so the present one is remembered here and put
    // back at the end of the test.
    const ITextDictionary* before = GetMainWindowDictionary();
    SetMainWindowDictionary(Main->OwnDictionary());
    Online();
    auto& page = OpenAt<TBelkoMasterLVDForm>({ovd::TBelkoNode::kControlProcesses, QStringLiteral("Master LVD")},
                                             {500, 400});
    // A disabled LVD shows "Idle State", the text the dictionary above translates into the long
    // sentence.
    Poll({{MasterLvd().EnableObject, "0"}});
    // The widths below have meaning after the layouts have taken in the new text, so the layout
    // work is finished first.
    SettleLayouts();
    ASSERT_EQ(page.LVDStateValue->text(), longState + " ");
    // Together these checks follow the text outward: the label is wide enough for its text, its
    // right edge lies inside the scroll panel, and the panel has become wider than the page. The
    // horizontal scroll bar must then appear with a range to move in.
    EXPECT_GE(page.LVDStateValue->width(), page.LVDStateValue->sizeHint().width());
    EXPECT_LE(page.LVDStateValue->mapTo(page.ScrollPanel, QPoint(page.LVDStateValue->width(), 0)).x(),
              page.ScrollPanel->width());
    EXPECT_GT(page.ScrollPanel->width(), page.width());
    EXPECT_TRUE(page.HScrollBar->isVisible());
    EXPECT_GT(page.HScrollBar->maximum(), 0);
    Render(page, "Lvd-LongState");
    SetMainWindowDictionary(before);
}

// Builds on the LVD fixture for OpenAt, as the battery test page is also reached by a path of
// captions.
class BelkoBatteryTestPageTest : public BelkoLvdPageTest {
protected:
    TBelkoBatteryTestForm& OpenTest()
    {
        return OpenAt<TBelkoBatteryTestForm>({ovd::TBelkoNode::kControlProcesses, QStringLiteral("Battery Test")});
    }
    // An enabled test that may start: bus 53, termination 46, lockout over.
    TBelkoBatteryTest& Ready()
    {
        TStatedBelko& rps = Online();
        rps.Codes[B::cbBT] = 2;
        TBelkoBatteryTest& bt = *Rps->BatteryTest;
        Poll({{bt.EnableObject, "20"}, {bt.TerminationVoltage, "46"}, {bt.Duration, "60"}, {bt.Interval, "14"},
              {bt.LockoutPeriod, "24"}, {bt.StartTime, "86400"}, {bt.StateObject, "0"},
              {Rps->Voltages->BusVoltage, "53"}});
        // The lockout counter can be null, as not every device has one, so it is set to zero just
        // where it was bound.
        if (bt.LockoutRemaining)
            Poll({{bt.LockoutRemaining, "0"}});
        return bt;
    }
};

TEST_F(BelkoBatteryTestPageTest, NextTestAndLockoutAreShownWhileEnabledAndQuestionMarksBeforeRegistration)
{
    TBelkoBatteryTest& bt = Ready();
    ASSERT_NE(bt.LockoutRemaining, nullptr);
    // The same reckoning as for the periodic equalise: 1 May plus 86400 s is 2 May, and the
    // interval of 14 days leads to 16 May.
    Rps->System->LastResetTime = EncodeDate(2026, 5, 1);
    auto& page = OpenTest();
    Poll({{bt.LockoutRemaining, "5400"}});
    EXPECT_EQ(page.StatusText->text(), "Enabled");
    EXPECT_EQ(page.NextActiveTimeValue->text(), DateTimeToStr(EncodeDate(2026, 5, 16)));
    EXPECT_EQ(page.LockoutRemaining->text(), "01:30:00");
    // A lockout of days is counted in hours, not wrapped at midnight.
    Poll({{bt.LockoutRemaining, "97200"}});
    // 97200 s / 3600 = 27 hours. A clock format would have shown 03:00:00.
    EXPECT_EQ(page.LockoutRemaining->text(), "27:00:00");
    EXPECT_EQ(Hint(page.StartButton), "Cannot start a battery test because lockout time has not expired.");
    EXPECT_EQ(page.BusVoltageValue->text(), Rps->Voltages->BusVoltage->GetValueAsString());

    // The start time, the interval and the lockout keep their values, but a disabled test shows
    // neither a next date nor a remaining lockout.
    Poll({{bt.EnableObject, "0"}});
    EXPECT_EQ(page.NextActiveTimeValue->text(), "N/A");
    EXPECT_EQ(page.LockoutRemaining->text(), "N/A");

    // Not registered: the settings and readings unknown, the buttons waiting for comms.
    Rps->Registered = false;
    Rps->NotifyValuesChanged();
    EXPECT_EQ(page.StatusText->text(), "Unknown");
    EXPECT_EQ(page.BTCombo->currentText(), "?");
    for (QWidget* w : std::initializer_list<QWidget*>{page.DurationValue, page.IntervalValue, page.TerminationVoltageValue,
                                                      page.BusVoltageValue, page.BatteryCurrentValue, page.BatteryTempValue})
        EXPECT_EQ(TextOf(w), "?") << w->objectName().toStdString();
    for (QPushButton* b : {page.StartButton, page.StopButton, page.ResetButton}) {
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        // The three hints begin differently, each naming its own command, so just the common
        // ending is compared.
        EXPECT_TRUE(Hint(b).endsWith("until comms are established.")) << Hint(b).toStdString();
    }
}

TEST_F(BelkoBatteryTestPageTest, EqualVoltagesRefuseStartAndAConfirmedStartOrResetReachesTheTest)
{
    TBelkoBatteryTest& bt = Ready();
    auto& page = OpenTest();
    // The start needs a bus voltage above the termination voltage. Equal values are refused,
    // although the hint speaks of a lower one.
    Poll({{Rps->Voltages->BusVoltage, "46.0"}, {bt.TerminationVoltage, "46.0"}});
    EXPECT_FALSE(page.StartButton->isEnabled());
    EXPECT_EQ(Hint(page.StartButton),
              "Cannot start a battery test because the bus voltage is less than the termination voltage.");
    Poll({{Rps->Voltages->BusVoltage, "53"}});
    ASSERT_TRUE(page.StartButton->isEnabled());
    EXPECT_EQ(Hint(page.StopButton), "Cannot stop a battery test because it is not Active.");
    EXPECT_EQ(Hint(page.ResetButton), "Cannot reset a battery test status because it is not Failed.");

    QStringList question;
    AnswerNextModal(QStringLiteral("No"), &question);
    page.StartButton->click();
    ASSERT_EQ(question.size(), 1);
    EXPECT_TRUE(question[0].contains("Start battery test?")) << question[0].toStdString();
    EXPECT_FALSE(bt.StartSent);
    AnswerNextModal(QStringLiteral("Yes"));
    page.StartButton->click();
    EXPECT_TRUE(bt.StartSent);
    // Cleared by hand, as nothing here answers the command. Left set, it would make the reset
    // below be refused because a start is in progress.
    bt.StartSent = false;

    // Failed with no command running: Reset Status only then.
    Rps->Codes[B::cbBT] = 10;
    Rps->NotifyValuesChanged();
    EXPECT_EQ(page.StatusText->text(), "Failed");
    ASSERT_TRUE(page.ResetButton->isEnabled());
    EXPECT_EQ(Hint(page.ResetButton), "Reset Battery Test Status.");
    // The state is still Failed, so this shows that a stop in progress outranks the state that
    // would otherwise allow the reset.
    bt.StopSent = true;
    Rps->NotifyValuesChanged();
    EXPECT_FALSE(page.ResetButton->isEnabled());
    EXPECT_EQ(Hint(page.ResetButton), "Cannot reset a battery test because it is stopping.");
    bt.StopSent = false;
    Rps->NotifyValuesChanged();
    // The list already holds the start question from above, so the new question is looked for at
    // its end.
    AnswerNextModal(QStringLiteral("Yes"), &question);
    page.ResetButton->click();
    EXPECT_TRUE(question.last().contains("Reset battery test state?")) << question.last().toStdString();
    EXPECT_TRUE(bt.ResetSent);
    EXPECT_EQ(HelpContextOf(page.ResetButton), 2284);
    EXPECT_EQ(HelpContextOf(page.LockoutRemaining), 2275);
}

TEST_F(BelkoBatteryTestPageTest, SamplesArePlottedOneByOneAndANewTestStartsTheChartAgain)
{
    TBelkoBatteryTest& bt = Ready();
    auto& page = OpenTest();
    Render(page, "BatteryTest-Before");
    const QColor windowText = page.BusVoltageValue->palette().color(QPalette::WindowText);
    // Two sources have to agree here: the code gives the state the page shows, while the element
    // learns from the state object, through RealTime1Changed, that a test is running and begins to
    // sample.
    Rps->Codes[B::cbBT] = 8;
    Poll({{bt.StateObject, "30"}});
    bt.RealTime1Changed();
    ASSERT_TRUE(bt.IsSampling());
    Poll({{Rps->Voltages->BusVoltage, "51.5"}, {Rps->Batteries->BatteryCurrent, "-250"},
          {Rps->Batteries->BatteryTemperature, "25"}});
    // Each call adds one result made from the values polled last. The poll must come before it, or
    // the sample would hold older readings.
    bt.SampleReceived();
    EXPECT_EQ(page.Chart->BusVoltageSeries->count(), 1);
    // A discharge current is negative, but the chart draws it upward: -250 is plotted as 250. That
    // is below the axis maximum, which stays at 500.
    EXPECT_DOUBLE_EQ(page.Chart->BatteryCurrentSeries->at(0).y(), 250);
    EXPECT_DOUBLE_EQ(page.Chart->RightAxis->max(), 500);
    EXPECT_NE(page.BusVoltageValue->palette().color(QPalette::WindowText), windowText);
    Poll({{Rps->Batteries->BatteryCurrent, "-500"}});
    bt.SampleReceived();
    EXPECT_EQ(page.Chart->BusVoltageSeries->count(), 2);
    // 500 has reached the maximum, so the axis grows to the next hundred, 600. The reading beside
    // the chart keeps its sign.
    EXPECT_DOUBLE_EQ(page.Chart->RightAxis->max(), 600);
    EXPECT_EQ(page.BatteryCurrentValue->text(), Rps->Batteries->BatteryCurrent->GetSpec()->FormatReal(-500));
    Render(page, "BatteryTest-During");

    // Unregistered, samples wait for the next refresh.
    Rps->Registered = false;
    // The element still stores this sample while the page leaves the chart alone. After
    // registration returns, one refresh draws what was missed, and the count goes from 2 to 3.
    bt.SampleReceived();
    EXPECT_EQ(page.Chart->BusVoltageSeries->count(), 2);
    Rps->Registered = true;
    Rps->NotifyValuesChanged();
    EXPECT_EQ(page.Chart->BusVoltageSeries->count(), 3);

    // The test ended: the read its end asks for is the last sample; the next test's first sample
    // clears the list and the chart starts again.
    Rps->Codes[B::cbBT] = 2;
    Poll({{bt.StateObject, "0"}});
    bt.RealTime1Changed();
    // The end of the test does not stop the sampling at once. It goes on until one more sample has
    // arrived, which is why the fourth point belongs to this test.
    ASSERT_TRUE(bt.IsSampling());
    bt.SampleReceived();
    EXPECT_FALSE(bt.IsSampling());
    EXPECT_EQ(page.Chart->BusVoltageSeries->count(), 4);
    Render(page, "BatteryTest-After");
    Rps->Codes[B::cbBT] = 8;
    Poll({{bt.StateObject, "30"}});
    bt.RealTime1Changed();
    bt.SampleReceived();
    // The first sample of the new test empties the result list before it is stored. The chart must
    // follow and show 1 point, not 5.
    ASSERT_EQ(bt.GetResultCount(), 1);
    EXPECT_EQ(page.Chart->BusVoltageSeries->count(), 1);
}

TEST_F(BelkoBatteryTestPageTest, AxisTitlesAndTemperatureSeriesFollowTheTemperatureScale)
{
    Ready();
    for (bool fahrenheit : {false, true}) {
        SCOPED_TRACE(fahrenheit ? "Fahrenheit" : "Celsius");
        // Set before the page opens, so each pass tests a page built under that scale, not an open
        // page being switched.
        GetTemperatureScale().SetScale(fahrenheit ? TTemperatureScale::kFahrenheit : TTemperatureScale::kCelsius);
        auto& page = OpenTest();
        if (fahrenheit) {
            EXPECT_EQ(page.Chart->LeftAxis->titleText(), "Volts");
            EXPECT_EQ(page.Chart->RightAxis->titleText(), QStringLiteral("Amps (-ve)     °F"));
            // The temperature shares an axis with another quantity, and the scale decides which:
            // the current axis for Fahrenheit, the voltage axis for Celsius. The title naming the
            // unit and the axis the series is attached to have to change together.
            EXPECT_TRUE(page.Chart->BatteryTemperatureSeries->attachedAxes().contains(page.Chart->RightAxis));
        } else {
            EXPECT_EQ(page.Chart->LeftAxis->titleText(), QStringLiteral("Volts         °C"));
            EXPECT_EQ(page.Chart->RightAxis->titleText(), "Amps (-ve)");
            EXPECT_TRUE(page.Chart->BatteryTemperatureSeries->attachedAxes().contains(page.Chart->LeftAxis));
        }
        EXPECT_TRUE(page.BatteryTempCaption->text().contains(fahrenheit ? "°F" : "°C"));
        EXPECT_EQ(page.BottomAxis->format(), "dd hh:mm");
        Render(page, fahrenheit ? "BatteryTest-Fahrenheit" : "BatteryTest-Celsius");
        // Closes the page before the next pass changes the scale.
        Panel.reset();
    }
}

TEST_F(BelkoLvdPageTest, LongerTextsAreShownWholeOnTheLvdAndBatteryTestPages)
{
    Online();
    // The stored flag gives slave 1 its page node. The poll then reports the slave, which is
    // monitor 2, as present with 20, since a refresh of a registered device removes the pages of
    // slaves it does not report.
    Rps->Slave1Fitted = true;
    Poll({{Rps->Monitors->GetMonitor(2).PresentObject, "20"}});
    const QStringList pages[] = {
        {ovd::TBelkoNode::kControlProcesses, QStringLiteral("Master LVD")},
        {ovd::TBelkoNode::kControlProcesses, QStringLiteral("Master LVD"), QStringLiteral("Slave 1 LVD")},
        {ovd::TBelkoNode::kControlProcesses, QStringLiteral("Battery Test")},
    };
    for (const QStringList& path : pages) {
        SCOPED_TRACE(path.last().toStdString());
        // The longest of these pages needs more room than the usual panel, so a larger size is
        // passed with the name made from the last caption.
        ExpectLongerTextsShownWhole([&]() -> QWidget& { return OpenAt<TBelkoProcessForm>(path); },
                                    QString(path.last()).remove(QLatin1Char(' ')), {1200, 1000});
    }
}

}  // namespace
}  // namespace ovd::test
