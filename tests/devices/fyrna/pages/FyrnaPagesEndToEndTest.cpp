// The Fyrna pages as the operator meets them in the real main window, over real node-tree and
// RPS-list files and the facade on an upgraded embedded database, with the real global alarm list:
// a release-3 Fyrna placed on the map polls a controller in the device simulator whose interfaces
// carry rectifiers and their packed alarm states.
// - the schematic's click opens the rectifier window, which shuts the rectifier down and restarts
//   it through the controller's handshake and keeps the rectifier's alarms in step;
// - a rectifier alarm the controller raises turns the rectifier's LED red until acknowledged, and a
//   controller that comes back as the next release changes the tree under the open page;
// - settings typed on the control summary and the manual-equalise page are written inside the
//   controller's database lock, and manual equalise starts through the handshake;
// - a controller whose configuration carries one data item in two commands shows each page the
//   value of its own command and writes it there;
// - a setting written, the device deleted from the map and the program's end leave nothing behind.

#include "FyrnaPagesEndToEnd.h"

#include "devices/fyrna/pages/FyrnaBatteryTestFrm.h"

namespace ovd::test {
namespace {

TEST_F(FyrnaPagesEndToEnd, TheSchematicsClickOpensTheRectifierWindowWhichShutsDownRestartsAndAcknowledges)
{
    CreateController();
    ovd::TFyrnaNode& node = PlaceRegisteredFyrna();
    TFyrnaSchematicForm* page = ShowSchematic(node);
    ASSERT_TRUE(page);
    TFyrnaRack& rack = page->Rack(1);
    ASSERT_EQ(rack.PositionState(1, kNumber), kRackRunning);
    const QString name = Rps().Rectifiers->GetRectifier(kNumber)->Name();

    bool opened = false;
    AnswerModal([&](QWidget* modal) {
        auto* window = dynamic_cast<TFyrnaRectifierForm*>(modal);
        ASSERT_TRUE(window);
        opened = true;
        const auto close = qScopeGuard([window] { QTest::mouseClick(window->CloseBtn, Qt::LeftButton); });
        TFyrnaRectifier& rectifier = *Rps().Rectifiers->GetRectifier(kNumber);
        // The simulator's values; power is the output current times the system voltage.
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Rectifier %1").arg(name));
        EXPECT_EQ(window->DCOut->text(), QStringLiteral("53.4"));
        EXPECT_EQ(window->RectPower->text(), QStringLiteral("535"));
        EXPECT_EQ(window->ACIn->text(), rectifier.Value(TFyrnaRectifier::rvAcVoltage)->GetValueAsString());
        EXPECT_TRUE(window->ACIn->text().startsWith(QStringLiteral("231"))) << window->ACIn->text().toStdString();
        EXPECT_EQ(window->AlarmListLabel->text(), QStringLiteral("Alarms"));
        QStringList captions;
        QObject::connect(window, &QWidget::windowTitleChanged, window, [&](const QString& title) {
            if (captions.isEmpty() || captions.last() != title)
                captions << title;
        });

        // Shut down, answered Yes: the command goes through the handshake; the caption follows.
        AnswerNextModal(QStringLiteral("Yes"));
        QTest::mouseClick(window->ShutdownBtn, Qt::LeftButton);
        ASSERT_TRUE(RunHandshake(kShutdownId, kShutdownStatusId, kNumber, Byte(1), [&] {
            return rectifier.IsShutDown() && !rectifier.IsShutdownStartPending();
        })) << Trail(Id);
        PollData();
        EXPECT_EQ(Device->Cell(kShutdownId, kNumber), Byte(2)) << "written and released";
        EXPECT_EQ(captions, (QStringList{QStringLiteral("Rectifier %1 Shutting Down").arg(name),
                                         QStringLiteral("Rectifier %1 Shutdown").arg(name)}));
        EXPECT_TRUE(window->RestartBtn->isEnabled());
        EXPECT_FALSE(window->ShutdownBtn->isEnabled());

        // Restart brings it back.
        AnswerNextModal(QStringLiteral("Yes"));
        QTest::mouseClick(window->RestartBtn, Qt::LeftButton);
        ASSERT_TRUE(RunHandshake(kRestartId, kShutdownStatusId, kNumber, Byte(0), [&] {
            return !rectifier.IsShutDown() && !rectifier.IsShutdownStopPending();
        })) << Trail(Id);
        PollData();
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Rectifier %1").arg(name));
        EXPECT_TRUE(window->ShutdownBtn->isEnabled());

        // An alarm the controller raises while the window is open is listed ...
        SetAlarmed(kNumber);
        ASSERT_TRUE(PollAlarmsUntil(Id, [&] { return Alarm() && Alarm()->IsActive(); })) << Trail(Id);
        TRectifierAlarm& alarm = *Alarm();
        ASSERT_EQ(window->AlarmListView->topLevelItemCount(), 1);
        EXPECT_EQ(window->FindAlarmItem(alarm)->text(2), alarm.GetDescription());
        // ... acknowledged from the popup, with its event row ...
        window->FindAlarmItem(alarm)->setSelected(true);
        window->PopupMenu1Popup();
        ASSERT_TRUE(window->Acknowledge1->isEnabled());
        window->Acknowledge1->trigger();
        EXPECT_TRUE(alarm.Acknowledged());
        WaitForWriter();
        EXPECT_EQ(Rows(QStringLiteral("SELECT r.StateID, r.ThePosition FROM EventLog e JOIN RectifierAlarm r "
                                      "ON r.EventID = e.EventID WHERE e.RpsID = %1 ORDER BY e.EventID")
                           .arg(Id)),
                  (QStringList{QStringLiteral("1|01:2"), QStringLiteral("3|01:2")}));
        // ... and leaves when the controller clears it.
        SetAlarmed(std::nullopt);
        ASSERT_TRUE(PollAlarmsUntil(Id, [&] { return window->AlarmListView->topLevelItemCount() == 0; })) << Trail(Id);
    });
    // The operator's own new session: the safety timer counts from here.
    Safety = std::make_unique<TModalSafety>();
    QTest::mouseClick(rack.Image(), Qt::LeftButton, {}, CellPoint(rack, kNumber));
    EXPECT_TRUE(opened);
}

TEST_F(FyrnaPagesEndToEnd, ARaisedRectifierAlarmLightsItsLedAndTheNextReleaseChangesTheTreeUnderTheOpenPage)
{
    CreateController();
    ovd::TFyrnaNode& node = PlaceRegisteredFyrna();
    QPointer<TFyrnaSchematicForm> page = ShowSchematic(node);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->Rack(1).LedState(1, kNumber), 0);

