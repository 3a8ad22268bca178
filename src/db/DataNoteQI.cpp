/*
 * Stores or clears one note with a single update. The base class runs the shared steps, and each
 * subclass supplies only the table and key column through PrepareNoteUpdate.
 */
#include "db/DataNoteQI.h"

#include "db/IBSQL.h"

namespace ovd {

void TDataNoteQI::DoQuery(TIBSQL& sql)
{
    PrepareNoteUpdate(sql);
    sql.Prepare();
    // The clearing texts have no Note parameter, so it is bound only under the same NoteIsBlank
    // test that chose the text.
    if (!NoteIsBlank())
        sql.ParamByName(QStringLiteral("Note")).SetAsString(Note);
    sql.ParamByName(QStringLiteral("RecordID")).SetAsInteger(RecordId);
    sql.ExecQuery();
    sql.Close();
}

void TDataLogNoteQI::PrepareNoteUpdate(TIBSQL& sql)
{
    sql.SetSQL(NoteIsBlank() ? QStringLiteral("UPDATE DataLog SET NOTE = NULL WHERE DataID = :RecordID")
                             : QStringLiteral("UPDATE DataLog SET Note = :Note WHERE DataID = :RecordID"));
}

void TEventLogNoteQI::PrepareNoteUpdate(TIBSQL& sql)
{
    sql.SetSQL(NoteIsBlank() ? QStringLiteral("UPDATE Eventlog SET NOTE = NULL WHERE NoteID = :RecordID")
                             : QStringLiteral("UPDATE EventLog SET Note = :Note WHERE NoteID = :RecordID"));
}

void TRpsNoteQI::PrepareNoteUpdate(TIBSQL& sql)
{
    sql.SetSQL(NoteIsBlank() ? QStringLiteral("UPDATE Rps SET Note = NULL WHERE RpsID = :RecordID")
                             : QStringLiteral("UPDATE Rps SET Note = :Note WHERE RpsID = :RecordID"));
}

}  // namespace ovd
