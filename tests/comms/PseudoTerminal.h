#pragma once
// A pseudo-terminal pair for the device tests: the device opens the slave by name, the test reads
// and writes the master. Waits pump Qt's events and the master in turn, bounded in time.

#include "platform/EventWaits.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace ovd::test {

class TPseudoTerminal {
public:
    TPseudoTerminal();
    ~TPseudoTerminal();
    TPseudoTerminal(const TPseudoTerminal&) = delete;
    TPseudoTerminal& operator=(const TPseudoTerminal&) = delete;

    // The slave's name under /dev, such as "pts/4".
    QString SlaveName() const { return FSlaveName; }
    void Write(const QByteArray& bytes);
    // Everything the slave side has written so far.
    QByteArray Received() const { return FReceived; }
    void ClearReceived() { FReceived.clear(); }
    // True while some process holds the slave open.
    bool SlaveOpen() const { return FSlaveOpen; }

    // Reads what the master has; calls OnBytes / OnSlaveClosed.
    void Pump();
    std::function<void(const QByteArray&)> OnBytes;
    std::function<void()> OnSlaveClosed;

private:
    int FMaster = -1;
    QString FSlaveName;
    QByteArray FReceived;
    bool FSlaveOpen = false;
};

// Runs the event loop (and the given terminals) until the predicate holds or the time is up; a wait
// that gives up says so with the line that asked for it.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = kEventBoundMs,
               std::initializer_list<TPseudoTerminal*> terminals = {},
               const std::source_location& where = std::source_location::current());

}  // namespace ovd::test