    // Raised: red and flashing while unacknowledged, steady once acknowledged.
    SetAlarmed(kNumber);
    ASSERT_TRUE(PollAlarmsUntil(Id, [&] { return page->Rack(1).LedState(1, kNumber) == 5; }))
        << int(page->Rack(1).LedState(1, kNumber)) << " " << Trail(Id);
    ASSERT_TRUE(Alarm());
    // Acknowledged in one batch, as the alarm views do.
    GetGlobalAlarmList().BeginUpdate();
    Alarm()->Acknowledge();
    GetGlobalAlarmList().EndUpdate();
    EXPECT_EQ(page->Rack(1).LedState(1, kNumber), 2);

    // The controller comes back with configuration 200: the next release replaces the device, the
    // tree gains the I/O modules and loses relay control, and the open page follows.
    ASSERT_TRUE(node.RelayControlNode());
    ASSERT_FALSE(node.VarelStatusNode());
    TFyrna* old = &Rps();
    Device->AddInterface(Catalogue.LoadInterface(TMonitorType::Fyrna, 200, false));
    FillFyrnaDevice(*Device, 200, 107);
    Rps().PollDataNow();
    ASSERT_TRUE(WaitForIdle(Id, [&](TFyrna& rps) { return &rps != old && rps.Registered; })) << Trail(Id);
    EXPECT_EQ(Rps().GetRelease(), 3);
    EXPECT_EQ(node.Rps, &Rps());
    ASSERT_TRUE(node.VarelStatusNode());
    EXPECT_EQ(node.VarelStatusNode()->Caption, QStringLiteral("I/O Module Status"));
    EXPECT_FALSE(node.RelayControlNode());
    ASSERT_TRUE(page);
    EXPECT_EQ(&page->GetFyrna(), &Rps());
    EXPECT_EQ(Browser().SystemPage(), page.data());
}

TEST_F(FyrnaPagesEndToEnd, TypedSettingsAreWrittenInsideTheLockAndManualEqualiseStartsByTheHandshake)
{
    CreateController();
    ovd::TFyrnaNode& node = PlaceRegisteredFyrna();
    TFyrna& rps = Rps();
    TFyrnaManualEqualise& me = *rps.ManualEqualise;
    auto* floatVoltage = dynamic_cast<TEditableMibObject*>(rps.Voltages->Object(TFyrnaVoltages::voFloatVoltage));
    auto* duration = dynamic_cast<TEditableMibObject*>(me.Object(TFyrnaManualEqualise::meDuration));
    ASSERT_TRUE(floatVoltage && duration);

    // The float voltage on the control summary.
    Browser().SelectNode(node.ControlProcessesNode());
    auto* summary = qobject_cast<TFyrnaControlSummaryForm*>(Browser().SystemPage());
    ASSERT_TRUE(summary);
    ASSERT_TRUE(summary->FloatVoltageValue->isEnabled());
    Type(summary->FloatVoltageValue, QStringLiteral("54"));
    ASSERT_EQ(floatVoltage->GetState(), TEditableItemState::pcsPending);

    // The duration on the manual-equalise page: Start waits for it.
    Browser().SelectNode(node.ControlProcessesNode()->FindChild(QStringLiteral("Manual Equalise")));
    auto* page = qobject_cast<TFyrnaManualEqualiseForm*>(Browser().SystemPage());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->StatusText->text(), QStringLiteral("Inactive"));
    EXPECT_TRUE(page->StartButton->isEnabled());
    Type(page->DurationValue, QStringLiteral("30"));
    ASSERT_EQ(duration->GetState(), TEditableItemState::pcsPending);
    EXPECT_FALSE(page->StartButton->isEnabled());
    EXPECT_EQ(page->StartButton->toolTip(),
              QStringLiteral("Cannot start manual equalise because some of it's configuration items have been edited."));

