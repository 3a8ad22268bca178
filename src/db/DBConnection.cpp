/*
 * Each Open builds a new TIBDatabase from the configuration read at that moment and Close destroys
 * it, so a reopen follows a changed server or file name.
 */
#include "db/DBConnection.h"

#include "core/AppConfig.h"
#include "core/Translations.h"
#include "db/IBDatabase.h"
#include "db/IBError.h"

namespace ovd {

namespace {

constexpr int kRequiredDialect = 3;
const QString kUserName = QStringLiteral("KavrinV2");
const QString kPassword = QStringLiteral("58203174");

}  // namespace

TDBConnection::TDBConnection()
{
    Open();
}

TDBConnection::~TDBConnection()
{
    Close();
}

QString TDBConnection::DatabaseName()
{
    const TAppConfig& config = GetAppConfig();
    const QString server = config.GetDataLogServer();
    // Server "host" and file "C:\log.fdb" give "host:C:\log.fdb"; RunBackupService splits such a
    // name at its first colon.
    if (server.isEmpty())
        return config.GetDataLogFile();
    return server + QLatin1Char(':') + config.GetDataLogFile();
}

QStringList TDBConnection::Params()
{
    return {QStringLiteral("isc_dpb_user_name=") + kUserName, QStringLiteral("isc_dpb_password=") + kPassword};
}

void TDBConnection::Open()
{
    FDatabase = std::make_unique<TIBDatabase>();
    try {
        FDatabase->DatabaseName = DatabaseName();
        FDatabase->LoginPrompt = false;
        FDatabase->Params = Params();
        FDatabase->Open();
        FErrorText.clear();
        FConnected = true;
        // The dialect is read from the attached database, so this check follows Open; a mismatch
        // throws to the handler below, whose Close clears FConnected again.
        if (FDatabase->DBSQLDialect() != kRequiredDialect) {
            throw EIBInterBaseError(TranslateFormat(
                QStringLiteral("Cannot connection to the database.  It is not a version 6 dialect %d database."),
                {kRequiredDialect}));
        }
        FDatabase->SQLDialect = kRequiredDialect;
    } catch (const EIBInterBaseError& e) {
        // Close leaves FErrorText alone, so the reason outlives the database object.
        FErrorText = e.Text();
        Close();
    } catch (const EIBClientError& e) {
        FErrorText = e.Text();
    }
}

void TDBConnection::Close()
{
    // Cleared first, so Connected is already false should closing the database throw.
    FConnected = false;
    // A repeated Close, such as the destructor's after an explicit one, finds null and does
    // nothing.
    if (FDatabase) {
        FDatabase->Close();
        FDatabase.reset();
    }
}

void TDBConnection::Reconnect()
{
    if (FConnected)
        Close();
    Open();
}

}  // namespace ovd
