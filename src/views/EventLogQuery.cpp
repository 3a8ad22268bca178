/*
 * Reads event and alarm rows from the database, keeps them in compact form and turns them into the
 * texts, numbers and sort ranks of the list columns. A query picks its SQL from a table of kinds,
 * and each result row is read as its row class's spec directs. Values that repeat between rows are
 * shared through a pool, while ids, time stamps and record numbers stay with the row. The row
 * store then splits rows into parallel vectors and rebuilds one on request. Row classes add only
 * their spec and the columns whose text needs special treatment.
 */
#include "views/EventLogQuery.h"

#include "app/model/GroupNameList.h"
#include "core/Format.h"
#include "core/Translations.h"
#include "db/IBSQL.h"
#include "views/RowArena.h"

#include <QHash>
#include <algorithm>
#include <typeinfo>

namespace ovd {
namespace {

constexpr int kStringBlocAlarm = 24;
constexpr int kStringAlarm = 25;
constexpr int kBlocAlarm = 26;
constexpr int kFullDischargeComplete = 27;
constexpr int kPartialDischargeComplete = 28;
constexpr int kDischargeTableInitialised = 29;
constexpr int kSummaryAlarm = 30;

QString TrimRight(const QString& text)
{
    // Leading space is kept. The test for zero comes before the character is read, so a text of
    // nothing but spaces ends as an empty one.
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].isSpace())
        --end;
    return text.left(end);
}

QString NotApplicable()
{
    return TranslateText(QStringLiteral("N/A"));
}

// The Morra discharge events name their string (and bloc) in the event-type column.
bool DischargeEventText(int eventType, int string, int bloc, QString& text)
{
    switch (eventType) {
    case kFullDischargeComplete:
        text = TranslateFormat(QStringLiteral("Full Discharge Complete String %d"), {string});
        return true;
    case kPartialDischargeComplete:
        text = TranslateFormat(QStringLiteral("Partial Discharge Complete String %d"), {string});
        return true;
    case kDischargeTableInitialised:
        text = TranslateFormat(QStringLiteral("Discharge Table Initialised String %d, Bloc %d"), {string, bloc});
        return true;
    default:
        // The text is left as it was, and the caller falls back to the general name of the event
        // type.
        return false;
    }
}

QString TranslatedRpsName(int rpsId)
{
    return TranslateText(TDataRecord::GetRpsName(rpsId));
}

}  // namespace

// Stored type 24 covers both string and bloc alarms, and the bloc number decides which is shown:
// bloc 0 gives 25, the string alarm, and bloc 3 gives 26, the bloc alarm. Other types pass through
// unchanged.
int GetShownEventType(int eventType, int bloc)
{
    if (eventType != kStringBlocAlarm)
        return eventType;
    return bloc != 0 ? kBlocAlarm : kStringAlarm;
}

// ---- TEventLogRec ----

TEventRowSpec::TEventRowSpec(TEventCommonColumns common, std::initializer_list<TEventColumn> columns,
                             std::initializer_list<TEventTextColumn> texts, bool rawEventType,
                             bool rawDataSourceOrdinal)
    : Common(common), Columns(columns), Texts(texts), RawEventType(rawEventType),
      RawDataSourceOrdinal(rawDataSourceOrdinal)
{
    // Has lets the accessors tell a field this row class never reads from one that was read as 0
    // or empty.
    for (const TEventColumn& column : Columns)
        Has[column.Field] = true;
}

// Details and DetailsMade are left out because they are derived: a set whose details were already
// composed must still match a freshly read one. Spec is compared by address, so sets of different
// row classes never match. A member added to the values must be added here and to the hash.
bool TEventValues::operator==(const TEventValues& other) const
{
    return Spec == other.Spec && EventType == other.EventType && StateId == other.StateId
           && AlarmNumber == other.AlarmNumber && PriorityId == other.PriorityId && InitiatedFrom == other.InitiatedFrom
           && ChannelState == other.ChannelState && ChannelNumber == other.ChannelNumber
           && ChannelType == other.ChannelType && SourceRpsId == other.SourceRpsId && GroupId == other.GroupId
           && String == other.String && Bloc == other.Bloc && UserId == other.UserId && Description == other.Description
           && Position == other.Position && Item == other.Item && OldValue == other.OldValue
           && NewValue == other.NewValue && AlphaLabel == other.AlphaLabel;
}

std::size_t TEventValuesPool::THash::operator()(const TEventValuesPtr& values) const
{
    // Hashes the contents and not the pointer, so that the scratch set can find an equal set
    // already in the pool. It must use no member that operator== ignores, or equal sets would land
    // in different places.
    const TEventValues& v = *values;
    std::size_t seed = qHashMulti(0, v.Spec, v.EventType, v.StateId, v.AlarmNumber, v.PriorityId, v.InitiatedFrom,
                                  v.ChannelState, v.ChannelNumber, v.ChannelType, v.SourceRpsId, v.GroupId, v.String,
                                  v.Bloc);
    return qHashMulti(seed, v.UserId, v.Description, v.Position, v.Item, v.OldValue, v.NewValue, v.AlphaLabel);
}

// Gives the one working set that rows are read into before they are looked up. Values of the
// previous row may remain in it, which is harmless because the same spec overwrites the same
// fields.
TEventValues& TEventValuesPool::Scratch(const TEventRowSpec& spec)
{
    // A row class reads the same fields at every row; another class starts from a new set.
    if (!FScratch || FScratch->Spec != &spec) {
        FScratch = TEventValuesPtr(new TEventValues);
        FScratch->Spec = &spec;
    }
    return *FScratch;
}

