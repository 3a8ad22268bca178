#pragma once
// A program started and then left to itself: posix_spawn with the arguments as a list (no
// shell), in a process group of its own, owning nothing of ours (every descriptor we open is
// close-on-exec), with the environment the program received. Unlike a QProcess, nothing kills it
// when the starter ends. The starter asks whether it still runs, may kill it, and reaps it: a
// released child that has not ended yet is reaped later, on the next call of any of these, so no
// zombie is left behind.

#include <QString>
#include <QStringList>
#include <sys/types.h>

namespace ovd {

class TChildProcess {
public:
    TChildProcess() = default;
    ~TChildProcess() { Release(); }
    TChildProcess(const TChildProcess&) = delete;
    TChildProcess& operator=(const TChildProcess&) = delete;

    // Starts the program; false with the system's error text when it cannot be started. A child
    // still held is released first.
    bool Start(const QString& program, const QStringList& arguments, QString* error = nullptr);
    // True while the started child has not ended.
    bool IsActive();
    // SIGKILL; false with the system's error text when the signal cannot be sent.
    bool Kill(QString* error = nullptr);
    // Sends the signal to a child that still runs (nothing to one that has ended); false with the
    // system's error text when it cannot be sent.
    bool Signal(int signal, QString* error = nullptr);
    // Forgets the child, reaping it now or, if it still runs, later.
    void Release();
    bool Holds() const { return FPid > 0; }
    pid_t Pid() const { return FPid; }

    // Reaps released children that have ended since; runs on every call above.
    static void ReapReleased();
    static int ReleasedCount();

private:
    pid_t FPid = 0;
    bool FEnded = false;
};

}  // namespace ovd
