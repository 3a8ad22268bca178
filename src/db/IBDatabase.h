#pragma once
// One attachment to a Firebird database. The name decides the road: a plain path opens the file
// in-process through the embedded engine, "host:path" goes through that host's server. Text passes
// in Windows-1252 (the attachment's character set), as everywhere in the program's stored text.

#include <QString>
#include <QStringList>

namespace Firebird {
class IAttachment;
}

namespace ovd {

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
    // The database's own dialect, asked of the server.
    int DBSQLDialect() const;

    Firebird::IAttachment* Attachment() const;

private:
    Firebird::IAttachment* Attach(bool create);

    Firebird::IAttachment* FAttachment = nullptr;
};

}  // namespace ovd
