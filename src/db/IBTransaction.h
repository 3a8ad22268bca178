#pragma once
// A transaction on one database, started with the parameter words of its Params list ("read",
// "write", "wait", "nowait", "read_committed", "rec_version", "no_rec_version", "concurrency",
// "consistency"; the "isc_tpb_" prefix may be written). Ending it closes the cursors of its
// statements, as the server does.

#include <QStringList>
#include <vector>

namespace Firebird {
class ITransaction;
}

namespace ovd {

class TIBDatabase;
class TIBSQL;

class TIBTransaction {
public:
    TIBTransaction() = default;
    // Rolls back a transaction still active.
    ~TIBTransaction();
    TIBTransaction(const TIBTransaction&) = delete;
    TIBTransaction& operator=(const TIBTransaction&) = delete;

    QStringList Params;
    TIBDatabase* DefaultDatabase = nullptr;

    // Raises EIBClientError for an unknown word, a missing or closed database or a transaction
    // already active; EIBInterBaseError when the server refuses.
    void StartTransaction();
    void Commit();
    void Rollback();
    // Commits the work so far and keeps the transaction and its context.
    void CommitRetaining();
    // Undoes what the transaction did since its last commit and keeps it open.
    void RollbackRetaining();
    bool InTransaction() const { return FHandle != nullptr; }

    Firebird::ITransaction* Handle() const;

private:
    friend class TIBSQL;
    void AddSQLObject(TIBSQL* sql);
    void RemoveSQLObject(TIBSQL* sql);
    void CloseCursors();

    Firebird::ITransaction* FHandle = nullptr;
    std::vector<TIBSQL*> FSQLObjects;
};

// The transaction parameter block of the words; raises EIBClientError for an unknown word.
QByteArray MakeTransactionParams(const QStringList& words);

}  // namespace ovd