TEventValuesPtr TEventValuesPool::InternScratch()
{
    // The lookup uses the scratch set itself, so a row whose values were seen before needs no new
    // allocation.
    if (const auto found = FValues.find(FScratch); found != FValues.end())
        return *found;
    // A copy goes into the pool, never the scratch set, since the next row overwrites that and
    // would change a stored key.
    return *FValues.insert(TEventValuesPtr(new TEventValues(*FScratch))).first;
}

// Equal notes are given out from one stored TNoteText. An empty note yields a default one and
// takes no entry in the table.
TNoteText TEventValuesPool::InternNote(const QString& note)
{
    if (note.isEmpty())
        return {};
    const auto found = FNotes.constFind(note);
    return found != FNotes.constEnd() ? *found : *FNotes.insert(note, TNoteText(note));
}

namespace {

TRowArena& EventRowArena()
{
    // Never destroyed: rows may outlive the static objects at exit.
    static auto* arena = new TRowArena(sizeof(TSystemAlarmRec));
    return *arena;
}

}  // namespace

// The row classes inherit this operator and the matching delete, so event rows made with new come
// from one arena and must go back to it with their size.
void* TEventLogRec::operator new(std::size_t size)
{
    return EventRowArena().Allocate(size);
}

void TEventLogRec::operator delete(void* row, std::size_t size)
{
    EventRowArena().Free(row, size);
}

// ---- TEventRowColumns ----

std::uint32_t TEventRowColumns::Add(std::unique_ptr<TDataRecord> row)
{
    // The cast is unchecked: only event rows may be added to this store. The row is taken apart
    // here and destroyed when the method returns.
    auto& event = static_cast<TEventLogRec&>(*row);
    // The first row supplies the empty model from which Row later rebuilds all others, so one
    // store must hold rows of a single class.
    if (!FPrototype)
        FPrototype = event.CreateEmpty();
    // Value sets are found by address, which works because the pool gives equal sets the same
    // pointer. The first set gets id 0, a different one gets 1, and a row that repeats the first
    // gets 0 again. FValueSets keeps each set alive, so an address in the map cannot be reused for
    // another set.
    const auto [found, added] = FValueIds.try_emplace(event.FValues.data(), static_cast<std::uint32_t>(FValueSets.size()));
    if (added)
        FValueSets.push_back(event.FValues);
    FEventIds.push_back(event.EventId);
    FNoteIds.push_back(event.NoteId);
    FRpsIds.push_back(event.RpsId);
    FStamps.push_back(event.TimeStamp);
    FRecordNumbers.push_back(event.RecordNumber);
    FValues.push_back(found->second);
    FNotes.push_back(NoteId(event.Note));
    return End() - 1;
}

// Builds a temporary row from the columns in the place the reference provides. The index must be
// below End. Changing a plain member of such a row does not reach the store; a note has to go
// through SetNote.
TRowRef TEventRowColumns::Row(std::uint32_t index) const
{
    return TRowRef([this, index](void* place) -> TDataRecord* {
        TEventLogRec* row = FPrototype->MakeAt(place);
        row->EventId = FEventIds[index];
        row->NoteId = FNoteIds[index];
        row->RpsId = FRpsIds[index];
        // Gives the row the store's cache of device names, so the name of a device is looked up
        // once and not for every row drawn.
        row->FRpsNames = &FRpsNames;
        row->TimeStamp = FStamps[index];
        row->RecordNumber = FRecordNumbers[index];
        // The set is shared, not copied, so details composed for one rebuilt row are still there
        // when the row is built again.
        row->FValues = FValueSets[FValues[index]];
        row->Note = FNoteTexts[FNotes[index]];
        return row;
    });
}

void TEventRowColumns::SetNote(std::uint32_t index, const QString& note)
{
    // Only this row's id moves to the new text. Other rows that shared the old note keep it.
    FNotes[index] = NoteId(TNoteText(note));
}

// Turns a note into its index in FNoteTexts. Index 0 is the empty note, so the first real text
// gets 1, the next different one 2, and a repeated text its earlier number. Texts no longer used
// by a row stay until Clear.
std::uint32_t TEventRowColumns::NoteId(const TNoteText& note)
{
    if (note.isEmpty())
        return 0;
    const QString text = note;
    if (const auto found = FNoteIdsByText.constFind(text); found != FNoteIdsByText.constEnd())
        return *found;
    FNoteTexts.push_back(note);
    return *FNoteIdsByText.insert(text, static_cast<std::uint32_t>(FNoteTexts.size() - 1));
}

void TEventRowColumns::Clear()
{
    // Given back, not kept for the next read: a list read again may be far shorter.
    std::vector<std::int32_t>().swap(FEventIds);
    std::vector<std::int32_t>().swap(FNoteIds);
    std::vector<std::int32_t>().swap(FRpsIds);
    std::vector<TDateTime>().swap(FStamps);
    std::vector<std::int32_t>().swap(FRecordNumbers);
    std::vector<std::uint32_t>().swap(FValues);
    std::vector<std::uint32_t>().swap(FNotes);
    std::vector<TEventValuesPtr>().swap(FValueSets);
    // The keys are addresses kept alive by FValueSets, so both must be emptied together. Otherwise
    // a later set placed at an old address would be given a stale id.
    std::unordered_map<const TEventValues*, std::uint32_t>().swap(FValueIds);
    // One empty text is put back at once, because index 0 must go on meaning no note.
    FNoteTexts.assign(1, TNoteText());
    FNoteIdsByText = {};
    std::unordered_map<int, QString>().swap(FRpsNames);
}

// A row made without a database has its own value set outside the pool, and the spec is set at
// once because the field accessors depend on it.
TEventLogRec::TEventLogRec(const TEventRowSpec& spec) : FValues(new TEventValues)
{
    FValues->Spec = &spec;
}

