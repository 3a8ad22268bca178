// A Hesta 135 placed on a map in the real main window and polled against the device simulator over
// loopback TCP: its "Battery Test" page shows the simulator's state; an edited duration holds Start
// with the edited reason until it is written inside a log-on and read back; Start, confirmed, writes the toggle inside a log-on, the
// status passes Starting to Active as the simulator acts, and the chart draws the collector's
// samples as the simulator's values change and keeps them when the test fails; Reset Alarm clears
// the failure; and a fast charge waiting to begin is stopped from its page.

#include "RyndoOperatorRun.h"

#include "app/pages/TestChart.h"
#include "app/users/CurrentUser.h"
#include "core/AppConfig.h"
#include "devices/ryndo/gelvo/GelvoControlElements.h"
#include "devices/ryndo/hesta/HestaControlElements.h"
#include "devices/ryndo/jarol/JarolControlElements.h"
#include "devices/ryndo/pages/RyndoNode.h"
#include "devices/ryndo/pages/RyndoProcessFrm.h"
#include "devices/ryndo/hesta/HestaElements.h"
#include "devices/ryndo/hesta/HestaMeasurements.h"
#include "devices/ryndo/pages/RyndoACMeteringFrm.h"
#include "devices/ryndo/pages/RyndoBatteryFrm.h"
#include "devices/ryndo/pages/RyndoLogManagementFrm.h"
#include "devices/ryndo/pages/RyndoRectifierFrm.h"
#include "mib/EditableMibObject.h"
#include "simulator/RyndoDevices.h"
#include "simulator/RyndoLogs.h"
#include "simulator/RyndoMeasurements.h"
#include "simulator/RyndoToggle.h"
#include "alarms/AlarmList.h"
#include "alarms/RpsAlarmList.h"
#include "app/browser/ViewServices.h"
#include "app/maps/MapFrm.h"
#include "app/maps/RyndoPasswordPropertiesFrm.h"
#include "app/properties/PropertiesFrm.h"
#include "comms/transactions/HestaTransaction.h"
#include "devices/ryndo/common/RyndoSystem.h"
#include "devices/ryndo/pages/RyndoControlSummaryFrm.h"
#include "devices/ryndo/pages/RyndoPageParts.h"
#include "devices/ryndo/pages/RyndoSchematic.h"
#include "devices/ryndo/pages/RyndoTempCompFrm.h"
#include "simulator/RyndoAlarms.h"
#include "views/AlarmQuery.h"
#include "views/EventLogQuery.h"
#include "views/forms/AlarmFrm.h"
#include "views/forms/EventLogFrm.h"
#include "views/forms/LogViews.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <QLineSeries>
#include <QPushButton>
#include <QTest>

