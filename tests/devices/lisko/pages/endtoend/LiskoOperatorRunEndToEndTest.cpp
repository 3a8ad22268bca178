// A Lisko worked by an operator in the real main window, over real node-tree and RPS-list files,
// the global alarm list, the log views and the real facade on an upgraded embedded database: the
// Lisko tool places it, its properties point it at the simulated Lisko over loopback TCP, it logs
// on, polls and registers, and every page of its tree shows the simulator's values. The callback's
// phone number, a tick of its alarm table and an alarm threshold edited in its grid are written
// (no lock: the Lisko has none) and read back, each with its configuration-change event; an alarm
// set at the simulator reaches the alarm view, the event log, the schematic's lamp and its grid
// row; a battery test started on its page charts every sample, each a data-log row; a test the
// simulator fails holds Start until the latched alarms are reset on the alarm page; and the
// callback defaults are written.

#include "app/maps/endtoend/SimulatedMapEdit.h"

#include "alarms/Alarm.h"
#include "alarms/AlarmList.h"
#include "alarms/RpsAlarmList.h"
#include "app/browser/ViewServices.h"
#include "app/controls/OurComboBox.h"
#include "app/pages/TestChart.h"
#include "db/facade/FacadeEventLogs.h"
#include "devices/framework/DeviceEventLog.h"
#include "devices/lisko/LiskoAlarmResetElement.h"
#include "devices/lisko/LiskoAlarms.h"
#include "devices/lisko/LiskoBatteryTest.h"
#include "devices/lisko/LiskoCallBack.h"
#include "devices/lisko/LiskoModel.h"
#include "devices/lisko/LiskoRps.h"
#include "devices/lisko/LiskoSystem.h"
#include "devices/lisko/pages/LiskoAlarmConfigurationFrm.h"
#include "devices/lisko/pages/LiskoBatteryTestFrm.h"
#include "devices/lisko/pages/LiskoCallbackFrm.h"
#include "devices/lisko/pages/LiskoNode.h"
#include "devices/lisko/pages/LiskoSchematicFrm.h"
#include "mib/MibSpec.h"
#include "polling/RpsPendingChangeList.h"
#include "simulator/LiskoBatteryTestProcess.h"
#include "simulator/LiskoDevice.h"
#include "views/AlarmQuery.h"
#include "views/EventLogQuery.h"
#include "views/forms/AlarmFrm.h"
#include "views/forms/EventLogFrm.h"
#include "views/forms/LogViews.h"

#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

namespace ovd::test {
namespace {

// The mains fail has two numbers here. 15 is its number at the simulator, its row in the alarm
// configuration grid and the value the device stores in a callback entry; 12 is its row in the
// callback table. Swapping them would address another row.
constexpr int kOperatorMainsFail = 15;
constexpr int kOperatorMainsFailTick = 12;
// Zero-based column positions in the event log and alarm views. The tests read cells by position,
// so a change in either view's column order has to be followed here.
constexpr int kOperatorEventStateColumn = 7;
constexpr int kOperatorAlarmDescriptionColumn = 5;

// The fixture swaps the process-wide alarm host, alarm counts and event log for its own in SetUp
// and puts the old ones back in TearDown. PlaceRegistered fills Node, Rps, Spec and Device; the
// helpers below it use these without a null check, so each test asserts PlaceRegistered before
// anything else.
class LiskoOperatorRun : public SimulatedMapEditTest<TLisko> {
protected:
    void SetUp() override
    {
        // The base comes first because the alarm host below is built on its main window.
        SimulatedMapEditTest::SetUp();
        FreeGlobalAlarmList();
        UseAlarmList();
        Host = std::make_unique<TMainFormAlarmHost>(*Main);
        // Each setter hands back the hook it replaces, which is kept so that TearDown can restore
        // it.
        FPreviousHost = SetAlarmListHost(Host.get());
        FPreviousCounts = SetAlarmCounts(Host.get());
        RegisterLogViews();
        // As the program does: the devices' events go to the database.
        FPreviousEventLog = SetDeviceEventLog(&FacadeDeviceEventLog());
    }
    void TearDown() override
    {
        // The base is torn down while this fixture's hooks are still installed. The host goes
        // last, once the list host and the counts no longer point at it; freeing it earlier would
        // leave both globals dangling.
        SimulatedMapEditTest::TearDown();
        SetDeviceEventLog(FPreviousEventLog);
        FreeGlobalAlarmList();
        SetAlarmListHost(FPreviousHost);
        SetAlarmCounts(FPreviousCounts);
        ResetBrowserServices();
        Host.reset();
    }
    void InstallModels() override
    {
        // The 2 in the file name is the same number PlaceRegistered passes to LoadInterface and
        // FillLiskoDevice, so the three change together. QFile::copy does not overwrite a file
        // that is already there.
        QFile::copy(BuiltFixturesPath("interfaces/Lisko-MIB-2.bin"), GetAppConfig().GetDataPath() + "Lisko-MIB-2.bin");
        RegisterLiskoModel();
    }
    void RegisterNodeClasses() override { RegisterLiskoNode(); }

