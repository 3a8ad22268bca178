#pragma once
// The ten kinds of event list of the event-log view, each read from one stored procedure over the
// EventLog table: a query class per kind, all made from one table (title, kind, procedure, group
// clause, SQL texts, string and bloc filter), and a row class per kind reading its procedure's
// result columns by position.
//
// Every row class keeps its values in the one set of event fields of TEventLogRec and says which of
// them it has; the texts, integers and sort ordinals common to the kinds come from there, and each
// class adds its own columns.

#include "devices/framework/StringBlocFilter.h"
#include "views/DataQuery.h"

#include <QHash>
#include <QSharedData>

#include <array>
#include <initializer_list>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace ovd {

// The event type as a list shows it: 24 (string or bloc alarm) becomes 26 for a bloc, 25 for a string.
int GetShownEventType(int eventType, int bloc);

// The event-log values of a result row; a kind reads those it has.
enum TEventField : int {
    efEventType,
    efStateId,
    efAlarmNumber,
    efPriorityId,
    efInitiatedFrom,
    efDescription,
    efPosition,
    efItem,
    efOldValue,
    efNewValue,
    efAlphaLabel,
    efChannelState,
    efChannelNumber,
    efChannelType,
    efSourceRpsId,
    efGroupId,
    efString,
    efBloc,
    efRecordNumber,
    efFieldCount
};

// Where a row class finds a value in its procedure's result row.
struct TEventColumn {
    TEventField Field;
    int Position;
    bool Trimmed = false;
};

// The columns every kind reads: EventId, TimeStamp, RpsId, UserId, NoteId, Note.
struct TEventCommonColumns {
    int EventId;
    int TimeStamp;
    int RpsId;
    int UserId;
    int NoteId;
    int Note;
};

// A list column that shows one text field of the row, as stored or translated.
struct TEventTextColumn {
    int Column;
    TEventField Field;
    bool Translated;
};

// What a row class reads and shows beyond the columns common to all.
struct TEventRowSpec {
    TEventRowSpec(TEventCommonColumns common, std::initializer_list<TEventColumn> columns,
                  std::initializer_list<TEventTextColumn> texts = {}, bool rawEventType = false,
                  bool rawDataSourceOrdinal = false);

    TEventCommonColumns Common;
    std::vector<TEventColumn> Columns;
    std::vector<TEventTextColumn> Texts;
    std::array<bool, efFieldCount> Has{};
    // The system events answer the event type as stored, not as shown.
    bool RawEventType;
    // The control functions sort the data source by its code, not by its name.
    bool RawDataSourceOrdinal;
};

// The values of an event row other than its id, device, stamp, note and record number. The rows of
// a log repeat them (the same user, alarm or change), so a query keeps each distinct set once and
// its rows share it: a row costs a few dozen bytes rather than a copy of every text. The device
// stays with the row: a network of devices each raising the same alarms would make nearly every
// set distinct.
struct TEventValues : public QSharedData {
    // What the row class reads and shows.
    const TEventRowSpec* Spec = nullptr;
    QString UserId;
    int EventType = 0;
    int StateId = 0;
    int AlarmNumber = 0;
    int PriorityId = 0;
    int InitiatedFrom = 0;
    QString Description;
    QString Position;
    QString Item;
    QString OldValue;
    QString NewValue;
    QString AlphaLabel;
    int ChannelState = 0;
    int ChannelNumber = 0;
    int ChannelType = 0;
    int SourceRpsId = 0;
    int GroupId = 0;
    int String = 0;
    int Bloc = 0;

    bool operator==(const TEventValues& other) const;

    // The text made from them, once, on the main thread: the composed details of the row class
    // that shares them.
    mutable QString Details;
    mutable bool DetailsMade = false;
};

// One set of each distinct event values, for the rows of one query; filled on the reader thread.
using TEventValuesPtr = QExplicitlySharedDataPointer<TEventValues>;

class TEventValuesPool {
public:
    // The set the next row's values are read into, its fields as a new set has them but for
    // those spec reads: a row equal to an earlier one then costs no set of its own.
    TEventValues& Scratch(const TEventRowSpec& spec);
    // An equal set held before, else a copy of the scratch set, kept.
    TEventValuesPtr InternScratch();
    // An equal note held before, else this one, kept.
    TNoteText InternNote(const QString& note);

private:
    struct THash {
        std::size_t operator()(const TEventValuesPtr& values) const;
    };
    struct TEqual {
        bool operator()(const TEventValuesPtr& a, const TEventValuesPtr& b) const { return *a == *b; }
    };
    std::unordered_set<TEventValuesPtr, THash, TEqual> FValues;
    QHash<QString, TNoteText> FNotes;
    TEventValuesPtr FScratch;
};

