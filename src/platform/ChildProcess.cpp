/*
 * Spawns a program and follows it by process id with waitpid calls that do not block. Releasing a
 * child that still runs moves its id to a list shared by all instances under a mutex, and later
 * calls sweep that list.
 */
#include "platform/ChildProcess.h"

#include "platform/ProgramEnvironment.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

namespace ovd {

namespace {

std::mutex gReleasedMutex;
std::vector<pid_t> gReleased;

}  // namespace

void TChildProcess::ReapReleased()
{
    std::lock_guard lock(gReleasedMutex);
    std::erase_if(gReleased, [](pid_t pid) {
        const pid_t r = ::waitpid(pid, nullptr, WNOHANG);
        // A result of 0 means still running and keeps the entry; ECHILD means there is nothing
        // left to wait for.
        return r == pid || (r < 0 && errno == ECHILD);
    });
}

int TChildProcess::ReleasedCount()
{
    std::lock_guard lock(gReleasedMutex);
    return static_cast<int>(gReleased.size());
}

bool TChildProcess::Start(const QString& program, const QStringList& arguments, QString* error)
{
    Release();
    ReapReleased();
    // argv points into these arrays, so they must stay unchanged until posix_spawn returns.
    // Program "/bin/ls" with argument "-l" gives "/bin/ls", "-l", nullptr.
    std::vector<QByteArray> storage;
    storage.push_back(QFile::encodeName(program));
    for (const QString& argument : arguments)
        storage.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : storage)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> variables;
    for (const QString& variable : ProgramEnvironment().toStringList())
        variables.push_back(variable.toLocal8Bit());
    std::vector<char*> envp;
    for (QByteArray& v : variables)
        envp.push_back(v.data());
    envp.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Its own process group, no signals blocked, default dispositions: a terminal's Ctrl+C to
    // the starter does not reach the child, and the child starts as from a shell.
    sigset_t none;
    sigemptyset(&none);
    // Exec resets handled signals by itself but leaves ignored ones ignored, hence the full set.
    sigset_t defaults;
    sigfillset(&defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setpgroup(&attributes, 0);
    // Without its flag, each attribute set above has no effect.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    // The path is used as given, with no PATH search. The error comes back as the result, not in
    // errno.
    const int result = ::posix_spawn(&pid, argv[0], nullptr, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    if (result != 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(result));
        return false;
    }
    FPid = pid;
    FEnded = false;
    return true;
}

bool TChildProcess::IsActive()
{
    ReapReleased();
    if (FPid <= 0 || FEnded)
        return false;
    const pid_t r = ::waitpid(FPid, nullptr, WNOHANG);
    if (r == FPid || (r < 0 && errno == ECHILD))
        FEnded = true;
    return !FEnded;
}

bool TChildProcess::Kill(QString* error)
{
    return Signal(SIGKILL, error);
}

bool TChildProcess::Signal(int signal, QString* error)
{
    ReapReleased();
    // Once the child is reaped its id may belong to another process, so FEnded keeps the signal
    // from being sent.
    if (FPid <= 0 || FEnded || ::kill(FPid, signal) == 0)
        return true;
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

void TChildProcess::Release()
{
    // IsActive takes gReleasedMutex through ReapReleased, so it must run before the lock below;
    // the mutex is not recursive.
    if (FPid > 0 && !FEnded && IsActive()) {
        std::lock_guard lock(gReleasedMutex);
        gReleased.push_back(FPid);
    }
    FPid = 0;
    FEnded = false;
}

}  // namespace ovd