    // Sent: written inside the controller's database lock, then read back.
    const QStringList newTexts{floatVoltage->GetNewValueAsString(), duration->GetNewValueAsString()};
    Device->Log.clear();
    rps.SendPendingChanges();
    ASSERT_TRUE(WaitForDevice([&] { return !rps.IsSendingPendingChanges() && duration->GetState() == TEditableItemState::pcsNormal; }))
        << Trail(Id);
    for (int dataId : {kFyrnaLimitsId, kManualEqualiseConfigId})
        EXPECT_TRUE(WrittenInsideLock(dataId)) << Trail(Id);
    EXPECT_EQ(Device->Data(kManualEqualiseConfigId), Word(kFyrnaEnabled) + Word(30));
    PollData();
    EXPECT_EQ((QStringList{floatVoltage->GetValueAsString(), duration->GetValueAsString()}), newTexts);
    EXPECT_EQ(page->DurationValue->text(), duration->GetValueAsString());
    ASSERT_TRUE(page->StartButton->isEnabled()) << page->StartButton->toolTip().toStdString();

    // Start, confirmed: the handshake runs, the status passes Starting to Active.
    QStringList statuses;
    AnswerNextModal(QStringLiteral("Yes"));
    QTest::mouseClick(page->StartButton, Qt::LeftButton);
    ASSERT_TRUE(RunHandshake(kManualEqualiseStartId, kManualEqualiseStateId, 0, Word(kFyrnaProcessActive), [&] {
        if (statuses.isEmpty() || statuses.last() != page->StatusText->text())
            statuses << page->StatusText->text();
        return me.IsActive() && !me.IsStarting() && statuses.last() == QStringLiteral("Active");
    })) << Trail(Id);
    EXPECT_EQ(statuses, (QStringList{QStringLiteral("Starting"), QStringLiteral("Active")}));
    // The release may still be on its way when the page shows Active.
    EXPECT_TRUE(WaitForDevice([&] { return Device->Data(kManualEqualiseStartId) == Byte(2); })) << "written and released";
}

