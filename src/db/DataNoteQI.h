#pragma once
// The user's notes on an event (every event that shares the note id), a data-log record or a device.
// A note of only blanks clears the stored note to NULL.

#include "db/DBQueueItem.h"

#include <QString>

namespace ovd {

class TDataNoteQI : public TDBQIWriter {
public:
    TDataNoteQI(int recordId, QString note) : RecordId(recordId), Note(std::move(note)) {}
    const int RecordId;
    const QString Note;

protected:
    void DoQuery(TIBSQL& sql) override;
    // Sets the statement that stores the note, or the one that clears it when blank.
    virtual void PrepareNoteUpdate(TIBSQL& sql) = 0;
    bool NoteIsBlank() const { return Note.trimmed().isEmpty(); }
};

class TDataLogNoteQI : public TDataNoteQI {
public:
    using TDataNoteQI::TDataNoteQI;

protected:
    void PrepareNoteUpdate(TIBSQL& sql) override;
};

class TEventLogNoteQI : public TDataNoteQI {
public:
    using TDataNoteQI::TDataNoteQI;

protected:
    void PrepareNoteUpdate(TIBSQL& sql) override;
};

class TRpsNoteQI : public TDataNoteQI {
public:
    using TDataNoteQI::TDataNoteQI;

protected:
    void PrepareNoteUpdate(TIBSQL& sql) override;
};

}  // namespace ovd
