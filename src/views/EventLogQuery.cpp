#include "views/EventLogQuery.h"

#include "app/model/GroupNameList.h"
#include "core/Format.h"
#include "core/Translations.h"
#include "db/IBSQL.h"

#include <algorithm>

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
        return false;
    }
}

QString TranslatedRpsName(int rpsId)
{
    return TranslateText(TDataRecord::GetRpsName(rpsId));
}

}  // namespace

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
    for (const TEventColumn& column : Columns)
        Has[column.Field] = true;
}

TEventLogRec::TEventLogRec(const TEventRowSpec& spec, TIBSQL& sql) : FSpec(&spec)
{
    const TEventCommonColumns& common = spec.Common;
    EventId = sql.Fields(common.EventId).AsInteger();
    TimeStamp = sql.Fields(common.TimeStamp).AsDateTime();
    RpsId = sql.Fields(common.RpsId).AsInteger();
    UserId = sql.Fields(common.UserId).AsString().trimmed();
    NoteId = sql.Fields(common.NoteId).AsInteger();
    SetNote(sql.Fields(common.Note).AsString());
    for (const TEventColumn& column : spec.Columns) {
        const TIBField field = sql.Fields(column.Position);
        const auto text = [&] { return column.Trimmed ? field.AsString().trimmed() : field.AsString(); };
        switch (column.Field) {
        case efEventType: EventType = field.AsInteger(); break;
        case efStateId: StateId = field.AsInteger(); break;
        case efAlarmNumber: AlarmNumber = field.AsInteger(); break;
        case efPriorityId: PriorityId = field.AsInteger(); break;
        case efInitiatedFrom: InitiatedFrom = field.AsInteger(); break;
        case efDescription: Description = text(); break;
        case efPosition: Position = text(); break;
        case efItem: Item = text(); break;
        case efOldValue: OldValue = text(); break;
        case efNewValue: NewValue = text(); break;
        case efAlphaLabel: AlphaLabel = text(); break;
        case efChannelState: ChannelState = field.AsInteger(); break;
        case efChannelNumber: ChannelNumber = field.AsInteger(); break;
        case efChannelType: ChannelType = field.AsInteger(); break;
        case efSourceRpsId: SourceRpsId = field.AsInteger(); break;
        case efGroupId: GroupId = field.AsInteger(); break;
        case efString: String = field.AsInteger(); break;
        case efBloc: Bloc = field.AsInteger(); break;
        // Rows written before record numbers existed hold NULL there.
        case efRecordNumber: RecordNumber = ReadNullableInteger(column.Position, sql); break;
        case efFieldCount: break;
        }
    }
}

const QString& TEventLogRec::TextField(TEventField field) const
{
    static const QString none;
    switch (field) {
    case efDescription: return Description;
    case efPosition: return Position;
    case efItem: return Item;
    case efOldValue: return OldValue;
    case efNewValue: return NewValue;
    case efAlphaLabel: return AlphaLabel;
    default: return none;
    }
}

const QString& TEventLogRec::RpsName() const
{
    if (!FRpsNameMade) {
        FRpsName = TranslatedRpsName(RpsId);
        FRpsNameMade = true;
    }
    return FRpsName;
}

const QString& TEventLogRec::Details() const
{
    if (!FDetailsMade) {
        FDetails = ComposeDetails();
        FDetailsMade = true;
    }
    return FDetails;
}

QString TEventLogRec::StringBlocDetails(int shownType) const
{
    QString text = TranslateText(QStringLiteral("String")) + QLatin1Char(' ') + QString::number(String);
    if (shownType == kBlocAlarm)
        text += QLatin1Char(',') + TranslateText(QStringLiteral("Bloc")) + QLatin1Char(' ') + QString::number(Bloc);
    return text;
}

QString TEventLogRec::GetFieldText(int column) const
{
    for (const TEventTextColumn& text : FSpec->Texts)
        if (text.Column == column)
            return text.Translated ? TranslateText(TextField(text.Field)) : TextField(text.Field);
    const TFormatSettings& settings = GetFormatSettings();
    switch (column) {
    case 1:
        return DateTimeToQDateTime(TimeStamp).toString(settings.ShortDateFormat);
    case 2:
        return DateTimeToQDateTime(TimeStamp).toString(settings.LongTimeFormat);
    case 4:
        return TranslateText(UserId);
    case 5:
        return RpsName();
    case 7:
        return Has(efStateId) ? GetStateText(StateId) : QString();
    case 8:
        return Has(efInitiatedFrom) ? GetInitiatedFromText(InitiatedFrom) : QString();
    case 9:
        return Has(efAlarmNumber) ? QString::number(AlarmNumber) : QString();
    case 10:
        return Has(efPriorityId) ? GetPriorityText(PriorityId) : QString();
    case 39:
        return Has(efRecordNumber) ? GetDataSourceText(DataSourceOf(RecordNumber)) : QString();
    case 42:
        return NoteLine;
    case 56:
        return Has(efRecordNumber) ? RecordNumberText(RecordNumber) : QString();
    default:
        return {};
    }
}