    // The operator places a Lisko with its tool and points it at a simulated Lisko; true once it
    // has registered.
    bool PlaceRegistered()
    {
        StartEditingAs({ar_EditMapLayout, ar_EditComms, ar_ConfigChanges, ar_ControlProcesses});
        // A failed placement, a node of another class or a device of another class all end as a
        // null Rps, so the single check below covers the three. The tests then print "not placed"
        // instead of a status text.
        TMapHotSpotDef* def = PlaceWithTool(QStringLiteral("Lisko"), QStringLiteral("Tarsel Hotspot1"));
        Node = def ? dynamic_cast<ovd::TLiskoNode*>(def->Node) : nullptr;
        Rps = Node ? dynamic_cast<TLisko*>(Node->Rps) : nullptr;
        if (!Rps)
            return false;
        Spec = &Fixtures.LoadInterface(TMonitorType::Lisko, 2, false);
        // Devices owns the simulator; Device is a plain pointer into it for the tests to use.
        Devices.push_back(std::make_unique<TDeviceSimulator>(*Spec, 1, TDeviceSimulator::TProtocol::Lisko));
        Device = Devices.back().get();
        // The items are filled and the callbacks set before the port opens, so the first request
        // already meets a complete device.
        FillLiskoDevice(*Device, *Spec, 2);
        // The id is recorded before the simulator reacts to the write, so Written keeps the ids in
        // the order they arrived, repeats included.
        Device->OnWritten = [this](int dataId) {
            Written << dataId;
            LiskoDeviceWritten(*Device, *Spec, dataId);
        };
        Device->OnRead = [this](int dataId) { LiskoDeviceRead(*Device, *Spec, dataId); };
        // ListenTcp returns the port it got, and 0 counts as failure. The node can therefore be
        // pointed at the simulator only after this call.
        const quint16 port = Device->ListenTcp();
        if (port == 0 || !PointAtSimulator(*Node, port, cpLisko))
            return false;
        StopEditingAndSave();
        return RunUntil([&] { return Rps->Registered; });
    }
    int DataId(const char* item) const { return Spec->GetItemSpec(QString::fromLatin1(item)).DataId; }

