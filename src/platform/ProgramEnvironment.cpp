/*
 * Lets the process change its own environment while its child programs still see the earlier
 * values. Setting a variable records its former state in gReceived, and ProgramEnvironment undoes
 * those changes on a copy, leaving the process itself as it is.
 */
#include "platform/ProgramEnvironment.h"

#include <QProcess>
#include <map>
#include <mutex>
#include <optional>

namespace ovd {

namespace {

std::mutex gLock;
// Each variable we set, with the value it had before (none: it was not set).
std::map<QByteArray, std::optional<QByteArray>> gReceived;

}  // namespace

void SetOwnEnvironmentVariable(const char* name, const QByteArray& value)
{
    std::lock_guard lock(gLock);
    const QByteArray key(name);
    // A second call would find our own value here and pass it to children as the received one. A
    // variable set to an empty string counts as set.
    if (!gReceived.contains(key))
        gReceived[key] = qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
    qputenv(name, value);
}

QProcessEnvironment ProgramEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    std::lock_guard lock(gLock);
    for (const auto& [name, value] : gReceived) {
        const QString key = QString::fromLocal8Bit(name);
        if (value)
            environment.insert(key, QString::fromLocal8Bit(*value));
        else
            environment.remove(key);
    }
    return environment;
}

void UseProgramEnvironment(QProcess& process)
{
    process.setProcessEnvironment(ProgramEnvironment());
}

}  // namespace ovd
