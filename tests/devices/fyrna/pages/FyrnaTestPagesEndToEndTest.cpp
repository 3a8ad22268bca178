// The test, LVD and relay pages of a release-3 Fyrna (configuration interface 140, real-time 41)
// placed on the map in the real main window and polled against the device simulator, the pages
// shown in the browser and following the polls: a battery or discharge test started from its page
// runs on the controller and its samples draw the chart live; a failed battery test's alarm is
// cleared at the controller; the valid table a discharge test measured is accepted into the
// controller's configuration; Reconnect goes out only while the battery is disconnected; a relay
// switched from the relay page is written and read back.

#include "FyrnaPagesEndToEnd.h"
#include "FyrnaPagesWorld.h"

#include "devices/fyrna/FyrnaDischargeTestElement.h"
#include "devices/fyrna/FyrnaControlFunctions.h"
#include "devices/fyrna/FyrnaRelays.h"
#include "devices/fyrna/FyrnaSimpleBatteryTestElement.h"
#include "devices/fyrna/pages/FyrnaBatteryTestFrm.h"
#include "devices/fyrna/pages/FyrnaDischargeTestFrm.h"
#include "devices/fyrna/pages/FyrnaLvdFrm.h"
#include "devices/fyrna/pages/FyrnaRelayFrm.h"
#include "devices/fyrna/pages/FyrnaTestGraph.h"

#include <QLineSeries>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>
#include <cstring>

