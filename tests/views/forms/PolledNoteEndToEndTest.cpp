// End to end through the polling: the Mini test model's alarm element raises its alarm from a poll
// of the device simulator, the operator acknowledges it and the next poll clears it, each event
// written through the facade. The rows show in the all-events, all-alarms and system-alarms lists;
// a note saved in the event-log editor on one row reaches every row of the alarm in the three lists
// and the listed alarm at once, and the database on all three rows.

#include "alarms/endtoend/AlarmedMini.h"
#include "views/EventLogTestBase.h"

#include "i18n/forms/MemoryDictionary.h"
#include "i18n/forms/ModalSafety.h"
#include "views/forms/DataNoteEditorFrm.h"
#include "views/forms/QueryListView.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace ovd::test {
namespace {

// The all-events, all-alarms and system-alarms kinds, and the columns of their state, note and
// alarm text.
constexpr int kAllEvents = 0;
constexpr int kAllAlarms = 2;
constexpr int kSystemAlarms = 3;
constexpr int kStateColumn = 7;
constexpr int kNoteColumn = 42;

class PolledNoteEndToEndTest : public EventLogQueryTestBase, public TMiniAtSimulator<TAlarmedMini> {
protected:
    void SetUp() override
    {
        EventLogQueryTestBase::SetUp();
        FreeGlobalAlarmList();
        UseAlarmList();
    }
    void TearDown() override
    {
        Node.reset();
        StopSimulator();
        EventLogQueryTestBase::TearDown();
        RegisterRpsAlarmBehaviourClass({});
    }

    // The lists of the Mini's rows.
    std::unique_ptr<TEventLogQuery> ReadMini(int kind)
    {
        TIntList ids;
        ids.Add(Rps->RpsId);
        return Read(kind, &ids);
    }
    // A column of every row shown, in order.
    static QStringList Column(const TDataQuery& query, int column)
    {
        QStringList texts;
        for (const TRowRef& row : query.ShownRows())
            texts << row->GetFieldText(column);
        return texts;
    }
    TRpsAlarmList& Alarms() { return *Rps->GetRpsAlarmList(); }
    void Poll(int load)
    {
        Device->SetData(kMiniLoadId, Word(load));
        Rps->PollAlarmsNow();
    }

    TModalSafety Safety;
    std::unique_ptr<TMemoryDictionary> Dictionary = OpenDictionary({}, 1);
    std::unique_ptr<TAlarmStateNode> Node;
};

TEST_F(PolledNoteEndToEndTest, ANoteSavedOnOneRowOfAPolledAlarmReachesItsRowsTheListedAlarmAndTheDatabase)
{
    StartSimulator(GetAppConfig().GetDataPath());
    RunStatements(FPath, {QStringLiteral("INSERT INTO Rps (RpsID, Name) VALUES (%1, 'Mini')").arg(Rps->RpsId)});
    Rps->Name = QStringLiteral("Mini");
    Node = std::make_unique<TAlarmStateNode>(*Rps);
    Rps->EnableComms();
    ASSERT_TRUE(WaitForIdleAnd([&] { return Rps->Registered; })) << Trail();

    // Raised by a poll, then acknowledged by the operator: listed, active, two rows.
    Poll(kLoadAlarmLevel);
    ASSERT_TRUE(WaitForIdleAnd([&] { return Alarms().FindSystemAlarm(kLoadAlarmId) != nullptr; })) << Trail();
    TSystemAlarm* alarm = Alarms().FindSystemAlarm(kLoadAlarmId);
    WaitForWriter();
    {
        TAlarmUpdateBatch batch;
        alarm->Acknowledge();
    }
    WaitForWriter();
    ASSERT_TRUE(GetGlobalAlarmList().Contains(*alarm));
    const int noteId = alarm->NoteId();
    ASSERT_GT(noteId, 0);

    const auto all = ReadMini(kAllEvents);
    const auto alarms = ReadMini(kAllAlarms);
    const auto system = ReadMini(kSystemAlarms);
    EXPECT_EQ(Column(*all, 5), QStringList({"Mini", "Mini"}));
    EXPECT_EQ(Column(*all, 16), QStringList({"Active,1,Critical,Load High", "Acknowledged,1,Critical,Load High"}));
    EXPECT_EQ(Column(*alarms, 16), QStringList({"Load High", "Load High"}));
    EXPECT_EQ(Column(*system, 15), QStringList({"Load High", "Load High"}));
    for (const TDataQuery* query : {all.get(), alarms.get(), system.get()}) {
        EXPECT_EQ(Column(*query, kStateColumn), QStringList({"Active", "Acknowledged"}));
        EXPECT_EQ(Column(*query, kNoteColumn), QStringList({"", ""}));
    }

    // The note, typed in the event-log editor on the acknowledgement's row of the system alarms.
    TQueryListView view(*system);
    view.resize(700, 200);
    view.show();
    view.selectRow(1);
    system->SetSelectionModel(view.selectionModel());
    system->CopySelectedRecords();
    ASSERT_EQ(system->SelectedRecords.size(), 1u);
    auto editor = CreateForm<TEventlogNoteEditorFM>();
    editor->LoadRecords({system->SelectedRecords[0].get()});
    editor->show();
    QTest::keyClicks(editor->NoteM, QStringLiteral("Load shed by site"));
    editor->OKBtn->click();

    // At once, without a re-read.
    for (const TDataQuery* query : {all.get(), alarms.get(), system.get()})
        EXPECT_EQ(Column(*query, kNoteColumn), QStringList({"Load shed by site", "Load shed by site"}));
    EXPECT_EQ(alarm->Note(), QStringLiteral("Load shed by site"));

    // Cleared by the next poll; acknowledged, it leaves the lists, and its clearing row carries the note.
    Poll(16);
    ASSERT_TRUE(WaitForIdleAnd([&] { return Alarms().FindSystemAlarm(kLoadAlarmId) == nullptr; })) << Trail();
    WaitForWriter();
    EXPECT_EQ(GetDBThreadedAccess().ErrorCount(), 0) << GetDBThreadedAccess().LastErrorText().toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT s.StateID, s.Description, e.NoteID, e.Note FROM EventLog e "
                                  "JOIN SystemAlarm s ON s.EventID = e.EventID WHERE e.RpsID = %1 ORDER BY e.EventID")
                       .arg(Rps->RpsId)),
              QStringList({QStringLiteral("1|Load High|%1|Load shed by site").arg(noteId),
                           QStringLiteral("3|Load High|%1|Load shed by site").arg(noteId),
                           QStringLiteral("2|Load High|%1|Load shed by site").arg(noteId)}));
    const auto again = ReadMini(kAllAlarms);
    EXPECT_EQ(Column(*again, kStateColumn), QStringList({"Active", "Acknowledged", "Inactive"}));
    EXPECT_EQ(Column(*again, kNoteColumn), QStringList({"Load shed by site", "Load shed by site", "Load shed by site"}));
}

}  // namespace
}  // namespace ovd::test
