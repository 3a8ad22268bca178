// The data log through the program's windows: the real main window and a browser window over real
// node-tree and RPS-list files and the facade on an upgraded embedded database. A Mini test model
// polled against the device simulator logs its real-time values after every poll, and the rows
// reach the shown device's page as they are written; the page narrows its rows through its dialogs
// with the window's caption following, and says why while the database is away.

#include "app/maps/endtoend/MainWindowMapEdit.h"
#include "devices/mini/MiniEndToEndWorld.h"

#include "app/browser/ModalAnswer.h"
#include "app/browser/BrowserFrm.h"
#include "app/model/NodeList.h"
#include "app/model/TestDeviceNodes.h"
#include "views/forms/DBRestrictionsFrm.h"
#include "views/forms/DataFilterFrm.h"
#include "views/forms/DatalogFrm.h"
#include "views/forms/LogViews.h"
#include "views/forms/QueryListView.h"
#include "views/DataQuery.h"
#include "views/FilterObject.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <cmath>
#include <limits>

namespace ovd::test {
namespace {

constexpr int kBusVoltageColumn = 18;
constexpr int kLoadCurrentColumn = 19;
constexpr int kDataSourceColumn = 39;

// The Mini test model logging its real-time values as the models do after each real-time poll:
// the output voltage as the bus voltage, the load current, the rest not available.
class TDataLoggingMini : public TTestMini {
public:
    explicit TDataLoggingMini(const TPollingServices& services) : TTestMini(services) {}
    void LogRealTimeValues() override
    {
        TTestMini::LogRealTimeValues();
        const float none = std::numeric_limits<float>::quiet_NaN();
        const TTestMiniElement& e = Element();
        GetDBQueuer().AddLocalDataLogRecordIfEnabled(
            RpsId, {none, e.Output->GetRealValue(), e.AlarmState->GetRealValue(), none, none, none, none, none},
            NowDateTime());
    }
};

// Counts the messages of one number that reach one receiver, as the event loop hands them over.
class TDeliveredMessages : public QObject {
public:
    TDeliveredMessages(QObject& receiver, unsigned msg) : FMsg(msg) { receiver.installEventFilter(this); }
    int Count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == TMessageEvent::EventType() && static_cast<TMessageEvent*>(e)->Message.Msg == FMsg)
            ++Count;
        return false;
    }

private:
    unsigned FMsg;
};

class DataLogEndToEnd : public MainWindowMapEditTest, public TMiniAtSimulator<TDataLoggingMini> {
protected:
    void SetUp() override
    {
        MainWindowMapEditTest::SetUp();
        RegisterLogViews();
    }
    void TearDown() override
    {
        CloseWindows();
        // The nodes observe their devices: they leave the tree before the devices go.
        for (TNode* node : Nodes)
            GetNodeList().GetRoot()->RemoveChild(*node);
        Nodes.clear();
        StopSimulator();
        ResetBrowserServices();
        MainWindowMapEditTest::TearDown();
    }

    // The device's node under the root of the tree.
    template <class TDeviceNode>
    TNode& AddNode(const QString& name, TRps& rps)
    {
        auto made = std::make_unique<TDeviceNode>(name, rps, GetNodeList().GetRoot());
        TNode& node = *made;
        GetNodeList().GetRoot()->AddChild(std::move(made));
        GetNodeList().NodeAdded(node);
        rps.Location = GetNodeList().GetRoot()->GetPath();
        Nodes.push_back(&node);
        return node;
    }
    // The operator picks the tab.
    void PickTab(int view) const { Window->BrowserForm().Tabs->setCurrentIndex(view); }
    // The data-log page of the node, once its read is done.
    TDatalogForm* DataLogView(TNode& node)
    {
        Browser().SelectNode(&node);
        PickTab(bvDataLog);
        auto* view = dynamic_cast<TDatalogForm*>(Browser().ViewPage());
        EXPECT_NE(view, nullptr);
        if (view) {
            EXPECT_TRUE(Settled(*view));
        }
        return view;
    }
    // The read done and its end (1109) taken by the page.
    static bool Settled(const TDatalogForm& view)
    {
        const bool done = RunUntil([&] { return !view.Query() || view.Query()->PendingCount == 0; });
        QCoreApplication::sendPostedEvents();
        return done;
    }
    static int Shown(const TDatalogForm& view) { return static_cast<int>(view.Query()->VisibleCount()); }
    QString Title() const { return Window->BrowserForm().windowTitle(); }
    void Render(const QString& name) const
    {
        const QString out = QString::fromLocal8Bit(qgetenv("OVD_RENDER_DIR"));
        if (!out.isEmpty())
            Window->BrowserForm().grab().save(out + QLatin1Char('/') + name);
    }

    std::vector<TNode*> Nodes;
};

