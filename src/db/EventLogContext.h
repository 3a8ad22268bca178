#pragma once
// What the event-log writers need to know of the application above the database layer: whether the
// database is shutting down, the alarm an event belongs to and whether it is still listed, and the
// user logged on at the main window. The alarms and the main window register themselves.

#include "platform/WindowHandle.h"

#include <QString>
#include <cstdint>

namespace ovd {

class TSystemAlarm;

// Set by the shutdown routine once the shutdown event is queued: from then on no database item and
// no log view posts a refresh message to the main window. Read from any thread.
bool DatabaseShuttingDown();
void SetDatabaseShuttingDown(bool value);
// The refresh messages of database items go through here: none once the database is shutting down.
void PostUnlessShuttingDown(HWND window, unsigned msg, WParam wParam = 0);

// An alarm as the event log sees it. Main thread only.
class IEventAlarm {
public:
    virtual ~IEventAlarm() = default;
    // The note shared by the alarm's events; -1 for none yet.
    virtual int NoteId() const = 0;
    virtual void SetNoteId(int noteId) = 0;
    virtual QString Note() const = 0;
    // Never given to another alarm during the run, so a freed alarm's handle finds nothing, also when
    // a new alarm has taken its address.
    virtual std::uint64_t EventAlarmHandle() const = 0;
};

// The global alarm list. Main thread only.
class IEventAlarmList {
public:
    virtual ~IEventAlarmList() = default;
    // The alarm with that handle while it is listed, else null.
    virtual IEventAlarm* FindListedAlarm(std::uint64_t handle) = 0;
    // The event-log side of a device's alarm.
    virtual IEventAlarm* AsEventAlarm(TSystemAlarm* alarm) = 0;
};
// Registers the list (not owned) and returns the previous one; null unregisters.
IEventAlarmList* SetEventAlarmList(IEventAlarmList* list);
IEventAlarmList* GetEventAlarmList();

// Who is logged on at the main window. Main thread only.
class IEventLogUser {
public:
    virtual ~IEventLogUser() = default;
    virtual QString LoggedOnUserName() const = 0;
};
IEventLogUser* SetEventLogUser(IEventLogUser* user);
// Empty while nobody is registered.
QString GetLoggedOnUserName();

}  // namespace ovd
