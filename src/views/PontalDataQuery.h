#pragma once
// The rows of one Pontal channel group for its data-log list. The query reads the group's channel
// descriptions, then the rows newer than the newest it has seen; the manager keeps every row's id
// and time stamp and the values of the rows around those asked for (a plant's log has millions of
// values), makes their cells' texts when asked, and keeps them sorted. Main thread; the reads run on the user-interface reader thread, and their rows reach the
// main thread in batches as they are read (the first a screenful), so a long read shows its first
// rows at once and never holds the window.
//
// Query states:
//   Idle          Start -> Clear; Refresh -> UploadConfig
//   Clear         (on entry: pending records freed) -> UploadConfig
//   UploadConfig  (database not ready -> Idle; queues the configuration's read and, right behind it,
//                 the rows' read of the logged channels) results -> UploadValues; error -> Idle;
//                 Start -> Clear; Stop -> Idle
//   UploadValues  (no logged channels -> Complete) batches of rows while in it;
//                 results or error -> Complete; Start -> Clear; Stop -> Idle
//   Complete      (on entry: OnComplete) -> Idle
// OnConfig fires with the configuration's results when no rows are read, else right before the
// rows' first batch, or at their read's end when it brought none.

#include "db/DateRestriction.h"
#include "views/PontalDisplayRecord.h"
#include "views/PontalRowStore.h"

#include <QStringList>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace ovd {

class TDBQIReader;
class TPontalDataQuery;
struct TPontalValuesRead;
class TRestrictionState;

// The field names of a group's logged channels in the group's display order; empty when the
// Pontal or the group is gone.
using TPontalGroupChannelNames = std::function<QStringList(int pontalId, int groupNumber)>;

class TPontalDataQueryState {
public:
    explicit TPontalDataQueryState(TPontalDataQuery& query) : Query(query) {}
    virtual ~TPontalDataQueryState() = default;
    virtual void Enter() {}
    virtual void Start() {}
    virtual void Refresh() {}
    virtual void Stop() {}
    virtual bool IsIdle() const { return false; }

protected:
    TPontalDataQuery& Query;
};

class TPontalDataQuery {
public:
    using TEvent = std::function<void()>;

    explicit TPontalDataQuery(TPontalGroupChannelNames channelNames);
    ~TPontalDataQuery();
    TPontalDataQuery(const TPontalDataQuery&) = delete;
    TPontalDataQuery& operator=(const TPontalDataQuery&) = delete;

    // The restriction is kept by the caller.
    void Query(int pontalId, int groupNumber, const TRestrictionState* restriction);
    // Only an idle query reads: the rows newer than the newest one seen.
    void Refresh(const TRestrictionState* restriction);
    void Stop();
    bool IsIdle() const;

    // The batches of rows received and not yet taken, in the order read.
    std::vector<TPontalDataBatch> TakeBatches() { return std::exchange(Batches, {}); }
    // The taker owns what it takes; the place stays empty.
    int GetConfigRecordCount() const { return static_cast<int>(ConfigRecords.size()); }
    std::unique_ptr<TPontalChannelConfigRecord> TakeConfigRecord(int index);

    int GetPontalId() const { return PontalId; }
    int GetGroupNumber() const { return GroupNumber; }
    int GetLastEventId() const { return LastEventId; }

    // After each batch of rows, and once at the end of a read that brought none.
    TEvent OnRecords;
    TEvent OnConfig;
    TEvent OnComplete;

    // Calls a copy of the handler: it may replace itself.
    static void Fire(const TEvent& event);

    // Batches that waited for the main thread are taken in a turn of the event loop until this
    // long has passed in it (at least one a turn); the rest wait for the next turn, after the
    // timers and input due. Taking several saves the list's repaint after each.
    static inline std::chrono::milliseconds TakeTurn{8};

private:
    friend class TPontalDataQueryIdle;
    friend class TPontalDataQueryClear;
    friend class TPontalDataQueryRead;
    friend class TPontalDataQueryUploadConfig;
    friend class TPontalDataQueryUploadValues;
    friend class TPontalDataQueryComplete;

    template <class TState>
    void ChangeState();
    // OnConfig, when the configuration read waits for the rows' first batch or end.
    void ConfigArrived();
    QStringList LoggedChannelNames() const;
    TDateRestriction CurrentRestriction() const;

    TPontalGroupChannelNames ChannelNames;
    int PontalId = 0;
    int GroupNumber = 0;
    const TRestrictionState* Restriction = nullptr;
    int LastEventId = 0;
    std::unique_ptr<TPontalDataQueryState> State;
    // States left while one of them still runs; freed when the outermost change ends.
    std::vector<std::unique_ptr<TPontalDataQueryState>> FLeftStates;
    int FChanging = 0;
    std::vector<TPontalDataBatch> Batches;
    std::vector<std::unique_ptr<TPontalChannelConfigRecord>> ConfigRecords;
    bool FConfigWaits = false;
    // The rows' read on its way from the state that queued it to the one that takes its rows.
    std::shared_ptr<TPontalValuesRead> FValuesRead;
    // Tells the reads' callbacks whether the query still exists.
    std::shared_ptr<TPontalDataQuery*> FAlive;
};

class TPontalDataManager;

// A row of the list for as long as the manager keeps its rows.
class TPontalRow {
public:
    TPontalRow(const TPontalDataManager& manager, std::uint32_t row, int index) : FManager(manager), FRow(row), FIndex(index)
    {
    }
    int EventID() const;
    const QString& TableName() const;
    // The cell of a column's key as a display field; null when the row has no such field.
    std::unique_ptr<TDisplayField> FindField(const QString& key) const;

private:
    const TPontalDataManager& FManager;
    std::uint32_t FRow;
    int FIndex;  // in sorted order
};