    // Follows the captions down from the Lisko's own node and selects the node it reaches; an
    // empty path selects the Lisko itself, which is how the schematic is opened. The result is
    // null when a caption is not found or the page shown is not a TPage. Tests that have visited
    // another page call this again instead of keeping the old pointer.
    template <class TPage>
    TPage* Open(const QStringList& path)
    {
        TNode* node = Node;
        for (const QString& caption : path)
            node = node ? node->FindChild(caption) : nullptr;
        if (!node)
            return nullptr;
        Browser().SelectNode(node);
        return dynamic_cast<TPage*>(Browser().SystemPage());
    }
    // The operator types over the edit's value and presses Return.
    bool TypeInto(QWidget& edit, const QString& text)
    {
        // Focus and key events depend on an active window, so a window that does not become active
        // is reported as a failure before any key is sent.
        Main->activateWindow();
        if (!QTest::qWaitForWindowActive(Main.get()))
            return false;
        edit.setFocus(Qt::MouseFocusReason);
        // Without the selection the typed text would be added to the old value: 5550199 typed into
        // 5550100 would leave both numbers in the edit.
        if (auto* line = qobject_cast<QLineEdit*>(&edit))
            line->selectAll();
        QTest::keyClicks(&edit, text);
        QTest::keyClick(&edit, Qt::Key_Return);
        return true;
    }
    static void ClickCell(QTableWidget& table, const QRect& cell)
    {
        // A table widget receives its mouse events on the viewport, so the cell's rectangle is
        // taken in viewport coordinates. The cell has to be on the sheet in view for the click to
        // land on it.
        QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, cell.center());
    }
    // Sends the pending changes and waits until they are written.
    bool Send()
    {
        Rps->SendPendingChanges();

        // Both conditions are needed: a send that stops with changes still in the list has not
        // written them, and the wait then fails.
        return RunUntil([&] { return !Rps->IsSendingPendingChanges() && Rps->GetPendingChangeList()->GetCount() == 0; });
    }
    // A tick of the battery test's sample timer, done when its sample is in.
    bool Sample()
    {
        TLiskoBatteryTest& test = *Rps->BatteryTest;
        // The cast is unchecked, so the battery test's timer must be the test timer, which is
        // fired by hand here instead of waiting for its interval.
        auto& timer = static_cast<TTestTimer&>(*test.SampleTimer);
        if (!timer.Active)
            return false;
        // The count is taken before the tick, so an earlier result cannot satisfy the wait. With 2
        // results before, it ends once the read is over and there are at least 3.
        const int count = test.GetResultCount();
        timer.Active = false;
        timer.OnTimer();
        return RunUntil([&] { return !test.IsReadPending() && test.GetResultCount() > count; });
    }
    int DataLogRowCount()
    {
        // Rows go in through a writer; without this wait the count could miss rows still queued.
        WaitForWriter();
        return static_cast<int>(Rows(QStringLiteral("SELECT BusVoltage FROM DataLog WHERE RpsID = %1").arg(Rps->RpsId)).size());
    }
    // One string for each change, its columns joined by a bar, such as "Float Voltage
    // High|56|56.5", in the order the events were logged.
    QStringList ConfigChanges()
    {
        WaitForWriter();
        return Rows(QStringLiteral("SELECT c.ConfigItem, c.OldValue, c.NewValue FROM EventLog e JOIN ConfigChange c "
                                   "ON c.EventID = e.EventID WHERE e.RpsID = %1 ORDER BY e.EventID")
                        .arg(Rps->RpsId));
    }
    // The object names of the visible labels and line edits that still show "?", the text of a
    // value not yet known. Widgets on a hidden tab are passed over, and those of other kinds count
    // as empty text.
    static QStringList Unknown(QWidget& page)
    {
        QStringList unknown;
        for (QWidget* value : page.findChildren<QWidget*>()) {
            auto* label = qobject_cast<QLabel*>(value);
            auto* edit = qobject_cast<QLineEdit*>(value);
            const QString text = label ? label->text() : edit ? edit->text() : QString();
            if (value->isVisibleTo(&page) && text.trimmed() == QLatin1String("?"))
                unknown << value->objectName();
        }
        return unknown;
    }
    void Picture(const char* name)
    {
        // Pictures are saved when OVD_RENDER_DIR is set; otherwise this does nothing, and no test
        // depends on it.
        const QString out = QString::fromLocal8Bit(qgetenv("OVD_RENDER_DIR"));
        if (!out.isEmpty())
            Main->grab().save(out + QStringLiteral("/LiskoOperatorRun-%1.png").arg(QLatin1String(name)));
    }

