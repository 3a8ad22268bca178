/*
 * Turns parameter words into the byte block the server expects, then starts, ends and retains a
 * transaction through one handle, whose being non-null is the only mark of an active transaction.
 * Statements register themselves by pointer, without ownership, so that a commit or rollback can
 * close their cursors first. The retaining forms leave both handle and cursors alone.
 */
#include "db/IBTransaction.h"

#include "db/FbClient.h"
#include "db/IBDatabase.h"
#include "db/IBSQL.h"

#include <algorithm>

namespace ovd {

namespace {

using namespace Firebird;

struct TTpbWord {
    const char* Word;
    char Tag;
};

constexpr TTpbWord kTpbWords[] = {
    {"read", isc_tpb_read},
    {"write", isc_tpb_write},
    {"wait", isc_tpb_wait},
    {"nowait", isc_tpb_nowait},
    {"read_committed", isc_tpb_read_committed},
    {"rec_version", isc_tpb_rec_version},
    {"no_rec_version", isc_tpb_no_rec_version},
    {"concurrency", isc_tpb_concurrency},
    {"consistency", isc_tpb_consistency},
};

}  // namespace

// The result is a version byte followed by one tag per non-empty word, in list order: "read",
// "nowait" gives three bytes, and an empty list gives the version byte alone. Repeated or
// conflicting words are passed on as they stand.
QByteArray MakeTransactionParams(const QStringList& words)
{
    QByteArray tpb(1, static_cast<char>(isc_tpb_version3));
    for (const QString& line : words) {
        const QString word = fb::ParameterWord(line, QLatin1String("isc_tpb_"));
        if (word.isEmpty())
            continue;
        const auto known = std::find_if(std::begin(kTpbWords), std::end(kTpbWords),
                                        [&](const TTpbWord& w) { return word == QLatin1String(w.Word); });
        if (known == std::end(kTpbWords))
            throw EIBClientError(QStringLiteral("Unknown transaction parameter: %1").arg(line));
        tpb.append(known->Tag);
    }
    return tpb;
}

TIBTransaction::~TIBTransaction()
{
    if (FHandle) {
        // An EIBError leaving a destructor would end the program, so a failed rollback is
        // swallowed and the still-held interface released here.
        try {
            Rollback();
        } catch (const EIBError&) {
            FHandle->release();
            FHandle = nullptr;
        }
    }
    // Statements that outlive the transaction must not call back into it.
    for (TIBSQL* sql : FSQLObjects)
        sql->FTransactionLink = nullptr;
}

void TIBTransaction::StartTransaction()
{
    if (FHandle)
        throw EIBClientError(QStringLiteral("Transaction is active"));
    if (!DefaultDatabase)
        throw EIBClientError(QStringLiteral("Transaction has no database"));
    // Built before the server is called, so an unknown word raises with no transaction started.
    const QByteArray tpb = MakeTransactionParams(Params);
    IAttachment* attachment = DefaultDatabase->Attachment();
    FHandle = fb::Call([&](ThrowStatusWrapper* status) {
        return attachment->startTransaction(status, static_cast<unsigned>(tpb.size()),
                                            reinterpret_cast<const unsigned char*>(tpb.constData()));
    });
}

void TIBTransaction::Commit()
{
    // Checked first, so that an inactive transaction raises before any cursor is closed.
    ITransaction* handle = Handle();
    CloseCursors();
    fb::Call([&](ThrowStatusWrapper* status) { handle->commit(status); });
    // Reached only on success, when the client library has already released the interface. After a
    // failed commit the handle stays, and the caller can still roll back.
    FHandle = nullptr;
}

void TIBTransaction::Rollback()
{
    ITransaction* handle = Handle();
    CloseCursors();
    fb::Call([&](ThrowStatusWrapper* status) { handle->rollback(status); });
    FHandle = nullptr;
}

void TIBTransaction::CommitRetaining()
{
    ITransaction* handle = Handle();
    fb::Call([&](ThrowStatusWrapper* status) { handle->commitRetaining(status); });
}

void TIBTransaction::RollbackRetaining()
{
    ITransaction* handle = Handle();
    fb::Call([&](ThrowStatusWrapper* status) { handle->rollbackRetaining(status); });
}

ITransaction* TIBTransaction::Handle() const
{
    if (!FHandle)
        throw EIBClientError(QStringLiteral("Transaction not active"));
    return FHandle;
}

void TIBTransaction::AddSQLObject(TIBSQL* sql)
{
    // A statement is listed once however often it is added.
    if (std::find(FSQLObjects.begin(), FSQLObjects.end(), sql) == FSQLObjects.end())
        FSQLObjects.push_back(sql);
}

void TIBTransaction::RemoveSQLObject(TIBSQL* sql)
{
    FSQLObjects.erase(std::remove(FSQLObjects.begin(), FSQLObjects.end(), sql), FSQLObjects.end());
}

void TIBTransaction::CloseCursors()
{
    for (TIBSQL* sql : FSQLObjects)
        sql->Close();
}

}  // namespace ovd
