/*
 * Writes events: one row in EventLog, then a detail row in the table of the event's kind, tied to
 * it by EventID. DoQuery is the fixed frame: it drops events of dead devices and repeated uploads,
 * calls InsertEvent, which fills EventId, then WriteDetails, and last moves the latest number on.
 * Events of one alarm share a note id; those queued before it exists share an atomic cell that the
 * first insert fills and later ones read, until HandNoteIdToAlarm gives the id to the alarm. The
 * refresh tokens at the end write nothing and only post a window message.
 */
#include "db/EventLogWriterQI.h"

#include "db/DataLogWriterQI.h"
#include "db/EventLogContext.h"
#include "db/IBSQL.h"
#include "db/RpsColumnQI.h"

#include <map>
#include <mutex>

namespace ovd {

namespace {

// The longest user id an event row is given; InsertEvent cuts a longer one, so an id of 20
// characters keeps its first 15.
constexpr int kUserIdLength = 15;

// The alarms whose events wait without a note id, by alarm handle: the note their first event will
// make. An entry goes once the alarm has its id.
struct TAlarmNotes {
    // Guards the map only. The numbers in the cells are atomic, so an item reads and sets its own
    // cell without this lock.
    std::mutex Lock;
    // A cell holds 0 until the first insert puts the note id in. It is shared with the items, so
    // erasing an entry leaves the cell alive for those still waiting to run.
    std::map<std::uint64_t, std::shared_ptr<std::atomic<int>>> Pending;
};

// A function-local static is built on first use, and by one thread only, so no start-up order
// matters.
TAlarmNotes& AlarmNotes()
{
    static TAlarmNotes notes;
    return notes;
}

// Finds the alarm's cell or makes it, so that two events queued before the first is written, both
// with note id -1, end up holding the same cell.
std::shared_ptr<std::atomic<int>> PendingAlarmNote(std::uint64_t handle)
{
    TAlarmNotes& notes = AlarmNotes();
    std::lock_guard lock(notes.Lock);
    std::shared_ptr<std::atomic<int>>& note = notes.Pending[handle];
    // The lookup has just added an empty pointer for a new handle; it is filled through the
    // reference while the lock is still held.
    if (!note)
        note = std::make_shared<std::atomic<int>>(0);
    return note;
}

// Does nothing for a handle without an entry, so SetAlarm and HandNoteIdToAlarm may both call it
// for one alarm.
void ForgetPendingAlarmNote(std::uint64_t handle)
{
    TAlarmNotes& notes = AlarmNotes();
    std::lock_guard lock(notes.Lock);
    notes.Pending.erase(handle);
}

// As the log elements read it: -1 for none, a number beyond the largest integer stored negative.
std::int64_t FromStoredNumber(int stored)
{
    // Going through the unsigned type adds 2^32 to the value: a stored -2 becomes 4294967294,
    // while -1 stays -1 and so ranks below every real record number.
    return stored >= -1 ? stored : static_cast<std::int64_t>(static_cast<std::uint32_t>(stored));
}

// A member's record stored as a row of its Pontal: the members' logs all count from 1, so a Pontal
// row of its number near its time may be another member's; the record is stored only once the
// member's own latest number has reached it as well.
bool HasUploadedMemberRecord(TIBSQL& sql, int pontalId, int memberId, int recordNumber, TDateTime timeStamp)
{
    sql.KeepPrepared = true;
    sql.SetSQL(QStringLiteral("SELECT LatestEventlogNumber FROM Rps WHERE RpsID = :RpsID"));
    sql.Prepare();
    sql.ParamByName(QStringLiteral("RpsID")).SetAsInteger(memberId);
    sql.ExecQuery();
    // No row for the member, a null number and -1 each count as not reached. With a latest number
    // of 40, record 41 is new without a look at Eventlog, while record 40 goes on to the search
    // among the Pontal's rows.
    const bool reached =
        !sql.Eof() && !sql.Fields(0).IsNull() && FromStoredNumber(sql.Fields(0).AsInteger()) >= recordNumber;
    // Closed before the second search, which sets its own text on the same statement.
    sql.Close();
    return reached && HasUploadedRecord(sql, QStringLiteral("Eventlog"), pontalId, recordNumber, timeStamp);
}

}  // namespace

TEventLogWriterQI::TEventLogWriterQI(int rpsId, std::uint8_t eventTypeId, TDateTime timeStamp, QString userId)
    : RpsId(rpsId), UserId(std::move(userId)), TimeStamp(timeStamp), EventTypeId(eventTypeId)
{
}

// Copies what the item needs from the alarm, because alarms may be used on the main thread only
// and the queries must not reach back to it. Call it there, before the item is queued.
void TEventLogWriterQI::SetAlarm(IEventAlarm* alarm)
{
    // Null cuts the tie: handle 0 and note id -1 mean no alarm, and with no cell the event takes a
    // note id of its own that is handed to nobody.
    if (!alarm) {
        AlarmHandle = 0;
        NoteId = -1;
        Note.clear();
        OnComplete = nullptr;
        FAlarmNote.reset();
        return;
    }
    AlarmHandle = alarm->EventAlarmHandle();
    NoteId = alarm->NoteId();
    Note = alarm->Note();
    // Captures this, so the callback may run only while the item exists.
    OnComplete = [this] { HandNoteIdToAlarm(); };
    // An alarm still without an id joins the shared cell; one that has its id needs no entry in
    // the map any longer.
    if (NoteId == -1)
        FAlarmNote = PendingAlarmNote(AlarmHandle);
    else
        ForgetPendingAlarmNote(AlarmHandle);
}

// Runs as OnComplete on the main thread. The alarm is looked up by handle and not kept as a
// pointer, since it may have been freed while the item waited; a handle no longer listed is passed
// over.
void TEventLogWriterQI::HandNoteIdToAlarm() const
{
    // An item that reused an id from the alarm or from an earlier event has nothing new to give.
    if (!FNewNoteId || AlarmHandle == 0)
        return;
    // Events queued from now on take the id from the alarm itself.
    ForgetPendingAlarmNote(AlarmHandle);
    if (IEventAlarmList* list = GetEventAlarmList()) {
        if (IEventAlarm* alarm = list->FindListedAlarm(AlarmHandle))
            alarm->SetNoteId(NoteId);
    }
}

void TEventLogWriterQI::Committed()
{
    // After the commit, so that the views re-read a row that is there to be read.
    PostUnlessShuttingDown(MainWindow, WM_EVENT_LOG_CHANGED, 0);
}

// The order matters: the checks come before any write, InsertEvent before WriteDetails, which
// needs EventId, and the latest number last, so that a dropped event leaves no trace in any table.
void TEventLogWriterQI::DoQuery(TIBSQL& sql)
{
    // A run again after a rolled-back batch keeps the note id its first insert took: the generator
    // is not rolled back, so the id is still this alarm's alone, and later events of the alarm in
    // the same batch took it too.
    // The application's own events are always written: 0 before the first run, -1 after it, so also
    // on a run again after a rolled-back batch.
    const bool ownEvent = RpsId == 0 || RpsId == -1;
    if (!ownEvent && RpsIsLive && !RpsIsLive(RpsId))
        return;
    // Only numbers from 0 up are tested for a repeat; an event with number -1 is inserted each
    // time. With a MemberRpsId the rows are searched under RpsId, the Pontal, but the member's own
    // latest number has to agree.
    if (RecordNumber >= 0
        && (MemberRpsId != 0 ? HasUploadedMemberRecord(sql, RpsId, MemberRpsId, RecordNumber, TimeStamp)
                             : HasUploadedRecord(sql, QStringLiteral("Eventlog"), RpsId, RecordNumber, TimeStamp)))
        return;
    // The application's events are stored under -1. The member itself changes, which is why the
    // test above has to know both values.
    if (RpsId == 0)
        RpsId = -1;
    // The event statements' texts are fixed: the executor's attachment keeps them prepared.
    sql.KeepPrepared = true;
    InsertEvent(sql);
    WriteDetails(sql);
    // Called directly on the same statement, so the number is written along with the event's rows.
    // For a member's record it goes to the member and not to the Pontal whose id the row carries.
    if (UpdateLatestNumber && RecordNumber >= 0)
        TLatestEventlogWriterQI(MemberRpsId != 0 ? MemberRpsId : RpsId, RecordNumber, TimeStamp).DoQuery(sql);
}

// Leaves EventId and NoteId filled for the steps that follow. An event that comes with note id -1
// has it bound as such and takes the id from the returned row; another passes its known id on.
void TEventLogWriterQI::InsertEvent(TIBSQL& sql)
{
    // An earlier event of the alarm, written meanwhile, made its note.
    if (NoteId == -1 && FAlarmNote && *FAlarmNote > 0)
        NoteId = *FAlarmNote;
    // The insert answers with the ids its trigger gave, saving the two id procedures' round trips.
    sql.SetSQL(QStringLiteral("INSERT INTO EventLog (RpsID, UserID, theTimeStamp, EventTypeID, NoteID, GroupId, "
                              "RecordNumber ) values (:RpsID, :UserID, :theTimeStamp, :EventType, :NoteID, :GroupId, "
                              ":RecordNumber ) RETURNING EventID, NoteID"));
    sql.Prepare();
    sql.ParamByName(QStringLiteral("RpsID")).SetAsInteger(RpsId);
    sql.ParamByName(QStringLiteral("UserID")).SetAsString(UserId.left(kUserIdLength));
    sql.ParamByName(QStringLiteral("theTimeStamp")).SetAsDateTime(TimeStamp);
    sql.ParamByName(QStringLiteral("EventType")).SetAsInteger(EventTypeId);
    sql.ParamByName(QStringLiteral("NoteID")).SetAsInteger(NoteId);
    sql.ParamByName(QStringLiteral("GroupId")).SetAsInteger(GroupId);
    sql.ParamByName(QStringLiteral("RecordNumber")).SetAsInteger(RecordNumber);
    sql.ExecQuery();
    // Both ids have to be read before Close, as the note update below reuses the statement.
    EventId = sql.Fields(0).AsInteger();
    const int noteId = sql.Fields(1).AsInteger();
    sql.Close();

    // The text goes in by a second update, on this event's row alone; a blank note costs no extra
    // statement.
    if (!Note.trimmed().isEmpty()) {
        sql.SetSQL(QStringLiteral("UPDATE Eventlog SET Note = :Note WHERE EventID = :EventID"));
        sql.Prepare();
        sql.ParamByName(QStringLiteral("Note")).SetAsString(Note);
        sql.ParamByName(QStringLiteral("EventID")).SetAsInteger(EventId);
        sql.ExecQuery();
        sql.Close();
    }

    // Still -1 only when neither the alarm nor the cell had an id. If two events of an alarm run
    // in turn, the first gets, say, 812 and puts it in the cell, and the second starts with 812
    // and skips this block. On a repeated run NoteId is already set, but FNewNoteId stays true, so
    // the alarm still gets the id.
    if (NoteId == -1) {
        NoteId = noteId;
        // The alarm belongs to the main thread: it gets the id when the item completes there.
        FNewNoteId = true;
        if (FAlarmNote)
            *FAlarmNote = noteId;
    }
}

// The priority comes ready as an id here, unlike the alarm kinds that take an urgent flag.
TSystemAlarmQI::TSystemAlarmQI(int rpsId, std::uint8_t eventTypeId, TDateTime timeStamp, QString userId,
                               std::uint8_t stateId, int alarmNumber, std::uint8_t priorityId, QString description)
    : TEventLogWriterQI(rpsId, eventTypeId, timeStamp, std::move(userId)),
      StateId(stateId),
      AlarmNumber(alarmNumber),
      PriorityId(priorityId),
      Description(std::move(description))
{
}

// Like the other WriteDetails, relies on EventId from the insert just made; called before it, the
// row would be tied to no event or to a wrong one.
void TSystemAlarmQI::WriteDetails(TIBSQL& sql)
{
    sql.SetSQL(QStringLiteral("INSERT INTO SystemAlarm (EventID, StateID, AlarmNumber, PriorityID, Description ) "
                              "values (:EventID, :StateID, :AlarmNumber, :PriorityID, :Description )"));
    sql.Prepare();
    sql.ParamByName(QStringLiteral("EventID")).SetAsInteger(EventId);
    sql.ParamByName(QStringLiteral("StateID")).SetAsInteger(StateId);
    sql.ParamByName(QStringLiteral("AlarmNumber")).SetAsInteger(AlarmNumber);
    sql.ParamByName(QStringLiteral("PriorityID")).SetAsInteger(PriorityId);
    sql.ParamByName(QStringLiteral("Description")).SetAsString(Description);
    sql.ExecQuery();
    sql.Close();
}

// Takes urgent as a flag and keeps it so; it becomes a priority id only when the row is written.
TRectifierAlarmQI::TRectifierAlarmQI(int rpsId, std::uint8_t eventTypeId, TDateTime timeStamp, QString userId,
                                     std::uint8_t stateId, int alarmNumber, bool urgent, QString position,
                                     QString description)
    : TEventLogWriterQI(rpsId, eventTypeId, timeStamp, std::move(userId)),
      StateId(stateId),
      AlarmNumber(alarmNumber),
      Urgent(urgent),
      Position(std::move(position)),
      Description(std::move(description))
{
}

void TRectifierAlarmQI::WriteDetails(TIBSQL& sql)
{
    sql.SetSQL(QStringLiteral("INSERT INTO RectifierAlarm (EventID, StateID, AlarmNumber, PriorityID, ThePosition, "
                              "Description) values (:EventID, :StateID, :AlarmNumber, :PriorityID, :ThePosition, "
                              ":Description)"));
    sql.Prepare();
    sql.ParamByName(QStringLiteral("EventID")).SetAsInteger(EventId);
    sql.ParamByName(QStringLiteral("StateID")).SetAsInteger(StateId);
    sql.ParamByName(QStringLiteral("AlarmNumber")).SetAsInteger(AlarmNumber);
    // The table stores a priority id, so the flag is translated on binding.
    sql.ParamByName(QStringLiteral("PriorityID")).SetAsInteger(PriorityOf(Urgent));
    sql.ParamByName(QStringLiteral("ThePosition")).SetAsString(Position);
    sql.ParamByName(QStringLiteral("Description")).SetAsString(Description);
    sql.ExecQuery();
    sql.Close();
}

TControlFunctionQI::TControlFunctionQI(int rpsId, std::uint8_t eventTypeId, TDateTime timeStamp, QString userId,
                                       std::uint8_t stateId, std::uint8_t initiatedFrom, QString description)
    : TEventLogWriterQI(rpsId, eventTypeId, timeStamp, std::move(userId)),
      StateId(stateId),
      InitiatedFrom(initiatedFrom),
      Description(std::move(description))
{
}

// The initiator is bound under the column's name, InitiatedFromID, while the member is called
// InitiatedFrom; parameter names have to match the text, not the members.
void TControlFunctionQI::WriteDetails(TIBSQL& sql)
{
    sql.SetSQL(QStringLiteral("INSERT INTO ControlFunction (EventID, StateID, InitiatedFromID, Description) values "
                              "(:EventID, :StateID, :InitiatedFromID, :Description)"));
    sql.Prepare();
    sql.ParamByName(QStringLiteral("EventID")).SetAsInteger(EventId);
    sql.ParamByName(QStringLiteral("StateID")).SetAsInteger(StateId);
    sql.ParamByName(QStringLiteral("InitiatedFromID")).SetAsInteger(InitiatedFrom);
    sql.ParamByName(QStringLiteral("Description")).SetAsString(Description);
    sql.ExecQuery();
    sql.Close();
}

TConfigChangeQI::TConfigChangeQI(int rpsId, std::uint8_t eventTypeId, TDateTime timeStamp, QString userId,
                                 std::uint8_t initiatedFrom, QString configItem, QString oldValue, QString newValue)
    : TEventLogWriterQI(rpsId, eventTypeId, timeStamp, std::move(userId)),
      InitiatedFrom(initiatedFrom),
      ConfigItem(std::move(configItem)),
      OldValue(std::move(oldValue)),
      NewValue(std::move(newValue))
{
}

// Both values are stored as the text they were given, so any formatting or unit has to be in the
// strings already.
void TConfigChangeQI::WriteDetails(TIBSQL& sql)
{
    sql.SetSQL(QStringLiteral("INSERT INTO ConfigChange (EventID, InitiatedFromID, ConfigItem, OldValue, NewValue ) "
                              "values (:EventID, :InitiatedFromID, :ConfigItem, :OldValue, :NewValue)"));
    sql.Prepare();
    sql.ParamByName(QStringLiteral("EventID")).SetAsInteger(EventId);
    sql.ParamByName(QStringLiteral("InitiatedFromID")).SetAsInteger(InitiatedFrom);
    sql.ParamByName(QStringLiteral("ConfigItem")).SetAsString(ConfigItem);
    sql.ParamByName(QStringLiteral("OldValue")).SetAsString(OldValue);
    sql.ParamByName(QStringLiteral("NewValue")).SetAsString(NewValue);
    sql.ExecQuery();
    sql.Close();
}

TRealtimeChangeQI::TRealtimeChangeQI(int rpsId, std::uint8_t eventTypeId, TDateTime timeStamp, QString userId,
                                     QString realtimeItem, QString oldValue, QString newValue)
    : TEventLogWriterQI(rpsId, eventTypeId, timeStamp, std::move(userId)),
      RealtimeItem(std::move(realtimeItem)),
      OldValue(std::move(oldValue)),
      NewValue(std::move(newValue))
{
}

// Has the shape of the configuration change but its own table, and no column for who initiated it.
void TRealtimeChangeQI::WriteDetails(TIBSQL& sql)
{
    sql.SetSQL(QStringLiteral("INSERT INTO RealtimeChange (EventID, RealtimeItem, OldValue, NewValue ) values "
                              "(:EventID, :RealtimeItem, :OldValue, :NewValue )"));
    sql.Prepare();
    sql.ParamByName(QStringLiteral("EventID")).SetAsInteger(EventId);
    sql.ParamByName(QStringLiteral("RealtimeItem")).SetAsString(RealtimeItem);
    sql.ParamByName(QStringLiteral("OldValue")).SetAsString(OldValue);
    sql.ParamByName(QStringLiteral("NewValue")).SetAsString(NewValue);
    sql.ExecQuery();
    sql.Close();
}

// SourceRpsId is kept apart from the event's own RpsId: the event row is filed under one and the
// detail row names the other.
TLoggedChannelChangeQI::TLoggedChannelChangeQI(int rpsId, std::uint8_t eventTypeId, TDateTime timeStamp,
                                               QString userId, QString alphaLabel, std::uint8_t newState,
                                               int channelNumber, std::uint8_t channelType, int sourceRpsId)
    : TEventLogWriterQI(rpsId, eventTypeId, timeStamp, std::move(userId)),
      AlphaLabel(std::move(alphaLabel)),
      NewState(newState),
      ChannelNumber(channelNumber),
      ChannelType(channelType),
      SourceRpsId(sourceRpsId)
{
}

// The placeholders NewState and ChannelType differ from their columns, NewStateID and
// ChannelTypeID, so the bindings follow the placeholders.
void TLoggedChannelChangeQI::WriteDetails(TIBSQL& sql)
{
    sql.SetSQL(QStringLiteral("INSERT INTO LoggedChannelChange (EventID, AlphaLabel, NewStateID, ChannelNumber, "
                              "ChannelTypeID, SourceRpsId) values (:EventID, :AlphaLabel, :NewState, :ChannelNumber, "
                              ":ChannelType, :SourceRpsId)"));
    sql.Prepare();
    sql.ParamByName(QStringLiteral("EventID")).SetAsInteger(EventId);
    sql.ParamByName(QStringLiteral("AlphaLabel")).SetAsString(AlphaLabel);
    sql.ParamByName(QStringLiteral("NewState")).SetAsInteger(NewState);
    sql.ParamByName(QStringLiteral("ChannelNumber")).SetAsInteger(ChannelNumber);
    sql.ParamByName(QStringLiteral("ChannelType")).SetAsInteger(ChannelType);
    sql.ParamByName(QStringLiteral("SourceRpsId")).SetAsInteger(SourceRpsId);
    sql.ExecQuery();
    sql.Close();
}

TSummaryAlarmQI::TSummaryAlarmQI(int rpsId, std::uint8_t eventTypeId, TDateTime timeStamp, QString userId,
                                 std::uint8_t stateId, bool urgent)
    : TEventLogWriterQI(rpsId, eventTypeId, timeStamp, std::move(userId)), StateId(stateId), Urgent(urgent)
{
}

// The smallest of the alarm rows: state and priority only, with no alarm number or description to
// tell alarms apart.
void TSummaryAlarmQI::WriteDetails(TIBSQL& sql)
{
    sql.SetSQL(QStringLiteral(
        "INSERT INTO SummaryAlarm (EventID, StateID, PriorityID ) values (:EventID, :StateID, :PriorityID )"));
    sql.Prepare();
    sql.ParamByName(QStringLiteral("EventID")).SetAsInteger(EventId);
    sql.ParamByName(QStringLiteral("StateID")).SetAsInteger(StateId);
    sql.ParamByName(QStringLiteral("PriorityID")).SetAsInteger(PriorityOf(Urgent));
    sql.ExecQuery();
    sql.Close();
}

// The event type is the class's own constant, so a caller cannot pair this detail table with
// another type.
TRCPCommandQI::TRCPCommandQI(int rpsId, TDateTime timeStamp, QString userId, QString description)
    : TEventLogWriterQI(rpsId, kEventType, timeStamp, std::move(userId)), Description(std::move(description))
{
}

void TRCPCommandQI::WriteDetails(TIBSQL& sql)
{
    sql.SetSQL(QStringLiteral("INSERT INTO RCPCommand (EventID, Description ) values (:EventID, :Description )"));
    sql.Prepare();
    sql.ParamByName(QStringLiteral("EventID")).SetAsInteger(EventId);
    sql.ParamByName(QStringLiteral("Description")).SetAsString(Description);
    sql.ExecQuery();
    sql.Close();
}

TMorraStringBlocAlarm::TMorraStringBlocAlarm(int rpsId, TDateTime timeStamp, QString userId, std::uint8_t stateId,
                                             int alarmNumber, bool urgent, QString description, int string, int bloc)
    : TEventLogWriterQI(rpsId, kEventType, timeStamp, std::move(userId)),
      StateId(stateId),
      AlarmNumber(alarmNumber),
      Urgent(urgent),
      Description(std::move(description)),
      String(string),
      Bloc(bloc)
{
}

// String and Bloc are stored as numbers beside the alarm number, so the place of the fault need
// not be read out of the description.
void TMorraStringBlocAlarm::WriteDetails(TIBSQL& sql)
{
    sql.SetSQL(QStringLiteral("INSERT INTO MorraStringBlocAlarm (EventID, StateID, AlarmNumber, PriorityID, String, "
                              "Bloc, Description ) values (:EventID, :StateID, :AlarmNumber, :PriorityID, :String, "
                              ":Bloc, :Description )"));
    sql.Prepare();
    sql.ParamByName(QStringLiteral("EventID")).SetAsInteger(EventId);
    sql.ParamByName(QStringLiteral("StateID")).SetAsInteger(StateId);
    sql.ParamByName(QStringLiteral("AlarmNumber")).SetAsInteger(AlarmNumber);
    sql.ParamByName(QStringLiteral("PriorityID")).SetAsInteger(PriorityOf(Urgent));
    sql.ParamByName(QStringLiteral("String")).SetAsInteger(String);
    sql.ParamByName(QStringLiteral("Bloc")).SetAsInteger(Bloc);
    sql.ParamByName(QStringLiteral("Description")).SetAsString(Description);
    sql.ExecQuery();
    sql.Close();
}

TMorraSystemEvent::TMorraSystemEvent(int rpsId, std::uint8_t eventTypeId, TDateTime timeStamp, QString userId,
                                     int string, int bloc)
    : TEventLogWriterQI(rpsId, eventTypeId, timeStamp, std::move(userId)), String(string), Bloc(bloc)
{
}

// Also serves the three classes below, which add no columns and differ only in event type and in
// what they pass for the bloc.
void TMorraSystemEvent::WriteDetails(TIBSQL& sql)
{
    sql.SetSQL(QStringLiteral("INSERT INTO MorraSystemEvent (EventID, String, Bloc ) values (:EventID, :String, :Bloc )"));
    sql.Prepare();
    sql.ParamByName(QStringLiteral("EventID")).SetAsInteger(EventId);
    sql.ParamByName(QStringLiteral("String")).SetAsInteger(String);
    sql.ParamByName(QStringLiteral("Bloc")).SetAsInteger(Bloc);
    sql.ExecQuery();
    sql.Close();
}

// Concerns a whole string, so the bloc is fixed at 0; the row still needs a value for that column.
TFullDischargeCompeteQI::TFullDischargeCompeteQI(int rpsId, TDateTime timeStamp, QString userId, int string)
    : TMorraSystemEvent(rpsId, kEventType, timeStamp, std::move(userId), string, 0)
{
}

TPartDischargeCompeteQI::TPartDischargeCompeteQI(int rpsId, TDateTime timeStamp, QString userId, int string)
    : TMorraSystemEvent(rpsId, kEventType, timeStamp, std::move(userId), string, 0)
{
}

// Passes the bloc on, where the two discharge events above fix it at 0.
TDischargeTableInitQI::TDischargeTableInitQI(int rpsId, TDateTime timeStamp, QString userId, int string, int bloc)
    : TMorraSystemEvent(rpsId, kEventType, timeStamp, std::move(userId), string, bloc)
{
}

// Ignores the database it is given. The subclass names the message through Message, and the shared
// post drops it once the database is shutting down.
void TRefreshTokenQI::Execute(TIBDatabase&)
{
    unsigned msg = 0;
    WParam wParam = 0;
    Message(msg, wParam);
    PostUnlessShuttingDown(MainWindow, msg, wParam);
}

void TSendEventUpdatesQI::Message(unsigned& msg, WParam& wParam) const
{
    msg = WM_EVENT_UPDATES_SENT;
    wParam = 0;
}

void TRefreshDatalogFormQI::Message(unsigned& msg, WParam& wParam) const
{
    msg = WM_DATA_LOG_CHANGED;
    // Carries the device's id, so that the receiver can tell whose data log changed.
    wParam = static_cast<WParam>(RpsId);
}

}  // namespace ovd