class TPontalDataManager {
public:
    using TEvent = std::function<void()>;

    explicit TPontalDataManager(TPontalGroupChannelNames channelNames);
    ~TPontalDataManager();
    TPontalDataManager(const TPontalDataManager&) = delete;
    TPontalDataManager& operator=(const TPontalDataManager&) = delete;

    void Start(int pontalId, int groupNumber, const TRestrictionState* restriction);
    void Refresh(const TRestrictionState* restriction) { FQuery.Refresh(restriction); }
    void Stop();
    bool IsBusy() const { return !FQuery.IsIdle(); }
    // A sort of many rows runs on the reader thread; until it ends the rows keep their order, and
    // rows that arrive meanwhile follow them.
    bool IsSorting() const { return FSortJob != nullptr; }

    // In visible order.
    int GetColumnCount() const { return static_cast<int>(FVisible.size()); }
    TColumnDef& GetColumn(int index) const { return *FVisible.at(std::size_t(index)); }
    TColumnDef* FindColumn(const QString& key) const;
    const TPontalChannelConfigRecord* FindConfig(const QString& fieldName) const;

    // In sorted order.
    int GetRecordCount() const { return static_cast<int>(FSorted.size()); }
    TPontalRow GetRecord(int index) const;
    // The text of the record's cell under the key; false when the record has no such field. The
    // values of a record out of the window around those asked for before are read first, with those
    // of the records around it.
    bool CellText(int index, const QString& key, QString& text) const;
    // Changes whenever the rows held are dropped: a refresh that only adds rows keeps it.
    std::uint32_t Generation() const { return FGeneration; }
    const TPontalRowStore& Rows() const { return FRows; }

    // After a change of the columns' sort positions or directions.
    void Resort();
    void GetSortDescription(QString& text) const;
    // The column definitions with their widths and sort settings stay.
    void ClearRecords();

    TPontalDataQuery& Query() { return FQuery; }

    TEvent OnColumnsChanged;
    // Rows came, or a sort on the reader thread gave them their order.
    TEvent OnRecordsAdded;
    TEvent OnComplete;

    // Rows read at once around a record asked for (a quarter of them before it), and the most
    // whose values are held.
    static constexpr int kWindowRows = 256;
    static constexpr std::size_t kHeldValueRows = 4 * kWindowRows;
    // Up to this many rows a sort reads their values and sorts them on the main thread, at once.
    static constexpr std::uint32_t kSortHereRows = 20000;

    // How one sort column orders the rows: by the time stamp, or by the values of a channel as the
    // column sorts them (a text column by the rank of its texts among those its values can have).
    struct TSortRule {
        int Channel = -1;  // -1: the time stamp
        QString ChannelName;
        int ChannelKind = 0;
        bool Integer = false;  // whole days of the stamp, or integers of the values
        bool Text = false;
        bool Descending = false;
        // A text column's ranks: of the integers from kFirstRanked on, of any other, of NULL and of
        // a row without the field.
        static constexpr int kFirstRanked = -1;
        std::vector<double> Ranks;
        double OtherRank = 0;
        double NullRank = 0;
        double AbsentRank = 0;

        double Value(const TPontalRowStore::TCell& cell) const;
    };
    struct TSortJob;

private:
    friend class TPontalRow;
    struct TSortKey {
        TSortRule Rule;
        TChunked<double> Values;  // by row, for a channel
    };

    void ConfigArrived();
    void RecordsArrived();
    void UpdateColumns();
    void RebuildVisibleOrder();
    void RebuildSortColumns();
    // The rules of the sort columns, without values.
    void BuildSortKeys();
    double SortValue(const TSortKey& key, std::uint32_t row) const;
    // Below 0 when a goes before b, above 0 after, 0 when every sort column finds them equal.
    int Compare(std::uint32_t a, std::uint32_t b) const;
    void SortIndexes(std::vector<std::uint32_t>& rows) const;
    // Merges the rows (in any order) into the sorted ones.
    void Place(std::vector<std::uint32_t> rows);
    // The order and values a sort made, the rows that came after its start placed after them.
    void TakeSort(TSortJob& job);
    void CancelSort();
    std::unique_ptr<TDisplayField> Field(int index, std::uint32_t row, const QString& key) const;
    // The row's cell, read with the window around index when its values are not held.
    const TPontalRowStore::TCell* Cell(int index, std::uint32_t row, int channel) const;
    void ReadWindow(int index) const;
    // Drops the values held but those of the rows near the window, once there are too many.
    void TrimValues() const;
    bool InWindow(int index) const { return index >= FWindowFirst && index < FWindowEnd; }

    TPontalDataQuery FQuery;
    std::map<QString, std::unique_ptr<TColumnDef>> FColumns;
    std::vector<TColumnDef*> FVisible;
    std::vector<TColumnDef*> FSortColumns;
    std::vector<TSortKey> FSortKeys;
    // The values of the rows out of sight are read again when asked for: held, they are a cache.
    mutable TPontalRowStore FRows;
    // Grows by chunks, as the rows' columns do: a list of a million rows never copies the whole
    // order at once while its rows come in.
    TChunked<std::uint32_t> FSorted;
    // The places in sorted order of the last window read: a batch's rows that land there keep their values.
    mutable int FWindowFirst = 0;
    mutable int FWindowEnd = kWindowRows;
    std::shared_ptr<TSortJob> FSortJob;
    std::uint32_t FGeneration = 0;
    // Rows the current read brought.
    std::size_t FReadRows = 0;
    static constexpr std::size_t kTrimAfterRows = 16384;
    std::map<QString, std::unique_ptr<TPontalChannelConfigRecord>> FConfigs;
};

}  // namespace ovd
