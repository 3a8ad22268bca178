// The alarm road through the program's windows: the real main window and a browser window over real
// node-tree and RPS-list files and the facade on an upgraded embedded database, the Mini test model
// polled against the device simulator, and a node behaviour that mails through a loopback SMTP sink
// and traps to snmptrapd. The operator sees the alarm in the alarm view and the event log,
// acknowledges it through the view's popup, and sees it leave when the device clears it.

#include "alarms/endtoend/AlarmsEndToEndFixture.h"
#include "views/endtoend/MainWindowAlarms.h"

#include "app/model/NodeList.h"

#include "alarms/notify/LoopbackServers.h"
#include "app/browser/ModalAnswer.h"
#include "alarms/notify/SnmpManagers.h"
#include "alarms/notify/SnmpTrapd.h"
#include "alarms/notify/TrapSender.h"
#include "app/main/MainWindowServices.h"
#include "app/users/UserList.h"
#include "views/AlarmQuery.h"
#include "views/EventLogQuery.h"
#include "views/forms/AlarmFrm.h"
#include "views/forms/DataFilterFrm.h"
#include "views/forms/EventLogFrm.h"
#include "views/forms/LogViews.h"
#include "views/forms/QueryListView.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace ovd::test {
namespace {

// The state column of the event-log rows and the description column of the alarm rows.
constexpr int kEventStateColumn = 7;
constexpr int kAlarmDescriptionColumn = 5;

class AlarmRoadEndToEnd : public MainWindowAlarmsTest, public TMiniAtSimulator<TAlarmedMini> {
protected:
    void TearDown() override
    {
        CloseWindows();
        // The node observes the device: it leaves the tree before the device goes.
        if (Node)
            GetNodeList().GetRoot()->RemoveChild(*Node);
        Node = nullptr;
        StopSimulator();
        MainWindowAlarmsTest::TearDown();
    }

    TRpsAlarmList& DeviceAlarms() { return *Rps->GetRpsAlarmList(); }
    // The browser window drawn to a picture where the renders are asked for.
    void Render(const QString& name) const
    {
        const QString out = QString::fromLocal8Bit(qgetenv("OVD_RENDER_DIR"));
        if (!out.isEmpty())
            Window->BrowserForm().grab().save(out + QLatin1Char('/') + name);
    }
    static QStringList States(const TEventLogForm& view)
    {
        QStringList states;
        for (const TRowRef& row : view.Query()->ShownRows())
            states << row->GetFieldText(kEventStateColumn);
        return states;
    }

