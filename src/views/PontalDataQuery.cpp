#include "views/PontalDataQuery.h"

#include "app/browser/ViewServices.h"
#include "core/Translations.h"
#include "db/DBQueueItem.h"
#include "db/PontalDataReaderQI.h"
#include "db/facade/DBQueuer.h"
#include "views/DataQuery.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <malloc.h>
#include <algorithm>
#include <bit>
#include <cmath>
#include <deque>
#include <iterator>
#include <numeric>
#include <stdexcept>
#include <unordered_set>
#include <utility>

namespace ovd {

// ---- states ----

class TPontalDataQueryIdle : public TPontalDataQueryState {
public:
    using TPontalDataQueryState::TPontalDataQueryState;
    void Start() override;
    void Refresh() override;
    bool IsIdle() const override { return true; }
};

class TPontalDataQueryClear : public TPontalDataQueryState {
public:
    using TPontalDataQueryState::TPontalDataQueryState;
    void Enter() override;
};

namespace {
// A read queued with the reader thread: cancelled unless its results came.
void CancelRead(int& handle);
}  // namespace

// A state waiting for a read: starting again or stopping cancels it, and so does leaving the state
// while the read is out.
class TPontalDataQueryRead : public TPontalDataQueryState {
public:
    using TPontalDataQueryState::TPontalDataQueryState;
    ~TPontalDataQueryRead() override { CancelRead(Handle); }
    void Start() override;
    void Stop() override;
    // The read's results or error on the main thread, unless the read was left.
    virtual void Results(TDBQIReader& item) = 0;
    virtual void Failed() = 0;
    int Handle = -1;
};

class TPontalDataQueryUploadValues;

// The rows' read, queued right behind the configuration's: the reader thread goes on to the rows
// without waiting for the main thread to take the configuration. It belongs to the state that
// waits for the configuration, then to the one taking the rows; dropped, it is cancelled, and what
// the reader thread still posts finds it gone.
struct TPontalValuesRead {
    int Handle = -1;
    TPontalDataQueryUploadValues* Taker = nullptr;
    // Batches the taker has not had yet, in the order read: a main thread that fell behind the
    // reader takes them over several turns of the event loop (TakeTurn), not all at once.
    std::deque<TPontalDataBatch> Waiting;
    bool TakeQueued = false;

