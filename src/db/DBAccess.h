#pragma once
// The synchronous executor: items run on the calling (main) thread, their callbacks directly. An
// item submitted from a callback runs after the current one, inside the same outer AddItem.

#include "db/DBExecutor.h"

#include <chrono>

namespace ovd {

class TDBThreadedAccess;

class TDBAccess : public TDBExecutor {
public:
    // The connection opens at once.
    TDBAccess() = default;

    // When the outermost call returns the item has run, its callback has run and it is freed
    // (unless the connection is closed: then it waits for the next AddItem after a reconnect).
    std::uint32_t AddItem(std::unique_ptr<TDBQueueItem> item) override;
    // Items handed in so far: each one made its caller wait on the database.
    int SubmittedCount() const { return FSubmitted; }

protected:
    void CallOnMainThread(const std::function<void()>& call) override { call(); }

private:
    void ExecuteItem();

    bool FExecuting = false;
    int FSubmitted = 0;
};

TDBAccess& GetDBAccess();

// The executors if they exist, else null: asking these opens no connection.
TDBThreadedAccess* FindDBThreadedAccess();
TDBThreadedAccess* FindUIDBThreadedAccess();
TDBAccess* FindDBAccess();

// How long the program's background writer gathers sharing writers before it commits (see
// TDBThreadedAccess::SetGatherWindow); the suites leave it at zero and write at once.
constexpr std::chrono::milliseconds kProgramWriterGatherWindow{1000};
// Applies to the background writer now and to any made later, until changed.
void SetWriterGatherWindow(std::chrono::milliseconds window);

// Frees the three executors (application finalisation, and between tests); the threads are
// stopped and waited for first.
void FreeDBExecutors();

}  // namespace ovd
