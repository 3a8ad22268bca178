#pragma once
// The reader behind every log list of the browser. On the reader thread, inside one transaction,
// it writes the device filter (and for Morra views the string and bloc filters) that the stored
// procedures read, lets the view complete its procedure call, runs it over the view's date window,
// lets the view's query object take the rows, and tells the view's window by its handle that rows
// are ready. The three hooks are the one kind of callback that runs on the reader thread: the
// view's query object guards what it shares with the main thread by its own lock.

#include "core/IntList.h"
#include "db/DBQueueItem.h"
#include "db/DateRestriction.h"
#include "devices/framework/StringBlocFilter.h"
#include "platform/WindowHandle.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ovd {

class TDataReaderQI;
using TDataReaderEvent = std::function<void(TDataReaderQI& item, TIBSQL& sql)>;

struct TDataReaderHooks {
    // Completes SqlText (the view writes its last shown id into it).
    TDataReaderEvent OnBeforeQuery;
    TDataReaderEvent OnPrepared;
    // Reads the result rows, stopping early when the item is cancelled.
    TDataReaderEvent OnRows;
};

// The "rows ready" message: WParam the item's handle, LParam its kind.
constexpr unsigned WM_DATA_READ = 1108;

class TDataReaderQI : public TDBQIReader {
public:
    enum TKind { rkFull = 1, rkNewRows = 2 };

    // Copies the ids, the filter and the date window: the view may change its own meanwhile. The ids
    // are the ones to write as they are (the application's events as -1, no vanished device).
    TDataReaderQI(int kind, HWND window, const TIntList& rpsIds, const TStringBlocFilter* stringBlocFilter,
                  const TDateRestriction& restriction);

    const int Kind;
    QString SqlText;
    const HWND Window;
    TDataReaderHooks Hooks;

    const TIntList& RpsIds() const { return FRpsIds; }
    const std::optional<TStringBlocFilter>& StringBlocFilter() const { return FStringBlocFilter; }
    const TDateRestriction& Restriction() const { return FRestriction; }

protected:
    void SetTransactionParams(TIBTransaction& transaction) override;
    void DoQuery(TIBSQL& sql) override;
    void Committed() override;

private:
    TIntList FRpsIds;
    std::optional<TStringBlocFilter> FStringBlocFilter;
    TDateRestriction FRestriction;
    // The device filter this read wrote on the attachment, for Committed to remember; 0 when it
    // found the filter there already.
    std::uint64_t FFilterWrittenOn = 0;
    std::vector<int> FFilter;
};

// Rewrites RpsFilterList, the device filter of the log procedures, with each id once; run inside
// the reader's transaction, never queued on its own. The table is each attachment's own (a
// temporary table whose rows last as long as the attachment), so a reader whose filter is already
// there need not write it again.
class TRpsFilterTableWriterQI : public TDBQIWriter {
public:
    explicit TRpsFilterTableWriterQI(const TIntList& rpsIds) : FRpsIds(DistinctIds(rpsIds)) {}
    void DoQuery(TIBSQL& sql) override;
    // Each id once, in ascending order: the filter as it is written.
    static std::vector<int> DistinctIds(const TIntList& rpsIds);

private:
    std::vector<int> FRpsIds;
};

// Rewrites the Morra string and bloc filter lists; run inside the reader's transaction.
class TMorraBlocStringFilterListWriterQI : public TDBQIWriter {
public:
    explicit TMorraBlocStringFilterListWriterQI(const TStringBlocFilter& filter) : FFilter(filter) {}
    void DoQuery(TIBSQL& sql) override;

private:
    TStringBlocFilter FFilter;
};

}  // namespace ovd