// Configuration 160 carries the charging voltage in the manual-equalise settings as well as in the
// fast-charge ones, and the duration in the battery-test settings as well as in the manual-equalise
// ones: each page shows its own, and the manual-equalise page writes its voltage there alone.
TEST_F(FyrnaPagesEndToEnd, TheManualEqualiseAndBatteryTestPagesShowTheirOwnSharedSettings)
{
    constexpr int kFastChargeConfigId = 16644;
    constexpr int kBatteryTestConfigId = 16652;
    CreateDevice(160, 41);
    const QByteArray fastCharge = Word(0) + Word(5450) + Word(0) + Word(0) + Word(0) + Word(0);
    Device->SetData(kFastChargeConfigId, fastCharge);
    Device->SetData(kManualEqualiseConfigId, Word(kFyrnaEnabled) + Word(5300) + Word(60));
    Device->SetData(kBatteryTestConfigId, Word(kFyrnaEnabled) + Word(45) + Word(0) + Word(0));
    ovd::TFyrnaNode& node = PlaceRegisteredFyrna();
    TFyrna& rps = Rps();
    auto* voltage = dynamic_cast<TEditableMibObject*>(rps.ManualEqualise->Object(TFyrnaManualEqualise::meVoltage));
    ASSERT_TRUE(voltage);

    Browser().SelectNode(node.ControlProcessesNode()->FindChild(QStringLiteral("Manual Equalise")));
    auto* page = qobject_cast<TFyrnaManualEqualiseForm*>(Browser().SystemPage());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->VoltageValue->text(), QStringLiteral("5300"));
    ASSERT_TRUE(page->VoltageValue->isEnabled());
    Type(page->VoltageValue, QStringLiteral("5350"));
    ASSERT_EQ(voltage->GetState(), TEditableItemState::pcsPending);

    Device->Log.clear();
    rps.SendPendingChanges();
    ASSERT_TRUE(RunUntil([&] { return !rps.IsSendingPendingChanges() && voltage->GetState() == TEditableItemState::pcsNormal; },
                         [this] { CommTimers.FireOne(GetAppConfig().GetFyrnaDatabaseStatePollDelay()); }))
        << Trail(Id);
    EXPECT_EQ(Device->Data(kManualEqualiseConfigId), Word(kFyrnaEnabled) + Word(5350) + Word(60));
    EXPECT_EQ(Device->Data(kFastChargeConfigId), fastCharge);
    EXPECT_EQ(rps.FastCharge->Object(TFyrnaFastCharge::fcVoltage)->GetValueAsString(), QStringLiteral("5450"));

    Browser().SelectNode(node.ControlProcessesNode()->FindChild(QStringLiteral("Battery Test")));
    auto* batteryTest = qobject_cast<TFyrnaBatteryTestForm*>(Browser().SystemPage());
    ASSERT_TRUE(batteryTest);
    EXPECT_EQ(batteryTest->DurationEdit->text(), QStringLiteral("45"));
}

// The operator's whole road for the sanitizers: placed, polled, a setting written (the log-off
// ends the command), then the device deleted from the map and the program ended as it ends.
TEST_F(FyrnaPagesEndToEnd, AWrittenSettingThenTheDeviceDeletedAndTheProgramEndedLeaveNothingBehind)
{
    CreateController();
    ovd::TFyrnaNode& node = PlaceRegisteredFyrna();
    TFyrna& rps = Rps();
    auto* floatVoltage = dynamic_cast<TEditableMibObject*>(rps.Voltages->Object(TFyrnaVoltages::voFloatVoltage));
    ASSERT_TRUE(floatVoltage);
    Browser().SelectNode(node.ControlProcessesNode());
    auto* summary = qobject_cast<TFyrnaControlSummaryForm*>(Browser().SystemPage());
    ASSERT_TRUE(summary);
    Type(summary->FloatVoltageValue, QStringLiteral("54"));
    ASSERT_EQ(floatVoltage->GetState(), TEditableItemState::pcsPending);
    Device->Log.clear();
    rps.SendPendingChanges();
    ASSERT_TRUE(RunUntil([&] { return !rps.IsSendingPendingChanges() && floatVoltage->GetState() == TEditableItemState::pcsNormal; },
                         [this] { CommTimers.FireOne(GetAppConfig().GetFyrnaDatabaseStatePollDelay()); }))
        << Trail(Id);
    EXPECT_TRUE(Device->Log.contains(QStringLiteral("Update"))) << Trail(Id);

    // Deleted from the map while it polls; saved.
    struct TGone : IRpsObserver {
        void RpsMessage(TMessage& message) override { Destroyed = Destroyed || message.Msg == WM_RPS_DESTROYED; }
        bool Destroyed = false;
    } gone;
    rps.AddObserver(&gone);
    const int id = Id;
    const auto unobserve = qScopeGuard([&gone, id] {
        if (TRps* left = gone.Destroyed ? nullptr : GetRpsList().FindRps(id))
            left->RemoveObserver(&gone);
    });
    Main->SetEditLayoutMode(true);
    AnswerNextModal(QStringLiteral("Yes"));
    Browser().DeleteHotSpot(node);
    Browser().SelectNode(GetNodeList().GetRoot());
    AnswerNextModal(QStringLiteral("Yes"));
    Main->SetEditLayoutMode(false);
    ASSERT_TRUE(RunUntil([&] { return gone.Destroyed; }));
    EXPECT_EQ(GetRpsList().FindRps(Id), nullptr);

    // The program's end: windows, node tree, devices, lines.
    CloseWindows();
    Main.reset();
    ReleaseNodeList();
    ResetRpsList();
    ResetCommManager();
}

}  // namespace
}  // namespace ovd::test
