#pragma once
// What the views' benchmarks share: their output, times in milliseconds, the medians of their
// rounds (the machine is shared, and a mean takes in every pause of a busy neighbour), and the
// process's memory as the kernel counts it.

#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <cstring>
#include <vector>

namespace ovd::bench {

inline QTextStream& Out()
{
    static QTextStream out(stdout);
    return out;
}

inline double Ms(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A figure of /proc/self/status ("VmRSS:", "VmHWM:") in MB.
inline double StatusMb(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(static_cast<int>(std::strlen(key))).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

// How many times the raw figure the measured one is, as the reports print it.
inline QString Ratio(double measured, double raw)
{
    return QString::number(raw > 0 ? measured / raw : 0, 'f', 2);
}

}  // namespace ovd::bench