    ~TPontalValuesRead() { CancelRead(Handle); }
    // A batch was added to those waiting: the taker takes it now unless it took some in this turn.
    void Arrived();
    // Has the taker take the next waiting batch in the next turn, unless that is asked already.
    void QueueTake(const std::shared_ptr<TPontalValuesRead>& self);
};

class TPontalDataQueryUploadConfig : public TPontalDataQueryRead {
public:
    using TPontalDataQueryRead::TPontalDataQueryRead;
    void Enter() override;
    void Results(TDBQIReader& item) override;
    void Failed() override;

private:
    QStringList FNames;
    std::shared_ptr<TPontalValuesRead> FValues;
};

class TPontalDataQueryUploadValues : public TPontalDataQueryRead {
public:
    using TPontalDataQueryRead::TPontalDataQueryRead;
    ~TPontalDataQueryUploadValues() override
    {
        if (FValues)
            FValues->Taker = nullptr;
    }
    void Enter() override;
    void Results(TDBQIReader& item) override;
    void Failed() override;
    // The first waiting batch; the read's end once none waits and the read has ended.
    void TakeNext();

private:
    void Batch(TPontalDataBatch&& batch);
    void Ended();
    void NoRows();
    std::shared_ptr<TPontalValuesRead> FValues;
    bool FBatches = false;
    // The read's results or error came: the read ends once its batches are taken.
    bool FEnded = false;
};

class TPontalDataQueryComplete : public TPontalDataQueryState {
public:
    using TPontalDataQueryState::TPontalDataQueryState;
    void Enter() override;
};

namespace {

// The callbacks of a read reach the state that queued it while the query is in it.
std::pair<TDBQIErrorEvent, TDBQIDataEvent> ReadCallbacks(const std::shared_ptr<TPontalDataQuery*>& alive,
                                                         std::function<TPontalDataQueryRead*()> current)
{
    std::weak_ptr<TPontalDataQuery*> link = alive;
    auto reading = [link, current](const TDBQIReader& item) -> TPontalDataQueryRead* {
        const std::shared_ptr<TPontalDataQuery*> query = link.lock();
        if (!query || !*query)
            return nullptr;
        TPontalDataQueryRead* state = current();
        return state && state->Handle == static_cast<int>(item.Handle) ? state : nullptr;
    };
    return {[reading](TDBQIReader& item, const QString&) {
                if (TPontalDataQueryRead* state = reading(item)) {
                    state->Handle = -1;
                    state->Failed();
                }
            },
            [reading](TDBQIReader& item, TIBSQL&) {
                if (TPontalDataQueryRead* state = reading(item)) {
                    state->Handle = -1;
                    state->Results(item);
                }
            }};
}

}  // namespace

void TPontalDataQueryIdle::Start()
{
    Query.ChangeState<TPontalDataQueryClear>();
}

void TPontalDataQueryIdle::Refresh()
{
    Query.ChangeState<TPontalDataQueryUploadConfig>();
}

void TPontalDataQueryClear::Enter()
{
    Query.Batches.clear();
    Query.ConfigRecords.clear();
    Query.FConfigWaits = false;
    Query.ChangeState<TPontalDataQueryUploadConfig>();
}

namespace {
void CancelRead(int& handle)
{
    const int queued = std::exchange(handle, -1);
    if (queued < 0 || !GetDBQueuer().IsDatabaseReady())
        return;
    try {
        GetDBQueuer().CancelRead(static_cast<std::uint32_t>(queued));
    } catch (const Exception&) {
        // Already read: its results find the state gone.
    }
}
}  // namespace

void TPontalDataQueryRead::Start()
{
    CancelRead(Handle);
    Query.ChangeState<TPontalDataQueryClear>();
}

void TPontalDataQueryRead::Stop()
{
    CancelRead(Handle);
    Query.ChangeState<TPontalDataQueryIdle>();
}

void TPontalDataQueryUploadConfig::Enter()
{
    if (!GetDBQueuer().IsDatabaseReady()) {
        Query.ChangeState<TPontalDataQueryIdle>();
        return;
    }
    TPontalDataQuery& query = Query;
    auto [onError, onData] = ReadCallbacks(query.FAlive, [&query] { return dynamic_cast<TPontalDataQueryUploadConfig*>(query.State.get()); });
    Handle = GetDBQueuer().ReadPontalChannelConfig(query.PontalId, query.GroupNumber, std::move(onError), std::move(onData));
    if (Handle == -1) {
        Query.ChangeState<TPontalDataQueryIdle>();
        return;
    }
    FNames = query.LoggedChannelNames();
    if (FNames.isEmpty())
        return;
    auto [onValuesError, onValuesData] =
        ReadCallbacks(query.FAlive, [&query] { return dynamic_cast<TPontalDataQueryUploadValues*>(query.State.get()); });
    // Each batch goes to the main thread ahead of the read's results.
    FValues = std::make_shared<TPontalValuesRead>();
    std::weak_ptr<TPontalValuesRead> link = FValues;
    auto onBatch = [link](TPontalDataBatch&& batch) {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return;
        auto rows = std::make_shared<TPontalDataBatch>(std::move(batch));
        QMetaObject::invokeMethod(
            app,
            [link, rows] {
                const std::shared_ptr<TPontalValuesRead> read = link.lock();
                if (!read)
                    return;
                read->Waiting.push_back(std::move(*rows));
                read->Arrived();
            },
            Qt::QueuedConnection);
    };
    FValues->Handle = GetDBQueuer().ReadPontalData(query.PontalId, FNames, std::move(onValuesError), std::move(onValuesData),
                                                   query.CurrentRestriction(), query.LastEventId, std::move(onBatch));
}

void TPontalDataQueryUploadConfig::Results(TDBQIReader& item)
{
    auto& reader = static_cast<TPontalChannelConfigReaderQI&>(item);
    for (int i = 0; i < reader.GetCount(); ++i) {
        std::unique_ptr<TPontalChannelConfigRecord> record = reader.TakeRecord(i);
        if (record && FNames.contains(record->ChannelFieldName))
            Query.ConfigRecords.push_back(std::move(record));
    }
    // With rows on their way, the columns come with the first of them (or with the read's end):
    // the list is painted once with both, not first empty under its new headings.
    Query.FConfigWaits = FValues != nullptr;
    if (!Query.FConfigWaits)
        TPontalDataQuery::Fire(Query.OnConfig);
    Query.FValuesRead = std::move(FValues);
    Query.ChangeState<TPontalDataQueryUploadValues>();
}

void TPontalDataQueryUploadConfig::Failed()
{
    Query.ChangeState<TPontalDataQueryIdle>();
}

void TPontalDataQueryUploadValues::Enter()
{
    FValues = std::move(Query.FValuesRead);
    if (!FValues || FValues->Handle == -1) {
        NoRows();
        return;
    }
    Handle = std::exchange(FValues->Handle, -1);
    FValues->Taker = this;
    if (!FValues->Waiting.empty())
        TakeNext();
}

void TPontalValuesRead::Arrived()
{
    // A batch taken in this turn has queued the next turn's take already.
    if (Taker && !TakeQueued)
        Taker->TakeNext();
}

void TPontalValuesRead::QueueTake(const std::shared_ptr<TPontalValuesRead>& self)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (TakeQueued || !app)
        return;
    TakeQueued = true;
    // Queued from the main thread, it runs in the next turn of the event loop, with the timers
    // and input due by then.
    std::weak_ptr<TPontalValuesRead> link = self;
    QMetaObject::invokeMethod(
        app,
        [link] {
            const std::shared_ptr<TPontalValuesRead> read = link.lock();
            if (!read)
                return;
            read->TakeQueued = false;
            if (read->Taker && !read->Waiting.empty())
                read->Taker->TakeNext();
        },
        Qt::QueuedConnection);
}

void TPontalDataQueryUploadValues::TakeNext()
{
    // The read and its batches go with this state: kept while the handlers run, which may leave it.
    const std::shared_ptr<TPontalValuesRead> values = FValues;
    QElapsedTimer turn;
    turn.start();
    do {
        TPontalDataBatch batch = std::move(values->Waiting.front());
        values->Waiting.pop_front();
        Batch(std::move(batch));
        if (values->Taker != this || Query.State.get() != this)
            return;
    } while (!values->Waiting.empty() && turn.elapsed() < TPontalDataQuery::TakeTurn.count());
    // Whatever comes in the rest of this turn waits for the next.
    values->QueueTake(values);
    if (values->Waiting.empty() && FEnded)
        NoRows();
}