    std::unique_ptr<TMainFormAlarmHost> Host;
    ovd::TLiskoNode* Node = nullptr;
    TLisko* Rps = nullptr;
    const TMibSpec* Spec = nullptr;
    TDeviceSimulator* Device = nullptr;
    QList<int> Written;

private:
    IAlarmListHost* FPreviousHost = nullptr;
    IAlarmCounts* FPreviousCounts = nullptr;
    IDeviceEventLog* FPreviousEventLog = nullptr;
};

TEST_F(LiskoOperatorRun, EveryPageShowsTheSimulatorAndAnAlarmReachesTheViewsTheLampAndTheGrid)
{
    ASSERT_TRUE(PlaceRegistered()) << (Rps ? Rps->StatusText.toStdString() : "not placed");
    // Collects the tree breadth first, the vector serving as its own queue. It is walked by index
    // because push_back may reallocate and would invalidate an iterator. The 11 expected below are
    // the Lisko's node and its 10 descendants.
    std::vector<TNode*> pages{Node};
    for (size_t i = 0; i < pages.size(); ++i)
        for (int c = 0; c < pages[i]->GetChildCount(); ++c)
            pages.push_back(pages[i]->GetChild(c));
    ASSERT_EQ(pages.size(), 11U);
    for (TNode* page : pages) {
        Browser().SelectNode(page);
        TSystemForm* form = Browser().SystemPage();
        ASSERT_TRUE(form) << page->Caption.toStdString();
        // The second function is run while waiting, so data polls are repeated until no visible
        // value on the page is unknown.
        EXPECT_TRUE(RunUntil([&] { return Unknown(*form).isEmpty(); }, [&] { Rps->PollDataNow(); }))
            << page->Caption.toStdString() << ": " << Unknown(*form).join(' ').toStdString();
        Picture(qPrintable(page->Caption.simplified().remove(' ')));
    }
    auto* callback = Open<TLiskoCallbackForm>({"Control Processes", "Active Alarm Callback"});
    ASSERT_TRUE(callback);
    EXPECT_EQ(callback->PhoneNumberValue->text(), "5550100");
    EXPECT_EQ(callback->StatusText->text(), "Enabled");
    // Cell takes the column first, then the row. This is the unticked state that the callback test
    // later changes.
    EXPECT_EQ(callback->Cell(1, kOperatorMainsFailTick).Text, "False");

    // The mains fail raised at the simulator.
    SetLiskoAlarm(*Device, *Spec, kOperatorMainsFail, true);
    ASSERT_TRUE(RunUntil([&] { return Rps->GetRpsAlarmList()->GetMajorAlarmState() != 0; },
                         [&] {
                             Rps->PollAlarmsNow();
                             Rps->PollDataNow();
                         }))
        << Rps->StatusText.toStdString();
    auto* schematic = Open<TLiskoSchematicForm>({});
    ASSERT_TRUE(schematic);
    // The indicators are updated directly, so the check does not depend on when the page next
    // refreshes itself. A running flash timer is the sign that a lamp is lit for the alarm.
    schematic->UpdateAlarmIndicators();
    EXPECT_TRUE(schematic->Lamps().FlashTimer.isActive());
    auto* alarmsPage = Open<TLiskoAlarmConfigurationForm>({"Alarm Configuration"});
    ASSERT_TRUE(alarmsPage);
    EXPECT_EQ(alarmsPage->Cell(0, kOperatorMainsFail).Led, 1);
    EXPECT_EQ(alarmsPage->Cell(2, kOperatorMainsFail).Text, "Yes");
    // A row whose alarm was not raised stays dark, which shows that the lamp belongs to the mains
    // fail and not to the whole column.
    EXPECT_EQ(alarmsPage->Cell(0, 7).Led, 0);
    // The simulator's thresholds of its 48 V plant, rows 3 to 6.
    QStringList thresholds;
    for (int row = 3; row <= 6; ++row)
        thresholds << alarmsPage->Cell(1, row).Text;
    EXPECT_EQ(thresholds, (QStringList{"58 V", "56.5 V", "51 V", "46 V"}));
    Picture("AlarmConfigurationMainsFail");

    Browser().SetViewType(bvAlarms);
    auto* alarms = dynamic_cast<TAlarmForm*>(Browser().ViewPage());
    ASSERT_TRUE(alarms);
    QStringList descriptions;
    for (int row = 0; row < alarms->Query().Model().rowCount(); ++row)
        descriptions << alarms->Query().GetCellText(row, kOperatorAlarmDescriptionColumn);
    EXPECT_TRUE(descriptions.contains(QStringLiteral("Mains Fail"))) << descriptions.join(", ").toStdString();
    // The event has to be in the database before the event log view is opened to read it.
    WaitForWriter();
    Browser().SetViewType(bvEventLog);
    auto* events = dynamic_cast<TEventLogForm*>(Browser().ViewPage());
    ASSERT_TRUE(events);
    // Reads the shown rows afresh at each call, so the wait below sees rows that arrive after the
    // view was opened.
    const auto states = [&] {
        QStringList shown;
        for (const TRowRef& row : events->Query()->ShownRows())
            shown << row->GetFieldText(kOperatorEventStateColumn);
        return shown;
    };
    EXPECT_TRUE(RunUntil([&] { return states().contains(QStringLiteral("Active")); })) << states().join(", ").toStdString();
    Picture("EventLogView");
    Browser().SetViewType(bvSystem);
}

TEST_F(LiskoOperatorRun, ThePhoneNumberAndATickAreWrittenAndReadBackAndTheDefaultsSet)
{
    ASSERT_TRUE(PlaceRegistered()) << (Rps ? Rps->StatusText.toStdString() : "not placed");

    // The phone number and the mains-fail tick on the callback page.
    auto* callback = Open<TLiskoCallbackForm>({"Control Processes", "Active Alarm Callback"});
    ASSERT_TRUE(callback);
    // The edit has to be enabled before it can be typed into, so the test waits for that.
    ASSERT_TRUE(RunUntil([&] { return callback->PhoneNumberValue->isEnabled(); }));
    ASSERT_TRUE(TypeInto(*callback->PhoneNumberValue, QStringLiteral("5550199")));
    // The table is on a tab of its own, which must be in front before its cells can be clicked.
    callback->PageControl->setCurrentIndex(TLiskoCallbackForm::kTableSheet);
    callback->CallbackTable->setFocus();
    const QRect tickCell = callback->Grid->CellRect(1, kOperatorMainsFailTick);
    // Two separate clicks on the same cell, after which its editor has to be open. The rectangle
    // is worked out once, before the first click.
    ClickCell(*callback->CallbackTable, tickCell);
    ClickCell(*callback->CallbackTable, tickCell);
    ASSERT_TRUE(callback->Grid->IsOpen());
    // One step up in the drop-down goes from False to True, and Return takes the choice. With the
    // phone number that makes the two pending changes expected below.
    QTest::keyClick(callback->TableComboBox, Qt::Key_Up);
    QTest::keyClick(callback->TableComboBox, Qt::Key_Return);
    EXPECT_EQ(Rps->GetPendingChangeList()->GetCount(), 2);
    Picture("CallbackTablePending");
    ASSERT_TRUE(Send()) << Rps->StatusText.toStdString();
    // The device holds no true or false for the tick: its entry 1 contains the alarm's number, 15.
    EXPECT_EQ(LiskoCallbackEntry(*Device, *Spec, 1), kOperatorMainsFail);
    // Compared by its start, and trimmed when read back below, so that padding after the number
    // does not matter.
    EXPECT_TRUE(Device->Data(DataId("ccb-Phone-Number")).startsWith("5550199"));

    // Read back by the next poll.
    Rps->PollDataNow();
    EXPECT_TRUE(RunUntil([&] { return Rps->CallBack->PhoneNumber->GetValueAsString().trimmed() == "5550199"; },
                         [&] { Rps->PollDataNow(); }));
    EXPECT_EQ(callback->Cell(1, kOperatorMainsFailTick).Text, "True");
    const QStringList changes = ConfigChanges();
    ASSERT_EQ(changes.size(), 2) << changes.join(" / ").toStdString();
    EXPECT_TRUE(changes.contains(QStringLiteral("Callback on a Mains Fail alarm|False|True"))) << changes.join(" / ").toStdString();
    // Matched by the old and new number alone, leaving the item's caption open, and exactly one
    // such change must be there.
    EXPECT_TRUE(changes.filter(QStringLiteral("|5550100|5550199")).size() == 1) << changes.join(" / ").toStdString();

    // Default, confirmed: the defaults item is written at the simulator.
    callback = Open<TLiskoCallbackForm>({"Control Processes", "Active Alarm Callback"});
    ASSERT_TRUE(callback);
    ASSERT_TRUE(callback->DefaultButton->isEnabled()) << callback->DefaultButton->toolTip().toStdString();
    // The answer is set up before the click, because the click opens the question and the test
    // could not go on to answer it afterwards.
    AnswerNextModal(QStringLiteral("Yes"));
    callback->DefaultButton->click();
    ASSERT_TRUE(RunUntil([&] { return !Rps->CallBack->IsSettingDefaults(); }));
    EXPECT_TRUE(Written.contains(DataId("cd-Default-Modem-Callback-Parameters")));
}

TEST_F(LiskoOperatorRun, AnAlarmThresholdEditedInTheGridIsWrittenAndReadBack)
{
    // The grid's rows 3 to 6 hold the thresholds in the order of the list below, so the float
    // voltage high, second in the list, is row 4.
    constexpr int kHighFloatVoltage = 4;
    ASSERT_TRUE(PlaceRegistered()) << (Rps ? Rps->StatusText.toStdString() : "not placed");
    const QStringList thresholds{"ca-Load-Voltage-High", "ca-Float-Voltage-High", "ca-Float-Voltage-Low",
                                 "ca-Load-Voltage-Low"};
    // These differ from the simulator's filled values of 58, 56.5, 51 and 46. The float high has
    // to start at 56, since typing 56.5 over a filled 56.5 would change nothing.
    const QList<float> before{58.0f, 56.0f, 50.0f, 44.0f};
    for (int i = 0; i < thresholds.size(); ++i)
        SetLiskoItem(*Device, *Spec, QStringLiteral("%1 %2").arg(thresholds[i]).arg(before[i]));
    auto* page = Open<TLiskoAlarmConfigurationForm>({"Alarm Configuration"});
    ASSERT_TRUE(page);
    ASSERT_TRUE(RunUntil([&] { return page->Cell(1, kHighFloatVoltage).Text == "56 V"; }, [&] { Rps->PollDataNow(); }))
        << page->Cell(1, kHighFloatVoltage).Text.toStdString();

    Main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Main.get()));
    page->AlarmTable->setFocus();
    const QRect cell = page->Grid->CellRect(1, kHighFloatVoltage);
    ClickCell(*page->AlarmTable, cell);
    ClickCell(*page->AlarmTable, cell);
    ASSERT_TRUE(page->Grid->IsOpen());
    // The value is typed without its unit, though the grid shows it with one: "56 V" before and
    // "56.5 V" after.
    ASSERT_TRUE(TypeInto(*page->EditBox, QStringLiteral("56.5")));
    EXPECT_EQ(Rps->GetPendingChangeList()->GetCount(), 1);
    ASSERT_TRUE(Send()) << Rps->StatusText.toStdString();
    // Written in its command with the other three thresholds as the device held them.
    QList<float> held;
    for (const QString& name : thresholds)
        held << LiskoReal(*Device, *Spec, name, {});
    // Exact comparison is sound here because whole and half volts have exact float values.
    EXPECT_EQ(held, (QList<float>{58.0f, 56.5f, 50.0f, 44.0f}));

    // Read back by the next poll.
    EXPECT_TRUE(RunUntil([&] { return page->Cell(1, kHighFloatVoltage).Text == "56.5 V"; }, [&] { Rps->PollDataNow(); }))
        << page->Cell(1, kHighFloatVoltage).Text.toStdString();
    // Comparing the whole list also shows that the three thresholds sent along unchanged log no
    // change of their own.
    EXPECT_EQ(ConfigChanges(), QStringList{"Float Voltage High|56|56.5"});
}