    TAlarmStateNode* Node = nullptr;
};

TEST_F(AlarmRoadEndToEnd, APolledAlarmIsMailedTrappedShownAcknowledgedThroughThePopupAndLeavesWhenCleared)
{
    // The notifications: e-mail to the sink, traps to one manager.
    TRealKindsNotifier real;
    TSmtpSink sink;
    TSnmpTrapd trapd;
    ASSERT_TRUE(trapd.Ready);
    TAppConfig& config = GetAppConfig();
    config.SetEmailType(QStringLiteral("SMTP"));
    config.SetEmailSmtpHost(QStringLiteral("127.0.0.1:%1").arg(sink.Port()));
    config.SetEmailSmtpSender(QStringLiteral("ovd@site"));
    TSnmpManagers managers(config.GetDataPath() + QStringLiteral("SnmpManagers.bin"));
    managers.RemotePort = trapd.Port();
    managers.AgentAddress = QStringLiteral("192.0.2.7");
    TSnmpManager& manager = managers.AddManager();
    manager.Address = QStringLiteral("127.0.0.1");
    TManualTimer* senderTimer = nullptr;
    TTrapSender sender(
        [&] {
            return TTrapSettings{.Community = managers.Community,
                                 .AgentAddress = managers.GetAgentAddress(),
                                 .RemotePort = managers.RemotePort};
        },
        [&senderTimer] {
            auto made = std::make_unique<TManualTimer>();
            senderTimer = made.get();
            return made;
        },
        NowDateTime, NowDateTime());
    real.Kinds.TrapSender = &sender;
    real.Notifier.SetTrapManagers(&managers);

    // The report's first line is the mail's subject.
    QTemporaryDir scratch;
    QFile report(scratch.filePath(QStringLiteral("alarm.txt")));
    ASSERT_TRUE(report.open(QIODevice::WriteOnly));
    report.write("[AlarmRpsName]: [AlarmDescription]\r\nAlarm [AlarmNumber] is [AlarmUrgency].\r\n");
    report.close();
    StartSimulator(config.GetDataPath());
    RunStatements(FPath, {QStringLiteral("INSERT INTO Rps (RpsID, Name) VALUES (%1, 'Mini')").arg(Rps->RpsId)});
    Rps->Name = QStringLiteral("Mini");
    // The device's node in the tree, under the root, carrying the behaviour.
    auto made = std::make_unique<TAlarmStateNode>(*Rps);
    Node = made.get();
    GetNodeList().GetRoot()->AddChild(std::move(made));
    GetNodeList().NodeAdded(*Node);
    Rps->Location = GetNodeList().GetRoot()->GetPath();
    auto behaviour = std::make_unique<TNodeAlarmBehaviour>();
    behaviour->Critical.Immediate.EmailEnabled = true;
    behaviour->Critical.Immediate.EmailSendTo = QStringLiteral("ops@site");
    behaviour->Critical.Immediate.EmailTextFile = report.fileName();
    behaviour->Trap.Enabled = true;
    behaviour->Trap.Managers.Add(manager.Id);
    behaviour->Trap.String1 = QStringLiteral("[AlarmDescription]");
    Node->AlarmBehaviour = std::move(behaviour);
    Rps->EnableComms();
    ASSERT_TRUE(WaitForIdleAnd([&] { return Rps->Registered; })) << Trail();

    // The operator has the acknowledge right; the browser stands at the root, where every device's
    // alarms are shown.
    TUserList& users = GetUserList();
    Main->SetCurrentUser(users.FindUser(QStringLiteral("Administrator"))->Clone());
    users.Release();
    TAlarmForm* alarms = AlarmView();
    ASSERT_NE(alarms, nullptr);

    Device->SetData(kMiniLoadId, Word(kLoadAlarmLevel));
    Rps->PollAlarmsNow();
    ASSERT_TRUE(WaitForIdleAnd([&] { return DeviceAlarms().FindSystemAlarm(kLoadAlarmId) != nullptr; })) << Trail();
    const TAlarmQuery& query = alarms->Query();
    ASSERT_EQ(query.Model().rowCount(), 1);
    EXPECT_EQ(query.GetCellText(0, kAlarmDescriptionColumn), QStringLiteral("Load High"));
    EXPECT_EQ(query.GetItemStateImage(0), kAlarmUnacknowledgedImage);
    EXPECT_TRUE(Main->FlashTaskbarIcon.isActive());

    ASSERT_EQ(DeviceAlarms().FindSystemAlarm(kLoadAlarmId)->GetNode(), Node);
    // Mailed and trapped.
    ASSERT_TRUE(RunUntil([&] { return sink.Mails().size() == 1; })) << real.LogText().toStdString();
    EXPECT_TRUE(sink.Mails()[0].Data.contains("\r\nSubject: Mini: Load High\r\n")) << sink.Mails()[0].Data.toStdString();
    ASSERT_TRUE(RunUntil([&] { return senderTimer && senderTimer->Active; }));
    senderTimer->Stop();
    senderTimer->OnTimer();
    ASSERT_TRUE(trapd.WaitForTraps(1));
    EXPECT_TRUE(trapd.Lines()[0].contains(QStringLiteral("STRING: \"Load High\""))) << trapd.Lines()[0].toStdString();

    // The event log shows the alarm once its row is written and the main window is told (1110).
    WaitForWriter();
    TEventLogForm* events = EventLogView();
    ASSERT_NE(events, nullptr);
    ASSERT_TRUE(RunUntil([&] { return States(*events).contains(QStringLiteral("Active")); }))
        << States(*events).join(", ").toStdString();

    // Selected with the mouse and acknowledged through the popup.
    alarms = AlarmView();
    ASSERT_NE(alarms, nullptr);
    alarms->show();
    QTableView& list = *alarms->AlarmLV;
    const QRect cell = list.visualRect(alarms->Query().Model().index(0, kAlarmDescriptionColumn));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_TRUE(alarms->HasUnacknowledgedSelection());
    alarms->PopupMenu1Popup();
    ASSERT_TRUE(alarms->AcknowledgeMI->isEnabled());
    alarms->AcknowledgeMI->trigger();
    const TAlarm& alarm = *DeviceAlarms().FindSystemAlarm(kLoadAlarmId);
    EXPECT_TRUE(alarm.Acknowledged());
    EXPECT_EQ(alarms->Query().GetItemStateImage(0), kAlarmAcknowledgedImage);
    EXPECT_EQ(GetGlobalAlarmList().GetUnacknowledgedCount(), 0);
    EXPECT_FALSE(Main->FlashTaskbarIcon.isActive());

    // The acknowledgement's row, in the database and in the event log.
    WaitForWriter();
    EXPECT_EQ(Rows(QStringLiteral("SELECT s.StateID FROM EventLog e JOIN SystemAlarm s ON s.EventID = e.EventID "
                                  "WHERE e.RpsID = %1 ORDER BY e.EventID")
                       .arg(Rps->RpsId)),
              (QStringList{"1", "3"}));
    events = EventLogView();
    ASSERT_NE(events, nullptr);
    ASSERT_TRUE(RunUntil([&] { return States(*events).contains(QStringLiteral("Acknowledged")); }))
        << States(*events).join(", ").toStdString();

    // Cleared by the device: acknowledged and inactive, it leaves the list and the view.
    alarms = AlarmView();
    ASSERT_NE(alarms, nullptr);
    Device->SetData(kMiniLoadId, Word(0));
    Rps->PollAlarmsNow();
    ASSERT_TRUE(WaitForIdleAnd([&] { return DeviceAlarms().FindSystemAlarm(kLoadAlarmId) == nullptr; })) << Trail();
    EXPECT_EQ(alarms->Query().Model().rowCount(), 0);
}

// The event log in the browser window: its caption says when the list is filtered, a row's note is
// deleted through the popup; with the database gone the page says why, and the main window's Reset with the file back reconnects, whose 1452
// brings the list back, read anew.
TEST_F(AlarmRoadEndToEnd, TheEventLogShowsItsFilterDeletesANoteAndShowsWhyWhileTheDatabaseIsAway)
{
    GetDBQueuer().LogUserLogon(QStringLiteral("Operator"));
    WaitForWriter();
    TEventLogForm* events = EventLogView();
    ASSERT_NE(events, nullptr);
    ASSERT_TRUE(RunUntil([&] { return events->Query()->PendingCount == 0; }));
    ASSERT_EQ(events->Query()->VisibleCount(), 1);
    const TBrowserForm& window = Window->BrowserForm();
    EXPECT_TRUE(window.windowTitle().startsWith(QStringLiteral("Event Log - All Events"))) << window.windowTitle().toStdString();
    EXPECT_FALSE(window.windowTitle().contains(QStringLiteral("(Filtered)")));

    AnswerModal([](QWidget* w) {
        auto* filter = qobject_cast<TDataFilterForm*>(w);
        ASSERT_NE(filter, nullptr);
        filter->FieldCombo->setCurrentIndex(filter->FieldCombo->findText(QStringLiteral("User ID")));
        filter->OperatorCombo->setCurrentIndex(filter->OperatorCombo->findText(QStringLiteral("contains")));
        filter->ValueEdit->setText(QStringLiteral("nobody"));
        filter->AddBtn->click();
        filter->OKBtn->click();
    });
    events->FilterMIClick();
    EXPECT_TRUE(window.windowTitle().contains(QStringLiteral(" (Filtered)"))) << window.windowTitle().toStdString();
    Render(QStringLiteral("EventLogFiltered.png"));
    EXPECT_TRUE(events->Query()->VisibleRows.empty());
    events->ClearFilterMIClick();
    EXPECT_FALSE(window.windowTitle().contains(QStringLiteral("(Filtered)"))) << window.windowTitle().toStdString();

    // The log-on's note deleted through the popup by a user with the right, asked first.
    TUserList& users = GetUserList();
    Main->SetCurrentUser(users.FindUser(QStringLiteral("Administrator"))->Clone());
    users.Release();
    ASSERT_EQ(events->Query()->VisibleCount(), 1);
    ASSERT_EQ(events->Query()->VisibleRow(0)->Note, QStringLiteral("Operator"));
    const QRect cell = events->EventLogLV->visualRect(events->Query()->Model().index(0, 1));
    QTest::mouseClick(events->EventLogLV->viewport(), Qt::LeftButton, {}, cell.center());
    events->EventLogPopupPopup();
    ASSERT_TRUE(events->DeleteNoteMI->isEnabled());
    AnswerNextModal(QStringLiteral("No"));
    events->DeleteNoteMI->trigger();
    EXPECT_EQ(events->Query()->VisibleRow(0)->Note, QStringLiteral("Operator"));
    AnswerNextModal(QStringLiteral("Yes"));
    events->DeleteNoteMI->trigger();
    EXPECT_TRUE(events->Query()->VisibleRow(0)->Note.isEmpty());
    WaitForWriter();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Note FROM EventLog")), QStringList{"null"});

    // The file gone, the Reset fails: the page opened now shows the reason.
    LoseConnectionsAndMoveTheFileAway();
    Main->ResetItem->trigger();
    ASSERT_FALSE(GetDBQueuer().IsDatabaseReady());
    Browser().SetViewType(bvAlarms);
    events = EventLogView();
    ASSERT_NE(events, nullptr);
    EXPECT_TRUE(events->ReasonLabel->isVisible());
    EXPECT_FALSE(events->ReasonLabel->text().isEmpty());
    EXPECT_EQ(events->PrefixLabel->text(), QStringLiteral("Event Log Unavailable"));
    EXPECT_TRUE(!events->EventLogLV || !events->EventLogLV->isVisible());
    Render(QStringLiteral("EventLogUnavailable.png"));

    MoveTheFileBack();
    Main->ResetItem->trigger();
    ASSERT_TRUE(GetDBQueuer().IsDatabaseReady());
    // The browser may make the page anew on the reconnection.
    auto shown = [this] { return dynamic_cast<TEventLogForm*>(Browser().ViewPage()); };
    ASSERT_TRUE(RunUntil([&] {
        TEventLogForm* page = shown();
        return page && page->EventLogLV && page->EventLogLV->isVisible() && page->Query()->PendingCount == 0
               && page->Query()->VisibleCount() == 2;
    }));
    // The log-on, and the reset that the reconnection wrote.
    EXPECT_FALSE(shown()->ReasonLabel->isVisible());
}

}  // namespace
}  // namespace ovd::test