int TEventLogRec::GetFieldInteger(int column) const
{
    const auto value = [this](TEventField field, int v) { return Has(field) ? v : 0; };
    switch (column) {
    case 5:
        return RpsId;
    case 6:
        return value(efEventType, FSpec->RawEventType ? EventType : ShownEventType());
    case 7:
        return value(efStateId, StateId);
    case 8:
        return value(efInitiatedFrom, InitiatedFrom);
    case 9:
        return value(efAlarmNumber, AlarmNumber);
    case 10:
        return value(efPriorityId, PriorityId);
    case 39:
        return value(efRecordNumber, DataSourceOf(RecordNumber));
    case 51:
        return value(efChannelNumber, ChannelNumber);
    case 55:
        return value(efString, String);
    case 56:
        return value(efRecordNumber, RecordNumber);
    case 92:
        return value(efBloc, Bloc);
    default:
        return 0;
    }
}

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
        if (!Has(efRecordNumber) || FSpec->RawDataSourceOrdinal)
            return GetFieldInteger(column);
        return rank(TLookupTable::DataSources);
    default:
        return GetFieldInteger(column);
    }
}

std::unique_ptr<TDataRecord> TEventLogRec::Clone() const
{
    std::unique_ptr<TEventLogRec> copy = CreateEmpty();
    copy->Assign(*this);
    return copy;
}

void TEventLogRec::Assign(const TDataRecord& source)
{
    TDataRecord::Assign(source);
    const auto* row = dynamic_cast<const TEventLogRec*>(&source);
    if (!row)
        return;
    EventId = row->EventId;
    NoteId = row->NoteId;
    TimeStamp = row->TimeStamp;
    RpsId = row->RpsId;
    UserId = row->UserId;
    EventType = row->EventType;
    StateId = row->StateId;
    AlarmNumber = row->AlarmNumber;
    PriorityId = row->PriorityId;
    InitiatedFrom = row->InitiatedFrom;
    Description = row->Description;
    Position = row->Position;
    Item = row->Item;
    OldValue = row->OldValue;
    NewValue = row->NewValue;
    AlphaLabel = row->AlphaLabel;
    ChannelState = row->ChannelState;
    ChannelNumber = row->ChannelNumber;
    ChannelType = row->ChannelType;
    SourceRpsId = row->SourceRpsId;
    GroupId = row->GroupId;
    String = row->String;
    Bloc = row->Bloc;
    RecordNumber = row->RecordNumber;
    // A row of another class keeps its own fields; the texts are made again.
    FRpsNameMade = false;
    FDetailsMade = false;
}

// ---- the row classes ----
//
// Each names the columns of its procedure's result row it reads and the text columns it shows of
// them; a default-made row has the same fields without values (the clones).

namespace {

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

const TEventRowSpec& SystemEventSpec()
{
    static const TEventRowSpec spec{{0, 1, 3, 4, 5, 6},
                                    {{efEventType, 2}, {efString, 8}, {efBloc, 9}, {efRecordNumber, 10}},
                                    {},
                                    true};
    return spec;
}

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

const TEventRowSpec& SystemAlarmSpec()
{
    static const TEventRowSpec spec{
        {0, 1, 2, 3, 8, 9},
        {{efStateId, 4}, {efAlarmNumber, 5}, {efPriorityId, 6}, {efDescription, 7, true}, {efRecordNumber, 11}},
        {{15, efDescription, true}}};
    return spec;
}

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
    static const TEventRowSpec spec{
        {0, 1, 3, 2, 7, 8},
        {{efStateId, 4}, {efInitiatedFrom, 5}, {efDescription, 6, true}, {efRecordNumber, 10}},
        {{15, efDescription, true}},
        false,
        true};
    return spec;
}

const TEventRowSpec& ConfigChangeSpec()
{
    static const TEventRowSpec spec{
        {0, 1, 3, 2, 8, 9},
        {{efInitiatedFrom, 4}, {efItem, 5, true}, {efOldValue, 6, true}, {efNewValue, 7, true}, {efRecordNumber, 11}},
        {{12, efItem, true}, {13, efOldValue, true}, {14, efNewValue, true}}};
    return spec;
}

const TEventRowSpec& RealtimeChangeSpec()
{
    static const TEventRowSpec spec{
        {0, 1, 3, 2, 7, 8},
        {{efItem, 4, true}, {efOldValue, 5, true}, {efNewValue, 6, true}, {efRecordNumber, 10}},
        {{54, efItem, true}, {13, efOldValue, true}, {14, efNewValue, true}}};
    return spec;
}

const TEventRowSpec& LoggedChannelChangeSpec()
{
    static const TEventRowSpec spec{
        {0, 1, 3, 2, 9, 10},
        {{efAlphaLabel, 4, true}, {efChannelState, 5}, {efChannelNumber, 6}, {efChannelType, 7}, {efSourceRpsId, 8}},
        {{49, efAlphaLabel, false}}};
    return spec;
}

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