namespace ovd::test {
namespace {

using enum TMonitorType;

constexpr int kSamplePollSeconds = 7;

TEST_F(RyndoProcessPagesEndToEnd, AHestaBatteryTestIsEditedStartedAndChartedFromItsPage)
{
    LockStateOnTestTimers({Hesta});
    GetAppConfig().SetBatteryTestPollInterval(kSamplePollSeconds);
    // The simulated controller: idle test, start allowed, a log-on guarding its writes, and a start
    // toggle that turns the state to 97 when the test lets the device act.
    TRyndoRootNode* node = PlaceRegistered("Hesta", Hesta, 135, [this] {
        Set("rStates-Battery-Test-State", 96);
        Set("rStates-Battery-Test-Start-Allowed", 191);
        Actions->Add(Id("r-Start-Battery-Test"), Id("rStates-Battery-Test-State"), QByteArray(1, 97));
    });
    ASSERT_TRUE(node);
    auto& hesta = dynamic_cast<THesta&>(*node->Rps);

    // The page node below "Control Processes" opens the page on the simulator's values.
    Browser().SelectNode(node->FindPageNode({"Control Processes", "Battery Test"}));
    auto* page = dynamic_cast<THestaBatteryTestForm*>(Browser().SystemPage());
    ASSERT_TRUE(page);
    hesta.PollDataNow();
    ASSERT_TRUE(RunUntil([&] { return page->StatusText->text() == "Inactive" && page->StartButton->isEnabled(); }))
        << page->StatusText->text().toStdString() << " " << page->StartButton->toolTip().toStdString();

    // A typed duration waits to be downloaded: Start is held with the edited reason until cancelled.
    auto& duration = dynamic_cast<TEditableMibObject&>(*hesta.BatteryTest->Duration);
    ASSERT_TRUE(page->DurationValue->isEnabled());
    ASSERT_TRUE(TypeInto(*page->DurationValue, QStringLiteral("30")));
    ASSERT_EQ(duration.GetState(), TEditableItemState::pcsPending);
    EXPECT_FALSE(page->StartButton->isEnabled());
    EXPECT_EQ(page->StartButton->toolTip(),
              "Cannot start battery test because some of it's configuration items have been edited.");
    // Downloaded inside a log-on and read back, the setting is normal again and Start free.
    Device->Log.clear();
    const int durationId = duration.GetSpec()->DataId;
    hesta.SendPendingChanges();
    ASSERT_TRUE(RunUntilWritten([&] { return !hesta.IsSendingPendingChanges() && page->StartButton->isEnabled(); }))
        << page->StartButton->toolTip().toStdString() << " " << Device->Log.join(' ').toStdString();
    EXPECT_EQ(duration.GetState(), TEditableItemState::pcsNormal);
    // The simulator's log: the configuration opened, the duration written, the configuration updated.
    EXPECT_TRUE(WrittenInTheLock(Device->Log, durationId)) << Device->Log.join(' ').toStdString();
    EXPECT_EQ(duration.GetValueAsString(), "30");
    EXPECT_EQ(page->DurationValue->text(), "30");

    // Start, confirmed: the toggle goes inside a log-on, the page shows Starting at once, then
    // Active once the device acted.
    Device->Log.clear();
    QStringList question;
    AnswerNextModal(QStringLiteral("Yes"), &question);
    page->StartButton->click();
    EXPECT_EQ(page->StatusText->text(), "Starting");
    EXPECT_FALSE(page->StartButton->isEnabled());
    ASSERT_TRUE(CheckState());
    ASSERT_TRUE(RunUntil([&] { return StateCheckWaits(); }));
    EXPECT_TRUE(Device->Log.contains(QStringLiteral("Write %1").arg(Id("r-Start-Battery-Test"))));
    EXPECT_TRUE(Device->Log.contains(QStringLiteral("Write %1").arg(Id("r-Remote-Access-Login"))));
    ASSERT_EQ(Actions->Act(), 1);
    ASSERT_TRUE(CheckState());
    ASSERT_TRUE(RunUntil([&] { return !hesta.BatteryTest->StartToggle->IsBusy(); }));
    hesta.PollDataNow();
    ASSERT_TRUE(RunUntil([&] { return page->StatusText->text() == "Active"; })) << page->StatusText->text().toStdString();

    // The collector samples the running test; the chart draws each sample as it comes.
    TRyndoBatteryTestResultsCollector& collector = *hesta.BatteryTest->Collector;
    ASSERT_TRUE(RunUntil([&] { return collector.GetResultCount() >= 1 && page->Chart->ChartedCount() >= 1; }));
    const int drawn = page->Chart->ChartedCount();
    const int busId = collector.BusVoltageObject->GetSpec()->DataId;
    QByteArray bus = Device->Data(busId);
    ASSERT_FALSE(bus.isEmpty());
    bus[bus.size() - 1] = static_cast<char>(bus.at(bus.size() - 1) + 7);
    Device->SetData(busId, bus);
    ASSERT_TRUE(Timers.Fire(kSamplePollSeconds * 1000));
    ASSERT_TRUE(RunUntil([&] { return page->Chart->ChartedCount() == drawn + 1; }));
    const QList<QPointF> points = page->Chart->BusVoltageSeries->points();
    ASSERT_EQ(points.size(), drawn + 1);
    EXPECT_FLOAT_EQ(static_cast<float>(points.last().y()), collector.GetResult(drawn).BusVoltage);
    EXPECT_NE(points.last().y(), points.first().y());
    const QString out = QString::fromLocal8Bit(qgetenv("OVD_RENDER_DIR"));
    if (!out.isEmpty())
        Main->grab().save(out + QStringLiteral("/RyndoBatteryTestMainWindow.png"));

    // The test fails at the device: the data poll that reads it gives the test's last sample, the
    // chart keeps its samples, and Reset Alarm, confirmed, clears the failure through its toggle.
    Set("rStates-Battery-Test-State", 98);
    hesta.PollDataNow();
    ASSERT_TRUE(RunUntil([&] { return page->StatusText->text() == "Failed" && page->ResetButton->isEnabled(); }))
        << page->StatusText->text().toStdString() << " " << page->ResetButton->toolTip().toStdString();
    EXPECT_EQ(page->Chart->BusVoltageSeries->count(), drawn + 2);
    EXPECT_EQ(page->ResetButton->toolTip(), "Reset Battery Test Fail Alarm.");
    Actions->Add(Id("r-Reset-Battery-Test-Failed-Alarm"), Id("rStates-Battery-Test-State"), QByteArray(1, 96));
    AnswerNextModal(QStringLiteral("Yes"));
    page->ResetButton->click();
    EXPECT_FALSE(page->ResetButton->isEnabled());
    EXPECT_EQ(page->ResetButton->toolTip(), "Cannot reset battery test  fail alarm because it is already resetting.");
    ASSERT_TRUE(CheckState());
    ASSERT_TRUE(RunUntil([&] { return StateCheckWaits() || !hesta.BatteryTest->IsResetBusy(); }));
    Actions->Act();
    if (hesta.BatteryTest->IsResetBusy()) {
        ASSERT_TRUE(CheckState());
    }
    ASSERT_TRUE(RunUntil([&] { return !hesta.BatteryTest->IsResetBusy(); }));
    hesta.PollDataNow();
    ASSERT_TRUE(RunUntil([&] { return page->StatusText->text() == "Inactive"; })) << page->StatusText->text().toStdString();
    EXPECT_FALSE(page->ResetButton->isEnabled());
    EXPECT_EQ(page->ResetButton->toolTip(), "Cannot reset battery test fail alarm because it has not failed.");
    EXPECT_EQ(page->Chart->BusVoltageSeries->count(), drawn + 2);

    // A fast charge waiting to begin is stopped from its page.
    Set("rStates-Fast-Charge-State", 3);
    Actions->Add(Id("r-Stop-Fast-Charge"), Id("rStates-Fast-Charge-State"), QByteArray(1, 2));
    Browser().SelectNode(node->FindPageNode({"Control Processes", "Fast Charge"}));
    auto* fast = dynamic_cast<THestaFastChargeForm*>(Browser().SystemPage());
    ASSERT_TRUE(fast);
    hesta.PollDataNow();
    ASSERT_TRUE(RunUntil([&] { return fast->StatusText->text() == "Pending" && fast->StopButton->isEnabled(); }))
        << fast->StatusText->text().toStdString();
    EXPECT_EQ(fast->elapsedTimeLabel->text(), "Max Time Remaining");
    Device->Log.clear();
    AnswerNextModal(QStringLiteral("Yes"));
    fast->StopButton->click();
    EXPECT_EQ(fast->StatusText->text(), "Stopping");
    ASSERT_TRUE(CheckState());
    ASSERT_TRUE(RunUntil([&] { return StateCheckWaits() || !hesta.FastCharge->StopToggle->IsBusy(); }));
    EXPECT_TRUE(Device->Log.contains(QStringLiteral("Write %1").arg(Id("r-Stop-Fast-Charge"))));
    Actions->Act();
    if (hesta.FastCharge->StopToggle->IsBusy()) {
        ASSERT_TRUE(CheckState());
    }
    ASSERT_TRUE(RunUntil([&] { return !hesta.FastCharge->StopToggle->IsBusy(); }));
    hesta.PollDataNow();
    ASSERT_TRUE(RunUntil([&] { return fast->StatusText->text() == "Inactive"; })) << fast->StatusText->text().toStdString();
    EXPECT_FALSE(fast->StopButton->isEnabled());
}

TEST_F(RyndoProcessPagesEndToEnd, AGelvoEqualiseIsStartedFromItsPageWithOneWrite)
{
    TRyndoRootNode* node = PlaceRegistered("Gelvo", Gelvo, 20, [this] {
        Set("req-Equalise-State", 101);
        Set("req-Start-Allowed", 191);
    });
    ASSERT_TRUE(node);
    auto& gelvo = dynamic_cast<TGelvo&>(*node->Rps);
    Browser().SelectNode(node->FindPageNode({"Control Processes", "Equalise"}));
    auto* page = dynamic_cast<TGelvoEqualiseForm*>(Browser().SystemPage());
    ASSERT_TRUE(page);
    gelvo.PollDataNow();
    ASSERT_TRUE(RunUntil([&] { return page->StatusText->text() == "Inactive" && page->StartButton->isEnabled(); }))
        << page->StatusText->text().toStdString() << " " << page->StartButton->toolTip().toStdString();
    // The Gelvo's start-allowed value says why in its own text.
    EXPECT_EQ(page->StartButton->toolTip(), gelvo.Equalise->StartAllowed->GetValueAsString());
    EXPECT_EQ(page->StopButton->toolTip(), "Cannot stop equalise because it is not active.");

    Device->Log.clear();
    QStringList question;
    AnswerNextModal(QStringLiteral("Yes"), &question);
    page->StartButton->click();
    EXPECT_EQ(question.value(0), "Start equalise?");
    EXPECT_EQ(page->StatusText->text(), "Starting");
    for (QPushButton* button : {page->StartButton, page->StopButton}) {
        EXPECT_FALSE(button->isEnabled());
        EXPECT_EQ(button->toolTip(), "");
    }
    const QString write = QStringLiteral("Write %1").arg(Id("req-Start"));
    ASSERT_TRUE(RunUntil([&] { return !gelvo.Equalise->StartToggle->IsBusy() && Device->Log.contains(write); }));
    EXPECT_EQ(Device->Log.count(write), 1);
}

TEST_F(RyndoProcessPagesEndToEnd, AJarolBatteryTestIsStartedFromItsPageWithOneWrite)
{
    TRyndoRootNode* node = PlaceRegistered("Jarol", Jarol, 14, [this] {
        Set("rControlProcess-Battery-Test-State", 1);
        Set("rControlProcess-Battery-Test-Start-Allowed", 1);
    });
    ASSERT_TRUE(node);
    auto& jarol = dynamic_cast<TJarol&>(*node->Rps);
    Browser().SelectNode(node->FindPageNode({"Control Processes", "Battery Test"}));
    auto* page = dynamic_cast<TJarolBatteryTestForm*>(Browser().SystemPage());
    ASSERT_TRUE(page);
    jarol.PollDataNow();
    ASSERT_TRUE(RunUntil([&] { return page->StatusText->text() == "Inactive" && page->StartButton->isEnabled(); }))
        << page->StatusText->text().toStdString() << " " << page->StartButton->toolTip().toStdString();
    EXPECT_EQ(page->ResetButton->toolTip(), "Cannot reset battery test failed alarm because it has not failed.");

    Device->Log.clear();
    AnswerNextModal(QStringLiteral("Yes"));
    page->StartButton->click();
    EXPECT_EQ(page->StatusText->text(), "Starting");
    const QString write = QStringLiteral("Write %1").arg(Id("r-Battery-test-Start"));
    ASSERT_TRUE(RunUntil([&] { return !jarol.BatteryTest->StartToggle->IsBusy() && Device->Log.contains(write); }));
    EXPECT_EQ(Device->Log.count(write), 1);
}

TEST_F(RyndoProcessPagesEndToEnd, AJarolBatteryTestDurationIsWrittenInTheLockAndReadBack)
{
    DurationIsWrittenInTheLock<TJarol, TJarolBatteryTestForm>(PlaceRegistered("Jarol", Jarol, 14, [] {}));
}

TEST_F(RyndoProcessPagesEndToEnd, AGelvoBatteryTestDurationIsWrittenInTheLockAndReadBack)
{
    DurationIsWrittenInTheLock<TGelvo, TGelvoBatteryTestForm>(PlaceRegistered("Gelvo", Gelvo, 20, [] {}));
}

TEST_F(RyndoProcessPagesEndToEnd, AKembaResetsItsBatteryStateThroughALogOnWhereItsVersionHasIt)
{
    TRyndoRootNode* node = PlaceRegistered("Kemba", Kemba, 36, [] {});
    ASSERT_TRUE(node);
    Browser().SelectNode(node->FindPageNode({"Batteries"}));
    auto* page = dynamic_cast<TKembaBatteryForm*>(Browser().SystemPage());
    ASSERT_TRUE(page);
    node->Rps->PollDataNow();
    ASSERT_TRUE(RunUntil([&] { return page->ResetBatteryStateButton->isEnabled(); }))
        << page->ResetBatteryStateButton->toolTip().toStdString();

    Device->Log.clear();
    QStringList question;
    AnswerNextModal(QStringLiteral("Yes"), &question);
    page->ResetBatteryStateButton->click();
    EXPECT_EQ(question.value(0), "Reset Amp hours discharged and revert all control process states to inactive?");
    const QString reset = QStringLiteral("Write %1").arg(Id("r-Reset-Battery-State"));
    ASSERT_TRUE(RunUntil([&] {
        Timers.Fire(kStateDelayMs);
        return Device->Log.contains(reset);
    })) << Device->Log.join(' ').toStdString();
    const int login = Device->Log.indexOf(QStringLiteral("Write %1").arg(Id("r-Remote-Access-Login")));
    EXPECT_TRUE(login >= 0 && login < Device->Log.indexOf(reset)) << Device->Log.join(' ').toStdString();
}

TEST_F(RyndoProcessPagesEndToEnd, AKemba21ShowsResetBatteryStateDisabledWithTheVersionHint)
{
    TRyndoRootNode* node = PlaceRegistered("Kemba", Kemba, 21, [] {});
    ASSERT_TRUE(node);
    Browser().SelectNode(node->FindPageNode({"Batteries"}));
    auto* page = dynamic_cast<TKembaBatteryForm*>(Browser().SystemPage());
    ASSERT_TRUE(page);
    node->Rps->PollDataNow();
    EXPECT_TRUE(RunUntil([&] {
        return page->ResetBatteryStateButton->toolTip() == "This version of Kemba does not support reseting battery state.";
    })) << page->ResetBatteryStateButton->toolTip().toStdString();
    EXPECT_FALSE(page->ResetBatteryStateButton->isEnabled());
}

// A Hesta or an Eskel (on the Hesta's files) polled against the simulator: the rectifier page shows
// the simulator's present rectifiers by serial number, the AC metering page its frequency, and the
// remote event log switched on at the log management page is stored with the device in the RPS
// list file.
class RyndoMonitoringPagesEndToEnd : public RyndoProcessPagesEndToEnd {
protected:
    void ShowsTheSimulatedDevice(const char* tool, TMonitorType model, int version)
    {
        TRyndoRootNode* node = PlaceRegistered(tool, model, version, [this] {
            // The same bytes in either order: 257.
            Device->SetData(Id("r-AC-Frequency"), QByteArray(2, '\x01'));
        });
        ASSERT_TRUE(node);
        auto& hesta = dynamic_cast<THesta&>(*node->Rps);
        hesta.PollDataNow();

        Browser().SelectNode(node->FindPageNode({"Rectifiers"}));
        auto* rectifiers = dynamic_cast<THestaRectifiersForm*>(Browser().SystemPage());
        ASSERT_TRUE(rectifiers);
        const QAbstractItemModel& grid = *rectifiers->Grid.rectGrid->model();
        ASSERT_TRUE(RunUntil([&] { return grid.rowCount() == 3 && grid.index(2, 1).data().toString() == "500"; }))
            << grid.rowCount() << " " << grid.index(1, 1).data().toString().toStdString();
        EXPECT_EQ(grid.index(1, 1).data().toString(), "20");
        EXPECT_NE(grid.index(1, 8).data().toString(), "?");
        Picture(*rectifiers, tool, "Rectifiers");

        Browser().SelectNode(node->FindPageNode({"AC Metering"}));
        auto* metering = dynamic_cast<THestaACMeteringForm*>(Browser().SystemPage());
        ASSERT_TRUE(metering);
        hesta.PollDataNow();
        ASSERT_TRUE(RunUntil([&] { return metering->Values[0]->text() != "?"; }));
        EXPECT_EQ(metering->Values[0]->text(), hesta.ACMetering->Frequency->GetValueAsString());
        EXPECT_EQ(hesta.ACMetering->Frequency->GetIntegerValue(), 257);
        Picture(*metering, tool, "ACMetering");

        auto user = std::make_unique<TUser>(Main->CurrentUser());
        user->SetRight(ar_LogManagement, true);
        Main->SetCurrentUser(std::move(user));
        Browser().SelectNode(node->FindPageNode({"Log Management"}));
        auto* logs = dynamic_cast<THestaLogManagementForm*>(Browser().SystemPage());
        ASSERT_TRUE(logs);
        ASSERT_TRUE(logs->RemoteEventLogCb->isEnabled());
        const QString list = GetAppConfig().GetRpsListFileName();
        QFile::remove(list);
        logs->RemoteEventLogCb->click();
        EXPECT_TRUE(hesta.Eventlog->FUploadEnabled);
        EXPECT_TRUE(QFile::exists(list));
        Picture(*logs, tool, "LogManagement");
        Shown = &hesta;
        ShownNode = node;
        LogPage = logs;
    }

