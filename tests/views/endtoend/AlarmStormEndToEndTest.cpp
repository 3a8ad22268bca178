// A site-wide loss of communications in the program's windows: 10,000 devices of a model-less test
// device under one site node lose communications one by one, each in its own poll with the event
// loop running between, while the real main window's browser window shows the alarm view and the
// operator moves through its list with the keyboard. Every alarm reaches the global list, the view
// (in order, one row each) and the event log on an upgraded embedded database; one acknowledged
// through the view's popup is written and shown so. And a storm over 1,000 of them with the event
// log open: the view shows every event as the writer stores it.

#include "../../../fuzz/FuzzRps.h"
#include "views/endtoend/MainWindowAlarms.h"

#include "app/model/NodeList.h"
#include "app/users/UserList.h"
#include "core/AppConfig.h"
#include "db/IBDatabase.h"
#include "devices/framework/RemoteCommsAlarm.h"
#include "devices/framework/TestNodes.h"
#include "views/AlarmQuery.h"
#include "views/forms/QueryListView.h"

#include <QTest>

#include <map>

namespace ovd::test {
namespace {

constexpr int kStormDevices = 10000;
constexpr int kStormFirstId = 1000;
// The Rps column of the alarm rows and the state column of the event-log rows.
constexpr int kStormRpsColumn = 3;
constexpr int kStormStateColumn = 7;

// A site: the devices under it, without a node of their own.
class TStormSiteNode : public TTestNode {
public:
    using TTestNode::TTestNode;
    void AddRpsIds(TIntList& list) const override
    {
        for (int id : Ids)
            list.Add(id);
    }
    std::vector<int> Ids;
};

class AlarmStormEndToEnd : public MainWindowAlarmsTest {
protected:
    // A power of ten.
    virtual int DeviceCount() const { return kStormDevices; }
    void SetUp() override
    {
        MainWindowAlarmsTest::SetUp();
        // A test file needs no synchronous writes.
        WriteAsynchronously(FPath);
        // The devices' rows, ids from one digit table for each place.
        QStringList digits;
        for (int digit = 0; digit < 10; ++digit)
            digits << QStringLiteral("SELECT %1 AS n FROM RDB$DATABASE").arg(digit);
        const QString digit = QLatin1Char('(') + digits.join(QStringLiteral(" UNION ALL ")) + QLatin1Char(')');
        QStringList places;
        QStringList tables;
        for (int place = 1; place < DeviceCount(); place *= 10) {
            places << QStringLiteral("d%1.n * %1").arg(place);
            tables << digit + QStringLiteral(" d%1").arg(place);
        }
        RunStatements(FPath, {QStringLiteral("INSERT INTO Rps (RpsID, Name) SELECT id, 'RPS-' || id FROM (SELECT %1 + %2 AS id FROM %3)")
                                  .arg(kStormFirstId)
                                  .arg(places.join(QStringLiteral(" + ")), tables.join(QStringLiteral(", ")))});
        auto site = std::make_unique<TStormSiteNode>(QStringLiteral("Site"));
        for (int i = 0; i < DeviceCount(); ++i) {
            auto rps = std::make_unique<fuzz::TAlarmedFuzzRps>(kStormFirstId + i);
            Devices.push_back(rps.get());
            Comms.push_back(std::make_unique<TRemoteCommsAlarm>(*rps, *rps->Alarms));
            site->Ids.push_back(rps->RpsId);
            GetRpsList().AddRps(std::move(rps));
        }
        Site = site.get();
        GetNodeList().GetRoot()->AddChild(std::move(site));
        GetNodeList().NodeAdded(*Site);
    }
    void TearDown() override
    {
        CloseWindows();
        if (Site)
            GetNodeList().GetRoot()->RemoveChild(*Site);
        Site = nullptr;
        Comms.clear();
        for (fuzz::TAlarmedFuzzRps* rps : Devices)
            rps->Alarms.reset();
        MainWindowAlarmsTest::TearDown();
    }

    TSystemAlarm* CommsAlarm(int device) const { return Devices[static_cast<std::size_t>(device)]->Alarms->FindSystemAlarm(0); }

