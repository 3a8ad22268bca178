#pragma once
// The embedded engine's first attachment, made on a thread of its own: it loads the engine and the
// libraries it needs and opens the database's shared state, the bulk of the first open's cost. Held
// until released, so that the executors' attachments made meanwhile find the database open; nothing
// is reported: a database that cannot be opened fails again, as before, when the executors open it.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <thread>

namespace ovd {

class TIBDatabase;

class TDatabaseWarmup {
public:
    // first, when given, runs on the thread before the attachment.
    TDatabaseWarmup(QString databaseName, QStringList params, std::function<void()> first = {});
    // Waits for the attachment and closes it.
    ~TDatabaseWarmup();

    void Wait();
    // Whether the attachment was made (once waited for).
    bool Attached() const { return FAttached; }

private:
    std::unique_ptr<TIBDatabase> FDatabase;
    bool FAttached = false;
    std::thread FThread;
};

}  // namespace ovd
