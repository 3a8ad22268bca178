// The Fyrna LVD and relay pages on a registered release-3 device: the LVD state texts, the
// Reconnect guard, the schematic chart and its clearing, a long translated state widening the
// page; the relay table's rows and buttons as the relay count changes, and switching a relay
// behind the control right without a confirmation.

#include "FyrnaPagesWorld.h"

#include "core/Translations.h"
#include "devices/fyrna/FyrnaControlFunctions.h"
#include "devices/fyrna/FyrnaFunction.h"
#include "devices/fyrna/FyrnaDischargeTestElement.h"
#include "devices/fyrna/FyrnaRelays.h"
#include "devices/fyrna/FyrnaSimpleBatteryTestElement.h"
#include "devices/fyrna/FyrnaVoltages.h"
#include "devices/fyrna/pages/FyrnaBatteryTestFrm.h"
#include "devices/fyrna/pages/FyrnaDischargeTestFrm.h"
#include "devices/fyrna/pages/FyrnaLvdFrm.h"
#include "devices/fyrna/pages/FyrnaRelayFrm.h"

#include <QApplication>
#include <QLabel>
#include <QScopeGuard>
#include <QLayout>
#include <QLineSeries>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QValueAxis>
#include <gtest/gtest.h>
#include <algorithm>
#include <limits>