void TPontalDataQueryUploadValues::Batch(TPontalDataBatch&& batch)
{
    if (Query.State.get() != this || (Handle == -1 && !FEnded))
        return;
    Query.ConfigArrived();
    // The rows come in no particular order: the next refresh starts above the highest seen.
    for (const std::int32_t eventId : batch.EventIds)
        Query.LastEventId = std::max(Query.LastEventId, int(eventId));
    Query.Batches.push_back(std::move(batch));
    FBatches = true;
    TPontalDataQuery::Fire(Query.OnRecords);
}

void TPontalDataQueryUploadValues::Results(TDBQIReader&)
{
    Ended();
}

void TPontalDataQueryUploadValues::Failed()
{
    Ended();
}

void TPontalDataQueryUploadValues::Ended()
{
    // The batches that came before the end are taken first, each in a turn of its own.
    FEnded = true;
    if (!FValues || FValues->Waiting.empty())
        NoRows();
}

void TPontalDataQueryUploadValues::NoRows()
{
    Query.ConfigArrived();
    if (!FBatches)
        TPontalDataQuery::Fire(Query.OnRecords);
    Query.ChangeState<TPontalDataQueryComplete>();
}

void TPontalDataQueryComplete::Enter()
{
    TPontalDataQuery::Fire(Query.OnComplete);
    Query.ChangeState<TPontalDataQueryIdle>();
}

// ---- TPontalDataQuery ----

TPontalDataQuery::TPontalDataQuery(TPontalGroupChannelNames channelNames)
    : ChannelNames(std::move(channelNames)),
      State(std::make_unique<TPontalDataQueryIdle>(*this)),
      FAlive(std::make_shared<TPontalDataQuery*>(this))
{
}

TPontalDataQuery::~TPontalDataQuery()
{
    *FAlive = nullptr;
    OnRecords = nullptr;
    OnConfig = nullptr;
    OnComplete = nullptr;
    State.reset();
}

template <class TState>
void TPontalDataQuery::ChangeState()
{
    auto next = std::make_unique<TState>(*this);
    TState* entered = next.get();
    ++FChanging;
    FLeftStates.push_back(std::move(State));
    State = std::move(next);
    entered->Enter();
    if (--FChanging == 0)
        FLeftStates.clear();
}

void TPontalDataQuery::Query(int pontalId, int groupNumber, const TRestrictionState* restriction)
{
    PontalId = pontalId;
    GroupNumber = groupNumber;
    Restriction = restriction;
    LastEventId = 0;
    State->Start();
}

void TPontalDataQuery::Refresh(const TRestrictionState* restriction)
{
    Restriction = restriction;
    State->Refresh();
}

void TPontalDataQuery::Stop()
{
    State->Stop();
}

bool TPontalDataQuery::IsIdle() const
{
    return State->IsIdle() || dynamic_cast<const TPontalDataQueryComplete*>(State.get());
}

std::unique_ptr<TPontalChannelConfigRecord> TPontalDataQuery::TakeConfigRecord(int index)
{
    if (index < 0 || index >= GetConfigRecordCount())
        return nullptr;
    return std::move(ConfigRecords[std::size_t(index)]);
}

void TPontalDataQuery::ConfigArrived()
{
    if (std::exchange(FConfigWaits, false))
        Fire(OnConfig);
}

QStringList TPontalDataQuery::LoggedChannelNames() const
{
    return ChannelNames ? ChannelNames(PontalId, GroupNumber) : QStringList();
}

TDateRestriction TPontalDataQuery::CurrentRestriction() const
{
    return Restriction ? ToDateRestriction(*Restriction) : TDateRestriction{.Kind = TDateRestriction::rkNone};
}

void TPontalDataQuery::Fire(const TEvent& event)
{
    if (const TEvent handler = event)
        handler();
}

// ---- TPontalDataManager ----

double TPontalDataManager::TSortRule::Value(const TPontalRowStore::TCell& cell) const
{
    using TCell = TPontalRowStore::TCell;
    const bool integerKind = ChannelKind == TPontalDataReadField::dkInteger;
    if (Text) {
        if (cell.State == TCell::csAbsent)
            return AbsentRank;
        if (cell.State == TCell::csNull)
            return NullRank;
        const int integer = integerKind ? std::bit_cast<std::int32_t>(cell.Bits) : static_cast<int>(std::bit_cast<float>(cell.Bits));
        const std::int64_t at = std::int64_t(integer) - kFirstRanked;
        return at >= 0 && at < std::int64_t(Ranks.size()) ? Ranks[std::size_t(at)] : OtherRank;
    }
    if (cell.State != TCell::csValue)
        return 0;
    // As the cells sort: a real of an integer column, or an integer of a real one, as 0.
    if (Integer)
        return integerKind ? double(std::bit_cast<std::int32_t>(cell.Bits)) : 0.0;
    const float real = std::bit_cast<float>(cell.Bits);
    return !integerKind && std::isfinite(real) ? double(real) : 0.0;
}