TEST_F(LiskoOperatorRun, ABatteryTestChartsEachSampleAndAFailedOneWaitsForTheReset)
{
    ASSERT_TRUE(PlaceRegistered()) << (Rps ? Rps->StatusText.toStdString() : "not placed");
    auto* page = Open<TLiskoBatteryTestForm>({"Control Processes", "Battery Test"});
    ASSERT_TRUE(page);
    ASSERT_TRUE(RunUntil([&] { return page->StartButton->isEnabled(); }, [&] { Rps->PollDataNow(); }))
        << page->StartButton->toolTip().toStdString();
    // Every real-time poll writes its data-log row.
    const int beforePoll = DataLogRowCount();
    Rps->PollDataNow();
    ASSERT_TRUE(RunUntil([&] { return DataLogRowCount() == beforePoll + 1; }));

    // Counted again because the poll above has added a row. From here to the count after the
    // samples the test asks for no data poll, as each would add another row and upset the exact
    // sum.
    const int before = DataLogRowCount();
    AnswerNextModal(QStringLiteral("Yes"));
    page->StartButton->click();
    // Sampling alone is not enough: the start command must also have been answered before the
    // simulator's state is checked.
    ASSERT_TRUE(RunUntil([&] { return Rps->BatteryTest->IsSampling() && !Rps->BatteryTest->CommandPending; }))
        << Rps->StatusText.toStdString();
    EXPECT_EQ(LiskoBatteryTestState(*Device, *Spec), kLiskoTestActive);
    EXPECT_EQ(page->StatusText->text(), "Active");
    for (int sample = 0; sample < 3; ++sample)
        ASSERT_TRUE(Sample()) << sample;
    const int samples = Rps->BatteryTest->GetResultCount();
    // Three ticks give four results because one sample is already in when the ticks begin. The
    // chart's series, its own count and the new data-log rows must all agree with that 4.
    EXPECT_EQ(samples, 4);
    EXPECT_EQ(page->ResultsChart->BusVoltageSeries->count(), samples);
    EXPECT_EQ(page->ResultsChart->ChartedCount(), samples);
    EXPECT_EQ(DataLogRowCount(), before + samples);
    Picture("BatteryTestRunning");

    // The controller fails the test: the next sample finishes it, Start waits for the reset.
    EndLiskoBatteryTest(*Device, *Spec, true);
    // The sample that discovers the failure still counts as a result, so Sample succeeds although
    // sampling has stopped afterwards.
    ASSERT_TRUE(Sample());
    EXPECT_FALSE(Rps->BatteryTest->IsSampling());
    // The failure raises an alarm, whose poll may log the values too.
    EXPECT_GE(DataLogRowCount(), before + samples + 1);
    // The page shows a change at its next refresh, after the poll that brought it.
    ASSERT_TRUE(RunUntil([&] {
                             return Rps->BatteryTest->IsFailed() && Rps->AlarmReset->HasActiveLatchedAlarms()
                                 && page->StatusText->text() == "Failed";
                         },
                         [&] {
                             Rps->PollAlarmsNow();
                             Rps->PollDataNow();
                         }));
    EXPECT_EQ(page->StatusText->text(), "Failed");
    EXPECT_FALSE(page->StartButton->isEnabled());
    EXPECT_EQ(page->StartButton->toolTip(),
              "A previous test has failed, further test are inhibited until the alarms are reset.");
    Picture("BatteryTestFailed");

    auto* alarmsPage = Open<TLiskoAlarmConfigurationForm>({"Alarm Configuration"});
    ASSERT_TRUE(alarmsPage);
    ASSERT_TRUE(alarmsPage->ResetButton->isEnabled()) << alarmsPage->ResetButton->toolTip().toStdString();
    AnswerNextModal(QStringLiteral("Yes"));
    alarmsPage->ResetButton->click();
    // The end of the reset is awaited before the simulator's record is searched for the written
    // item.
    ASSERT_TRUE(RunUntil([&] { return !Rps->AlarmReset->IsResetting(); }));
    EXPECT_TRUE(Written.contains(DataId("ragc-Reset-Alarms")));
    page = Open<TLiskoBatteryTestForm>({"Control Processes", "Battery Test"});
    ASSERT_TRUE(page);
    // Start becomes free once polls have brought the cleared state back from the device, so both
    // polls are repeated after the reset.
    EXPECT_TRUE(RunUntil([&] { return page->StartButton->isEnabled(); },
                         [&] {
                             Rps->PollAlarmsNow();
                             Rps->PollDataNow();
                         }))
        << page->StartButton->toolTip().toStdString();
}

}  // namespace
}  // namespace ovd::test