    // With the remote event log on, the remote data log switched on at the page: each record of the
    // simulator is stored once, and the page's outstanding counts fall to 0.
    void UploadsBothLogs()
    {
        ASSERT_TRUE(Shown && ShownNode);
        Browser().SelectNode(ShownNode->FindPageNode({"Log Management"}));
        LogPage = dynamic_cast<THestaLogManagementForm*>(Browser().SystemPage());
        ASSERT_TRUE(LogPage);
        ASSERT_TRUE(LogPage->RemoteEventLogCb->isChecked());
        constexpr quint32 kLogStart = 1772323200;
        for (quint32 n = 100; n <= 123; ++n)
            SetRyndoEventRecord(*Device, *Spec, n, kLogStart + 60 * n, 4, 0);
        SetRyndoLogNumbers(*Device, *Spec, QStringLiteral("rLogIndices-Event-Log-Earliest-Index"),
                           QStringLiteral("rLogIndices-Event-Log-Latest-Index"), 100, 123);
        for (quint32 n = 1; n <= 12; ++n)
            SetRyndoDataRecord(*Device, *Spec, n, kLogStart + 600 * n, 230, 53.5f);
        SetRyndoLogNumbers(*Device, *Spec, QStringLiteral("rLogIndices-Data-Log-Earliest-Index"),
                           QStringLiteral("rLogIndices-Data-Log-Latest-Index"), 1, 12);
        ASSERT_TRUE(LogPage->RemoteDataLogCb->isEnabled());
        LogPage->RemoteDataLogCb->click();
        ASSERT_TRUE(Shown->Datalog->FUploadEnabled);
        // A poll asked for while another runs is dropped: ask until the uploads have run.
        ASSERT_TRUE(RunUntil(
            [&] {
                return Shown->Eventlog->FLastRecord == 123 && Shown->Datalog->FLastRecord == 12
                       && !Shown->Eventlog->IsUploading() && !Shown->Datalog->IsUploading();
            },
            [&] { Shown->PollDataNow(); }))
            << Shown->Eventlog->FLastRecord << " " << Shown->Datalog->FLastRecord;
        EXPECT_EQ(Numbers("EventLog", Shown->RpsId), Range(100, 123));
        EXPECT_EQ(Numbers("DataLog", Shown->RpsId), Range(1, 12));
        ASSERT_TRUE(RunUntil([&] {
            return LogPage->EventRecordsLeftStatic->text() == "0" && LogPage->DataRecordsLeftStatic->text() == "0";
        })) << LogPage->EventRecordsLeftStatic->text().toStdString() << " "
            << LogPage->DataRecordsLeftStatic->text().toStdString();
    }