    TStormSiteNode* Site = nullptr;
    std::vector<fuzz::TAlarmedFuzzRps*> Devices;
    std::vector<std::unique_ptr<TRemoteCommsAlarm>> Comms;
};

TEST_F(AlarmStormEndToEnd, EveryAlarmReachesTheListTheViewAndTheLogWhileTheOperatorMovesThroughTheView)
{
    TUserList& users = GetUserList();
    Main->SetCurrentUser(users.FindUser(QStringLiteral("Administrator"))->Clone());
    users.Release();
    // The browser stands at the root, above the site.
    TAlarmForm* view = AlarmView();
    ASSERT_NE(view, nullptr);
    QTableView& list = *view->AlarmLV;
    const TAlarmQuery& query = view->Query();
    list.setFocus();

    const int failures = std::max(1, GetAppConfig().GetCommsLostAlarmThreshold());
    for (int device = 0; device < kStormDevices; ++device) {
        for (int failure = 0; failure < failures; ++failure)
            Comms[static_cast<std::size_t>(device)]->CommsFailed(QStringLiteral("no reply"));
        QCoreApplication::processEvents();
        // Now and then the operator goes to the newest alarm, at the end, and back to the oldest.
        if ((device + 1) % 1000 == 0) {
            ASSERT_EQ(query.Model().rowCount(), device + 1);
            QTest::keyClick(&list, Qt::Key_End, Qt::ControlModifier);
            ASSERT_EQ(list.currentIndex().row(), device);
            EXPECT_EQ(query.GetCellText(device, kStormRpsColumn), Devices[static_cast<std::size_t>(device)]->Name);
            QTest::keyClick(&list, Qt::Key_Home, Qt::ControlModifier);
            ASSERT_EQ(list.currentIndex().row(), 0);
            EXPECT_EQ(query.GetCellText(0, kStormRpsColumn), Devices[0]->Name);
        }
    }
    EXPECT_EQ(GetGlobalAlarmList().GetCount(), kStormDevices);
    EXPECT_EQ(GetGlobalAlarmList().GetUnacknowledgedCount(), kStormDevices);
    ASSERT_EQ(query.Model().rowCount(), kStormDevices);
    for (int row = 0; row < kStormDevices; ++row)
        ASSERT_EQ(query.GetCellText(row, kStormRpsColumn), Devices[static_cast<std::size_t>(row)]->Name) << row;

    // One in the middle, scrolled to, clicked and acknowledged through the popup.
    constexpr int kPicked = 4321;
    const QModelIndex picked = query.Model().index(kPicked, kStormRpsColumn);
    list.scrollTo(picked);
    QCoreApplication::processEvents();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(picked).center());
    ASSERT_EQ(list.selectionModel()->selectedRows().size(), 1);
    ASSERT_EQ(list.selectionModel()->selectedRows()[0].row(), kPicked);
    view->PopupMenu1Popup();
    ASSERT_TRUE(view->AcknowledgeMI->isEnabled());
    view->AcknowledgeMI->trigger();
    EXPECT_TRUE(CommsAlarm(kPicked)->Acknowledged());
    EXPECT_FALSE(CommsAlarm(kPicked - 1)->Acknowledged());
    EXPECT_EQ(GetGlobalAlarmList().GetUnacknowledgedCount(), kStormDevices - 1);
    ASSERT_EQ(query.Model().rowCount(), kStormDevices);
    EXPECT_EQ(query.GetCellText(kPicked, kStormRpsColumn), Devices[kPicked]->Name);
    EXPECT_EQ(query.GetItemStateImage(kPicked), kAlarmAcknowledgedImage);
    EXPECT_EQ(query.GetItemStateImage(kPicked + 1), kAlarmUnacknowledgedImage);

    // The event log: a row for each alarm raised and one for the acknowledgement, in the database
    // and in the view.
    WaitForWriter();
    EXPECT_EQ(Rows(QStringLiteral("SELECT s.StateID, COUNT(*) FROM EventLog e JOIN SystemAlarm s ON s.EventID = e.EventID "
                                  "WHERE e.RpsID >= %1 GROUP BY s.StateID ORDER BY s.StateID")
                       .arg(kStormFirstId)),
              (QStringList{QStringLiteral("1|%1").arg(kStormDevices), QStringLiteral("3|1")}));
    TEventLogForm* events = EventLogView();
    ASSERT_NE(events, nullptr);
    // The first rows come only once the database has looked every event's device up in the view's
    // list of 10,000 devices, one by one: seconds of processor time on the reader thread, over a
    // minute on a loaded machine, during which no row arrives.
    ASSERT_TRUE(WaitWhileAdvancing([&] { return events->Query()->HeldCount() + OtherThreadsCpuTenths(); },
                                   [&] { return events->Query()->PendingCount == 0; }));
    QMap<QString, int> states;
    for (const TRowRef& row : events->Query()->ShownRows())
        ++states[row->GetFieldText(kStormStateColumn)];
    EXPECT_EQ(states.value(QStringLiteral("Active")), kStormDevices);
    EXPECT_EQ(states.value(QStringLiteral("Acknowledged")), 1);
}

class EventLogStormEndToEnd : public AlarmStormEndToEnd {
protected:
    int DeviceCount() const override { return 1000; }
};

// The event log open at the root, over a log that holds an event already, while 1,000 devices lose
// communications one by one: the writer's messages have the view read the rows after those it
// shows, again and again through the storm, and it shows each device's event once.
TEST_F(EventLogStormEndToEnd, TheOpenEventLogViewShowsEveryEventOfTheStorm)
{
    GetDBQueuer().LogApplicationStartup(QString());
    WaitForWriter();
    TEventLogForm* events = EventLogView();
    ASSERT_NE(events, nullptr);
    TDataQuery& query = *events->Query();
    ASSERT_TRUE(WaitFor([&] { return query.PendingCount == 0; }));
    const std::size_t before = query.HeldCount();
    ASSERT_GT(before, 0u);

    const int failures = std::max(1, GetAppConfig().GetCommsLostAlarmThreshold());
    for (int device = 0; device < DeviceCount(); ++device) {
        for (int failure = 0; failure < failures; ++failure)
            Comms[static_cast<std::size_t>(device)]->CommsFailed(QStringLiteral("no reply"));
        QCoreApplication::processEvents();
        // Now and then the writer catches up, and the view reads what it stored.
        if ((device + 1) % 100 == 0)
            WaitForWriter();
    }
    const std::size_t expected = before + std::size_t(DeviceCount());
    ASSERT_TRUE(WaitWhileAdvancing([&] { return query.HeldCount(); },
                                   [&] { return query.HeldCount() >= expected && query.PendingCount == 0; }))
        << query.HeldCount() - before << " of " << DeviceCount();
    EXPECT_EQ(query.HeldCount(), expected);
    std::map<int, int> shown;
    for (const TRowRef& row : query.ShownRows())
        if (row->GetFieldText(kStormStateColumn) == QLatin1String("Active"))
            ++shown[row->GetFieldInteger(5)];
    ASSERT_EQ(shown.size(), std::size_t(DeviceCount()));
    for (int device = 0; device < DeviceCount(); ++device)
        EXPECT_EQ(shown[kStormFirstId + device], 1) << device;
}

}  // namespace
}  // namespace ovd::test
