#pragma once
// A process's resident memory as the kernel counts it, for the benchmarks that measure what the
// program holds: the present figure, the high-water mark, and that mark started again.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace ovd::bench {

// A field of /proc/<process>/status in MB ("VmRSS", "VmHWM"); negative when it cannot be read.
// process: a process id, or "self".
inline double StatusMb(const QString& process, const char* field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(process));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

// The process's resident high-water mark starts again from the present.
inline bool ResetPeak(const QString& process)
{
    QFile clear(QStringLiteral("/proc/%1/clear_refs").arg(process));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

}  // namespace ovd::bench
