#pragma once
// One attachment to a Firebird database. The name decides the road: a plain path opens the file
// in-process through the embedded engine, "host:path" goes through that host's server. Text passes
// in Windows-1252 (the attachment's character set), as everywhere in the program's stored text.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

namespace Firebird {
class IAttachment;
class IStatement;
class IMessageMetadata;
}

namespace ovd {

// A prepared statement with the layouts read of it. Asking the client library for a message's
// layout costs about as much as a short insert, so a statement kept between uses keeps them too.
struct TIBPrepared {
    struct TColumn {
        unsigned Type;
        unsigned Offset;
        unsigned NullOffset;
        unsigned Length;
        int Scale;
    };
    struct TInputSlot {
        unsigned Type;
        unsigned Offset;
        unsigned NullOffset;
    };
    Firebird::IStatement* Statement = nullptr;
    // The statement's kind, its result layout and row length.
    unsigned Type = 0;
    Firebird::IMessageMetadata* Output = nullptr;
    std::vector<TColumn> Columns;
    unsigned RowLength = 0;
    // The input message laid out for values of one shape (see TIBSQL), and where each value goes.
    Firebird::IMessageMetadata* Input = nullptr;
    std::vector<qsizetype> InputShape;
    std::vector<TInputSlot> InputSlots;
    unsigned InputLength = 0;

    // Releases what it holds, the input layout alone or all of it, and forgets it.
    void ReleaseInput();
    void Release();
};

class TIBDatabase {
public:
    TIBDatabase() = default;
    ~TIBDatabase();
    TIBDatabase(const TIBDatabase&) = delete;
    TIBDatabase& operator=(const TIBDatabase&) = delete;

    QString DatabaseName;
    // "isc_dpb_user_name=..." lines; the "isc_dpb_" prefix may be left out.
    QStringList Params;
    // There is nobody to ask for a password here; kept so callers can say so.
    bool LoginPrompt = false;
    // The dialect statements are prepared in.
    int SQLDialect = 3;

    // Raises EIBInterBaseError when the server or the engine refuses, EIBClientError for a bad
    // parameter line.
    void Open();
    // Makes the database file (Params may add "sql_dialect", "page_size", "force_write") and
    // stays attached to it.
    void CreateDatabase();
    // Never raises: an attachment that cannot detach cleanly is dropped.
    void Close();
    bool Connected() const { return FAttachment != nullptr; }
    // A number of its own for each attachment the process makes, 0 while detached: what an
    // attachment keeps for its own life (a temporary table's rows) is known to be there while the
    // number stays.
    std::uint64_t AttachmentSerial() const { return FAttachment ? FAttachmentSerial : 0; }
    // The database's own dialect, asked of the server.
    int DBSQLDialect() const;

    Firebird::IAttachment* Attachment() const;

    // Statements kept prepared on this attachment between uses, for the texts a TIBSQL marks
    // KeepPrepared: preparing costs a round of the engine for each row otherwise. A statement is
    // taken by one TIBSQL at a time and given back when it is freed; Close releases them all.
    // An empty TIBPrepared when none is kept for the text.
    TIBPrepared TakeStatement(const QByteArray& text);
    // False when the statement is not kept: the caller releases it.
    bool GiveBackStatement(const QByteArray& text, TIBPrepared& prepared);
    // Statements kept and not taken just now.
    std::size_t KeptStatementCount();

private:
    static constexpr std::size_t kMaxKeptStatements = 32;

    Firebird::IAttachment* Attach(bool create);
    void ReleaseStatements();

    Firebird::IAttachment* FAttachment = nullptr;
    std::uint64_t FAttachmentSerial = 0;
    std::mutex FStatementLock;
    std::map<QByteArray, TIBPrepared> FStatements;
};

}  // namespace ovd