namespace ovd::test {
namespace {

// Data ids of configuration 140 and real-time 41.
constexpr int kRelayStatus = 16654;
constexpr int kRelayActiveState = 16656;
constexpr int kLvdSettings = 16647;
constexpr int kDischargeSettings = 16661;
constexpr int kPointCount = 16662;
constexpr int kConfiguredCellVoltage = 16663;
constexpr int kConfiguredCapacity = 16664;
constexpr int kLvdState = 16697;
constexpr int kLvdReconnect = 16698;
constexpr int kLvdConnectAllowed = 16699;
constexpr int kBatteryTestState = 16703;
constexpr int kBatteryTestStart = 16704;
constexpr int kBatteryTestStartTime = 16706;
constexpr int kBatteryTestControlAllowed = 16709;
constexpr int kBatteryTestFail = 16713;
constexpr int kBatteryTestFailState = 16714;
constexpr int kDischargeState = 16724;
constexpr int kDischargeStart = 16725;
constexpr int kDischargeStartTime = 16727;
constexpr int kValidTest = 16728;
constexpr int kMeasuredCellVoltage = 16730;
constexpr int kMeasuredCapacity = 16731;
constexpr int kDischargeControlAllowed = 16734;
// The controller's clock, in seconds, when a simulated test starts. It is not 0, so an elapsed
// time that forgot to subtract it would show: 1600 on the clock must read as 10 minutes.
constexpr quint32 kStart = 1000;

// Turns a cell of the simulator back into a number. It reads four bytes, so the array must hold at
// least that many.
float FloatOf(const QByteArray& bytes)
{
    const quint32 bits = qFromBigEndian<quint32>(bytes.constData());
    float value = 0;
    // The bits are copied because reading an integer through a float pointer would be undefined
    // behaviour in C++.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Adds to the end-to-end fixture a way to reach a process page by its caption and to read the
// reason a button gives in its tooltip.
class FyrnaTestPagesEndToEnd : public FyrnaPagesEndToEnd {
protected:
    // The page under the placed device's Control Processes, shown in the browser.
    template <class TPage>
    TPage& ShowProcessPage(ovd::TFyrnaNode& node, const QString& caption)
    {
        TNode* child = node.ControlProcessesNode()->FindChild(caption);
        // Failures are thrown because the fatal gtest assertions work only in functions returning
        // void, and this one returns a reference.
        if (!child)
            throw Exception(QStringLiteral("No page ") + caption);
        Browser().SelectNode(child);
        // The cast gives null when the browser shows a page of another class, so a wrong caption
        // or page type ends here and not in a bad reference.
        auto* page = qobject_cast<TPage*>(Browser().SystemPage());
        if (!page)
            throw Exception(QStringLiteral("Not the page of ") + caption);
        return *page;
    }
    static QString Hint(const QAbstractButton* button) { return button->toolTip(); }
};

TEST_F(FyrnaTestPagesEndToEnd, ADischargeTestStartedFromItsPageIsChartedLiveAndItsTableAccepted)
{
    CreateDevice(140, 41);
    // Two points, which the page must turn into the two table rows asserted below.
    Device->SetData(kPointCount, Byte(2));
    // The fields lie one behind the other in a single record, with the enable word first; their
    // order and widths must be kept.
    Device->SetData(kDischargeSettings, Word(kFyrnaEnabled) + Single(2.2f) + Single(1.8f));
    // Cells count from 1. The four measured values differ from one another, so a mixed-up point or
    // table would show after the acceptance.
    Device->SetCell(kMeasuredCellVoltage, 1, Single(2.1f));
    Device->SetCell(kMeasuredCellVoltage, 2, Single(1.9f));
    Device->SetCell(kMeasuredCapacity, 1, Single(80));
    Device->SetCell(kMeasuredCapacity, 2, Single(20));
    Device->SetData(kDischargeControlAllowed, Byte(1));
    // The controller plays the test: a start written makes it run, the command cleared.
    Device->OnWritten = [this](int dataId) {
        // Reacts to a 1 in the start command alone; other writes pass through without effect.
        if (dataId != kDischargeStart || Device->Data(dataId) != Byte(1))
            return;
        Device->SetData(kDischargeStart, Byte(0));
        Device->SetData(kDischargeState, Word(kFyrnaProcessActive));
        Device->SetData(kDischargeStartTime, BigEndian32(kStart));
        // Start time and clock are moved together, so the test is already 3600 seconds old when it
        // is first sampled.
        Device->SetData(kFyrnaSecondsOnId, BigEndian32(kStart + 3600));
    };
    ovd::TFyrnaNode& node = PlaceRegisteredFyrna();
    TFyrna& rps = Rps();
    TFyrnaDischargeTestElement& test = *rps.DischargeTest;
    ASSERT_TRUE(test.IsSupported());
    auto& page = ShowProcessPage<TFyrnaDischargeTestForm>(node, QStringLiteral("Discharge Test"));
    // The table and the buttons are filled from polled data, so a poll must be complete before
    // they are read.
    PollData();
    ASSERT_EQ(page.TestTable->rowCount(), 2);
    ASSERT_TRUE(page.StartButton->isEnabled()) << Hint(page.StartButton).toStdString() << Trail(rps.RpsId);

    QString question;
    // Set up ahead of the click because the question is answered while click() is still running;
    // its text is ready on the next line.
    AnswerModal([&](QWidget* box) { question = AnswerBox(box, "Yes"); });
    page.StartButton->click();
    EXPECT_EQ(question, "Start Discharge Test?");
    ASSERT_TRUE(RunUntil([&] { return page.Graph->BusVoltageSeries->count() >= 1; })) << Trail(rps.RpsId);
    EXPECT_EQ(page.StatusText->text(), "Active");
    // 3600 of a day's 86400 seconds are 1/24: the chart counts in days, while the elapsed text
    // below shows the same hour as 60 minutes.
    EXPECT_DOUBLE_EQ(page.Graph->BusVoltageSeries->at(0).x(), 1.0 / 24) << "an hour into the test";
    EXPECT_EQ(page.ElapsedtimeStaticText->text(), "60");
    EXPECT_TRUE(page.TestTable->horizontalHeaderItem(4)->text().endsWith("Discharged (Ah)"));

    // The controller ends the test with a valid table; the page offers it for acceptance.
    Device->SetData(kDischargeState, Word(0));
    Device->SetData(kValidTest, Byte(1));
    // The setting is in seconds and the timers go by milliseconds. The value also picks out the
    // test's own timer in FireOne.
    const int interval = GetAppConfig().GetBatteryTestPollInterval() * 1000;
    // The second function runs during the wait and fires the sampling timer, so the test need not
    // sit out the real interval to learn that the discharge has ended.
    ASSERT_TRUE(RunUntil([&] { return !test.IsSampling(); }, [&] { CommTimers.FireOne(interval); }))
        << Trail(rps.RpsId);
    // The end of sampling is not enough for the button; a further poll is started and the wait
    // below lasts until the page enables it.
    rps.PollDataNow();
    ASSERT_TRUE(RunUntil([&] { return page.AcceptTestBtn->isEnabled(); })) << Hint(page.AcceptTestBtn).toStdString();
    // At least two and not an exact number, since the wait above may fire the timer more than
    // once.
    EXPECT_GE(page.Graph->BusVoltageSeries->count(), 2) << "the chart stays after the test";
    AnswerModal([&](QWidget* box) { question = AnswerBox(box, "Yes"); });
    page.AcceptTestBtn->click();
    EXPECT_EQ(question, "Accept discharge test results?");
    // The pending flag falls when the acceptance is finished, so the simulator's cells are not
    // looked at before that.
    ASSERT_TRUE(WaitForDevice([&] { return !test.IsAcceptPending(); })) << Trail(rps.RpsId);
    // One cell from each table and from each point: voltage 2 and capacity 1 must hold what was
    // measured.
    EXPECT_FLOAT_EQ(FloatOf(Device->Cell(kConfiguredCellVoltage, 2)), 1.9f);
    EXPECT_FLOAT_EQ(FloatOf(Device->Cell(kConfiguredCapacity, 1)), 80);
    PollData();
    // The page compares tables it has read, hence the poll before this. Once they agree there is
    // nothing left to accept and the button goes off.
    EXPECT_TRUE(page.TablesEqual()) << "read back into the configured table";
    EXPECT_FALSE(page.AcceptTestBtn->isEnabled());
}

TEST_F(FyrnaTestPagesEndToEnd, ARelaySwitchedFromTheRelayPageIsWrittenAndReadBack)
{
    CreateDevice(140, 41);
    for (int n = 1; n <= 3; ++n)
        Device->SetCell(kRelayStatus, n, Byte(20));
    // Relay 2 starts at 100 and must stand at 101 after the click.
    Device->SetCell(kRelayActiveState, 2, Byte(100));
    ovd::TFyrnaNode& node = PlaceRegisteredFyrna();
    TFyrna& rps = Rps();
    auto& page = ShowProcessPage<TFyrnaRelayForm>(node, QStringLiteral("Relay Control"));
    PollData();
    // Three relays make four rows: row 0 is not a relay, so relay n is found in row n.
    ASSERT_EQ(page.RelayTable->rowCount(), 4) << Trail(rps.RpsId);
    TFyrnaRelay& second = *rps.Relays->GetRelay(2);
    EXPECT_EQ(page.RelayTable->item(2, 2)->text(), second.GetStateText());
    const QString before = second.GetStateText();

    // The buttons count from 0, so index 1 belongs to relay 2, unlike the table rows and the
    // cells.
    page.FEnergiseButtons[1]->click();
    // Busy is set by the click itself, before a reply can arrive; the wait below relies on that
    // and would otherwise end at once.
    EXPECT_TRUE(second.Busy);
    ASSERT_TRUE(WaitForDevice([&] { return !second.Busy; })) << Trail(rps.RpsId);
    // First the simulator's cell, then the relay object: the first proves the write and the second
    // the reading back.
    EXPECT_EQ(Device->Cell(kRelayActiveState, 2), Byte(101));
    EXPECT_EQ(second.ActiveState->GetIntegerValue(), 101) << "read back";
    PollData();
    // The text is compared with the one from before the click, so the test does not depend on its
    // wording.
    EXPECT_NE(page.RelayTable->item(2, 2)->text(), before);
    EXPECT_TRUE(page.FEnergiseButtons[1]->isEnabled());
}

TEST_F(FyrnaTestPagesEndToEnd, ABatteryTestStartedFromItsPageIsChartedLiveAndAFailedAlarmIsCleared)
{
    CreateDevice(140, 41);
    // The flag and its state are both set to 1 before the device is placed, so the alarm is there
    // from the start and its clear button can be enabled.
    Device->SetData(kBatteryTestFail, Byte(1));
    Device->SetData(kBatteryTestFailState, Byte(1));
    Device->SetData(kBatteryTestControlAllowed, Byte(1));
    Device->OnWritten = [this](int dataId) {
        // The same filter as in the discharge test: a written 1 starts the simulated test and
        // nothing else does.
        if (dataId != kBatteryTestStart || Device->Data(dataId) != Byte(1))
            return;
        Device->SetData(kBatteryTestStart, Byte(0));
        Device->SetData(kBatteryTestState, Word(kFyrnaProcessActive));
        Device->SetData(kBatteryTestStartTime, BigEndian32(kStart));
        // 600 seconds after the start, which the page must show as 10 minutes and the chart as
        // 10/1440 of a day.
        Device->SetData(kFyrnaSecondsOnId, BigEndian32(kStart + 600));
    };
    ovd::TFyrnaNode& node = PlaceRegisteredFyrna();
    TFyrna& rps = Rps();
    TFyrnaSimpleBatteryTestElement& test = *rps.BatteryTest;
    // Enabled on the program's own object and not in the simulator, unlike the discharge test,
    // whose enable word is part of the settings record.
    test.EnableObject()->SetIntegerValue(kFyrnaEnabled);
    auto& page = ShowProcessPage<TFyrnaBatteryTestForm>(node, QStringLiteral("Battery Test"));
    PollData();

    // The failed alarm, cleared: 2 written into the fail state at the controller.
    ASSERT_TRUE(page.ClearAlarmBtn->isEnabled()) << Trail(rps.RpsId);
    QString question;
    AnswerModal([&](QWidget* box) { question = AnswerBox(box, "Yes"); });
    page.ClearAlarmBtn->click();
    EXPECT_EQ(question, "Clear battery test failed alarm?");
    ASSERT_TRUE(WaitForDevice([&] { return !test.IsSetFlagPending(); })) << Trail(rps.RpsId);
    EXPECT_EQ(Device->Data(kBatteryTestFailState), Byte(2)) << Trail(rps.RpsId);

    // Polled again so that the start button is judged by the controller's data after the alarm was
    // cleared.
    PollData();
    ASSERT_TRUE(page.StartButton->isEnabled()) << Hint(page.StartButton).toStdString();
    AnswerModal([&](QWidget* box) { question = AnswerBox(box, "Yes"); });
    page.StartButton->click();
    EXPECT_EQ(question, "Start battery test?");
    ASSERT_TRUE(RunUntil([&] { return page.Graph->BusVoltageSeries->count() >= 1; })) << Trail(rps.RpsId);
    EXPECT_EQ(page.StatusText->text(), "Active");
    EXPECT_DOUBLE_EQ(page.Graph->BusVoltageSeries->at(0).x(), 10.0 / 1440);
    EXPECT_EQ(page.ElapsedtimeStaticText->text(), "10");
    // Ten minutes on. A data poll still running reads the controller's clock too and moves the
    // elapsed time at once; the chart takes its point with the next sample on the test's interval.
    Device->SetData(kFyrnaSecondsOnId, BigEndian32(kStart + 1200));
    const int interval = GetAppConfig().GetBatteryTestPollInterval() * 1000;
    // Waits for the second result, not for the elapsed text, which may already have moved with a
    // data poll while the chart still has one point.
    ASSERT_TRUE(RunUntil([&] { return test.GetResultCount() >= 2; }, [&] { CommTimers.FireOne(interval); }))
        << Trail(rps.RpsId);
    // Exactly two: the sample at 10 minutes and the one at 20, without a repeated point.
    EXPECT_EQ(page.Graph->BusVoltageSeries->count(), 2);
    // 1200 seconds are 20/1440 of a day, measured from the start of the test and not from the
    // previous sample.
    EXPECT_DOUBLE_EQ(page.Graph->BusVoltageSeries->points().last().x(), 20.0 / 1440);
    EXPECT_EQ(page.ElapsedtimeStaticText->text(), "20");
}

TEST_F(FyrnaTestPagesEndToEnd, ReconnectGoesOutOnlyWhileTheBatteryIsDisconnected)
{
    CreateDevice(140, 41);
    // Five words in one record, the enable word first.
    Device->SetData(kLvdSettings, Word(kFyrnaEnabled) + Word(460) + Word(500) + Word(10) + Word(60));
    Device->SetData(kLvdState, Word(0));
    // Allowed from the beginning, so the refusal below comes from the battery's state alone.
    Device->SetData(kLvdConnectAllowed, Byte(1));
    // The controller takes the command (clearing it) and reconnects the battery a little later.
    Device->OnWritten = [this](int dataId) {
        // Just the command is cleared and the state stays disconnected, so taking the command and
        // being connected again are two separate steps for the page.
        if (dataId == kLvdReconnect && Device->Data(dataId) == Byte(1))
            Device->SetData(kLvdReconnect, Byte(0));
    };
    ovd::TFyrnaNode& node = PlaceRegisteredFyrna();
    TFyrna& rps = Rps();
    auto& page = ShowProcessPage<TFyrnaLVDForm>(node, QStringLiteral("LVD"));
    PollData();
    EXPECT_EQ(page.LVDStateValue->text(), "Connected") << Trail(rps.RpsId);
    EXPECT_FALSE(page.ReconnectButton->isEnabled());
    // The reason for the refusal is part of what is tested, since the tooltip is where the user
    // learns it.
    EXPECT_EQ(Hint(page.ReconnectButton), "Cannot reconnect the battery because it is not disconnected.");

    // For the LVD the active code means that the battery is disconnected.
    Device->SetData(kLvdState, Word(kFyrnaProcessActive));
    rps.PollDataNow();
    ASSERT_TRUE(RunUntil([&] { return page.ReconnectButton->isEnabled(); })) << Trail(rps.RpsId);
    EXPECT_EQ(page.LVDStateValue->text(), "Disconnected");
    // The button is enabled by now, yet no write may have gone out: the command needs the click
    // and the answer.
    EXPECT_FALSE(Device->Log.contains(QStringLiteral("Write %1").arg(kLvdReconnect)));
    QString question;
    AnswerModal([&](QWidget* box) { question = AnswerBox(box, "Yes"); });
    page.ReconnectButton->click();
    EXPECT_EQ(question, "Reconnect LVD?");
    // Ends when the reconnect command is done. The simulated battery is still disconnected at that
    // point.
    ASSERT_TRUE(RunUntil([&] { return !rps.Lvd->IsStarting(); })) << Trail(rps.RpsId);
    EXPECT_TRUE(Device->Log.contains(QStringLiteral("Write %1").arg(kLvdReconnect))) << Trail(rps.RpsId);
    // The battery comes back now, and the page learns of it through the next poll, not from the
    // command having succeeded.
    Device->SetData(kLvdState, Word(0));
    rps.PollDataNow();
    ASSERT_TRUE(RunUntil([&] { return page.LVDStateValue->text() == "Connected"; })) << Trail(rps.RpsId);
    // Connected again, so the command is refused as it was at the start.
    EXPECT_FALSE(page.ReconnectButton->isEnabled());
}

}  // namespace
}  // namespace ovd::test
