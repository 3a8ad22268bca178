#include "views/PontalDataQuery.h"

#include "app/browser/ViewServices.h"
#include "core/Translations.h"
#include "db/DBQueueItem.h"
#include "db/PontalDataReaderQI.h"
#include "db/facade/DBQueuer.h"
#include "views/DataQuery.h"

#include <algorithm>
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

// A state waiting for a read: starting again or stopping cancels it, and so does leaving the state
// while the read is out.
class TPontalDataQueryRead : public TPontalDataQueryState {
public:
    using TPontalDataQueryState::TPontalDataQueryState;
    ~TPontalDataQueryRead() override { Cancel(); }
    void Start() override;
    void Stop() override;
    // The read's results or error on the main thread, unless the read was left.
    virtual void Results(TDBQIReader& item) = 0;
    virtual void Failed() = 0;
    int Handle = -1;

protected:
    void Cancel();
};

class TPontalDataQueryUploadConfig : public TPontalDataQueryRead {
public:
    using TPontalDataQueryRead::TPontalDataQueryRead;
    void Enter() override;
    void Results(TDBQIReader& item) override;
    void Failed() override;
};

class TPontalDataQueryUploadValues : public TPontalDataQueryRead {
public:
    using TPontalDataQueryRead::TPontalDataQueryRead;
    void Enter() override;
    void Results(TDBQIReader& item) override;
    void Failed() override;

private:
    void NoRows();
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
    Query.DataRecords.clear();
    Query.ConfigRecords.clear();
    Query.ChangeState<TPontalDataQueryUploadConfig>();
}

void TPontalDataQueryRead::Start()
{
    Cancel();
    Query.ChangeState<TPontalDataQueryClear>();
}

void TPontalDataQueryRead::Stop()
{
    Cancel();
    Query.ChangeState<TPontalDataQueryIdle>();
}

void TPontalDataQueryRead::Cancel()
{
    const int handle = std::exchange(Handle, -1);
    if (handle < 0 || !GetDBQueuer().IsDatabaseReady())
        return;
    try {
        GetDBQueuer().CancelRead(static_cast<std::uint32_t>(handle));
    } catch (const Exception&) {
        // Already read: its results find the state gone.
    }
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
    if (Handle == -1)
        Query.ChangeState<TPontalDataQueryIdle>();
}

void TPontalDataQueryUploadConfig::Results(TDBQIReader& item)
{
    auto& reader = static_cast<TPontalChannelConfigReaderQI&>(item);
    const QStringList logged = Query.LoggedChannelNames();
    for (int i = 0; i < reader.GetCount(); ++i) {
        std::unique_ptr<TPontalChannelConfigRecord> record = reader.TakeRecord(i);
        if (record && logged.contains(record->ChannelFieldName))
            Query.ConfigRecords.push_back(std::move(record));
    }
    TPontalDataQuery::Fire(Query.OnConfig);
    Query.ChangeState<TPontalDataQueryUploadValues>();
}

void TPontalDataQueryUploadConfig::Failed()
{
    Query.ChangeState<TPontalDataQueryIdle>();
}

void TPontalDataQueryUploadValues::Enter()
{
    TPontalDataQuery& query = Query;
    const QStringList names = query.LoggedChannelNames();
    if (!names.isEmpty() && GetDBQueuer().IsDatabaseReady()) {
        auto [onError, onData] = ReadCallbacks(query.FAlive, [&query] { return dynamic_cast<TPontalDataQueryUploadValues*>(query.State.get()); });
        Handle = GetDBQueuer().ReadPontalData(query.PontalId, names, std::move(onError), std::move(onData),
                                              query.CurrentRestriction(), query.LastEventId);
    }
    if (Handle == -1)
        NoRows();
}

void TPontalDataQueryUploadValues::Results(TDBQIReader& item)
{
    auto& reader = static_cast<TPontalDataReaderQI&>(item);
    // The rows come in no particular order: the next refresh starts above the highest seen.
    for (int i = 0; i < reader.GetCount(); ++i) {
        std::unique_ptr<TPontalDataRecord> record = reader.TakeRecord(i);
        if (!record)
            continue;
        Query.LastEventId = std::max(Query.LastEventId, record->EventID);
        Query.DataRecords.push_back(std::move(record));
    }
    NoRows();
}

void TPontalDataQueryUploadValues::Failed()
{
    NoRows();
}