namespace ovd::test {
namespace {

// FreeRelays writes this Status for a relay the operator may switch and 0 for the rest;
// GetControllableCount then counts only the first kind.
constexpr int kRelayFree = 20;

class FyrnaLvdRelayPages : public FyrnaPagesWorld {
protected:
    // Relays 1..count free for the operator, the others given to the controller.
    static void FreeRelays(TFyrna& rps, int count)
    {
        // Relay numbers start at 1, while GetControllableRelay and the button arrays are indexed
        // from 0. Each call rewrites every relay, so a smaller count also takes relays back: 3 and
        // then 1 leaves relays 2 and 3 at status 0.
        for (int n = 1; n <= TFyrnaRelays::kRelayCount; ++n) {
            SetInteger(rps.Relays->GetRelay(n)->Status, n <= count ? kRelayFree : 0);
            SetInteger(rps.Relays->GetRelay(n)->ActiveState, 100);
        }
        // The order matters: the statuses are written first, UpdateRelays takes them in, and the
        // page is told last so that it draws from the finished relay set.
        rps.Relays->UpdateRelays();
        rps.NotifyValuesChanged();
    }
    static int ButtonCount(const std::array<QPushButton*, TFyrnaRelayForm::kMaxRelays>& buttons)
    {
        // The arrays have a fixed size, and a slot without a button holds null, so the non-null
        // slots are the buttons that exist.
        return static_cast<int>(std::count_if(buttons.begin(), buttons.end(), [](QPushButton* b) { return b; }));
    }
};

TEST_F(FyrnaLvdRelayPages, TheLvdPageShowsTheBatteryStateAndReconnectsOnlyADisconnectedBattery)
{
    TFyrna& rps = Online();
    rps.Registered = false;
    auto& page = Open<TFyrnaLVDForm>({kProcesses, "LVD"});
    rps.NotifyValuesChanged();
    EXPECT_EQ(page.LVDStateValue->text(), "  ?  ");
    EXPECT_EQ(page.BusVoltageValue->text(), "?");
    EXPECT_EQ(page.LVDSeries1->count(), 0);

    rps.Registered = true;
    TFyrnaLVD& lvd = *rps.Lvd;
    // With reconnecting allowed throughout, only the values in the cases below decide whether the
    // button is enabled.
    SetInteger(lvd.Object(TFyrnaLVD::lvdConnectAllowed), 1);
    SetInteger(lvd.Object(TFyrnaLVD::lvdInhibited), 0);
    struct TCase {
        int Enable, State, Inhibited;
        const char* Text;
        bool Allowed;
        const char* Hint;
    };
    // Enable 0 gives "Disabled" before anything else is looked at. The button follows State and
    // not Inhibited: the fourth row is inhibited yet may reconnect, while the third is inhibited,
    // connected and refused.
    const TCase cases[] = {
        {0, 0, 0, "Disabled", false, "Cannot reconnect the battery because it is not disconnected."},
        {kFyrnaEnabled, 0, 0, "Connected", false, "Cannot reconnect the battery because it is not disconnected."},
        {kFyrnaEnabled, 0, 1, "Connected (Inhibited)", false,
         "Cannot reconnect the battery because it is not disconnected."},
        {kFyrnaEnabled, kFyrnaProcessActive, 1, "Disconnected (Inhibited)", true, "Reconnect the battery."},
        {kFyrnaEnabled, kFyrnaProcessActive, 0, "Disconnected", true, "Reconnect the battery."},
    };
    // One open page goes through the cases in turn, so each also tests the change from the one
    // before. The last leaves the LVD enabled, disconnected and not inhibited, which the click on
    // Reconnect further down relies on.
    for (const TCase& c : cases) {
        SetInteger(lvd.EnableObject(), c.Enable);
        SetInteger(lvd.StateObject(), c.State);
        SetInteger(lvd.Object(TFyrnaLVD::lvdInhibited), c.Inhibited);
        rps.NotifyValuesChanged();
        EXPECT_EQ(page.LVDStateValue->text(), c.Text);
        EXPECT_EQ(page.ReconnectButton->isEnabled(), c.Allowed) << c.Text;
        EXPECT_EQ(Hint(page.ReconnectButton), c.Hint) << c.Text;
    }

    // The schematic of one cycle from the float, disconnect and reconnect voltages; nothing while
    // the scale is unknown.
    Poll(rps, {{rps.Voltages->Object(TFyrnaVoltages::voFloatVoltage), "54"},
               {lvd.Object(TFyrnaLVD::lvdDisconnectVoltage), "46"},
               {lvd.Object(TFyrnaLVD::lvdReconnectVoltage), "50"}});
    // Float, disconnect and reconnect voltages are known by now, but voMaxVoltage has not been
    // polled, and without it none of the five series gets a point.
    for (QLineSeries* s : {page.LVDSeries1, page.LVDSeries2, page.DisconnectVoltageSeries,
                           page.ReconnectVoltageSeries, page.ACFailSeries})
        EXPECT_EQ(s->count(), 0) << s->objectName().toStdString();
    // Every tick of the voltage axis reads differently, over a wide range and over the empty one.
    const auto tickLabels = [&page] {
        QStringList labels;
        const QValueAxis& axis = *page.LeftAxis;
        for (int i = 0; i < axis.tickCount(); ++i) {
            // The ticks divide the range into tickCount - 1 equal steps: an axis from 0 to 60 with
            // 4 ticks gives 0, 20, 40 and 60.
            const double at = axis.min() + (axis.max() - axis.min()) * i / (axis.tickCount() - 1);
            // The axis's own printf format is applied because two different positions can round to
            // one label: with "%.0f", 0.2 and 0.4 would both read "0".
            labels << QString::asprintf(axis.labelFormat().toLatin1().constData(), at);
        }
        return labels;
    };
    // removeDuplicates returns how many entries it removed, so 0 means that all labels differ. It
    // alters its list, so the message asks for a fresh one.
    EXPECT_EQ(tickLabels().removeDuplicates(), 0) << tickLabels().join(u' ').toStdString();
    Poll(rps, {{rps.Voltages->Object(TFyrnaVoltages::voMaxVoltage), "60"}});
    // The x values are fixed places in the drawing, not measured times. The float voltage 54 holds
    // until 10, falls to the disconnect voltage 46 at 35 and drops straight to 0.
    EXPECT_EQ(page.LVDSeries1->points(), (QList<QPointF>{{0, 54}, {10, 54}, {35, 46}, {35, 0}}));
    // The second part starts at 60, where the line of the reconnect voltage ends, and rises from 0
    // back to the float voltage.
    EXPECT_EQ(page.LVDSeries2->points(), (QList<QPointF>{{60, 0}, {60, 54}, {100, 54}}));
    EXPECT_EQ(page.ReconnectVoltageSeries->points(), (QList<QPointF>{{0, 50}, {60, 50}}));
    // The axis leaves room above the polled maximum of 60: 60 x 1.15 = 69.
    EXPECT_NEAR(page.LeftAxis->max(), 69, 1e-4);
    EXPECT_EQ(tickLabels().removeDuplicates(), 0) << tickLabels().join(u' ').toStdString();
    page.ClearLvdChart();
    EXPECT_EQ(page.LVDSeries1->count(), 0);
    rps.NotifyValuesChanged();

    // Confirmed: the reconnect goes out; while it runs (code 11) it is held without a reason.
    QString question;
    // The answer has to be prepared before the click, because a modal box keeps click() from
    // returning until it is closed.
    AnswerModal([&](QWidget* box) { question = AnswerBox(box, "Yes"); });
    page.ReconnectButton->click();
    EXPECT_EQ(question, "Reconnect LVD?");
    EXPECT_TRUE(lvd.IsStarting());
    EXPECT_EQ(rps.GetLvdState(), 11);
    // The button is already held when click() returns, without a NotifyValuesChanged from the
    // test.
    EXPECT_FALSE(page.ReconnectButton->isEnabled());
    EXPECT_EQ(Hint(page.ReconnectButton), "");
}

TEST_F(FyrnaLvdRelayPages, ALongTranslatedLvdStateWidensThePage)
{
    const QString longText = "Connecte a la batterie, deconnexion empechee par la periode d'inhibition en cours";
    // The pages' texts are translated through the main window's dictionary.
    std::unique_ptr<TMemoryDictionary> dictionary = OpenDictionary({Row("Connected (Inhibited)", longText)}, kFrench);
    SetMainWindowDictionary(dictionary.get());
    // Locals are destroyed in reverse order, so the guard takes the raw pointer out of the main
    // window before the dictionary it points to is freed, also when an ASSERT leaves the test
    // early.
    const auto restore = qScopeGuard([] { SetMainWindowDictionary(nullptr); });
    TFyrna& rps = Online();
    // Enabled, state 0 and inhibited together give "Connected (Inhibited)", the one text the
    // dictionary translates.
    SetInteger(rps.Lvd->EnableObject(), kFyrnaEnabled);
    SetInteger(rps.Lvd->StateObject(), 0);
    SetInteger(rps.Lvd->Object(TFyrnaLVD::lvdInhibited), 1);
    auto& page = Open<TFyrnaLVDForm>({kProcesses, "LVD"});
    const int designWidth = page.FDesignWidth;
    // A design width of 0 would let the minimum width check below pass whatever the page did.
    ASSERT_GT(designWidth, 0);
    rps.NotifyValuesChanged();
    ASSERT_EQ(page.LVDStateValue->text(), longText);
    // Qt normally lays out again when its event loop runs; activate() does it at once, so that the
    // widths below belong to the new text.
    page.ContentPanel->layout()->activate();
    EXPECT_GE(page.ContentPanel->minimumWidth(), designWidth);
    EXPECT_GE(page.LVDStateValue->width(), page.LVDStateValue->sizeHint().width()) << "the state is not cut";
}

TEST_F(FyrnaLvdRelayPages, TheRelayTableHasARowAndTwoButtonsPerControllableRelay)
{
    TFyrna& rps = Online();
    rps.Registered = false;
    auto& page = Open<TFyrnaRelayForm>({kProcesses, "Relay Control"});
    rps.NotifyValuesChanged();
    QTableWidget& table = *page.RelayTable;
    // The column titles are row 0 of the table itself, so a lone message makes two rows and stands
    // in row 1.
    EXPECT_EQ(table.rowCount(), 2);
    EXPECT_EQ(table.item(1, 0)->text(), "Relays unavailable until comms are established.");

    rps.Registered = true;
    FreeRelays(rps, 14);
    ASSERT_EQ(rps.Relays->GetControllableCount(), 14);
    EXPECT_EQ(table.rowCount(), 15);
    EXPECT_EQ(table.item(0, 2)->text(), "Current State");
    EXPECT_TRUE(table.item(0, 0)->font().bold());
    EXPECT_EQ(ButtonCount(page.FEnergiseButtons), 14);
    EXPECT_EQ(ButtonCount(page.FCancelButtons), 14);
    // Index 4 is the fifth controllable relay: its buttons are at index 4 too, but its table row
    // is 5 because of the title row.
    const TFyrnaRelay& fifth = *rps.Relays->GetControllableRelay(4);
    EXPECT_EQ(table.item(5, 0)->text(), QString::number(fifth.Number));
    EXPECT_EQ(table.item(5, 2)->text(), fifth.GetStateText());
    EXPECT_EQ(page.FEnergiseButtons[4]->text(), fifth.GetActionText());
    // The Tag carries the relay's own number, not its index in the button array.
    EXPECT_EQ(page.FEnergiseButtons[4]->property("Tag").toInt(), fifth.Number);
    // isVisibleTo asks whether the button would show if the page did, so the result does not
    // depend on the page being on screen.
    EXPECT_TRUE(page.FEnergiseButtons[13]->isVisibleTo(&page));
    EXPECT_TRUE(page.FEnergiseButtons[4]->isEnabled());
    EXPECT_FALSE(page.FCancelButtons[4]->isEnabled()) << "nothing waits to go out";

    // The table shrinks in two steps, 14 to 3 to 1, so buttons are removed twice from a page that
    // stays open.
    FreeRelays(rps, 3);
    FreeRelays(rps, 1);
    EXPECT_EQ(table.rowCount(), 2);
    EXPECT_EQ(ButtonCount(page.FEnergiseButtons), 1) << "buttons 2 and 3 freed";
    EXPECT_EQ(ButtonCount(page.FCancelButtons), 1);
    EXPECT_NE(page.FEnergiseButtons[0], nullptr);

    FreeRelays(rps, 0);
    EXPECT_EQ(table.rowCount(), 2);
    // One controllable relay and none both give two rows, so only the text tells the two apart.
    EXPECT_EQ(table.item(1, 0)->text(), "Relays not configured for remote control.");
    EXPECT_EQ(ButtonCount(page.FEnergiseButtons), 0);

    FreeRelays(rps, 2);
    rps.Registered = false;
    rps.NotifyValuesChanged();
    EXPECT_EQ(table.rowCount(), 2);
    // Losing registration hides the buttons but does not free them: the relays are still
    // configured and the slots are still filled.
    EXPECT_FALSE(page.FEnergiseButtons[0]->isVisibleTo(&page));
    EXPECT_FALSE(page.FCancelButtons[1]->isVisibleTo(&page));
}

TEST_F(FyrnaLvdRelayPages, ARelayIsSwitchedWithoutConfirmationOnlyWithTheControlRight)
{
    TFyrna& rps = Online();
    auto& page = Open<TFyrnaRelayForm>({kProcesses, "Relay Control"});
    FreeRelays(rps, 2);
    TFyrnaRelay& second = *rps.Relays->GetControllableRelay(1);

    Main->User.SetRight(ar_ControlProcesses, false);
    QString warning;
    AnswerModal([&](QWidget* box) { warning = AnswerBox(box, "OK"); });
    page.FEnergiseButtons[1]->click();
    EXPECT_EQ(warning, "Cannot control the relay because user 'Operator' does not have control process access rights.");
    EXPECT_FALSE(second.Busy) << "nothing queued";

    Main->User.SetRight(ar_ControlProcesses, true);
    // No answer is prepared this time, since the switch must go out without a question box.
    page.FEnergiseButtons[1]->click();
    EXPECT_TRUE(second.Busy);
    rps.NotifyValuesChanged();
    EXPECT_FALSE(page.FEnergiseButtons[1]->isEnabled());
    EXPECT_TRUE(page.FEnergiseButtons[0]->isEnabled()) << "the other relay stays free";
    // click() does nothing on a disabled button, so the cancel step below would mean nothing if
    // this did not hold.
    ASSERT_TRUE(page.FCancelButtons[1]->isEnabled()) << "the switch waits to go out";

    page.FCancelButtons[1]->click();
    EXPECT_FALSE(second.Busy);
    EXPECT_FALSE(page.FCancelButtons[1]->isEnabled());
    EXPECT_TRUE(page.FEnergiseButtons[1]->isEnabled());
}

}  // namespace
}  // namespace ovd::test

