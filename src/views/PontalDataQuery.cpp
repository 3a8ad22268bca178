#include "views/PontalDataQuery.h"

#include "app/browser/ViewServices.h"
#include "core/Translations.h"
#include "db/DBQueueItem.h"
#include "db/PontalDataReaderQI.h"
#include "db/facade/DBQueuer.h"
#include "views/DataQuery.h"

#include <QCoreApplication>
#include <malloc.h>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <numeric>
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
    // Batches that came before the configuration was taken.
    std::vector<TPontalDataBatch> Waiting;

    ~TPontalValuesRead() { CancelRead(Handle); }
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
    void Enter() override;
    void Results(TDBQIReader& item) override;
    void Failed() override;
    void Batch(TPontalDataBatch&& batch);

private:
    void NoRows();
    std::shared_ptr<TPontalValuesRead> FValues;
    bool FBatches = false;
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
                if (read->Taker)
                    read->Taker->Batch(std::move(*rows));
                else
                    read->Waiting.push_back(std::move(*rows));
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
    for (TPontalDataBatch& batch : std::exchange(FValues->Waiting, {}))
        Batch(std::move(batch));
}

void TPontalDataQueryUploadValues::Batch(TPontalDataBatch&& batch)
{
    if (Query.State.get() != this || Handle == -1)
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
    NoRows();
}

void TPontalDataQueryUploadValues::Failed()
{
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
    FQuery.Stop();
    ClearRecords();
}

void TPontalDataManager::Start(int pontalId, int groupNumber, const TRestrictionState* restriction)
{
    ClearRecords();
    FQuery.Query(pontalId, groupNumber, restriction);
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
    std::vector<std::uint32_t>().swap(FSorted);
    FSortKeys.clear();
    FRows.Clear();
    FConfigs.clear();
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
        const std::uint32_t first = FRows.RowCount();
        FRows.Add(batch);
        FReadRows += batch.RowCount();
        batch = {};
        std::vector<std::uint32_t> added(FRows.RowCount() - first);
        std::iota(added.begin(), added.end(), first);
        if (FSortColumns.empty()) {
            // Unsorted, a list keeps the order of arrival.
            FSorted.insert(FSorted.end(), added.begin(), added.end());
            continue;
        }
        // The batch may bring values the sort keys do not know yet.
        BuildSortKeys();
        SortIndexes(added);
        if (added.empty())
            continue;
        // Rows in the list's order go after those shown; else the batch is merged in, after the
        // rows it equals.
        if (FSorted.empty() || Compare(added.front(), FSorted.back()) >= 0) {
            FSorted.insert(FSorted.end(), added.begin(), added.end());
            continue;
        }
        std::vector<std::uint32_t> merged;
        merged.reserve(FSorted.size() + added.size());
        std::merge(FSorted.begin(), FSorted.end(), added.begin(), added.end(), std::back_inserter(merged),
                   [this](std::uint32_t a, std::uint32_t b) { return Compare(a, b) < 0; });
        FSorted = std::move(merged);
    }
    TPontalDataQuery::Fire(OnRecordsAdded);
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
        key.Descending = column->State.GetSortDirection() == TColumnState::sdDescending;
        if (column->Key == kDateFieldKey || column->Key == kTimeFieldKey) {
            key.Integer = column->SortKind == skInteger;
            FSortKeys.push_back(std::move(key));
            continue;
        }
        key.Channel = FRows.ChannelOf(column->Key);
        // No row has the column: every row has the value of a missing field.
        if (key.Channel < 0)
            continue;
        // A row without the field sorts as 0, or as an empty text.
        const std::uint32_t codes = FRows.CodeCount(key.Channel);
        const TPontalChannelConfigRecord* config = FindConfig(column->Key);
        const QString& name = FRows.ChannelName(key.Channel);
        const int kind = FRows.ChannelKind(key.Channel);
        key.OfCode.assign(codes, 0.0);
        if (column->SortKind == skText) {
            std::vector<QString> texts(codes);
            for (std::uint32_t code = 1; code < codes; ++code) {
                const TPontalDataReadField value = FRows.ValueOf(key.Channel, code).Field(name, kind);
                texts[code] = TChannelDataField(value, config).Text();
            }
            // Ranks by the locale's order; texts are equal only when identical.
            std::vector<std::uint32_t> order(codes);
            std::iota(order.begin(), order.end(), 0u);
            const auto before = [&texts](std::uint32_t a, std::uint32_t b) {
                const int c = QString::localeAwareCompare(texts[a], texts[b]);
                return c != 0 ? c < 0 : texts[a].compare(texts[b]) < 0;
            };
            std::sort(order.begin(), order.end(), before);
            double rank = 0;
            for (std::size_t i = 0; i < order.size(); ++i) {
                if (i > 0 && texts[order[i]] != texts[order[i - 1]])
                    ++rank;
                key.OfCode[order[i]] = rank;
            }
        } else {
            for (std::uint32_t code = 1; code < codes; ++code) {
                const TPontalDataReadField value = FRows.ValueOf(key.Channel, code).Field(name, kind);
                const TChannelDataField field(value, config);
                key.OfCode[code] = column->SortKind == skInteger ? double(field.GetSortInteger()) : field.GetSortReal();
            }
        }
        FSortKeys.push_back(std::move(key));
    }
}

double TPontalDataManager::SortValue(const TSortKey& key, std::uint32_t row) const
{
    if (key.Channel < 0)
        return key.Integer ? std::floor(FRows.Stamp(row)) : FRows.Stamp(row);
    return key.OfCode[FRows.Code(row, key.Channel)];
}

int TPontalDataManager::Compare(std::uint32_t a, std::uint32_t b) const
{
    for (const TSortKey& key : FSortKeys) {
        const double x = SortValue(key, a);
        const double y = SortValue(key, b);
        if (x != y)
            return (x < y) != key.Descending ? -1 : 1;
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
        keyed.emplace_back(key.Descending ? -SortValue(key, row) : SortValue(key, row), row);
    // Rows logged one after another come in the order of their time stamps.
    if (std::is_sorted(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; }))
        return;
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = keyed[i].second;
}

void TPontalDataManager::Resort()
{
    RebuildSortColumns();
    BuildSortKeys();
    if (FSortColumns.empty() || FSorted.empty())
        return;
    // From the order of arrival: rows equal in every sort column keep it.
    std::iota(FSorted.begin(), FSorted.end(), 0u);
    SortIndexes(FSorted);
}

std::unique_ptr<TDisplayField> TPontalDataManager::Field(std::uint32_t row, const QString& key) const
{
    if (key == kDateFieldKey)
        return std::make_unique<TDateField>(FRows.Stamp(row));
    if (key == kTimeFieldKey)
        return std::make_unique<TTimeField>(FRows.Stamp(row));
    const int channel = FRows.ChannelOf(key);
    if (channel < 0)
        return nullptr;
    const std::uint32_t code = FRows.Code(row, channel);
    if (code == TPontalRowStore::kAbsent)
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
    return std::make_unique<TOwnedField>(FRows.ValueOf(channel, code).Field(FRows.ChannelName(channel), FRows.ChannelKind(channel)),
                                         FindConfig(key));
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
    const std::uint32_t code = channel < 0 ? TPontalRowStore::kAbsent : FRows.Code(row, channel);
    if (code == TPontalRowStore::kAbsent)
        return false;
    const TPontalDataReadField value = FRows.ValueOf(channel, code).Field(FRows.ChannelName(channel), FRows.ChannelKind(channel));
    TChannelDataField(value, FindConfig(key)).GetText(text);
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
    return FManager.Field(FRow, key);
}

}  // namespace ovd
