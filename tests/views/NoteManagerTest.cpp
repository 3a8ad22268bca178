// The note manager and the query manager: a note stored through the facade reaches the listed
// alarms and the rows of the live queries of its kind at once, and the database when the writer
// gets to it; an alarm whose first event row is not written yet takes its note alone; an unchanged
// device note queues nothing but the RPS lists still show it again; clearing stores NULL.

#include "EventLogTestBase.h"
#include "views/DataNoteManager.h"
#include "views/DataQueryManager.h"

namespace ovd::test {
namespace {

// A row of a kind not built here, keyed by the id its note is stored under.
class TKeyedRecord : public TTestRecord {
public:
    explicit TKeyedRecord(int key) : Key(key) {}
    int GetNoteKey() const override { return Key; }
    int Key;
};

// A live query of any note kind, counting how often its list is shown again.
class TNoteKindQuery : public TDataQuery {
public:
    explicit TNoteKindQuery(TNoteKind kind) : FKind(kind)
    {
        QObject::connect(&Model(), &QAbstractItemModel::modelReset, [this] { ++Shown; });
    }
    TNoteKind GetNoteKind() const override { return FKind; }
    std::unique_ptr<TDataRecord> CreateRecord(TIBSQL&) override { return nullptr; }
    TKeyedRecord& Add(int key)
    {
        auto row = std::make_unique<TKeyedRecord>(key);
        TKeyedRecord& added = *row;
        Rows->Add(std::move(row));
        return added;
    }
    int Shown = 0;

private:
    TNoteKind FKind;
};

class NoteManagerTest : public EventLogQueryTestBase {
protected:
    static TAlarm* Raise(const QString& description) { return EventLogQueryTestBase::Raise(description, ++FAlarmId); }
    static TIntList IdList(std::initializer_list<int> ids)
    {
        TIntList list;
        for (int id : ids)
            list.Add(id);
        return list;
    }
    static QStringList NotesOf(const TDataQuery& query)
    {
        QStringList notes;
        for (const TRowRef& row : query.ShownRows())
            notes << row->Note;
        notes.sort();
        return notes;
    }