    THesta* Shown = nullptr;
    TRyndoRootNode* ShownNode = nullptr;
    THestaLogManagementForm* LogPage = nullptr;
};

TEST_F(RyndoMonitoringPagesEndToEnd, AHestaShowsItsRectifiersACMeteringAndLogSwitches)
{
    ShowsTheSimulatedDevice("Hesta", Hesta, 137);
}

// The Eskel's interface also has both logs: switched on at the page, each record of the simulator
// is stored once, and the page's outstanding counts fall to 0.
TEST_F(RyndoMonitoringPagesEndToEnd, AnEskelShowsItsRectifiersACMeteringAndLogSwitches)
{
    ShowsTheSimulatedDevice("Eskel", Eskel, 68);
    UploadsBothLogs();
}

// The operator run of a Hesta and of an Eskel: the node placed with its tool, its comms and login
// password set in its properties, polled and registered against the simulator; every page of its tree
// opens; the schematic, identity and control summary show what the device polled; the float voltage
// typed on the summary is written inside the configuration lock and read back; an alarm state set at
// the simulator shows in the alarm view and the event log and flashes the map; and, where the
// interface has the logs (the Eskel's), both logs switched on at the log page are uploaded.
class RyndoHestaOperatorRun : public RyndoMonitoringPagesEndToEnd {
protected:
    void SetUp() override
    {
        RyndoMonitoringPagesEndToEnd::SetUp();
        HostAlarmsAndLogViews({Hesta, Eskel});
        LockStateOnTestTimers({Hesta, Eskel});
    }