// A sort of many rows, made on the reader thread from a copy of what it needs: the rows' ids (and
// stamps, for a sort on them), the channels each row's read asked for, and the rules. Its read
// brings each sorted channel of every row again, in EventID order, which the rows' ids follow.
// What it makes is made there too, for the main thread to take as it is.
struct TPontalDataManager::TSortJob {
    TChunked<std::int32_t> Ids;
    std::vector<TDateTime> Stamps;
    std::vector<TPontalRowStore::TSegment> Segments;
    std::vector<TSortRule> Rules;
    QStringList Columns;
    // Each channel rule's values, by row (none for the stamp's rules), and the order.
    std::vector<TChunked<double>> Values;
    std::vector<std::uint32_t> Order;
    // The order as the list keeps it, made here rather than on the main thread.
    TChunked<std::uint32_t> Sorted;
    std::size_t NextRow = 0;
    int Handle = -1;
    // The manager waiting for the sort, on the main thread; null once it no longer does.
    TPontalDataManager* Owner = nullptr;

    void Prepare()
    {
        if (!Values.empty())
            return;
        Values.resize(Rules.size());
        for (std::size_t k = 0; k < Rules.size(); ++k) {
            if (Rules[k].Channel < 0)
                continue;
            Values[k].resize(Ids.size());
            const double absent = Rules[k].Value({});
            for (std::size_t row = 0; row < Ids.size(); ++row)
                Values[k][row] = absent;
        }
    }
    bool Asked(std::uint32_t row, int channel) const
    {
        const auto after = std::upper_bound(Segments.begin(), Segments.end(), row,
                                            [](std::uint32_t r, const TPontalRowStore::TSegment& segment) { return r < segment.FirstRow; });
        const std::vector<bool>& asked = (after - 1)->Channels;
        return std::size_t(channel) < asked.size() && asked[std::size_t(channel)];
    }
    // The batch's rows, in EventID order as the job's are.
    void Take(const TPontalDataBatch& batch)
    {
        Prepare();
        std::vector<int> columns(Rules.size(), -1);
        for (std::size_t k = 0; k < Rules.size(); ++k)
            for (qsizetype c = 0; c < batch.ColumnNames.size(); ++c)
                if (Rules[k].Channel >= 0 && batch.ColumnKinds[std::size_t(c)] == Rules[k].ChannelKind
                    && batch.ColumnNames[c].compare(Rules[k].ChannelName, Qt::CaseInsensitive) == 0)
                    columns[k] = static_cast<int>(c);
        for (std::size_t at = 0; at < batch.RowCount(); ++at) {
            while (NextRow < Ids.size() && Ids[NextRow] < batch.EventIds[at])
                ++NextRow;
            if (NextRow == Ids.size())
                return;
            if (Ids[NextRow] != batch.EventIds[at])
                continue;
            const auto row = static_cast<std::uint32_t>(NextRow);
            for (std::size_t k = 0; k < Rules.size(); ++k)
                if (Rules[k].Channel >= 0 && Asked(row, Rules[k].Channel))
                    Values[k][row] = Rules[k].Value(TPontalRowStore::CellOf(batch, at, columns[k]));
        }
    }
    double Value(std::size_t k, std::uint32_t row) const
    {
        const TSortRule& rule = Rules[k];
        if (rule.Channel >= 0)
            return Values[k][row];
        return rule.Integer ? std::floor(Stamps[row]) : Stamps[row];
    }
    void Sort()
    {
        Prepare();
        Order.resize(Ids.size());
        std::iota(Order.begin(), Order.end(), 0u);
        std::stable_sort(Order.begin(), Order.end(), [this](std::uint32_t a, std::uint32_t b) {
            for (std::size_t k = 0; k < Rules.size(); ++k) {
                const double x = Value(k, a);
                const double y = Value(k, b);
                if (x != y)
                    return (x < y) != Rules[k].Descending;
            }
            return false;
        });
        Sorted.clear();
        Sorted.append(Order.begin(), Order.end());
        std::vector<std::uint32_t>().swap(Order);
    }
};

TPontalDataManager::TPontalDataManager(TPontalGroupChannelNames channelNames) : FQuery(std::move(channelNames))
{
    FQuery.OnConfig = [this] { ConfigArrived(); };
    FQuery.OnRecords = [this] { RecordsArrived(); };
    FQuery.OnComplete = [this] {
        // A long read leaves the heap riddled with the blocks of its batches and merges; their
        // pages go back to the system rather than staying with the program.
        if (std::exchange(FReadRows, 0) > kTrimAfterRows)
            malloc_trim(0);
        TPontalDataQuery::Fire(OnComplete);
    };
}

TPontalDataManager::~TPontalDataManager()
{
    FQuery.OnConfig = nullptr;
    FQuery.OnRecords = nullptr;
    FQuery.OnComplete = nullptr;
    Stop();
    ClearRecords();
}

void TPontalDataManager::Start(int pontalId, int groupNumber, const TRestrictionState* restriction)
{
    ClearRecords();
    FQuery.Query(pontalId, groupNumber, restriction);
}

void TPontalDataManager::Stop()
{
    CancelSort();
    FQuery.Stop();
}

TColumnDef* TPontalDataManager::FindColumn(const QString& key) const
{
    const auto found = FColumns.find(key);
    return found == FColumns.end() ? nullptr : found->second.get();
}