// Reads one result row. The common columns are present in each row class, though at different
// positions, and the rest follow the list in the spec. The values that tend to repeat go to the
// scratch set, while the event id, time stamp, device id, note and record number go straight into
// the row.
TEventLogRec::TEventLogRec(const TEventRowSpec& spec, TIBSQL& sql, TEventValuesPool& pool)
{
    const TEventCommonColumns& common = spec.Common;
    TEventValues& v = pool.Scratch(spec);
    EventId = sql.Fields(common.EventId).AsInteger();
    TimeStamp = sql.Fields(common.TimeStamp).AsDateTime();
    RpsId = sql.Fields(common.RpsId).AsInteger();
    v.UserId = sql.Fields(common.UserId).AsString().trimmed();
    NoteId = sql.Fields(common.NoteId).AsInteger();
    Note = pool.InternNote(sql.Fields(common.Note).AsString());
    for (const TEventColumn& column : spec.Columns) {
        const TIBField field = sql.Fields(column.Position);
        // Trimming is chosen per column in the spec. An untrimmed text keeps its padding, and
        // TAllEventRec trims its alpha label only when it composes the details.
        const auto text = [&] { return column.Trimmed ? field.AsString().trimmed() : field.AsString(); };
        switch (column.Field) {
        case efEventType: v.EventType = field.AsInteger(); break;
        case efStateId: v.StateId = field.AsInteger(); break;
        case efAlarmNumber: v.AlarmNumber = field.AsInteger(); break;
        case efPriorityId: v.PriorityId = field.AsInteger(); break;
        case efInitiatedFrom: v.InitiatedFrom = field.AsInteger(); break;
        case efDescription: v.Description = text(); break;
        case efPosition: v.Position = text(); break;
        case efItem: v.Item = text(); break;
        case efOldValue: v.OldValue = text(); break;
        case efNewValue: v.NewValue = text(); break;
        case efAlphaLabel: v.AlphaLabel = text(); break;
        case efChannelState: v.ChannelState = field.AsInteger(); break;
        case efChannelNumber: v.ChannelNumber = field.AsInteger(); break;
        case efChannelType: v.ChannelType = field.AsInteger(); break;
        case efSourceRpsId: v.SourceRpsId = field.AsInteger(); break;
        case efGroupId: v.GroupId = field.AsInteger(); break;
        case efString: v.String = field.AsInteger(); break;
        case efBloc: v.Bloc = field.AsInteger(); break;
        // Rows written before record numbers existed hold NULL there.
        case efRecordNumber: RecordNumber = ReadNullableInteger(column.Position, sql); break;
        case efFieldCount: break;
        }
    }
    // This must come after the last field is read, since it is the finished contents that decide
    // which stored set the row shares.
    FValues = pool.InternScratch();
}

const QString& TEventLogRec::TextField(TEventField field) const
{
    // The result is a reference, so a field without text needs an empty string that outlives the
    // call.
    static const QString none;
    const TEventValues& v = Values();
    switch (field) {
    case efDescription: return v.Description;
    case efPosition: return v.Position;
    case efItem: return v.Item;
    case efOldValue: return v.OldValue;
    case efNewValue: return v.NewValue;
    case efAlphaLabel: return v.AlphaLabel;
    default: return none;
    }
}

QString TEventLogRec::RpsName() const
{
    // A row that did not come from the store has no cache and looks the name up on each call.
    if (!FRpsNames)
        return TranslatedRpsName(RpsId);
    // A single lookup both finds and reserves the entry. It is empty when added, so the name must
    // be filled in before it is returned.
    const auto [name, added] = FRpsNames->try_emplace(RpsId);
    if (added)
        name->second = TranslatedRpsName(RpsId);
    return name->second;
}

// Composes the text on first use and keeps it in the value set, which other rows may share.
// ComposeDetails may therefore use only what is in Values(), never the row's own id, device, time
// or note, or one row's details would appear on another. The separate flag is needed because an
// empty text is a valid result.
const QString& TEventLogRec::Details() const
{
    const TEventValues& v = Values();
    if (!v.DetailsMade) {
        v.Details = ComposeDetails();
        v.DetailsMade = true;
    }
    return v.Details;
}

// String 2 with bloc 3 gives "String 2,Bloc 3" for a shown type of 26 and "String 2" for 25, with
// both words translated.
QString TEventLogRec::StringBlocDetails(int shownType) const
{
    QString text = TranslateText(QStringLiteral("String")) + QLatin1Char(' ') + QString::number(Values().String);
    if (shownType == kBlocAlarm)
        text += QLatin1Char(',') + TranslateText(QStringLiteral("Bloc")) + QLatin1Char(' ') + QString::number(Values().Bloc);
    return text;
}

QString TEventLogRec::GetFieldText(int column) const
{
    // The text columns of the spec are tried first, and each row class can place the same field in
    // a different column. What follows serves the columns that share one meaning in all classes.
    for (const TEventTextColumn& text : Spec().Texts)
        if (text.Column == column)
            return text.Translated ? TranslateText(TextField(text.Field)) : TextField(text.Field);
    const TFormatSettings& settings = GetFormatSettings();
    switch (column) {
    case 1:
        return DateTimeToQDateTime(TimeStamp).toString(settings.ShortDateFormat);
    case 2:
        return DateTimeToQDateTime(TimeStamp).toString(settings.LongTimeFormat);
    case 4:
        return TranslateText(Values().UserId);
    case 5:
        return RpsName();
    case 7:
        // A field that is not read gives an empty text here and in the cases below, where the bare
        // value would show a misleading 0 or the name of state 0.
        return Has(efStateId) ? GetStateText(Values().StateId) : QString();
    case 8:
        return Has(efInitiatedFrom) ? GetInitiatedFromText(Values().InitiatedFrom) : QString();
    case 9:
        return Has(efAlarmNumber) ? QString::number(Values().AlarmNumber) : QString();
    case 10:
        return Has(efPriorityId) ? GetPriorityText(Values().PriorityId) : QString();
    case 39:
        return Has(efRecordNumber) ? GetDataSourceText(DataSourceOf(RecordNumber)) : QString();
    case 42:
        return NoteLine();
    case 56:
        return Has(efRecordNumber) ? RecordNumberText(RecordNumber) : QString();
    default:
        return {};
    }
}