    // alarmState: the r-Alarm-State value that makes the first row (alarm 2) active on this interface.
    void OperatorRun(const char* tool, TMonitorType model, int version, int alarmState)
    {
        ShowsTheSimulatedDevice(tool, model, version);
        ASSERT_TRUE(Shown && LogPage);
        THesta& rps = *Shown;
        TRyndoRootNode& node = *ShownNode;
        EXPECT_EQ(rps.Password, QString::fromLatin1(kPassword));

        // Every page of the tree opens; the schematic, identity and summary show the polled values.
        std::vector<TNode*> pages;
        PageNodes(node, pages);
        ASSERT_GE(pages.size(), 10U);
        for (TNode* page : pages) {
            Browser().SelectNode(page);
            EXPECT_TRUE(Browser().SystemPage()) << page->Caption.toStdString();
        }
        Browser().SelectNode(&node);
        auto* schematic = dynamic_cast<IRyndoSchematicPage*>(Browser().SystemPage());
        ASSERT_TRUE(schematic);
        rps.PollDataNow();
        ASSERT_TRUE(RunUntil([&] { return schematic->GetSchematic().BusVoltage->text() == "5400"; }))
            << schematic->GetSchematic().BusVoltage->text().toStdString();
        Picture(*Browser().SystemPage(), tool, "Schematic");
        Browser().SelectNode(node.FindPageNode({"System Identification"}));
        ASSERT_TRUE(Browser().SystemPage());
        auto* systemType = Browser().SystemPage()->findChild<QLabel*>(QStringLiteral("SystemType"));
        ASSERT_TRUE(systemType);
        EXPECT_EQ(systemType->text(), rps.System->SystemType->GetValueAsString());
        EXPECT_NE(systemType->text(), "?");
        EXPECT_EQ(Browser().SystemPage()->findChild<QLabel*>(QStringLiteral("InterfaceVersion"))->text(),
                  QString::number(version));
        Browser().SelectNode(node.FindPageNode({"Batteries"}));
        ASSERT_TRUE(Browser().SystemPage());
        Picture(*Browser().SystemPage(), tool, "Batteries");
        Browser().SelectNode(node.FindPageNode({"Control Processes", "Temperature Compensation"}));
        auto* tc = dynamic_cast<THestaTempCompForm*>(Browser().SystemPage());
        ASSERT_TRUE(tc);
        EXPECT_EQ(tc->SlopeValue->text(), rps.TC->Slope->GetValueAsString());
        EXPECT_NE(tc->SlopeValue->text(), "?");

        // An alarm state at the simulator: the map flashes, the alarm view and the event log show it.
        Browser().SelectNode(GetNodeList().GetRoot());
        ASSERT_TRUE(MapPage());
        EXPECT_FALSE(MapPage()->BlinkTimerActive());
        ASSERT_TRUE(SetRyndoCell(*Device, *Spec, QStringLiteral("r-Alarm-State"), 1, QByteArray(1, static_cast<char>(alarmState))));
        // A poll asked for while another runs is dropped: ask until one reads the state.
        ASSERT_TRUE(RunUntil(
            [&] {
                const TSystemAlarm* alarm = rps.GetRpsAlarmList()->FindSystemAlarm(2);
                return alarm && alarm->IsActive();
            },
            [&] { rps.PollAlarmsNow(); }));
        EXPECT_TRUE(RunUntil([&] { return MapPage()->BlinkTimerActive(); }));
        EXPECT_TRUE(IsUnacknowledgedAlarmState(node.AlarmState));
        Browser().SetViewType(bvAlarms);
        auto* alarms = dynamic_cast<TAlarmForm*>(Browser().ViewPage());
        ASSERT_TRUE(alarms);
        ASSERT_EQ(alarms->Query().Model().rowCount(), 1);
        EXPECT_EQ(alarms->Query().GetCellText(0, kAlarmDescriptionColumn), "Battery Low");
        WaitForWriter();
        Browser().SetViewType(bvEventLog);
        auto* events = dynamic_cast<TEventLogForm*>(Browser().ViewPage());
        ASSERT_TRUE(events);
        ASSERT_TRUE(RunUntil([&] { return States(*events).contains(QStringLiteral("Active")); }))
            << States(*events).join(", ").toStdString();
        Picture(*events, tool, "EventLogView");
        Browser().SetViewType(bvSystem);

        // The float voltage typed on the summary goes between the lock's opening and its update.
        Browser().SelectNode(node.FindPageNode({"Control Processes"}));
        auto* summary = dynamic_cast<TRyndoControlSummaryOf<THestaForm>*>(Browser().SystemPage());
        ASSERT_TRUE(summary);
        rps.PollDataNow();
        ASSERT_TRUE(RunUntil([&] { return summary->BusVoltageValue->text() == "5400"; }));
        auto* floatVoltage = dynamic_cast<TEditableMibObject*>(RyndoPagePartsOf(rps).Voltages->FloatVoltage);
        ASSERT_TRUE(floatVoltage);
        ASSERT_TRUE(summary->FloatVoltageValue->isEnabled());
        const QString typed = QString::number(floatVoltage->GetIntegerValue() + 1);
        ASSERT_TRUE(TypeInto(*summary->FloatVoltageValue, typed));
        ASSERT_EQ(floatVoltage->GetState(), TEditableItemState::pcsPending);
        Device->Log.clear();
        rps.SendPendingChanges();
        ASSERT_TRUE(RunUntilWritten(
            [&] { return !rps.IsSendingPendingChanges() && floatVoltage->GetState() == TEditableItemState::pcsNormal; }))
            << Device->Log.join(' ').toStdString();
        const int floatId = Id("cConfigItems-Float-Voltage");
        const QStringList& log = Device->Log;
        EXPECT_TRUE(WrittenInTheLock(log, floatId)) << log.join(' ').toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("Write %1").arg(Id("r-Remote-Access-Login"))));
        const QByteArray stored = Device->Data(floatId);
        ASSERT_EQ(stored.size(), 2);
        EXPECT_EQ((static_cast<quint8>(stored[0]) << 8) | static_cast<quint8>(stored[1]), typed.toInt());
        rps.PollDataNow();
        EXPECT_TRUE(RunUntil([&] { return summary->FloatVoltageValue->text() == typed; }));
        Picture(*summary, tool, "ControlSummary");

    }
};

// The Hesta 137 interface has no remote logs: its upload is the Eskel's.
TEST_F(RyndoHestaOperatorRun, AHestaIsPlacedPolledShownWrittenAndAlarmed)
{
    OperatorRun("Hesta", Hesta, 137, 2);
}

TEST_F(RyndoHestaOperatorRun, AnEskelIsPlacedPolledShownWrittenAlarmedAndItsLogsUploaded)
{
    OperatorRun("Eskel", Eskel, 68, 3);
    if (!HasFatalFailure())
        UploadsBothLogs();
}


}  // namespace
}  // namespace ovd::test
