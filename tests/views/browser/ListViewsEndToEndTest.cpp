// End to end in a browser window over real node-tree and RPS-list files: the Mini test model with
// an alarm element, polled against the device simulator, beside a plain device. The RPS list shows
// its status and data ages as it polls, an alarm raised and acknowledged moves the two count
// columns of its row at once, and "&Disable Comms" writes its event and saves the RPS list. A value
// entered for the model's editable item shows as a pending row, "&Download All" writes it to the
// simulator and the row leaves; a change overtaken by a newer polled value is retried.

#include "ListViewFixture.h"
#include "alarms/endtoend/AlarmedMini.h"

#include "mib/EditableMibObject.h"
#include "polling/GlobalPendingChangeList.h"
#include "views/PendingChangeQuery.h"
#include "views/RpsQuery.h"
#include "views/forms/PendingChangeFrm.h"
#include "views/forms/RpsListFrm.h"

namespace ovd::test {
namespace {

// List positions of the RPS list's columns.
constexpr int kRpsStatus = 3;
constexpr int kRpsAlarmAge = 4;
constexpr int kRpsDataAge = 5;
constexpr int kRpsUnacknowledged = 6;
constexpr int kRpsAcknowledged = 7;
constexpr int kRpsIdColumn = 12;
// And of the pending changes'.
constexpr int kChangeOld = 6;
constexpr int kChangeNew = 7;
constexpr int kChangeState = 9;

class ListViewsEndToEndTest : public ListViewFixture, public TMiniAtSimulator<TAlarmedMini> {
protected:
    void SetUp() override
    {
        ListViewFixture::SetUp();
        FreeGlobalAlarmList();
        UseAlarmList();
        FPreviousAlarms = SetEventAlarmList(&GetGlobalAlarmList());
        GetGlobalPendingChangeList();
        StartSimulator(GetAppConfig().GetDataPath());
        RunStatements(FPath, {QStringLiteral("INSERT INTO Rps (RpsID, Name) VALUES (%1, 'Mini')").arg(Rps->RpsId)});
        Rps->Name = QStringLiteral("Mini");
        Rps->Location = QStringLiteral("\\Site");
    }
    void TearDown() override
    {
        TGlobalPendingChangeList& changes = GetGlobalPendingChangeList();
        while (changes.GetCount() > 0)
            changes.GetItem(changes.GetCount() - 1).CancelChange();
        Main->MdiArea()->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ReleaseNodeList();
        TAlarmList& alarms = GetGlobalAlarmList();
        while (alarms.GetCount() > 0)
            alarms.GetAlarm(0)->RemoveAndFree();
        StopSimulator();
        SetEventAlarmList(FPreviousAlarms);
        ListViewFixture::TearDown();
        FreeGlobalPendingChangeList();
        FreeGlobalAlarmList();
        RegisterRpsAlarmBehaviourClass({});
    }

