#pragma once
// A lock named across the machine's processes of one user: an exclusive flock on
// "<runtime directory>/<name>.lock". The holder keeps it for as long as the object lives; the
// kernel drops it when the process ends, however it ends. The descriptor is close-on-exec, so a
// started program never inherits it.

#include <QString>
#include <memory>

namespace ovd {

class TNamedLock {
public:
    ~TNamedLock();
    TNamedLock(const TNamedLock&) = delete;
    TNamedLock& operator=(const TNamedLock&) = delete;

    // The lock, or null when another holder has it (or the lock file cannot be opened).
    static std::unique_ptr<TNamedLock> TryAcquire(const QString& name);
    // True while some process holds the lock of that name; probes without taking it.
    static bool IsHeld(const QString& name);
    static QString FileName(const QString& name);

private:
    explicit TNamedLock(int fd) : FFd(fd) {}
    int FFd;
};

}  // namespace ovd