class TEventLogRec : public TDataRecord {
public:
    QString GetFieldText(int column) const override;
    int GetFieldInteger(int column) const override;
    int GetSortOrdinal(int column) const override;
    double GetFieldFloat(int column) const override { return TimeStamp; }
    int GetImageIndex(int column) const override
    {
        (void)column;
        return -1;
    }
    int GetNoteKey() const override { return NoteId; }
    std::unique_ptr<TDataRecord> Clone() const override;
    void Assign(const TDataRecord& source) override;
    // A row of the same class without values (EventId and NoteId -1), which Clone fills.
    virtual std::unique_ptr<TEventLogRec> CreateEmpty() const = 0;
    // A row of the same class made in place with no values at all, for the rows kept as columns
    // to fill: it takes no memory of its own.
    virtual TEventLogRec* MakeAt(void* place) const = 0;

    bool Has(TEventField field) const { return Spec().Has[field]; }
    int ShownEventType() const { return GetShownEventType(Values().EventType, Values().Bloc); }
    const TEventValues& Values() const { return *FValues; }
    const TEventRowSpec& Spec() const { return *FValues->Spec; }

    int EventId = -1;
    int NoteId = -1;
    int RpsId = 0;
    TDateTime TimeStamp = 0;
    int RecordNumber = -2;

    // Every row class has this size: the rows of all event lists are packed together.
    static void* operator new(std::size_t size);
    static void operator delete(void* row, std::size_t size);

protected:
    struct TFilledLater {};
    explicit TEventLogRec(TFilledLater) {}
    explicit TEventLogRec(const TEventRowSpec& spec);
    // Reads the common columns and the class's own from the current result row; the row shares
    // the values and note of earlier rows equal to its own.
    TEventLogRec(const TEventRowSpec& spec, TIBSQL& sql, TEventValuesPool& pool);
    // The translated name of the device, made once for the rows of a list.
    QString RpsName() const;
    // The composed details, made once by ComposeDetails.
    const QString& Details() const;
    virtual QString ComposeDetails() const { return {}; }
    // "String n" and, for a bloc alarm, ",Bloc n": the tail of a Morra alarm's details.
    QString StringBlocDetails(int shownType) const;

private:
    friend class TEventRowColumns;
    const QString& TextField(TEventField field) const;

    TEventValuesPtr FValues;
    // The names of the devices of the list the row belongs to; none for a row on its own.
    std::unordered_map<int, QString>* FRpsNames = nullptr;
};

// The rows of an event list as columns: a million-row log holds no object per row. A row's values
// and note are ids into per-list tables of the distinct ones; a row asked for is made in the
// reference that reads it.
class TEventRowColumns : public TRowStore {
public:
    std::uint32_t Add(std::unique_ptr<TDataRecord> row) override;
    TRowRef Row(std::uint32_t index) const override;
    void SetNote(std::uint32_t index, const QString& note) override;
    std::uint32_t End() const override { return static_cast<std::uint32_t>(FEventIds.size()); }
    bool Holds(std::uint32_t) const override { return true; }
    void Clear() override;

private:
    std::uint32_t NoteId(const TNoteText& note);

    // What the rows are made as: the first row's class.
    std::unique_ptr<TEventLogRec> FPrototype;
    std::vector<std::int32_t> FEventIds;
    std::vector<std::int32_t> FNoteIds;
    std::vector<std::int32_t> FRpsIds;
    std::vector<TDateTime> FStamps;
    std::vector<std::int32_t> FRecordNumbers;
    std::vector<std::uint32_t> FValues;  // into FValueSets
    std::vector<std::uint32_t> FNotes;   // into FNoteTexts; 0 no note
    std::vector<TEventValuesPtr> FValueSets;
    std::unordered_map<const TEventValues*, std::uint32_t> FValueIds;
    std::vector<TNoteText> FNoteTexts{TNoteText()};
    QHash<QString, std::uint32_t> FNoteIdsByText;
    // The translated names of the rows' devices, made as the list shows them.
    mutable std::unordered_map<int, QString> FRpsNames;
};

// Row classes: each reads its procedure's columns (by position) when made from a result row.
#define OVD_EVENT_ROW_MAKERS(Name)                                                                     \
public:                                                                                                \
    Name();                                                                                            \
    Name(TIBSQL& sql, TEventValuesPool& pool);                                                         \
    explicit Name(TFilledLater) : TEventLogRec(TFilledLater{}) {}                                      \
    std::unique_ptr<TEventLogRec> CreateEmpty() const override { return std::make_unique<Name>(); }    \
    TEventLogRec* MakeAt(void* place) const override                                                   \
    {                                                                                                  \
        static_assert(sizeof(Name) <= TRowRef::kRoomBytes);                                            \
        return ::new (place) Name(TFilledLater{});                                                     \
    }

#define OVD_EVENT_ROW(Name)            \
    class Name : public TEventLogRec { \
        OVD_EVENT_ROW_MAKERS(Name)     \
    };
