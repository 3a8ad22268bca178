#pragma once
// The rows of one Pontal channel group for its data-log list. The query reads the group's channel
// descriptions, then the rows newer than the newest it has seen; the manager turns them into
// display records with their columns and keeps them sorted. Main thread; the reads run on the
// user-interface reader thread.
//
// Query states:
//   Idle          Start -> Clear; Refresh -> UploadConfig
//   Clear         (on entry: pending records freed) -> UploadConfig
//   UploadConfig  (database not ready -> Idle) results -> UploadValues; error -> Idle;
//                 Start -> Clear; Stop -> Idle
//   UploadValues  (no logged channels or database not ready -> Complete) results or error -> Complete;
//                 Start -> Clear; Stop -> Idle
//   Complete      (on entry: OnComplete) -> Idle

#include "db/DateRestriction.h"
#include "views/PontalDisplayRecord.h"

#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace ovd {

class TDBQIReader;
class TPontalDataQuery;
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

    // The taker owns what it takes; the place stays empty.
    int GetDataRecordCount() const { return static_cast<int>(DataRecords.size()); }
    std::unique_ptr<TPontalDataRecord> TakeDataRecord(int index);
    int GetConfigRecordCount() const { return static_cast<int>(ConfigRecords.size()); }
    std::unique_ptr<TPontalChannelConfigRecord> TakeConfigRecord(int index);

    int GetPontalId() const { return PontalId; }
    int GetGroupNumber() const { return GroupNumber; }
    int GetLastEventId() const { return LastEventId; }

    TEvent OnRecords;
    TEvent OnConfig;
    TEvent OnComplete;

    // Calls a copy of the handler: it may replace itself.
    static void Fire(const TEvent& event);

private:
    friend class TPontalDataQueryIdle;
    friend class TPontalDataQueryClear;
    friend class TPontalDataQueryRead;
    friend class TPontalDataQueryUploadConfig;
    friend class TPontalDataQueryUploadValues;
    friend class TPontalDataQueryComplete;

    template <class TState>
    void ChangeState();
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
    std::vector<std::unique_ptr<TPontalDataRecord>> DataRecords;
    std::vector<std::unique_ptr<TPontalChannelConfigRecord>> ConfigRecords;
    // Tells the reads' callbacks whether the query still exists.
    std::shared_ptr<TPontalDataQuery*> FAlive;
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
    void Stop() { FQuery.Stop(); }
    bool IsBusy() const { return !FQuery.IsIdle(); }

    // In visible order.
    int GetColumnCount() const { return static_cast<int>(FVisible.size()); }
    TColumnDef& GetColumn(int index) const { return *FVisible.at(std::size_t(index)); }
    TColumnDef* FindColumn(const QString& key) const;
    const TPontalChannelConfigRecord* FindConfig(const QString& fieldName) const;

    // In sorted order.
    int GetRecordCount() const { return static_cast<int>(FSorted.size()); }
    const TPontalDisplayRec& GetRecord(int index) const { return *FSorted.at(std::size_t(index)); }

    // After a change of the columns' sort positions or directions.
    void Resort();
    void GetSortDescription(QString& text) const;
    // The column definitions with their widths and sort settings stay.
    void ClearRecords();

    TPontalDataQuery& Query() { return FQuery; }

    TEvent OnColumnsChanged;
    TEvent OnRecordsAdded;
    TEvent OnComplete;

private:
    void ConfigArrived();
    void RecordsArrived();
    void UpdateColumns();
    void RebuildVisibleOrder();
    void RebuildSortColumns();
    // Below 0 when a goes before b, above 0 after, 0 when every sort column finds them equal.
    int Compare(const TPontalDisplayRec& a, const TPontalDisplayRec& b) const;
    void InsertSorted(TPontalDisplayRec* record);
    void QuickSort(int low, int high);

    TPontalDataQuery FQuery;
    std::map<QString, std::unique_ptr<TColumnDef>> FColumns;
    std::vector<TColumnDef*> FVisible;
    std::vector<TColumnDef*> FSortColumns;
    std::vector<std::unique_ptr<TPontalDataRecord>> FDataRecords;
    std::vector<std::unique_ptr<TPontalDisplayRec>> FArrived;
    std::vector<TPontalDisplayRec*> FSorted;
    std::map<QString, std::unique_ptr<TPontalChannelConfigRecord>> FConfigs;
};

}  // namespace ovd