const TPontalChannelConfigRecord* TPontalDataManager::FindConfig(const QString& fieldName) const
{
    const auto found = FConfigs.find(fieldName);
    return found == FConfigs.end() ? nullptr : found->second.get();
}

void TPontalDataManager::ClearRecords()
{
    CancelSort();
    FSorted.clear();
    for (TSortKey& key : FSortKeys)
        key.Values.clear();
    FRows.Clear();
    FConfigs.clear();
    FWindowFirst = 0;
    FWindowEnd = kWindowRows;
    ++FGeneration;
}

void TPontalDataManager::ConfigArrived()
{
    for (int i = 0; i < FQuery.GetConfigRecordCount(); ++i) {
        std::unique_ptr<TPontalChannelConfigRecord> record = FQuery.TakeConfigRecord(i);
        if (!record)
            continue;
        if (auto known = FConfigs.find(record->ChannelFieldName); known != FConfigs.end())
            known->second->SetDescription(record->AlphaLabel, record->Precision, record->Units);
        else
            FConfigs.emplace(record->ChannelFieldName, std::move(record));
    }
    UpdateColumns();
}

void TPontalDataManager::UpdateColumns()
{
    bool changed = false;
    if (FConfigs.empty()) {
        changed = !FColumns.empty() || !FVisible.empty();
        FVisible.clear();
        FSortColumns.clear();
        FColumns.clear();
    } else {
        std::map<QString, std::unique_ptr<TColumnDef>> columns;
        const auto take = [&](const QString& key, const QString& caption, TColumnSortKind sortKind) {
            auto known = FColumns.extract(key);
            if (known.empty()) {
                auto column = std::make_unique<TColumnDef>();
                column->Key = key;
                column->SortKind = sortKind;
                column->State.Caption = caption;
                columns.emplace(key, std::move(column));
                changed = true;
                return;
            }
            if (known.mapped()->State.Caption != caption) {
                // A new label or unit: the heading and the visible order follow it.
                known.mapped()->State.Caption = caption;
                changed = true;
            }
            columns.insert(std::move(known));
        };
        take(kDateFieldKey, TranslateText(QStringLiteral("Date")), skFloat);
        take(kTimeFieldKey, TranslateText(QStringLiteral("Time")), skFloat);
        for (const auto& [name, config] : FConfigs)
            take(name, ChannelColumnCaption(*config), ChannelTypeStoresFloat(config->ChannelTypeID) ? skFloat : skText);
        changed = changed || !FColumns.empty();
        FColumns = std::move(columns);
    }
    if (!changed)
        return;
    RebuildVisibleOrder();
    Resort();
    TPontalDataQuery::Fire(OnColumnsChanged);
}

void TPontalDataManager::RebuildVisibleOrder()
{
    FVisible.clear();
    std::vector<TColumnDef*> channels;
    for (const auto& [key, column] : FColumns) {
        if (key == kDateFieldKey || key == kTimeFieldKey || key == kNoteFieldKey)
            continue;
        channels.push_back(column.get());
    }
    std::stable_sort(channels.begin(), channels.end(), [](const TColumnDef* a, const TColumnDef* b) {
        return a->State.Caption.compare(b->State.Caption, Qt::CaseInsensitive) < 0;
    });
    for (const QString& key : {kDateFieldKey, kTimeFieldKey})
        if (TColumnDef* column = FindColumn(key))
            FVisible.push_back(column);
    FVisible.insert(FVisible.end(), channels.begin(), channels.end());
}

void TPontalDataManager::RecordsArrived()
{
    for (TPontalDataBatch& batch : FQuery.TakeBatches()) {
        const std::uint32_t first = FRows.Add(batch);
        const std::uint32_t count = FRows.RowCount() - first;
        if (count == 0)
            continue;
        FReadRows += count;
        // The batch's values give the new rows' sort values; those of the rows that land in the
        // window are held.
        const std::vector<int> columns = FRows.ColumnsOf(batch);
        for (TSortKey& key : FSortKeys) {
            if (key.Rule.Channel < 0)
                continue;
            key.Values.resize(FRows.RowCount());
            const int column = columns[std::size_t(key.Rule.Channel)];
            FRows.ForEachAdded(batch, first, [&](std::size_t at, std::uint32_t row) {
                key.Values[row] = key.Rule.Value(TPontalRowStore::CellOf(batch, at, column));
            });
        }
        std::vector<std::uint32_t> added(count);
        std::iota(added.begin(), added.end(), first);
        Place(std::move(added));
        std::vector<bool> shown(count, false);
        for (int at = std::max(0, FWindowFirst); at < std::min(FWindowEnd, GetRecordCount()); ++at)
            if (const std::uint32_t row = FSorted[std::size_t(at)]; row >= first)
                shown[row - first] = true;
        FRows.KeepValues(batch, first, [&](std::uint32_t row) { return shown[row - first]; });
        batch = {};
    }
    TrimValues();
    // A sort column of a channel the rows brought for the first time sorts them from now on.
    const bool newChannel = std::any_of(FSortColumns.begin(), FSortColumns.end(), [this](const TColumnDef* column) {
        const bool stamp = column->Key == kDateFieldKey || column->Key == kTimeFieldKey;
        return !stamp && FRows.ChannelOf(column->Key) >= 0
               && std::none_of(FSortKeys.begin(), FSortKeys.end(),
                               [&](const TSortKey& key) { return key.Rule.ChannelName == column->Key; });
    });
    if (newChannel)
        Resort();
    TPontalDataQuery::Fire(OnRecordsAdded);
}