int TEventLogRec::GetFieldInteger(int column) const
{
    // Fields this row class does not read count as 0, whatever the value set holds for them after
    // an Assign from another class.
    const auto value = [this](TEventField field, int v) { return Has(field) ? v : 0; };
    switch (column) {
    case 5:
        return RpsId;
    case 6:
        // With RawEventType the stored type is given, so 24 stays 24. Otherwise 24 becomes 25 or
        // 26 according to the bloc.
        return value(efEventType, Spec().RawEventType ? Values().EventType : ShownEventType());
    case 7:
        return value(efStateId, Values().StateId);
    case 8:
        return value(efInitiatedFrom, Values().InitiatedFrom);
    case 9:
        return value(efAlarmNumber, Values().AlarmNumber);
    case 10:
        return value(efPriorityId, Values().PriorityId);
    case 39:
        return value(efRecordNumber, DataSourceOf(RecordNumber));
    case 51:
        return value(efChannelNumber, Values().ChannelNumber);
    case 55:
        return value(efString, Values().String);
    case 56:
        return value(efRecordNumber, RecordNumber);
    case 92:
        return value(efBloc, Values().Bloc);
    default:
        return 0;
    }
}

// Coded columns are ordered by their rank in the lookup table and not by the code itself. Columns
// without such a table use their plain integer.
int TEventLogRec::GetSortOrdinal(int column) const
{
    const auto rank = [this, column](TLookupTable table) { return LookupRank(table, GetFieldInteger(column)); };
    switch (column) {
    case 6:
        return Has(efEventType) ? rank(TLookupTable::EventTypes) : 0;
    case 7:
        return Has(efStateId) ? rank(TLookupTable::States) : 0;
    case 8:
        return Has(efInitiatedFrom) ? rank(TLookupTable::InitiatedFrom) : 0;
    case 10:
        return Has(efPriorityId) ? rank(TLookupTable::Priorities) : 0;
    case 39:
        // A spec can ask for the source number itself as the order. A row without a record number
        // also takes this path and gets 0.
        if (!Has(efRecordNumber) || Spec().RawDataSourceOrdinal)
            return GetFieldInteger(column);
        return rank(TLookupTable::DataSources);
    default:
        return GetFieldInteger(column);
    }
}

std::unique_ptr<TDataRecord> TEventLogRec::Clone() const
{
    // CreateEmpty makes a row of the same class, so Assign takes its short path and the copy
    // shares the value set.
    std::unique_ptr<TEventLogRec> copy = CreateEmpty();
    copy->Assign(*this);
    return copy;
}

void TEventLogRec::Assign(const TDataRecord& source)
{
    TDataRecord::Assign(source);
    const auto* row = dynamic_cast<const TEventLogRec*>(&source);
    // A source that is not an event row passes on only what the base class copies.
    if (!row)
        return;
    EventId = row->EventId;
    NoteId = row->NoteId;
    RpsId = row->RpsId;
    TimeStamp = row->TimeStamp;
    RecordNumber = row->RecordNumber;
    // Within one class the set can be shared, because its values are not changed once a row has
    // been read.
    if (typeid(*row) == typeid(*this)) {
        FValues = row->FValues;
        return;
    }
    // A row of another class keeps its own fields; the texts are made again.
    TEventValuesPtr values(new TEventValues(row->Values()));
    // The values are copied first, since the source's set may belong to many rows. Keeping the
    // target's spec means it goes on showing only its own fields, and the details are dropped
    // because each class composes them differently.
    values->Spec = FValues->Spec;
    values->DetailsMade = false;
    values->Details.clear();
    FValues = std::move(values);
}

// ---- the row classes ----
//
// Each names the columns of its procedure's result row it reads and the text columns it shows of
// them; a default-made row has the same fields without values (the clones).