TEST_F(DataLogEndToEnd, EachPollOfTheMiniLogsARowThatReachesItsPageWithoutARead)
{
    StartSimulator(GetAppConfig().GetDataPath());
    RunStatements(FPath, {QStringLiteral("INSERT INTO Rps (RpsID, Name) VALUES (%1, 'Mini')").arg(Rps->RpsId)});
    Rps->Name = QStringLiteral("Mini");
    TNode& mini = AddNode<TBelkoNode>(QStringLiteral("Mini"), *Rps);
    // Registration logs the first row.
    Rps->EnableComms();
    ASSERT_TRUE(WaitForIdleAnd([&] { return Rps->Registered; })) << Trail();
    WaitForWriter();

    TDatalogForm* view = DataLogView(mini);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->RpsId(), Rps->RpsId);
    ASSERT_EQ(Shown(*view), 1);
    const std::uint32_t first = view->Query()->VisibleRows[0];
    EXPECT_FLOAT_EQ(view->Query()->VisibleRow(0)->GetFieldFloat(kBusVoltageColumn), 53.2f);
    EXPECT_EQ(view->Query()->VisibleRow(0)->GetFieldText(kDataSourceColumn), QStringLiteral("Local"));
    EXPECT_EQ(view->Query()->VisibleRow(0)->GetFieldText(17), QStringLiteral("N/A"));

    // Every later poll: a row written, the main window told (1112), the page given the new row.
    TDeliveredMessages told(*Main, WM_DATA_LOG_CHANGED);
    TDeliveredMessages reads(*view, WM_QUERY_READING_CHANGED);
    Device->SetData(kMiniOutputId, Word(5330));
    Rps->PollDataNow();
    ASSERT_TRUE(WaitForIdleAnd([&] { return Rps->Log.count(QStringLiteral("LogRealTimeValues")) == 2; })) << Trail();
    WaitForWriter();
    ASSERT_TRUE(RunUntil([&] { return Shown(*view) == 2 && view->Query()->PendingCount == 0; })) << Shown(*view);
    EXPECT_GE(view->Query()->VisiblePlaceOf(first), 0);
    QStringList buses;
    for (const TRowRef& row : view->Query()->ShownRows())
        buses << row->GetFieldText(kBusVoltageColumn);
    buses.sort();
    EXPECT_EQ(buses, (QStringList{QStringLiteral("53.20"), QStringLiteral("53.30")}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM DataLog WHERE RpsID = %1").arg(Rps->RpsId)),
              QStringList{QStringLiteral("2")});
    EXPECT_EQ(told.Count, 1);
    EXPECT_GT(reads.Count, 0) << "the page reads the shown device's new row";
    Render(QStringLiteral("DataLogPolledMini.png"));

    // Another device's node: the same page, rebuilt with the columns of that model.
    GetRpsList().AddRps(TRps::CreateNew(201, CreateRpsIdentity(TMonitorType::Fyrna)));
    TNode& fyrna = AddNode<TFyrnaNode>(QStringLiteral("Fyrna"), *GetRpsList().FindRps(201));
    Browser().SelectNode(&fyrna);
    ASSERT_EQ(Browser().ViewPage(), view);
    ASSERT_TRUE(Settled(*view));
    EXPECT_EQ(view->RpsId(), 201);
    EXPECT_EQ(view->Query()->QueryKind, 10);
    EXPECT_EQ(Shown(*view), 0);
    // The Mini's next row is not the shown device's: the main window is told, and the page starts
    // no read for it. A read would have started while the message was handled.
    told.Count = 0;
    reads.Count = 0;
    Rps->PollDataNow();
    ASSERT_TRUE(WaitForIdleAnd([&] { return Rps->Log.count(QStringLiteral("LogRealTimeValues")) == 3; })) << Trail();
    WaitForWriter();
    ASSERT_TRUE(RunUntil([&] { return told.Count == 1; }));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(reads.Count, 0);
    EXPECT_EQ(view->Query()->PendingCount, 0);
    EXPECT_EQ(Shown(*view), 0);
}