void TPontalDataManager::Place(std::vector<std::uint32_t> rows)
{
    // While a sort runs the rows keep the order they have, and new ones follow them.
    if (FSortJob || FSortKeys.empty()) {
        FSorted.append(rows.begin(), rows.end());
        return;
    }
    SortIndexes(rows);
    if (rows.empty())
        return;
    // Rows in the list's order go after those shown; else they are merged in, after the rows they
    // equal.
    const std::size_t held = FSorted.size();
    if (held == 0 || Compare(rows.front(), FSorted[held - 1]) >= 0) {
        FSorted.append(rows.begin(), rows.end());
        return;
    }
    // A new row goes before the held ones only where it sorts before them.
    TChunked<std::uint32_t> merged;
    merged.resize(held + rows.size());
    std::size_t from = 0;
    std::size_t added = 0;
    for (std::size_t at = 0; at < merged.size(); ++at) {
        if (added < rows.size() && (from == held || Compare(rows[added], FSorted[from]) < 0))
            merged[at] = rows[added++];
        else
            merged[at] = FSorted[from++];
    }
    FSorted = std::move(merged);
}

void TPontalDataManager::RebuildSortColumns()
{
    FSortColumns.clear();
    for (const auto& [key, column] : FColumns)
        if (column->State.GetSortPosition() != 0)
            FSortColumns.push_back(column.get());
    std::stable_sort(FSortColumns.begin(), FSortColumns.end(), [](const TColumnDef* a, const TColumnDef* b) {
        return a->State.GetSortPosition() < b->State.GetSortPosition();
    });
}

void TPontalDataManager::BuildSortKeys()
{
    FSortKeys.clear();
    for (const TColumnDef* column : FSortColumns) {
        TSortKey key;
        TSortRule& rule = key.Rule;
        rule.Descending = column->State.GetSortDirection() == TColumnState::sdDescending;
        rule.Integer = column->SortKind == skInteger;
        if (column->Key == kDateFieldKey || column->Key == kTimeFieldKey) {
            FSortKeys.push_back(std::move(key));
            continue;
        }
        rule.Channel = FRows.ChannelOf(column->Key);
        // No row has the column: every row has the value of a missing field.
        if (rule.Channel < 0)
            continue;
        rule.ChannelName = FRows.ChannelName(rule.Channel);
        rule.ChannelKind = FRows.ChannelKind(rule.Channel);
        rule.Text = column->SortKind == skText;
        if (rule.Text) {
            // The texts a value can show: those of the integers the channel types name, one of any
            // other integer, of NULL, and of a row without the field (empty). Ranked by the locale's
            // order; texts are equal only when identical.
            const TPontalChannelConfigRecord* config = FindConfig(column->Key);
            const auto text = [&](bool null, int integer) {
                TPontalDataReadField field;
                field.ColumnName = rule.ChannelName;
                field.Kind = TPontalDataReadField::dkInteger;
                field.Null = null;
                field.IntegerValue = integer;
                return TChannelDataField(field, config).Text();
            };
            constexpr int kRanked = 202;
            constexpr int kOther = 100000;
            std::vector<QString> texts{QString(), text(true, 0), text(false, kOther)};
            for (int i = 0; i < kRanked; ++i)
                texts.push_back(text(false, TSortRule::kFirstRanked + i));
            std::vector<std::size_t> order(texts.size());
            std::iota(order.begin(), order.end(), std::size_t(0));
            std::sort(order.begin(), order.end(), [&texts](std::size_t a, std::size_t b) {
                const int c = QString::localeAwareCompare(texts[a], texts[b]);
                return c != 0 ? c < 0 : texts[a].compare(texts[b]) < 0;
            });
            std::vector<double> ranks(texts.size(), 0);
            double rank = 0;
            for (std::size_t i = 0; i < order.size(); ++i) {
                if (i > 0 && texts[order[i]] != texts[order[i - 1]])
                    ++rank;
                ranks[order[i]] = rank;
            }
            rule.AbsentRank = ranks[0];
            rule.NullRank = ranks[1];
            rule.OtherRank = ranks[2];
            rule.Ranks.assign(ranks.begin() + 3, ranks.end());
        }
        FSortKeys.push_back(std::move(key));
    }
}

double TPontalDataManager::SortValue(const TSortKey& key, std::uint32_t row) const
{
    if (key.Rule.Channel < 0)
        return key.Rule.Integer ? std::floor(FRows.Stamp(row)) : FRows.Stamp(row);
    return key.Values[row];
}

int TPontalDataManager::Compare(std::uint32_t a, std::uint32_t b) const
{
    for (const TSortKey& key : FSortKeys) {
        const double x = SortValue(key, a);
        const double y = SortValue(key, b);
        if (x != y)
            return (x < y) != key.Rule.Descending ? -1 : 1;
    }
    return 0;
}