#define OVD_EVENT_ROW_MAKERS(Name, Spec)              \
    Name::Name() : TEventLogRec(Spec()) {}            \
    Name::Name(TIBSQL& sql) : TEventLogRec(Spec(), sql) {}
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
        if (GroupId == 0)
            return RpsName();
        return RpsName() + QLatin1Char(',') + GetGroupNameList().GetGroupName(GroupId);
    case 6: {
        QString text;
        if (DischargeEventText(EventType, String, Bloc, text))
            return text;
        return GetEventTypeText(ShownEventType());
    }
    case 16:
        return Details();
    default:
        return TEventLogRec::GetFieldText(column);
    }
}

QString TAllEventRec::ComposeDetails() const
{
    const QString state = GetStateText(StateId);
    const QString initiated = GetInitiatedFromText(InitiatedFrom);
    const QString priority = GetPriorityText(PriorityId);
    const QString number = QString::number(AlarmNumber);
    QStringList parts;
    const int shown = ShownEventType();
    switch (shown) {
    case 5:
        parts = {state, number, priority, TranslateText(Description)};
        break;
    case 6:
        parts = {state, number, priority, Position, TranslateText(Description)};
        break;
    case 9:
        parts = {state, initiated, TranslateText(Description)};
        break;
    case 10:
        parts = {initiated, TrimRight(Item)};
        if (!OldValue.isEmpty() || !NewValue.isEmpty())
            parts << TrimRight(OldValue) << TrimRight(NewValue);
        break;
    case 19:
        parts = {TrimRight(AlphaLabel), LookupName(TLookupTable::ChannelStates, ChannelState),
                 QString::number(ChannelNumber), LookupName(TLookupTable::ChannelTypes, ChannelType),
                 TranslatedRpsName(SourceRpsId)};
        break;
    case 20:
        parts = {TrimRight(Item), TrimRight(OldValue), TrimRight(NewValue)};
        break;
    case kStringAlarm:
    case kBlocAlarm:
        parts = {state, number, priority, Description, StringBlocDetails(shown)};
        break;
    case kSummaryAlarm:
        parts = {state, NotApplicable(), priority};
        break;
    case 31:
        parts = {Description};
        break;
    default:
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
    if (DischargeEventText(EventType, String, Bloc, text))
        return text;
    return GetEventTypeText(EventType);
}

// All alarms.

QString TAllAlarmRec::GetFieldText(int column) const
{
    switch (column) {
    case 6:
        return GetEventTypeText(ShownEventType());
    case 9:
        return EventType == kSummaryAlarm ? NotApplicable() : QString::number(AlarmNumber);
    case 16:
        return Details();
    default:
        return TEventLogRec::GetFieldText(column);
    }
}

QString TAllAlarmRec::ComposeDetails() const
{
    const int shown = ShownEventType();
    switch (shown) {
    case 5:
        return TranslateText(Description);
    case 6:
        return TranslateText(Position) + QLatin1Char(',') + TranslateText(Description);
    case kStringAlarm:
    case kBlocAlarm:
        return Description + QLatin1Char(',') + StringBlocDetails(shown);
    default:
        return {};
    }
}

// Logged channel changes: no record number.

QString TLoggedChannelChangeRec::GetFieldText(int column) const
{
    switch (column) {
    case 50:
        return LookupName(TLookupTable::ChannelStates, ChannelState);
    case 51:
        return QString::number(ChannelNumber);
    case 52:
        return LookupName(TLookupTable::ChannelTypes, ChannelType);
    case 53:
        return Details();
    default:
        return TEventLogRec::GetFieldText(column);
    }
}

QString TLoggedChannelChangeRec::ComposeDetails() const
{
    return TranslatedRpsName(SourceRpsId);
}

// Morra string and bloc alarms.

QString TMorraStringBlocAlarmRec::GetFieldText(int column) const
{
    switch (column) {
    case 55:
        return QString::number(String);
    case 92:
        return Bloc == 0 ? QStringLiteral("-") : QString::number(Bloc);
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

const TEventLogQueryInfo* FindEventLogQueryInfo(int kind)
{
    const auto found = std::find_if(kEventLogQueries.begin(), kEventLogQueries.end(),
                                    [kind](const TEventLogQueryInfo& info) { return info.Kind == kind; });
    return found == kEventLogQueries.end() ? nullptr : &*found;
}

TEventLogQuery::TEventLogQuery(const TEventLogQueryInfo& info, HWND form) : TDataQuery(form), FInfo(info)
{
    Title = TranslateText(QString::fromLatin1(info.Title));
    QueryKind = info.Kind;
    ProcedureName = QString::fromLatin1(info.Procedure);
    if (info.StringBlocFilter)
        FFilter = std::make_unique<TStringBlocFilter>();
}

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
    FFilter->StringNumber = GetStringNumber();
    FFilter->BlocNumber = GetBlocNumber();
    FFilter->StringCount = GetStringCount();
    FFilter->BlocCount = GetBlocsPerString();
    return FFilter.get();
}

std::unique_ptr<TDataRecord> TEventLogQuery::Keep(std::unique_ptr<TEventLogRec> row)
{
    if (row->EventId > HighestId)
        HighestId = row->EventId;
    return row;
}

namespace {

const TEventLogQueryInfo& InfoOf(int kind)
{
    return *FindEventLogQueryInfo(kind);
}

}  // namespace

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
