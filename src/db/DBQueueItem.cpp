#include "db/DBQueueItem.h"

#include "db/IBDatabase.h"
#include "db/IBSQL.h"
#include "db/IBTransaction.h"

namespace ovd {

TDBQIQuery::TDBQIQuery() = default;

// The statement goes before the transaction it is linked to.
TDBQIQuery::~TDBQIQuery()
{
    Sql.reset();
    Transaction.reset();
}

void TDBQIQuery::Execute(TIBDatabase& database)
{
    // A run again after a lost connection starts afresh, the statement before its transaction.
    Sql.reset();
    Transaction = std::make_unique<TIBTransaction>();
    SetTransactionParams(*Transaction);
    Sql = std::make_unique<TIBSQL>();
    Sql->Database = &database;
    Sql->Transaction = Transaction.get();
    Sql->ParamCheck = true;
    Transaction->DefaultDatabase = &database;
    try {
        Transaction->StartTransaction();
        if (!Cancelled)
            DoQuery(*Sql);
        if (Cancelled)
            Transaction->Rollback();
        else
            Transaction->Commit();
    } catch (const std::exception& e) {
        if (Transaction->InTransaction()) {
            try {
                Transaction->Rollback();
            } catch (const EIBError&) {
                // The first failure is the one to report.
            }
        }
        // Also when the transaction could not start: the handler gets the text either way.
        const auto* own = dynamic_cast<const Exception*>(&e);
        ErrorMessage = own ? own->Text() : QString::fromLocal8Bit(e.what());
        Sql->FreeHandle();
        throw;
    }
    // The statement's results end with the transaction; readers have copied theirs.
    Sql->FreeHandle();
    if (!Cancelled)
        Committed();
}

void TDBQIReader::SetOnData(TDBQIDataEvent handler)
{
    FOnData = std::move(handler);
    OnComplete = [this] { DoData(); };
}

void TDBQIReader::SetOnError(TDBQIErrorEvent handler)
{
    FOnErrorText = std::move(handler);
    OnError = [this] { DoErrorText(); };
}

void TDBQIReader::DoData()
{
    if (!Cancelled && FOnData)
        FOnData(*this, *Sql);
}

void TDBQIReader::DoErrorText()
{
    if (!Cancelled && FOnErrorText)
        FOnErrorText(*this, ErrorMessage);
}

void TDBQIReader::SetTransactionParams(TIBTransaction& transaction)
{
    transaction.Params = {QStringLiteral("read"), QStringLiteral("wait")};
}

void TDBQIWriter::SetTransactionParams(TIBTransaction& transaction)
{
    transaction.Params = {QStringLiteral("write"), QStringLiteral("read_committed"), QStringLiteral("wait")};
}

}  // namespace ovd
