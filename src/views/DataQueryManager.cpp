/*
 * Spreads a changed note to the open log queries and to the alarms and devices in memory. Queries
 * add themselves to a list of plain pointers, and each update picks the ones to touch by their
 * note kind. Log rows carry their own copy of the note and are rewritten in the row store, while
 * alarm and RPS lists are only filtered and sorted again after the alarm or device has changed.
 */
#include "views/DataQueryManager.h"

#include "alarms/Alarm.h"
#include "alarms/AlarmList.h"
#include "core/IntList.h"
#include "devices/framework/Rps.h"
#include "devices/framework/RpsList.h"
#include "views/DataQuery.h"

namespace ovd {
namespace {

// The rows of query keyed by one of ids take the note; a query with a changed row shows it.
void UpdateRows(TDataQuery& query, const TIntList& ids, const QString& note)
{
    bool changed = false;
    TRowStore& rows = *query.Rows;
    for (std::uint32_t index = 0; index < rows.End(); ++index) {
        if (!rows.Holds(index))
            continue;
        const int key = rows.Row(index)->GetNoteKey();
        // A negative key means the row has no note to match, so it is passed over even if the list
        // holds negative ids.
        if (key >= 0 && ids.IndexOf(key) >= 0) {
            rows.SetNote(index, note);
            changed = true;
        }
    }
    // Filtering and sorting run once after the loop, not for each row, and not at all when nothing
    // matched.
    if (changed)
        query.ApplyFilterAndSort();
}

}  // namespace

void TDataQueryManager::AddQuery(TDataQuery& query)
{
    // A second entry would make each update handle the query twice.
    if (!FQueries.contains(&query))
        FQueries << &query;
}

void TDataQueryManager::RemoveQuery(TDataQuery& query)
{
    FQueries.removeAll(&query);
}

void TDataQueryManager::UpdateDataLogNotes(const TIntList& dataIds, const QString& note)
{
    // The loop runs over a copy, so it stays valid if a refresh adds or removes a query.
    for (TDataQuery* query : QList<TDataQuery*>(FQueries))
        if (query->GetNoteKind() == TNoteKind::DataLog)
            UpdateRows(*query, dataIds, note);
}

void TDataQueryManager::UpdateEventLogNotes(const TIntList& noteIds, const QString& note)
{
    TAlarmList& alarms = GetGlobalAlarmList();
    for (int i = 0; i < alarms.GetCount(); ++i) {
        TAlarm* alarm = alarms.GetAlarm(i);
        // An alarm without an event row yet (-1) shares its id with no other.
        if (alarm->NoteId() >= 0 && noteIds.IndexOf(alarm->NoteId()) >= 0)
            alarm->SetNote(note);
    }
    for (TDataQuery* query : QList<TDataQuery*>(FQueries)) {
        if (query->GetNoteKind() == TNoteKind::EventLog)
            UpdateRows(*query, noteIds, note);
        else if (query->GetNoteKind() == TNoteKind::Alarm)
            query->ApplyFilterAndSort();
    }
}

void TDataQueryManager::UpdateRpsNotes(const TIntList& rpsIds, const QString& note)
{
    for (int i = 0; i < rpsIds.Count(); ++i)
        if (TRps* rps = GetRpsList().FindRps(rpsIds.GetItem(i)))
            rps->SetNote(note);
    for (TDataQuery* query : QList<TDataQuery*>(FQueries))
        if (query->GetNoteKind() == TNoteKind::Rps)
            query->ApplyFilterAndSort();
}

TDataQueryManager& GetDataQueryManager()
{
    // Never freed: queries may outlive static destruction order.
    static auto* manager = new TDataQueryManager;
    return *manager;
}

}  // namespace ovd
