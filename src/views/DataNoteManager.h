#pragma once
// The one way a note is stored: the note goes to the database's background writer and, at once,
// to every list, alarm and device that shows it (through the query manager). An empty note (blank
// after trimming) is stored as NULL. It is the program's device-note manager, so the Notes page
// of the properties dialog updates the lists too. Main thread.

#include "app/model/RpsNotes.h"

#include <QList>
#include <QString>

namespace ovd {

class TAlarm;
class TIntList;

class TDataNoteManager : public IRpsNoteManager {
public:
    // Every event row of those note ids. Negative ids (no event row) are left out.
    void SetEventLogNotes(const TIntList& noteIds, const QString& note);
    void SetDataLogNotes(const TIntList& dataIds, const QString& note);
    // Queues the note of each listed device whose note differs; every device of the ids and the RPS
    // lists show it.
    void SetRpsNotes(const TIntList& rpsIds, const QString& note) override;
    void ClearEventLogNotes(const TIntList& noteIds) { SetEventLogNotes(noteIds, {}); }
    void ClearDataLogNotes(const TIntList& dataIds) { SetDataLogNotes(dataIds, {}); }
    void ClearRpsNotes(const TIntList& rpsIds) { SetRpsNotes(rpsIds, {}); }
    // The notes of alarms: an alarm whose first event row is already written gives the note to all
    // event rows of its note id; one whose row is not written yet takes the note itself, and that
    // row carries it.
    void SetAlarmNotes(const QList<TAlarm*>& alarms, const QString& note);
};

TDataNoteManager& GetDataNoteManager();

}  // namespace ovd