namespace {

// The numbers beside the fields are zero-based positions in the procedure's result, so a change to
// its column order must be followed here. The spec must remain one static object, because its
// address identifies the row class when value sets are compared and when the scratch set is
// reused.
const TEventRowSpec& AllEventSpec()
{
    static const TEventRowSpec spec{
        {0, 1, 3, 4, 14, 15},
        {{efEventType, 2},         {efStateId, 5},         {efAlarmNumber, 6},    {efPriorityId, 7},
         {efDescription, 8, true}, {efPosition, 9, true},  {efInitiatedFrom, 10}, {efItem, 11, true},
         {efOldValue, 12, true},   {efNewValue, 13, true}, {efAlphaLabel, 16},    {efChannelState, 17},
         {efChannelNumber, 18},    {efChannelType, 19},    {efSourceRpsId, 20},   {efGroupId, 21},
         {efString, 22},           {efBloc, 23},           {efRecordNumber, 24}}};
    return spec;
}

// There are no text columns, since the class builds its event text itself. The closing true keeps
// the stored event type as the integer of column 6.
const TEventRowSpec& SystemEventSpec()
{
    static const TEventRowSpec spec{{0, 1, 3, 4, 5, 6},
                                    {{efEventType, 2}, {efString, 8}, {efBloc, 9}, {efRecordNumber, 10}},
                                    {},
                                    true};
    return spec;
}

// Position and description have no column of their own here; they are read only for the composed
// details.
const TEventRowSpec& AllAlarmSpec()
{
    static const TEventRowSpec spec{{0, 1, 3, 4, 10, 11},
                                    {{efEventType, 2},
                                     {efStateId, 5},
                                     {efAlarmNumber, 6},
                                     {efPriorityId, 7},
                                     {efPosition, 8, true},
                                     {efDescription, 9, true},
                                     {efString, 13},
                                     {efBloc, 14},
                                     {efRecordNumber, 15}}};
    return spec;
}

// No event type is read, so column 6 has no text and the integer 0. The description is translated
// and shown in column 15.
const TEventRowSpec& SystemAlarmSpec()
{
    static const TEventRowSpec spec{
        {0, 1, 2, 3, 8, 9},
        {{efStateId, 4}, {efAlarmNumber, 5}, {efPriorityId, 6}, {efDescription, 7, true}, {efRecordNumber, 11}},
        {{15, efDescription, true}}};
    return spec;
}

// The two lists count different things: the position text comes from place 7 of the result row and
// is shown in list column 11.
const TEventRowSpec& RectifierAlarmSpec()
{
    static const TEventRowSpec spec{{0, 1, 2, 3, 9, 10},
                                    {{efStateId, 4},
                                     {efAlarmNumber, 5},
                                     {efPriorityId, 6},
                                     {efPosition, 7, true},
                                     {efDescription, 8, true},
                                     {efRecordNumber, 12}},
                                    {{11, efPosition, true}, {15, efDescription, true}}};
    return spec;
}

// Read as nullable like every other kind's record number: a NULL shows "N/A", not "0".
const TEventRowSpec& ControlFunctionSpec()
{
    // The two closing flags leave the event type handling as usual and make column 39 sort by the
    // source number and not by its rank.
    static const TEventRowSpec spec{
        {0, 1, 3, 2, 7, 8},
        {{efStateId, 4}, {efInitiatedFrom, 5}, {efDescription, 6, true}, {efRecordNumber, 10}},
        {{15, efDescription, true}},
        false,
        true};
    return spec;
}

// Item, old value and new value fill columns 12, 13 and 14. With no state or priority in the list,
// those columns stay empty and sort as 0.
const TEventRowSpec& ConfigChangeSpec()
{
    static const TEventRowSpec spec{
        {0, 1, 3, 2, 8, 9},
        {{efInitiatedFrom, 4}, {efItem, 5, true}, {efOldValue, 6, true}, {efNewValue, 7, true}, {efRecordNumber, 11}},
        {{12, efItem, true}, {13, efOldValue, true}, {14, efNewValue, true}}};
    return spec;
}

// Old and new value use the same columns as for configuration changes, but the item is shown in
// column 54.
const TEventRowSpec& RealtimeChangeSpec()
{
    static const TEventRowSpec spec{
        {0, 1, 3, 2, 7, 8},
        {{efItem, 4, true}, {efOldValue, 5, true}, {efNewValue, 6, true}, {efRecordNumber, 10}},
        {{54, efItem, true}, {13, efOldValue, true}, {14, efNewValue, true}}};
    return spec;
}

// Without a record number, columns 39 and 56 are empty and their integers are 0. The alpha label
// is shown as stored, without translation.
const TEventRowSpec& LoggedChannelChangeSpec()
{
    static const TEventRowSpec spec{
        {0, 1, 3, 2, 9, 10},
        {{efAlphaLabel, 4, true}, {efChannelState, 5}, {efChannelNumber, 6}, {efChannelType, 7}, {efSourceRpsId, 8}},
        {{49, efAlphaLabel, false}}};
    return spec;
}

// The description is neither trimmed nor translated, unlike that of the system and rectifier
// alarms.
const TEventRowSpec& MorraStringBlocAlarmSpec()
{
    static const TEventRowSpec spec{{0, 1, 2, 3, 7, 8},
                                    {{efStateId, 4},
                                     {efAlarmNumber, 5},
                                     {efPriorityId, 6},
                                     {efString, 10},
                                     {efBloc, 11},
                                     {efRecordNumber, 12},
                                     {efDescription, 13}},
                                    {{15, efDescription, false}}};
    return spec;
}

}  // namespace

// Defines both constructors of a row class, the empty one and the one that reads a result row.
// Both call the same spec function and so get the same object, which the pool and Assign depend
// on.
#define OVD_EVENT_ROW_MAKERS(Name, Spec)              \
    Name::Name() : TEventLogRec(Spec()) {}            \
    Name::Name(TIBSQL& sql, TEventValuesPool& pool) : TEventLogRec(Spec(), sql, pool) {}
OVD_EVENT_ROW_MAKERS(TAllEventRec, AllEventSpec)
OVD_EVENT_ROW_MAKERS(TSystemEventRec, SystemEventSpec)
OVD_EVENT_ROW_MAKERS(TAllAlarmRec, AllAlarmSpec)
OVD_EVENT_ROW_MAKERS(TSystemAlarmRec, SystemAlarmSpec)
OVD_EVENT_ROW_MAKERS(TRectifierAlarmRec, RectifierAlarmSpec)
OVD_EVENT_ROW_MAKERS(TControlFunctionRec, ControlFunctionSpec)
OVD_EVENT_ROW_MAKERS(TConfigChangeRec, ConfigChangeSpec)
OVD_EVENT_ROW_MAKERS(TRealtimeChangeRec, RealtimeChangeSpec)
OVD_EVENT_ROW_MAKERS(TLoggedChannelChangeRec, LoggedChannelChangeSpec)
OVD_EVENT_ROW_MAKERS(TMorraStringBlocAlarmRec, MorraStringBlocAlarmSpec)
#undef OVD_EVENT_ROW_MAKERS

