#include "views/DataNoteManager.h"

#include "alarms/Alarm.h"
#include "core/IntList.h"
#include "db/facade/DBQueuer.h"
#include "devices/framework/Rps.h"
#include "devices/framework/RpsList.h"
#include "views/DataQueryManager.h"

namespace ovd {

void TDataNoteManager::SetEventLogNotes(const TIntList& noteIds, const QString& note)
{
    // "WHERE NoteID = -1" would reach no row, and the views would give the note to every alarm
    // still waiting for its first row.
    TIntList ids;
    for (int i = 0; i < noteIds.Count(); ++i)
        if (noteIds.GetItem(i) >= 0)
            ids.Add(noteIds.GetItem(i));
    for (int i = 0; i < ids.Count(); ++i)
        GetDBQueuer().SetEventLogNote(ids.GetItem(i), note);
    GetDataQueryManager().UpdateEventLogNotes(ids, note);
}

void TDataNoteManager::SetDataLogNotes(const TIntList& dataIds, const QString& note)
{
    for (int i = 0; i < dataIds.Count(); ++i)
        GetDBQueuer().SetDataLogNote(dataIds.GetItem(i), note);
    GetDataQueryManager().UpdateDataLogNotes(dataIds, note);
}

void TDataNoteManager::SetRpsNotes(const TIntList& rpsIds, const QString& note)
{
    for (int i = 0; i < rpsIds.Count(); ++i) {
        const TRps* rps = GetRpsList().FindRps(rpsIds.GetItem(i));
        if (rps && rps->Note != note)
            GetDBQueuer().SetRpsNote(rps->RpsId, note);
    }
    GetDataQueryManager().UpdateRpsNotes(rpsIds, note);
}

void TDataNoteManager::SetAlarmNotes(const QList<TAlarm*>& alarms, const QString& note)
{
    TIntList noteIds;
    for (TAlarm* alarm : alarms) {
        if (alarm->NoteId() >= 0) {
            if (noteIds.IndexOf(alarm->NoteId()) < 0)
                noteIds.Add(alarm->NoteId());
        } else {
            alarm->SetNote(note);
        }
    }
    // Also with no ids: the alarm lists show the note of an alarm that took it itself.
    SetEventLogNotes(noteIds, note);
}

TDataNoteManager& GetDataNoteManager()
{
    static TDataNoteManager manager;
    return manager;
}

}  // namespace ovd