    static inline int FAlarmId = 0;
};

TEST_F(NoteManagerTest, EventLogNotesReachAlarmsEventRowsAndAlarmLists)
{
    TAlarm* alarm = Raise(QStringLiteral("Mains Fail"));
    TAlarm* other = Raise(QStringLiteral("Door Open"));
    WaitForWriter();
    ASSERT_GE(alarm->NoteId(), 0);
    // A second row of the same alarm, with the same note id.
    alarm->Acknowledge();
    WaitForWriter();
    const int noteId = alarm->NoteId();

    const auto all = Read(0);
    const auto system = Read(3);
    ASSERT_EQ(all->VisibleCount(), 3);
    TNoteKindQuery alarmList(TNoteKind::Alarm);
    TNoteKindQuery dataLog(TNoteKind::DataLog);
    dataLog.Add(noteId);
    EXPECT_TRUE(GetDataQueryManager().Queries().contains(all.get()));

    GetDataNoteManager().SetEventLogNotes(IdList({noteId}), QStringLiteral("checked\r\nsecond line"));
    // At once, before the writer: the alarm, both rows of it in both lists, the alarm list shown again.
    EXPECT_EQ(alarm->Note(), QStringLiteral("checked\r\nsecond line"));
    EXPECT_TRUE(other->Note().isEmpty());
    EXPECT_EQ(NotesOf(*all), QStringList({"", "checked\r\nsecond line", "checked\r\nsecond line"}));
    EXPECT_EQ(NotesOf(*system), NotesOf(*all));
    EXPECT_EQ(alarmList.Shown, 1);
    EXPECT_TRUE(dataLog.Rows->Row(0)->Note.isEmpty());
    const int shown = all->VisibleRow(0)->Note.isEmpty() ? 1 : 0;
    EXPECT_EQ(all->VisibleRow(shown)->GetFieldText(42), QStringLiteral("checked..."));

    WaitForWriter();
    const QString select = QStringLiteral("SELECT Note FROM EventLog WHERE NoteID = %1").arg(noteId);
    EXPECT_EQ(Rows(select), QStringList({"checked\r\nsecond line", "checked\r\nsecond line"}));

    // A blank note is stored as NULL; the lists keep the blanks until read again.
    GetDataNoteManager().SetEventLogNotes(IdList({noteId}), QStringLiteral("  "));
    EXPECT_EQ(alarm->Note(), QStringLiteral("  "));
    WaitForWriter();
    EXPECT_EQ(Rows(select), QStringList({"null", "null"}));
    GetDataNoteManager().SetEventLogNotes(IdList({noteId}), QStringLiteral("again"));
    GetDataNoteManager().ClearEventLogNotes(IdList({noteId}));
    WaitForWriter();
    EXPECT_EQ(Rows(select), QStringList({"null", "null"}));
    EXPECT_TRUE(alarm->Note().isEmpty());
}

TEST_F(NoteManagerTest, AnAlarmWithoutItsFirstRowTakesItsNoteAlone)
{
    std::promise<void> release = HoldWriter();
    TAlarm* first = Raise(QStringLiteral("Mains Fail"));
    TAlarm* second = Raise(QStringLiteral("Door Open"));
    ASSERT_EQ(first->NoteId(), -1);
    ASSERT_EQ(second->NoteId(), -1);
    TNoteKindQuery alarmList(TNoteKind::Alarm);
    const int queued = GetDBThreadedAccess().GetQueueCount();

    // No "WHERE NoteID = -1", and the other waiting alarm keeps its note.
    GetDataNoteManager().SetEventLogNotes(IdList({-1}), QStringLiteral("lost"));
    EXPECT_TRUE(first->Note().isEmpty());
    GetDataNoteManager().SetAlarmNotes({first}, QStringLiteral("mine"));
    EXPECT_EQ(first->Note(), QStringLiteral("mine"));
    EXPECT_TRUE(second->Note().isEmpty());
    EXPECT_EQ(GetDBThreadedAccess().GetQueueCount(), queued);
    EXPECT_EQ(alarmList.Shown, 2);

    release.set_value();
    WaitForWriter();
    ASSERT_GE(first->NoteId(), 0);
    // Its next row carries the note.
    first->Acknowledge();
    WaitForWriter();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Note FROM EventLog WHERE NoteID = %1 ORDER BY EventID").arg(first->NoteId())),
              QStringList({"null", "mine"}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM EventLog WHERE Note IS NOT NULL")), QStringList({"1"}));
}

TEST_F(NoteManagerTest, DataLogNotesReachOnlyDataLogRows)
{
    TNoteKindQuery dataLog(TNoteKind::DataLog);
    TNoteKindQuery eventLog(TNoteKind::EventLog);
    TNoteKindQuery morra(TNoteKind::None);
    TKeyedRecord& hit = dataLog.Add(5);
    TKeyedRecord& miss = dataLog.Add(6);
    eventLog.Add(5);
    morra.Add(5);
    GetDataNoteManager().SetDataLogNotes(IdList({5, 7}), QStringLiteral("data"));
    EXPECT_EQ(hit.Note, QStringLiteral("data"));
    EXPECT_TRUE(miss.Note.isEmpty());
    EXPECT_TRUE(eventLog.Rows->Row(0)->Note.isEmpty());
    EXPECT_TRUE(morra.Rows->Row(0)->Note.isEmpty());
    EXPECT_EQ(dataLog.Shown, 1);
    EXPECT_EQ(eventLog.Shown, 0);
    // A query that goes leaves the registry.
    const qsizetype live = GetDataQueryManager().Queries().size();
    {
        TNoteKindQuery gone(TNoteKind::DataLog);
        EXPECT_TRUE(GetDataQueryManager().Queries().contains(&gone));
    }
    EXPECT_EQ(GetDataQueryManager().Queries().size(), live);
}

TEST_F(NoteManagerTest, AnUnchangedRpsNoteQueuesNothingButTheListsShowItAgain)
{
    TRps& rps = *GetRpsList().FindRps(105);
    rps.SetNote(QStringLiteral("same"));
    TNoteKindQuery rpsList(TNoteKind::Rps);
    std::promise<void> release = HoldWriter();
    GetDataNoteManager().SetRpsNotes(IdList({105}), QStringLiteral("same"));
    EXPECT_EQ(GetDBThreadedAccess().GetQueueCount(), 0);
    EXPECT_EQ(rpsList.Shown, 1);
    // The program's device-note manager: the properties dialog's Notes page goes the same way.
    IRpsNoteManager* previous = SetRpsNoteManager(&GetDataNoteManager());
    GetRpsNoteManager()->SetRpsNotes(IdList({105, 106}), QStringLiteral("new"));
    SetRpsNoteManager(previous);
    EXPECT_EQ(GetDBThreadedAccess().GetQueueCount(), 2);
    EXPECT_EQ(rps.Note, QStringLiteral("new"));
    EXPECT_EQ(GetRpsList().FindRps(106)->Note, QStringLiteral("new"));
    EXPECT_EQ(rpsList.Shown, 2);
    release.set_value();
    WaitForWriter();
    EXPECT_EQ(Rows(QStringLiteral("SELECT RpsID, Note FROM Rps WHERE RpsID > 0 ORDER BY RpsID")), QStringList({"105|new", "106|new"}));
    GetDataNoteManager().ClearRpsNotes(IdList({105}));
    WaitForWriter();
    EXPECT_TRUE(rps.Note.isEmpty());
    EXPECT_EQ(Rows(QStringLiteral("SELECT RpsID, Note FROM Rps WHERE RpsID > 0 ORDER BY RpsID")), QStringList({"105|null", "106|new"}));
}

}  // namespace
}  // namespace ovd::test
