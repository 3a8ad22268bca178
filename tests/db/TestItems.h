#pragma once
// Work items whose work the test gives as a function, and a plain (non-database) item.

#include "db/DBQueueItem.h"
#include "db/IBSQL.h"
#include "db/IBTransaction.h"

#include <atomic>
#include <functional>
#include <future>
#include <memory>

namespace ovd {

class TTestWriter : public TDBQIWriter {
public:
    explicit TTestWriter(std::function<void(TIBSQL&)> work) : FWork(std::move(work)) {}

protected:
    void DoQuery(TIBSQL& sql) override { FWork(sql); }

private:
    std::function<void(TIBSQL&)> FWork;
};

// A writer that may share its transaction with the sharing writers queued next to it.
class TTestSharingWriter : public TTestWriter {
public:
    using TTestWriter::TTestWriter;
    bool SharesTransaction() const override { return true; }
};

// Reads one integer (the first column of the first row) into Value.
class TTestReader : public TDBQIReader {
public:
    explicit TTestReader(QString select) : FSelect(std::move(select)) {}
    int Value = -1;

protected:
    void DoQuery(TIBSQL& sql) override
    {
        sql.SetSQL(FSelect);
        sql.ExecQuery();
        Value = sql.Fields(0).AsInteger();
    }

private:
    QString FSelect;
};

// An item with its own transaction words.
class TTestWordsItem : public TTestWriter {
public:
    TTestWordsItem(QStringList words, std::function<void(TIBSQL&)> work)
        : TTestWriter(std::move(work)), FWords(std::move(words))
    {
    }

protected:
    void SetTransactionParams(TIBTransaction& transaction) override { transaction.Params = FWords; }

private:
    QStringList FWords;
};

// Touches no database: stands for the view-refresh and log-writer items that may be discarded.
class TTestPlainItem : public TDBQueueItem {
public:
    explicit TTestPlainItem(bool discardable) : FDiscardable(discardable) {}
    void Execute(TIBDatabase&) override {}
    bool IsDatabaseItem() const override { return false; }
    bool IsDiscardable() const override { return FDiscardable; }

private:
    bool FDiscardable;
};

// Where an item holds the writer's thread until the test opens it: the writer stands still inside
// the item (and inside its batch's transaction) for as long as the test needs. Once open it stays
// open, so the item's later runs pass; the gate opens when it goes, so a failed test never leaves
// the writer held.
class TWriterGate {
public:
    TWriterGate() : FState(std::make_shared<TState>()) { FState->Opened = FState->Open.get_future().share(); }
    ~TWriterGate() { Open(); }
    TWriterGate(const TWriterGate&) = delete;
    TWriterGate& operator=(const TWriterGate&) = delete;

    // Work that waits at the gate, then does the rest.
    std::function<void(TIBSQL&)> Wait(std::function<void(TIBSQL&)> then = {}) const
    {
        return [state = FState, then = std::move(then)](TIBSQL& sql) {
            state->Reached = true;
            state->Opened.wait();
            if (then)
                then(sql);
        };
    }
    // The writer has come to the gate.
    bool Reached() const { return FState->Reached; }
    void Open()
    {
        if (!FState->WasOpened.exchange(true))
            FState->Open.set_value();
    }

private:
    struct TState {
        std::promise<void> Open;
        std::shared_future<void> Opened;
        std::atomic<bool> Reached = false;
        std::atomic<bool> WasOpened = false;
    };
    std::shared_ptr<TState> FState;
};

inline std::function<void(TIBSQL&)> InsertRow(int value)
{
    return [value](TIBSQL& sql) {
        sql.SetSQL(QStringLiteral("INSERT INTO T (I) VALUES (:I)"));
        sql.ParamByName(QStringLiteral("I")).SetAsInteger(value);
        sql.ExecQuery();
    };
}

inline std::function<void(TIBSQL&)> Fail(const QString& message)
{
    return [message](TIBSQL&) { throw EDBQIError(message); };
}

}  // namespace ovd