// All events: the group after the device, the shown type, the composed details.

QString TAllEventRec::GetFieldText(int column) const
{
    switch (column) {
    case 5:
        // Group 0 stands for no group and leaves the device name alone. Otherwise the group name
        // follows after a comma.
        if (Values().GroupId == 0)
            return RpsName();
        return RpsName() + QLatin1Char(',') + GetGroupNameList().GetGroupName(Values().GroupId);
    case 6: {
        QString text;
        // Discharge events are tried first because their text carries the string number, which the
        // general name of the type lacks.
        if (DischargeEventText(Values().EventType, Values().String, Values().Bloc, text))
            return text;
        return GetEventTypeText(ShownEventType());
    }
    case 16:
        return Details();
    default:
        return TEventLogRec::GetFieldText(column);
    }
}

// Builds one comma-separated line whose parts depend on the shown type. The switch works on that
// type and not on the stored one, so a stored 24 arrives as 25 or 26.
QString TAllEventRec::ComposeDetails() const
{
    const QString state = GetStateText(Values().StateId);
    const QString initiated = GetInitiatedFromText(Values().InitiatedFrom);
    const QString priority = GetPriorityText(Values().PriorityId);
    const QString number = QString::number(Values().AlarmNumber);
    QStringList parts;
    const int shown = ShownEventType();
    switch (shown) {
    case 5:
        parts = {state, number, priority, TranslateText(Values().Description)};
        break;
    case 6:
        parts = {state, number, priority, Values().Position, TranslateText(Values().Description)};
        break;
    case 9:
        parts = {state, initiated, TranslateText(Values().Description)};
        break;
    case 10:
        parts = {initiated, TrimRight(Values().Item)};
        // Both values are added if either is set, so an empty one keeps its place: item Limit with
        // no old value and new value 5 ends in "Limit,,5".
        if (!Values().OldValue.isEmpty() || !Values().NewValue.isEmpty())
            parts << TrimRight(Values().OldValue) << TrimRight(Values().NewValue);
        break;
    case 19:
        parts = {TrimRight(Values().AlphaLabel), LookupName(TLookupTable::ChannelStates, Values().ChannelState),
                 QString::number(Values().ChannelNumber), LookupName(TLookupTable::ChannelTypes, Values().ChannelType),
                 TranslatedRpsName(Values().SourceRpsId)};
        break;
    case 20:
        parts = {TrimRight(Values().Item), TrimRight(Values().OldValue), TrimRight(Values().NewValue)};
        break;
    case kStringAlarm:
    case kBlocAlarm:
        parts = {state, number, priority, Values().Description, StringBlocDetails(shown)};
        break;
    case kSummaryAlarm:
        // A summary alarm has no number to show, so the translated N/A takes its place between
        // state and priority.
        parts = {state, NotApplicable(), priority};
        break;
    case 31:
        parts = {Values().Description};
        break;
    default:
        // Types without a case, such as the discharge events 27 to 29, have empty details. Their
        // string number is already in the text of column 6.
        break;
    }
    return parts.join(QLatin1Char(','));
}

// System events: the event type as stored.

QString TSystemEventRec::GetFieldText(int column) const
{
    if (column != 6)
        return TEventLogRec::GetFieldText(column);
    QString text;
    // The stored type is used for the fallback name as well, so a 24 is shown under its own name
    // and not as a string or bloc alarm. This agrees with the raw type flag in the spec.
    if (DischargeEventText(Values().EventType, Values().String, Values().Bloc, text))
        return text;
    return GetEventTypeText(Values().EventType);
}

// All alarms.

QString TAllAlarmRec::GetFieldText(int column) const
{
    switch (column) {
    case 6:
        return GetEventTypeText(ShownEventType());
    case 9:
        // Only the text is replaced. Sorting goes through GetFieldInteger and still uses the
        // stored number.
        return Values().EventType == kSummaryAlarm ? NotApplicable() : QString::number(Values().AlarmNumber);
    case 16:
        return Details();
    default:
        return TEventLogRec::GetFieldText(column);
    }
}

// Shorter than the details of all events, because state, alarm number and priority have columns of
// their own here. A type without a case, such as the summary alarm, gives an empty text.
QString TAllAlarmRec::ComposeDetails() const
{
    const int shown = ShownEventType();
    switch (shown) {
    case 5:
        return TranslateText(Values().Description);
    case 6:
        return TranslateText(Values().Position) + QLatin1Char(',') + TranslateText(Values().Description);
    case kStringAlarm:
    case kBlocAlarm:
        return Values().Description + QLatin1Char(',') + StringBlocDetails(shown);
    default:
        return {};
    }
}

// Logged channel changes: no record number.

QString TLoggedChannelChangeRec::GetFieldText(int column) const
{
    switch (column) {
    case 50:
        return LookupName(TLookupTable::ChannelStates, Values().ChannelState);
    case 51:
        return QString::number(Values().ChannelNumber);
    case 52:
        return LookupName(TLookupTable::ChannelTypes, Values().ChannelType);
    case 53:
        // The source device's name comes through Details, so it is looked up once per value set
        // and not at each repaint.
        return Details();
    default:
        return TEventLogRec::GetFieldText(column);
    }
}

QString TLoggedChannelChangeRec::ComposeDetails() const
{
    // The device comes from the value set and not from the row's RpsId, as the shared details
    // require.
    return TranslatedRpsName(Values().SourceRpsId);
}

// Morra string and bloc alarms.