void TPontalDataManager::SortIndexes(std::vector<std::uint32_t>& rows) const
{
    if (FSortKeys.empty() || rows.size() < 2)
        return;
    if (FSortKeys.size() > 1) {
        std::stable_sort(rows.begin(), rows.end(), [this](std::uint32_t a, std::uint32_t b) { return Compare(a, b) < 0; });
        return;
    }
    // One column, the common case: its values read once, side by side with the rows.
    const TSortKey& key = FSortKeys.front();
    std::vector<std::pair<double, std::uint32_t>> keyed;
    keyed.reserve(rows.size());
    for (const std::uint32_t row : rows)
        keyed.emplace_back(key.Rule.Descending ? -SortValue(key, row) : SortValue(key, row), row);
    // Rows logged one after another come in the order of their time stamps.
    if (std::is_sorted(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; }))
        return;
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = keyed[i].second;
}

void TPontalDataManager::CancelSort()
{
    if (!FSortJob)
        return;
    int handle = std::exchange(FSortJob->Handle, -1);
    FSortJob->Owner = nullptr;
    FSortJob.reset();
    CancelRead(handle);
}

void TPontalDataManager::Resort()
{
    RebuildSortColumns();
    CancelSort();
    BuildSortKeys();
    const std::uint32_t rows = FRows.RowCount();
    if (FSortColumns.empty() || rows == 0)
        return;
    bool channels = false;
    for (const TSortKey& key : FSortKeys)
        channels = channels || key.Rule.Channel >= 0;
    // From the order of arrival: rows equal in every sort column keep it. Rows logged one after
    // another, sorted by their stamps alone, are in order already, or in its reverse.
    if (!channels) {
        std::vector<std::uint32_t> arrival(rows);
        std::iota(arrival.begin(), arrival.end(), 0u);
        const auto before = [this](std::uint32_t a, std::uint32_t b) { return Compare(a, b) < 0; };
        if (std::is_sorted(arrival.begin(), arrival.end(), before)) {
            FSorted.clear();
            FSorted.append(arrival.begin(), arrival.end());
            return;
        }
        // Reversed, but only where no two rows are equal: equal ones keep the order of arrival.
        bool reversed = true;
        for (std::uint32_t row = 1; row < rows && reversed; ++row)
            reversed = Compare(row, row - 1) < 0;
        if (reversed) {
            FSorted.clear();
            FSorted.append(arrival.rbegin(), arrival.rend());
            return;
        }
    }
    auto job = std::make_shared<TSortJob>();
    job->Ids = FRows.EventIds();
    job->Segments = FRows.Segments();
    for (const TSortKey& key : FSortKeys) {
        job->Rules.push_back(key.Rule);
        if (key.Rule.Channel >= 0 && !job->Columns.contains(key.Rule.ChannelName))
            job->Columns << key.Rule.ChannelName;
    }
    if (std::any_of(FSortKeys.begin(), FSortKeys.end(), [](const TSortKey& key) { return key.Rule.Channel < 0; })) {
        job->Stamps.resize(rows);
        for (std::uint32_t row = 0; row < rows; ++row)
            job->Stamps[row] = FRows.Stamp(row);
    }
    const int pontal = FQuery.GetPontalId();
    // A short list is read and sorted at once; a long one on the reader thread.
    if (rows <= kSortHereRows) {
        if (channels)
            job->Take(GetDBQueuer().ReadPontalColumns(pontal, job->Columns, job->Ids[0], job->Ids[rows - 1]));
        job->Sort();
        TakeSort(*job);
        return;
    }
    FSortJob = job;
    job->Owner = this;
    std::weak_ptr<TSortJob> current = job;
    const auto ended = [current] {
        const std::shared_ptr<TSortJob> job = current.lock();
        if (!job || !job->Owner)
            return;
        TPontalDataManager& owner = *std::exchange(job->Owner, nullptr);
        owner.FSortJob.reset();
        owner.TakeSort(*job);
        TPontalDataQuery::Fire(owner.OnRecordsAdded);
    };
    job->Handle = GetDBQueuer().ReadPontalColumns(
        pontal, job->Columns, job->Ids[0], job->Ids[rows - 1], [job](TPontalDataBatch&& batch) { job->Take(batch); },
        [job] { job->Sort(); }, [ended](TDBQIReader&, const QString&) { ended(); }, [ended](TDBQIReader&, TIBSQL&) { ended(); });
    if (job->Handle == -1) {
        job->Owner = nullptr;
        FSortJob.reset();
    }
}

void TPontalDataManager::TakeSort(TSortJob& job)
{
    // A failed read leaves no order: the rows keep theirs.
    if (job.Sorted.size() != job.Ids.size())
        return;
    const auto rows = static_cast<std::uint32_t>(job.Ids.size());
    for (std::size_t k = 0; k < FSortKeys.size() && k < job.Values.size(); ++k) {
        if (FSortKeys[k].Rule.Channel < 0)
            continue;
        // The rows that came while it ran have their values already.
        TChunked<double> values = std::move(job.Values[k]);
        TChunked<double>& held = FSortKeys[k].Values;
        values.resize(std::max<std::size_t>(held.size(), rows));
        for (std::size_t row = rows; row < held.size(); ++row)
            values[row] = held[row];
        held = std::move(values);
    }
    // The rows that came while it ran follow in their places.
    std::vector<std::uint32_t> later(FRows.RowCount() - rows);
    std::iota(later.begin(), later.end(), rows);
    FSorted = std::move(job.Sorted);
    Place(std::move(later));
}