namespace ovd::test {
namespace {

// The pages drawn to PNG files for a look: a running battery test's chart, the discharge tables,
// the LVD schematic and a table of 14 relays.
TEST_F(FyrnaLvdRelayPages, Render)
{
    const QString out = QString::fromLocal8Bit(qgetenv("OVD_RENDER_DIR"));
    // An unset variable and an empty one both read as empty, so an ordinary test run skips the
    // drawing.
    if (out.isEmpty())
        GTEST_SKIP() << "OVD_RENDER_DIR not set";
    TFyrna& rps = Online();
    const auto save = [&](const char* name) {
        // Pending layout and paint events are handled first, so that the picture shows the page in
        // its final state. The folder must already exist, or saving fails and so does the check.
        QApplication::processEvents();
        EXPECT_TRUE(Panel->grab().save(out + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png")));
    };
    // The list names the base class both pointers convert to. State 0 leaves both tests idle, so
    // the first picture shows a battery test that is not running.
    for (TFyrnaBatteryTest* test : std::initializer_list<TFyrnaBatteryTest*>{rps.BatteryTest, rps.DischargeTest}) {
        SetInteger(test->EnableObject(), kFyrnaEnabled);
        SetInteger(test->StateObject(), 0);
    }
    SetInteger(rps.Lvd->EnableObject(), kFyrnaEnabled);
    SetInteger(rps.Lvd->StateObject(), kFyrnaProcessActive);
    SetInteger(rps.Lvd->Object(TFyrnaLVD::lvdInhibited), 1);
    SetInteger(rps.Lvd->Object(TFyrnaLVD::lvdConnectAllowed), 1);
    Poll(rps, {{rps.Voltages->Object(TFyrnaVoltages::voFloatVoltage), "54"},
               {rps.Voltages->Object(TFyrnaVoltages::voMaxVoltage), "60"},
               {rps.Lvd->Object(TFyrnaLVD::lvdDisconnectVoltage), "46"},
               {rps.Lvd->Object(TFyrnaLVD::lvdReconnectVoltage), "50"}});

    auto& battery = Open<TFyrnaBatteryTestForm>({kProcesses, "Battery Test"});
    save("BatteryTestConfiguration");
    TFyrnaBatteryTest& bt = *rps.BatteryTest;
    // The active state and the start time are in place before ProcessStarted is called, and the
    // samples follow it.
    SetInteger(bt.StateObject(), kFyrnaProcessActive);
    SetInteger(bt.Object(TFyrnaTimedFunction::tfStartTime), 1000);
    rps.NotifyValuesChanged();
    bt.ProcessStarted();
    const auto sampled = [&](const char* name) {
        return rps.GetRealTimeObject(MibObjectClassOf<TMibObject>(), QString::fromLatin1(name));
    };
    // Steps of 2 from 0 to 40 give 21 samples. The last has tfSecondsOn 1000 + 2400 = 3400, which
    // is 2400 seconds after the start time, with 48.7 for the voltage, -280 for the current and 25
    // for the temperature.
    for (int minute = 0; minute <= 40; minute += 2) {
        SetInteger(bt.Object(TFyrnaTimedFunction::tfSecondsOn), 1000 + 60 * minute);
        sampled("rana-System-Voltage")->SetRealValue(53.5f - 0.12f * minute);
        sampled("rana-Battery-Current")->SetRealValue(-40.0f - 6 * minute);
        sampled("rana-Battery-Temperature")->SetRealValue(21 + 0.1f * minute);
        // The sample is added after its time and all three values are set; earlier, it would mix
        // in values of the previous step.
        bt.AddSample();
    }
    battery.PageControl1->setCurrentIndex(1);
    save("BatteryTestGraph");
    battery.PageControl1->setCurrentIndex(2);
    save("BatteryTestLastTest");

    TFyrnaDischargeTestElement& dt = *rps.DischargeTest;
    // The number of points is set before the loop, which is bounded by GetPointCount.
    SetInteger(rps.GetConfigObject(MibObjectClassOf<TMibObject>(), QStringLiteral("cb-Num-Of-Points")), 6);
    for (int i = 0; i < dt.GetPointCount(); ++i) {
        dt.GetBatteryEntry(i).CellVoltage->SetRealValue(2.1f - 0.05f * i);
        dt.GetBatteryEntry(i).PercentageCapacity->SetRealValue(100.0f - 15 * i);
        // The discharge values start a little below the battery's, 2.08 against 2.1 and 98 against
        // 100, so the two tables can be told apart in the picture.
        dt.GetDischargeEntry(i).CellVoltage->SetRealValue(2.08f - 0.05f * i);
        dt.GetDischargeEntry(i).CellCapacity->SetRealValue(98.0f - 15 * i);
    }
    auto& discharge = Open<TFyrnaDischargeTestForm>({kProcesses, "Discharge Test"});
    discharge.PageControl1->setCurrentIndex(2);
    save("DischargeTestTable");

    // The schematic uses the voltages polled at the top of the test, the maximum of 60 among them.
    Open<TFyrnaLVDForm>({kProcesses, "LVD"});
    save("Lvd");

    auto& relays = Open<TFyrnaRelayForm>({kProcesses, "Relay Control"});
    // The page is already open, so the notification in FreeRelays makes it build the 14 rows below
    // the titles.
    FreeRelays(rps, 14);
    EXPECT_EQ(relays.RelayTable->rowCount(), 15);
    save("Relays");
}

}  // namespace
}  // namespace ovd::test