QString TMorraStringBlocAlarmRec::GetFieldText(int column) const
{
    switch (column) {
    case 55:
        return QString::number(Values().String);
    case 92:
        // Bloc 0 means the alarm concerns the whole string, so a dash is shown. The integer used
        // for sorting remains 0.
        return Values().Bloc == 0 ? QStringLiteral("-") : QString::number(Values().Bloc);
    default:
        return TEventLogRec::GetFieldText(column);
    }
}

// ---- the queries ----

const std::array<TEventLogQueryInfo, 10> kEventLogQueries{{
    {.Kind = 0,
     .Title = "All Events",
     .Procedure = "AllEvents",
     .FullSql = "SELECT * FROM AllEvents( 0, %s, %s )",
     .GroupFullSql = "SELECT * FROM AllEvents( 0, %s, %s ) WHERE aeGroupId =  %d",
     .NewSql = "SELECT * FROM AllEvents( %d, :gt, :lt )",
     .GroupNewSql = "SELECT * FROM AllEvents( %d, :gt, :lt ) WHERE aeGroupId = ",
     .StringBlocFilter = true},
    {.Kind = 1,
     .Title = "System Events",
     .Procedure = "SystemEvents",
     .FullSql = nullptr,
     .GroupFullSql = nullptr,
     .NewSql = nullptr,
     .GroupNewSql = nullptr,
     .StringBlocFilter = true},
    {.Kind = 2,
     .Title = "All Alarms",
     .Procedure = "AllAlarmEvents",
     .FullSql = "SELECT * FROM AllAlarmEvents( 0, %s, %s )",
     .GroupFullSql = "SELECT * FROM  AllAlarmEvents( 0, %s, %s ) WHERE aaeGroupId =  %d",
     .NewSql = "SELECT * FROM AllAlarmEvents( %d, :gt, :lt )",
     .GroupNewSql = "SELECT * FROM AllAlarmEvents( %d, :gt, :lt ) WHERE aaeGroupId = ",
     .StringBlocFilter = true},
    {.Kind = 3,
     .Title = "System Alarms",
     .Procedure = "SystemAlarmEvents",
     .FullSql = "SELECT * FROM SystemAlarmEvents( 0, %s, %s )",
     .GroupFullSql = "SELECT * FROM  SystemAlarmEvents( 0, %s, %s ) WHERE saeGroupId =  %d",
     .NewSql = "SELECT * FROM SystemAlarmEvents( %d, :gt, :lt )",
     .GroupNewSql = "SELECT * FROM SystemAlarmEvents( %d, :gt, :lt ) WHERE saeGroupId = ",
     .StringBlocFilter = false},
    {.Kind = 4,
     .Title = "Rectifier Alarms",
     .Procedure = "RectifierAlarmEvents",
     .FullSql = nullptr,
     .GroupFullSql = nullptr,
     .NewSql = nullptr,
     .GroupNewSql = nullptr,
     .StringBlocFilter = false},
    {.Kind = 5,
     .Title = "ControlFunctions",
     .Procedure = "ControlFunctionEvents",
     .FullSql = nullptr,
     .GroupFullSql = nullptr,
     .NewSql = nullptr,
     .GroupNewSql = nullptr,
     .StringBlocFilter = false},
    {.Kind = 6,
     .Title = "Config Changes",
     .Procedure = "ConfigChangeEvents",
     .FullSql = "SELECT * FROM ConfigChangeEvents( 0, %s, %s )",
     .GroupFullSql = "SELECT * FROM ConfigChangeEvents( 0, %s, %s ) WHERE cceGroupId = %d",
     .NewSql = "SELECT * FROM ConfigChangeEvents( %d, :gt, :lt )",
     .GroupNewSql = "SELECT * FROM ConfigChangeEvents( %d, :gt, :lt ) WHERE cceGroupId = ",
     .StringBlocFilter = false},
    {.Kind = 14,
     .Title = "Logged Channel Changes",
     .Procedure = "",
     .FullSql = "SELECT * FROM LoggedChannelChangeEvents( 0, %s, %s )",
     .GroupFullSql = "SELECT * FROM LoggedChannelChangeEvents( 0, %s, %s ) WHERE lcceGroupId = %d",
     .NewSql = "SELECT * FROM LoggedChannelChangeEvents( %d, :gt, :lt )",
     .GroupNewSql = "SELECT * FROM LoggedChannelChangeEvents( %d, :gt, :lt ) WHERE lcceGroupId = ",
     .StringBlocFilter = false},
    {.Kind = 15,
     .Title = "Realtime Changes",
     .Procedure = "RealtimeChangeEvents",
     .FullSql = "SELECT * FROM RealtimeChangeEvents( 0, %s, %s )",
     .GroupFullSql = "SELECT * FROM RealtimeChangeEvents( 0, %s, %s ) WHERE rtceGroupId = %d",
     .NewSql = "SELECT * FROM RealtimeChangeEvents( %d, :gt, :lt )",
     .GroupNewSql = "SELECT * FROM RealtimeChangeEvents( %d, :gt, :lt ) WHERE rtceGroupId = ",
     .StringBlocFilter = false},
    {.Kind = 21,
     .Title = "String/Bloc Alarms",
     .Procedure = "MorraStringBlocAlarmEvents",
     .FullSql = "SELECT * FROM MorraStringBlocAlarmEvents( 0, %s, %s )",
     .GroupFullSql = nullptr,
     .NewSql = "SELECT * FROM MorraStringBlocAlarmEvents( %d, :gt,:lt)",
     .GroupNewSql = nullptr,
     .StringBlocFilter = true},
}};

// Returns null for a kind that is not in the table, and callers must allow for that unless the
// kind is fixed in the code.
const TEventLogQueryInfo* FindEventLogQueryInfo(int kind)
{
    const auto found = std::find_if(kEventLogQueries.begin(), kEventLogQueries.end(),
                                    [kind](const TEventLogQueryInfo& info) { return info.Kind == kind; });
    return found == kEventLogQueries.end() ? nullptr : &*found;
}