std::unique_ptr<TDisplayField> TPontalDataManager::Field(int index, std::uint32_t row, const QString& key) const
{
    if (key == kDateFieldKey)
        return std::make_unique<TDateField>(FRows.Stamp(row));
    if (key == kTimeFieldKey)
        return std::make_unique<TTimeField>(FRows.Stamp(row));
    const int channel = FRows.ChannelOf(key);
    if (channel < 0 || !FRows.HasChannel(row, channel))
        return nullptr;
    const TPontalRowStore::TCell* cell = Cell(index, row, channel);
    if (!cell || cell->State == TPontalRowStore::TCell::csAbsent)
        return nullptr;
    // The field holds the value it shows.
    struct TValue {
        TPontalDataReadField Value;
    };
    class TOwnedField : private TValue, public TChannelDataField {
    public:
        TOwnedField(TPontalDataReadField value, const TPontalChannelConfigRecord* config)
            : TValue{std::move(value)}, TChannelDataField(TValue::Value, config)
        {
        }
    };
    const TPontalDataValue value{cell->Bits, cell->State == TPontalRowStore::TCell::csNull};
    return std::make_unique<TOwnedField>(value.Field(FRows.ChannelName(channel), FRows.ChannelKind(channel)), FindConfig(key));
}

const TPontalRowStore::TCell* TPontalDataManager::Cell(int index, std::uint32_t row, int channel) const
{
    if (const TPontalRowStore::TCell* held = FRows.Cached(row, channel))
        return held;
    if (index < 0)
        return nullptr;
    ReadWindow(index);
    return FRows.Cached(row, channel);
}

void TPontalDataManager::ReadWindow(int index) const
{
    // Mostly read forwards, as a list scrolls down and an export writes.
    const int first = std::max(0, index - kWindowRows / 4);
    const int end = std::min(GetRecordCount(), first + kWindowRows);
    std::vector<std::int32_t> ids;
    for (int at = first; at < end; ++at) {
        const std::uint32_t row = FSorted[std::size_t(at)];
        if (!FRows.Cached(row, 0))
            ids.push_back(FRows.EventId(row));
    }
    std::vector<std::int32_t> asked = ids;
    FRows.KeepValues(GetDBQueuer().ReadPontalRows(FQuery.GetPontalId(), std::move(ids)));
    // A row gone from the table (or a read that failed) is not asked for again at every paint.
    for (const std::int32_t id : asked)
        if (const std::uint32_t row = FRows.RowOf(id); row != TPontalRowStore::kNoRow && !FRows.Cached(row, 0))
            FRows.KeepNone(row);
    FWindowFirst = first;
    FWindowEnd = end;
    TrimValues();
}

void TPontalDataManager::TrimValues() const
{
    if (FRows.HeldValueRows() <= kHeldValueRows)
        return;
    std::unordered_set<std::uint32_t> near;
    for (int at = std::max(0, FWindowFirst - kWindowRows); at < std::min(GetRecordCount(), FWindowEnd + kWindowRows); ++at)
        near.insert(FSorted[std::size_t(at)]);
    FRows.DropValues([&near](std::uint32_t row) { return near.contains(row); });
}

TPontalRow TPontalDataManager::GetRecord(int index) const
{
    if (index < 0 || index >= GetRecordCount())
        throw std::out_of_range("TPontalDataManager::GetRecord");
    return {*this, FSorted[std::size_t(index)], index};
}

bool TPontalDataManager::CellText(int index, const QString& key, QString& text) const
{
    if (index < 0 || index >= GetRecordCount())
        return false;
    const std::uint32_t row = FSorted[std::size_t(index)];
    const auto stamp = [&](auto field) {
        field.GetText(text);
        return true;
    };
    if (key == kDateFieldKey)
        return stamp(TDateField(FRows.Stamp(row)));
    if (key == kTimeFieldKey)
        return stamp(TTimeField(FRows.Stamp(row)));
    const int channel = FRows.ChannelOf(key);
    if (channel < 0 || !FRows.HasChannel(row, channel))
        return false;
    const TPontalRowStore::TCell* cell = Cell(index, row, channel);
    if (!cell || cell->State == TPontalRowStore::TCell::csAbsent)
        return false;
    const TPontalDataValue value{cell->Bits, cell->State == TPontalRowStore::TCell::csNull};
    TChannelDataField(value.Field(FRows.ChannelName(channel), FRows.ChannelKind(channel)), FindConfig(key)).GetText(text);
    return true;
}

void TPontalDataManager::GetSortDescription(QString& text) const
{
    text.clear();
    for (const TColumnDef* column : FSortColumns) {
        text += column->Key == kDateFieldKey || column->Key == kTimeFieldKey ? TranslateText(QStringLiteral("Date and Time"))
                                                                            : column->State.Caption;
        text += column->State.GetSortDirection() == TColumnState::sdDescending
                    ? QStringLiteral(" (") + TranslateText(QStringLiteral("reverse order")) + QStringLiteral(") ")
                    : QStringLiteral(" ");
    }
}

// ---- TPontalRow ----

int TPontalRow::EventID() const
{
    return FManager.FRows.EventId(FRow);
}

const QString& TPontalRow::TableName() const
{
    return FManager.FRows.TableName();
}

std::unique_ptr<TDisplayField> TPontalRow::FindField(const QString& key) const
{
    return FManager.Field(FIndex, FRow, key);
}

}  // namespace ovd