    // The RPS-list page listing the plain device and the Mini.
    TRpsListForm& RpsList()
    {
        auto& view = ShowTab<TRpsListForm>(bvRpsList);
        TIntList ids;
        ids.Add(105);
        ids.Add(Rps->RpsId);
        view.SetRpsIds(ids);
        view.ReloadRpsList();
        return view;
    }
    QString MiniCell(const TRpsListForm& view, int position) const
    {
        const int row = static_cast<int>(Column(view.Query(), kRpsIdColumn).indexOf(QString::number(Rps->RpsId)));
        return view.Query().GetCellText(row, position);
    }
    TEditableMibObject& Boost() { return dynamic_cast<TEditableMibObject&>(*Rps->Element().Editable); }
    void Enable()
    {
        Rps->EnableComms();
        ASSERT_TRUE(WaitForIdleAnd([&] { return Rps->Registered; })) << Trail();
    }

private:
    IEventAlarmList* FPreviousAlarms = nullptr;
};

TEST_F(ListViewsEndToEndTest, TheRpsListFollowsThePolledDeviceItsAlarmsAndItsComms)
{
    TRpsListForm& view = RpsList();
    EXPECT_EQ(MiniCell(view, kRpsAlarmAge), QString());
    Enable();
    EXPECT_EQ(MiniCell(view, kRpsStatus), Rps->StatusText);
    Rps->PollAlarmsNow();
    ASSERT_TRUE(WaitForIdleAnd([&] { return !MiniCell(view, kRpsAlarmAge).isEmpty(); })) << Trail();
    EXPECT_TRUE(MiniCell(view, kRpsAlarmAge).startsWith(QStringLiteral("0:00:00:"))) << MiniCell(view, kRpsAlarmAge).toStdString();
    EXPECT_TRUE(MiniCell(view, kRpsDataAge).startsWith(QStringLiteral("0:00:0"))) << MiniCell(view, kRpsDataAge).toStdString();

    // Raised by a poll: one unacknowledged; acknowledged: the two counts swap at once.
    Device->SetData(kMiniLoadId, Word(kLoadAlarmLevel));
    Rps->PollAlarmsNow();
    ASSERT_TRUE(WaitForIdleAnd([&] { return MiniCell(view, kRpsUnacknowledged) == QStringLiteral("1"); })) << Trail();
    EXPECT_EQ(MiniCell(view, kRpsAcknowledged), QStringLiteral("0"));
    TSystemAlarm* alarm = Rps->GetRpsAlarmList()->FindSystemAlarm(kLoadAlarmId);
    ASSERT_TRUE(alarm);
    {
        TAlarmUpdateBatch batch;
        alarm->Acknowledge();
    }
    EXPECT_EQ(MiniCell(view, kRpsUnacknowledged), QStringLiteral("0"));
    EXPECT_EQ(MiniCell(view, kRpsAcknowledged), QStringLiteral("1"));
    Render(view, QStringLiteral("RpsListPolled.png"));

    // Disabled from the popup: the event is written and the RPS list file saved.
    QFile file(GetAppConfig().GetRpsListFileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    const int row = static_cast<int>(Column(view.Query(), kRpsIdColumn).indexOf(QString::number(Rps->RpsId)));
    SelectRows(*view.RpsLV, {row});
    view.PopupMenu1Popup();
    ASSERT_TRUE(view.DisableCommsMI->isEnabled());
    view.DisableCommsMI->trigger();
    EXPECT_FALSE(Rps->CommsEnabled);
    WaitForWriter();
    EXPECT_EQ(Rows(QStringLiteral("SELECT RpsID FROM EventLog WHERE EventTypeID = 14")),
              QStringList{QString::number(Rps->RpsId)});
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_NE(file.readAll(), before);
}

TEST_F(ListViewsEndToEndTest, APendingValueIsDownloadedFromThePopupAndAnOvertakenOneRetried)
{
    Enable();
    auto& view = ShowTab<TPendingChangeForm>(bvPendingChanges);
    TIntList ids;
    ids.Add(Rps->RpsId);
    view.SetRpsIds(ids);
    view.ReloadPendingChanges();
    const TPendingChangeQuery& q = view.Query();
    EXPECT_EQ(q.Model().rowCount(), 0);

    Boost().BeginEdit();
    Boost().SetNewValueAsString(QStringLiteral("55.4"));
    ASSERT_EQ(q.Model().rowCount(), 1);
    EXPECT_EQ(q.GetCellText(0, kChangeOld), QStringLiteral("55.20"));
    EXPECT_EQ(q.GetCellText(0, kChangeNew), QStringLiteral("55.40"));
    view.PopupMenu1Popup();
    ASSERT_TRUE(view.DownloadAllMI->isEnabled());
    view.DownloadAllMI->trigger();
    ASSERT_TRUE(WaitForIdleAnd([&] { return q.Model().rowCount() == 0 && !Rps->IsSendingPendingChanges(); })) << Trail();
    EXPECT_EQ(Device->Data(kMiniVoltagesId), Word(5310) + Word(5540));

    // Entered again, then overtaken by another value on the device: in conflict until retried.
    Rps->PollDataNow();
    ASSERT_TRUE(WaitForIdleAnd([&] { return Boost().GetPolledIntegerValue() == 5540; })) << Trail();
    Boost().BeginEdit();
    Boost().SetNewValueAsString(QStringLiteral("55.6"));
    Device->SetData(kMiniCrcId, Word(0x1235));
    Device->SetData(kMiniVoltagesId, Word(5310) + Word(5530));
    Rps->PollDataNow();
    ASSERT_TRUE(WaitForIdleAnd([&] { return q.GetCellText(0, kChangeState) == QStringLiteral("Conflicting"); })) << Trail();
    SelectRows(*view.PendingChangeLV, {0});
    view.PopupMenu1Popup();
    EXPECT_FALSE(view.DownloadAllMI->isEnabled());
    ASSERT_TRUE(view.RetryMI->isEnabled());
    view.RetryMI->trigger();
    EXPECT_EQ(q.GetCellText(0, kChangeState), QStringLiteral("Pending"));
    EXPECT_EQ(q.GetCellText(0, kChangeOld), QStringLiteral("55.30"));
    Render(view, QStringLiteral("PendingChangesRetried.png"));
}

}  // namespace
}  // namespace ovd::test