OVD_EVENT_ROW(TSystemAlarmRec)
OVD_EVENT_ROW(TRectifierAlarmRec)
OVD_EVENT_ROW(TControlFunctionRec)
OVD_EVENT_ROW(TConfigChangeRec)
OVD_EVENT_ROW(TRealtimeChangeRec)
#undef OVD_EVENT_ROW

class TAllEventRec : public TEventLogRec {
    OVD_EVENT_ROW_MAKERS(TAllEventRec)
    QString GetFieldText(int column) const override;

protected:
    QString ComposeDetails() const override;
};

class TAllAlarmRec : public TEventLogRec {
    OVD_EVENT_ROW_MAKERS(TAllAlarmRec)
    QString GetFieldText(int column) const override;

protected:
    QString ComposeDetails() const override;
};

class TSystemEventRec : public TEventLogRec {
    OVD_EVENT_ROW_MAKERS(TSystemEventRec)
    QString GetFieldText(int column) const override;
};

// The composed text is the source device's name.
class TLoggedChannelChangeRec : public TEventLogRec {
    OVD_EVENT_ROW_MAKERS(TLoggedChannelChangeRec)
    QString GetFieldText(int column) const override;

protected:
    QString ComposeDetails() const override;
};

class TMorraStringBlocAlarmRec : public TEventLogRec {
    OVD_EVENT_ROW_MAKERS(TMorraStringBlocAlarmRec)
    QString GetFieldText(int column) const override;
};
#undef OVD_EVENT_ROW_MAKERS

// What makes one kind of event list.
struct TEventLogQueryInfo {
    int Kind;
    const char* Title;          // untranslated
    const char* Procedure;      // empty: the kind has its own SQL texts
    const char* FullSql;        // null: the framework's; "%s" takes ":gt" and ":lt"
    const char* GroupFullSql;   // null: no group clause; "%s" as above, "%d" the group
    const char* NewSql;         // null: the framework's; "%d" takes HighestId as the read runs
    const char* GroupNewSql;    // the group in decimal follows
    bool StringBlocFilter;
};

// The table, in the order of the event-log view's kinds.
extern const std::array<TEventLogQueryInfo, 10> kEventLogQueries;
// Null for a kind that is not an event-log kind.
const TEventLogQueryInfo* FindEventLogQueryInfo(int kind);

class TEventLogQuery : public TDataQuery {
public:
    TEventLogQuery(const TEventLogQueryInfo& info, HWND form);

    QString GetRefreshSql() const override;
    QString GetUpdateSql() const override;
    const TStringBlocFilter* GetStringBlocFilter() const override;
    TNoteKind GetNoteKind() const override { return TNoteKind::EventLog; }
    const TEventLogQueryInfo& Info() const { return FInfo; }

protected:
    // Raises HighestId to the row's id.
    std::unique_ptr<TDataRecord> Keep(std::unique_ptr<TEventLogRec> row);
    // Used by the reader thread only, one read after the other.
    TEventValuesPool Pool;

private:
    const TEventLogQueryInfo& FInfo;
    mutable std::unique_ptr<TStringBlocFilter> FFilter;
};

template <class TRow>
class TEventLogQueryOf : public TEventLogQuery {
public:
    using TEventLogQuery::TEventLogQuery;
    ~TEventLogQueryOf() override { DetachReader(); }
    std::unique_ptr<TDataRecord> CreateRecord(TIBSQL& sql) override { return Keep(std::make_unique<TRow>(sql, Pool)); }
};

#define OVD_EVENT_QUERY(Name, Row)                                  \
    class Name : public TEventLogQueryOf<Row> {                     \
    public:                                                         \
        explicit Name(HWND form = kNoWindow);                       \
    };
OVD_EVENT_QUERY(TAllEventsQuery, TAllEventRec)
OVD_EVENT_QUERY(TSystemEventsQuery, TSystemEventRec)
OVD_EVENT_QUERY(TAllAlarmsQuery, TAllAlarmRec)
OVD_EVENT_QUERY(TSystemAlarmsQuery, TSystemAlarmRec)
OVD_EVENT_QUERY(TRectifierAlarmsQuery, TRectifierAlarmRec)
OVD_EVENT_QUERY(TControlFunctionsQuery, TControlFunctionRec)
OVD_EVENT_QUERY(TConfigChangesQuery, TConfigChangeRec)
OVD_EVENT_QUERY(TLoggedChannelChangeQuery, TLoggedChannelChangeRec)
OVD_EVENT_QUERY(TRealtimeChangesQuery, TRealtimeChangeRec)
OVD_EVENT_QUERY(TMorraStringBlocAlarmQuery, TMorraStringBlocAlarmRec)
#undef OVD_EVENT_QUERY

// The query of an event-log kind (0..6, 14, 15, 21); null for any other kind.
std::unique_ptr<TEventLogQuery> CreateEventLogQuery(int kind, HWND form = kNoWindow);

}  // namespace ovd