TEventLogQuery::TEventLogQuery(const TEventLogQueryInfo& info, HWND form)
    : TDataQuery(form, std::make_unique<TEventRowColumns>()), FInfo(info)
{
    Title = TranslateText(QString::fromLatin1(info.Title));
    QueryKind = info.Kind;
    ProcedureName = QString::fromLatin1(info.Procedure);
    // Only the kinds marked in the table get a filter. For the others FFilter stays null, which is
    // how GetStringBlocFilter knows to return nothing.
    if (info.StringBlocFilter)
        FFilter = std::make_unique<TStringBlocFilter>();
}

// Puts the parameter names into the two text places of the statement. All Events with group 7
// gives "SELECT * FROM AllEvents( 0, :gt, :lt ) WHERE aeGroupId =  7". Group -1 means no group,
// and a kind without its own statement uses the one of the base class.
QString TEventLogQuery::GetRefreshSql() const
{
    const QString gt = QStringLiteral(":gt");
    const QString lt = QStringLiteral(":lt");
    const int group = GetGroupId();
    if (FInfo.GroupFullSql && group != -1)
        return Format(QString::fromLatin1(FInfo.GroupFullSql), {gt, lt, group});
    if (FInfo.FullSql)
        return Format(QString::fromLatin1(FInfo.FullSql), {gt, lt});
    return TDataQuery::GetRefreshSql();
}

QString TEventLogQuery::GetUpdateSql() const
{
    const int group = GetGroupId();
    // The group number is appended and not formatted in, because the text still holds a %d that
    // must remain in the returned statement.
    if (FInfo.GroupNewSql && group != -1)
        return QString::fromLatin1(FInfo.GroupNewSql) + QString::number(group);
    if (FInfo.NewSql)
        return QString::fromLatin1(FInfo.NewSql);
    return TDataQuery::GetUpdateSql();
}

const TStringBlocFilter* TEventLogQuery::GetStringBlocFilter() const
{
    if (!FFilter)
        return nullptr;
    // The bands are decoded at each call, so the filter follows the current selection. The
    // returned object belongs to the query, and the next call overwrites its numbers.
    const TCodedBands bands = DecodeBands();
    FFilter->StringNumber = bands.StringNumber;
    FFilter->BlocNumber = bands.BlocNumber;
    FFilter->StringCount = bands.StringCount;
    FFilter->BlocCount = bands.BlocsPerString;
    return FFilter.get();
}

std::unique_ptr<TDataRecord> TEventLogQuery::Keep(std::unique_ptr<TEventLogRec> row)
{
    // Tracks the largest id whatever order the rows arrive in: after 5, 9 and 7 HighestId is 9.
    if (row->EventId > HighestId)
        HighestId = row->EventId;
    return row;
}

namespace {

const TEventLogQueryInfo& InfoOf(int kind)
{
    // The result is not tested for null, so this may be called only with kinds that stand in the
    // table.
    return *FindEventLogQueryInfo(kind);
}

}  // namespace

// Each class is tied to one kind. The number must match both the table entry and the case in
// CreateEventLogQuery.
TAllEventsQuery::TAllEventsQuery(HWND form) : TEventLogQueryOf(InfoOf(0), form) {}
TSystemEventsQuery::TSystemEventsQuery(HWND form) : TEventLogQueryOf(InfoOf(1), form) {}
TAllAlarmsQuery::TAllAlarmsQuery(HWND form) : TEventLogQueryOf(InfoOf(2), form) {}
TSystemAlarmsQuery::TSystemAlarmsQuery(HWND form) : TEventLogQueryOf(InfoOf(3), form) {}
TRectifierAlarmsQuery::TRectifierAlarmsQuery(HWND form) : TEventLogQueryOf(InfoOf(4), form) {}
TControlFunctionsQuery::TControlFunctionsQuery(HWND form) : TEventLogQueryOf(InfoOf(5), form) {}
TConfigChangesQuery::TConfigChangesQuery(HWND form) : TEventLogQueryOf(InfoOf(6), form) {}
TLoggedChannelChangeQuery::TLoggedChannelChangeQuery(HWND form) : TEventLogQueryOf(InfoOf(14), form) {}
TRealtimeChangesQuery::TRealtimeChangesQuery(HWND form) : TEventLogQueryOf(InfoOf(15), form) {}
TMorraStringBlocAlarmQuery::TMorraStringBlocAlarmQuery(HWND form) : TEventLogQueryOf(InfoOf(21), form) {}

// Gives the caller ownership of a new query, or null for a kind that is not an event log. A new
// kind needs a table entry, a query class and a case here.
std::unique_ptr<TEventLogQuery> CreateEventLogQuery(int kind, HWND form)
{
    switch (kind) {
    case 0: return std::make_unique<TAllEventsQuery>(form);
    case 1: return std::make_unique<TSystemEventsQuery>(form);
    case 2: return std::make_unique<TAllAlarmsQuery>(form);
    case 3: return std::make_unique<TSystemAlarmsQuery>(form);
    case 4: return std::make_unique<TRectifierAlarmsQuery>(form);
    case 5: return std::make_unique<TControlFunctionsQuery>(form);
    case 6: return std::make_unique<TConfigChangesQuery>(form);
    case 14: return std::make_unique<TLoggedChannelChangeQuery>(form);
    case 15: return std::make_unique<TRealtimeChangesQuery>(form);
    case 21: return std::make_unique<TMorraStringBlocAlarmQuery>(form);
    default: return nullptr;
    }
}

}  // namespace ovd
