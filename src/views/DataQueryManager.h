#pragma once
// The registry of the live log queries, through which a changed note reaches the rows the lists
// already show, and the alarms and devices that carry it, without reading the database again.
// Every query registers itself while it lives. Main thread.

#include <QList>
#include <QString>

namespace ovd {

class TDataQuery;
class TIntList;

class TDataQueryManager {
public:
    void AddQuery(TDataQuery& query);
    void RemoveQuery(TDataQuery& query);
    const QList<TDataQuery*>& Queries() const { return FQueries; }

    // The rows of the data-log queries whose DataID is listed take the note.
    void UpdateDataLogNotes(const TIntList& dataIds, const QString& note);
    // The listed alarms of those note ids and the rows of the event-log queries take the note; the
    // alarm lists show it again.
    void UpdateEventLogNotes(const TIntList& noteIds, const QString& note);
    // The listed devices take the note; the RPS lists show it again.
    void UpdateRpsNotes(const TIntList& rpsIds, const QString& note);

private:
    QList<TDataQuery*> FQueries;  // not owned
};

TDataQueryManager& GetDataQueryManager();

}  // namespace ovd