// The page's dialogs narrow the rows and the window's caption says so; with the database gone the
// page says why, and the main window's Reset with the file back brings the rows back, narrowed as
// before; the filter cleared, the days alone narrow them.
TEST_F(DataLogEndToEnd, ThePageNarrowsItsRowsThroughItsDialogsAndShowsWhyWhileTheDatabaseIsAway)
{
    TNode& node = AddNode<TAbrinNode>(QStringLiteral("Site"), *GetRpsList().FindRps(105));
    // Told apart by their bus voltage, and the oldest by its day.
    GetDBQueuer().AddLocalDataLogRecord(105, {230, 54, 12, -3, 25, 80, 10, 30}, NowDateTime() - 1.5);
    GetDBQueuer().AddLocalDataLogRecord(105, {230, 55, 12, -3, 25, 80, 10, 30}, NowDateTime() - 0.01);
    GetDBQueuer().AddLocalDataLogRecord(105, {230, 56, 13, -3, 25, 80, 10, 30}, NowDateTime() - 0.005);
    WaitForWriter();
    TDatalogForm* view = DataLogView(node);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(Shown(*view), 3);
    // The browser's restriction: the previous two days.
    EXPECT_EQ(Title(), QStringLiteral("Data Log - Site Datalog - Previous 2 days"));
    auto buses = [&view] {
        QList<double> shown;
        for (const TRowRef& row : view->Query()->ShownRows())
            shown << row->GetFieldFloat(kBusVoltageColumn);
        std::sort(shown.begin(), shown.end());
        return shown;
    };

    // The field is picked by its caption: the condition is on that column, whatever its place in the list.
    AnswerModal([](QWidget* w) {
        auto* filter = qobject_cast<TDataFilterForm*>(w);
        ASSERT_NE(filter, nullptr);
        filter->FieldCombo->setCurrentIndex(filter->FieldCombo->findText(QStringLiteral("Bus Voltage")));
        filter->OperatorCombo->setCurrentIndex(filter->OperatorCombo->findData(TCondition::opLess));
        filter->ValueEdit->setText(QStringLiteral("55.5"));
        filter->AddBtn->click();
        filter->OKBtn->click();
    });
    view->DataLogPopupPopup();
    view->FilterMI->trigger();
    EXPECT_EQ(Title(), QStringLiteral("Data Log - Site Datalog - Previous 2 days (Filtered)"));
    EXPECT_EQ(buses(), (QList<double>{54, 55}));

    AnswerModal([](QWidget* w) {
        auto* dialog = qobject_cast<TDBRestrictionsForm*>(w);
        ASSERT_NE(dialog, nullptr);
        dialog->DaysEdit->setText(QStringLiteral("1"));
        dialog->OKBtn->click();
    });
    view->DataLogPopupPopup();
    view->RestrictionMI->trigger();
    ASSERT_TRUE(Settled(*view));
    EXPECT_EQ(Title(), QStringLiteral("Data Log - Site Datalog - Previous one day (Filtered)"));
    EXPECT_EQ(buses(), QList<double>{55});

    // The file gone, the Reset fails: the page opened now shows the reason, and the items that need
    // the database are off.
    LoseConnectionsAndMoveTheFileAway();
    Main->ResetItem->trigger();
    ASSERT_FALSE(GetDBQueuer().IsDatabaseReady());
    PickTab(bvAlarms);
    view = DataLogView(node);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->ReasonLabel->isVisible());
    EXPECT_FALSE(view->ReasonLabel->text().isEmpty());
    EXPECT_EQ(view->PrefixLabel->text(), QStringLiteral("Data Log Unavailable"));
    EXPECT_TRUE(!view->DataLogLV || !view->DataLogLV->isVisible());
    view->DataLogPopupPopup();
    for (QAction* item : {view->FilterMI, view->RestrictionMI, view->ExportMI, view->EditNoteMI})
        EXPECT_FALSE(item->isEnabled()) << item->text().toStdString();
    Render(QStringLiteral("DataLogUnavailable.png"));

    // Back: the device's 1452 makes the page check again and read anew, with its filter and days.
    MoveTheFileBack();
    Main->ResetItem->trigger();
    ASSERT_TRUE(GetDBQueuer().IsDatabaseReady());
    auto shown = [this] { return dynamic_cast<TDatalogForm*>(Browser().ViewPage()); };
    ASSERT_TRUE(RunUntil([&] {
        TDatalogForm* page = shown();
        return page && page->DataLogLV && page->DataLogLV->isVisible() && page->Query()->PendingCount == 0
               && Shown(*page) == 1;
    }));
    EXPECT_FALSE(shown()->ReasonLabel->isVisible());
    view = shown();
    EXPECT_TRUE(view->IsFiltered());
    EXPECT_EQ(view->Query()->Restriction->Days, 1);
    EXPECT_EQ(buses(), QList<double>{55});
    EXPECT_EQ(view->Query()->VisibleRow(0)->GetFieldFloat(kLoadCurrentColumn), 12.0);

    // The filter cleared: the row it held back is shown again, the day's restriction still applies.
    view->DataLogPopupPopup();
    ASSERT_TRUE(view->ClearFilterMI->isEnabled());
    view->ClearFilterMI->trigger();
    ASSERT_TRUE(Settled(*view));
    EXPECT_FALSE(view->IsFiltered());
    EXPECT_EQ(Title(), QStringLiteral("Data Log - Site Datalog - Previous one day"));
    EXPECT_EQ(buses(), (QList<double>{55, 56}));
}

}  // namespace
}  // namespace ovd::test
