#pragma once
// Database work items: each carries its input, runs once on an executor's open database, keeps its
// results and reports through callbacks that always run on the main thread. A query item runs in a
// transaction of its own; readers hand their results on through OnData, writers only write.

#include "db/IBError.h"
#include "db/Queue.h"

#include <QString>
#include <atomic>
#include <functional>
#include <memory>

namespace ovd {

class TIBDatabase;
class TIBTransaction;
class TIBSQL;

// Raised by items; the executor counts them like any failure.
class EDBQIError : public EIBInterBaseError {
public:
    explicit EDBQIError(QString message) : EIBInterBaseError(std::move(message)) {}
};

class EDBQINotFound : public EDBQIError {
public:
    using EDBQIError::EDBQIError;
};

// The database is unusable: the executor declares its connection lost at once.
class EDBQIFatalError : public EDBQIError {
public:
    using EDBQIError::EDBQIError;
};

class EDBQICheckRpsListFailed : public EDBQIFatalError {
public:
    using EDBQIFatalError::EDBQIFatalError;
};

class EDBQIUpgradeError : public EDBQIFatalError {
public:
    using EDBQIFatalError::EDBQIFatalError;
};

using TDBQIEvent = std::function<void()>;

class TDBQueueItem : public TQueueItem {
public:
    // Set by the executor when a cancel arrives while the item runs; read on both threads.
    std::atomic<bool> Cancelled = false;
    QString ErrorMessage;
    TDBQIEvent OnComplete;
    TDBQIEvent OnError;

    virtual void Execute(TIBDatabase& database) = 0;
    // True for items that work on the database: their success resets the executor's failure count.
    virtual bool IsDatabaseItem() const = 0;
    // Whether the item may be dropped unrun when the pending log items are discarded.
    virtual bool IsDiscardable() const { return false; }
    // A token that works on no database and only tells the main thread about the writes queued
    // before it: it may ride in their batch, run after its commit, and it never hurries one.
    virtual bool FollowsWrites() const { return false; }
    // A reader that asks what the writes queued before it leave: a threaded executor may run it in
    // their batch, after them and in their transaction, and hand its answer on after the commit;
    // it ends a gathering writer's wait only after a short while, not at once.
    virtual bool RidesWrites() const { return false; }
};

class TDBQIQuery : public TDBQueueItem {
public:
    TDBQIQuery();
    ~TDBQIQuery() override;

    void Execute(TIBDatabase& database) override;
    bool IsDatabaseItem() const override { return true; }

protected:
    virtual void SetTransactionParams(TIBTransaction& transaction) = 0;
    virtual void DoQuery(TIBSQL& sql) = 0;

    // After the item's commit (its own or a shared one), unless it was cancelled.
    virtual void Committed() {}

    std::unique_ptr<TIBTransaction> Transaction;
    std::unique_ptr<TIBSQL> Sql;

    friend class TDBExecutor;
};

class TDBQIReader;
using TDBQIDataEvent = std::function<void(TDBQIReader& item, TIBSQL& sql)>;
using TDBQIErrorEvent = std::function<void(TDBQIReader& item, const QString& errorText)>;

class TDBQIReader : public TDBQIQuery {
public:
    void SetOnData(TDBQIDataEvent handler);
    void SetOnError(TDBQIErrorEvent handler);

protected:
    void SetTransactionParams(TIBTransaction& transaction) override;

private:
    void DoData();
    void DoErrorText();

    TDBQIDataEvent FOnData;
    TDBQIErrorEvent FOnErrorText;
};

class TDBQIWriter : public TDBQIQuery {
public:
    // Whether a threaded executor may run the item, in queue order, in one writing transaction
    // together with the sharing writers queued next to it. The batch commits as a whole; when any
    // of it fails, it is rolled back and its items run again one by one in their own transactions,
    // so an item that fails alone fails as it would alone. Only for items whose work may run again.
    virtual bool SharesTransaction() const { return false; }

protected:
    void SetTransactionParams(TIBTransaction& transaction) override;
};

}  // namespace ovd
