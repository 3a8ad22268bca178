#pragma once
// The user events that the application queues for the event log. The database facade registers
// the implementation; while none is registered nothing is queued and every call answers -1.

#include <QString>

namespace ovd {

class IUserEventLog {
public:
    virtual ~IUserEventLog() = default;
    // Returns the queue handle of the work item, or -1 while the database is disabled.
    virtual int LogUserLogoff(const QString& note) = 0;
};

// Registers the implementation (not owned) and returns the previous one; null unregisters.
IUserEventLog* SetUserEventLog(IUserEventLog* log);
IUserEventLog& GetUserEventLog();

}  // namespace ovd
