#pragma once
// The notes of devices as the properties dialog's Notes page sets them: the note goes to the
// database and the views of the RPS list follow. The database adapter registers itself at start,
// the log views may put a manager of their own in its place; while none is registered a note
// changes nothing.

#include <QString>

namespace ovd {

class TIntList;

class IRpsNoteManager {
public:
    virtual ~IRpsNoteManager() = default;
    // Queues the note of every listed device whose note differs.
    virtual void SetRpsNotes(const TIntList& rpsIds, const QString& note) = 0;
};

// Not owned; returns the previous one. Null unregisters.
IRpsNoteManager* SetRpsNoteManager(IRpsNoteManager* manager);
IRpsNoteManager* GetRpsNoteManager();

}  // namespace ovd