void TPontalDataQueryUploadValues::NoRows()
{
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

std::unique_ptr<TPontalDataRecord> TPontalDataQuery::TakeDataRecord(int index)
{
    if (index < 0 || index >= GetDataRecordCount())
        return nullptr;
    return std::move(DataRecords[std::size_t(index)]);
}

std::unique_ptr<TPontalChannelConfigRecord> TPontalDataQuery::TakeConfigRecord(int index)
{
    if (index < 0 || index >= GetConfigRecordCount())
        return nullptr;
    return std::move(ConfigRecords[std::size_t(index)]);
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
    FQuery.OnComplete = [this] { TPontalDataQuery::Fire(OnComplete); };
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
    FSorted.clear();
    FArrived.clear();
    FDataRecords.clear();
    FConfigs.clear();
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
    for (int i = 0; i < FQuery.GetDataRecordCount(); ++i) {
        std::unique_ptr<TPontalDataRecord> data = FQuery.TakeDataRecord(i);
        if (!data)
            continue;
        auto record = std::make_unique<TPontalDisplayRec>();
        record->EventID = data->EventID;
        record->TableName = data->TableName;
        record->AddField(std::make_unique<TTimeField>(data->TimeStamp));
        record->AddField(std::make_unique<TDateField>(data->TimeStamp));
        for (const TPontalDataReadField& value : data->Fields)
            record->AddField(std::make_unique<TChannelDataField>(value, FindConfig(value.ColumnName)));
        InsertSorted(record.get());
        FArrived.push_back(std::move(record));
        FDataRecords.push_back(std::move(data));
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

int TPontalDataManager::Compare(const TPontalDisplayRec& a, const TPontalDisplayRec& b) const
{
    for (const TColumnDef* column : FSortColumns) {
        const TDisplayField* left = a.FindField(column->Key);
        const TDisplayField* right = b.FindField(column->Key);
        int order = 0;
        switch (column->SortKind) {
        case skInteger: {
            const int x = left ? left->GetSortInteger() : 0;
            const int y = right ? right->GetSortInteger() : 0;
            order = x < y ? -1 : x > y ? 1 : 0;
            break;
        }
        case skFloat: {
            const double x = left ? left->GetSortReal() : 0;
            const double y = right ? right->GetSortReal() : 0;
            order = x < y ? -1 : x > y ? 1 : 0;
            break;
        }
        case skText: {
            const QString x = left ? left->Text() : QString();
            const QString y = right ? right->Text() : QString();
            order = QString::localeAwareCompare(x, y);
            // Equal only when identical.
            if (order == 0)
                order = x.compare(y);
            break;
        }
        }
        if (order != 0)
            return column->State.GetSortDirection() == TColumnState::sdDescending ? -order : order;
    }
    return 0;
}

void TPontalDataManager::InsertSorted(TPontalDisplayRec* record)
{
    // Unsorted, a list keeps the order of arrival.
    if (FSorted.empty() || FSortColumns.empty()) {
        FSorted.push_back(record);
        return;
    }
    if (Compare(*record, *FSorted.front()) < 0) {
        FSorted.insert(FSorted.begin(), record);
        return;
    }
    if (Compare(*record, *FSorted.back()) > 0) {
        FSorted.push_back(record);
        return;
    }
    std::size_t low = 0;
    std::size_t high = FSorted.size() - 1;
    while (high - low > 1) {
        const std::size_t middle = (low + high) / 2;
        const int order = Compare(*record, *FSorted[middle]);
        if (order == 0) {
            FSorted.insert(FSorted.begin() + std::ptrdiff_t(middle + 1), record);
            return;
        }
        (order < 0 ? high : low) = middle;
    }
    FSorted.insert(FSorted.begin() + std::ptrdiff_t(low + 1), record);
}

void TPontalDataManager::Resort()
{
    RebuildSortColumns();
    if (!FSortColumns.empty() && !FSorted.empty())
        QuickSort(0, static_cast<int>(FSorted.size()) - 1);
}

void TPontalDataManager::QuickSort(int low, int high)
{
    while (low < high) {
        int i = low;
        int j = high;
        TPontalDisplayRec* pivot = FSorted[std::size_t((low + high) / 2)];
        while (i <= j) {
            while (Compare(*FSorted[std::size_t(i)], *pivot) < 0)
                ++i;
            while (Compare(*FSorted[std::size_t(j)], *pivot) > 0)
                --j;
            if (i <= j)
                std::swap(FSorted[std::size_t(i++)], FSorted[std::size_t(j--)]);
        }
        // The smaller side by recursion, the larger by the loop: the depth stays logarithmic.
        if (j - low < high - i) {
            QuickSort(low, j);
            low = i;
        } else {
            QuickSort(i, high);
            high = j;
        }
    }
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

}  // namespace ovd
