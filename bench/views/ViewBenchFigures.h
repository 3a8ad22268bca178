#pragma once
// What the views' benchmarks share: their output, times in milliseconds, the medians of their
// rounds (the machine is shared, and a mean takes in every pause of a busy neighbour), the
// process's memory as the kernel counts it, their child processes and the main thread's longest
// hold.

#include "../BenchDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <map>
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

// Runs the script that fills the kept database at path; what says what it holds. A failed fill
// prints what isql-fb said and removes the file: the next run makes it again.
inline bool FillKeptDatabase(const QString& script, const QString& path, const QString& what)
{
    QElapsedTimer timer;
    timer.start();
    if (const QString filled = RunIsql(script, path); !filled.trimmed().isEmpty()) {
        Out() << filled << Qt::endl;
        QFile::remove(path);
        return false;
    }
    Out() << "Made " << path << " with " << what << " in " << timer.elapsed() / 1000 << " s" << Qt::endl;
    return true;
}

// The CPU time of every thread of the process so far, user and system.
inline double ProcessCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// The CPU time of the calling thread so far.
inline double CallingThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The load average as /proc/loadavg has it.
inline QString LoadAverage()
{
    QFile load(QStringLiteral("/proc/loadavg"));
    load.open(QIODevice::ReadOnly);
    return QString::fromLatin1(load.readAll().trimmed());
}

// The options every view benchmark takes: --rebuild makes its database again, --child=<mode> runs
// one measurement in a fresh process. What it does not know stays in Rest, behind the program's name.
struct TViewBenchArgs {
    bool Rebuild = false;
    QString Child;
    std::vector<char*> Rest;
};

// Reads the options; the windows go offscreen unless the caller chose a platform.
inline TViewBenchArgs ReadViewBenchArgs(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TViewBenchArgs args;
    args.Rest.push_back(argv[0]);
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--rebuild")
            args.Rebuild = true;
        else if (arg.startsWith("--child="))
            args.Child = QString::fromLatin1(arg.mid(8));
        else
            args.Rest.push_back(argv[i]);
    }
    return args;
}

// Runs this program again with args; the figures it printed as lines "name=value".
inline std::map<QString, double> RunChild(const QStringList& args)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), args);
    child.waitForFinished(-1);
    std::map<QString, double> figures;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n'))
        if (const int eq = line.indexOf('='); eq > 0)
            figures[QString::fromLatin1(line.left(eq))] = line.mid(eq + 1).toDouble();
    return figures;
}

// Shows the view after painting text in it once, as the program's window has when a list opens:
// the first text a process paints loads its fonts, a cost of the process and not of the list.
inline void ShowWithText(QTableView& view)
{
    QStandardItemModel warm(1, 1);
    warm.setHeaderData(0, Qt::Horizontal, QStringLiteral("Date"));
    warm.setData(warm.index(0, 0), QStringLiteral("16/12/2026 08:00"));
    view.setModel(&warm);
    view.show();
    QCoreApplication::processEvents();
    view.viewport()->repaint();
    view.setModel(nullptr);
}

// The longest the main thread's event loop was kept from a 5 ms timer while the clock lives; and
// the most CPU time the thread spent between two ticks, which a loaded machine does not stretch as
// it stretches the wall time.
class THoldClock {
public:
    THoldClock()
    {
        FTick.setInterval(5);
        QObject::connect(&FTick, &QTimer::timeout, [this] {
            FHeld = std::max(FHeld, Ms(FSince));
            FHeldCpu = std::max(FHeldCpu, ThreadCpuMs() - FCpuSince);
            FSince.start();
            FCpuSince = ThreadCpuMs();
        });
        FSince.start();
        FCpuSince = ThreadCpuMs();
        FTick.start();
    }
    double Longest() const { return std::max(FHeld, Ms(FSince)); }
    double LongestCpu() const { return std::max(FHeldCpu, ThreadCpuMs() - FCpuSince); }

private:
    static double ThreadCpuMs()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    }
    QTimer FTick;
    QElapsedTimer FSince;
    double FHeld = 0;
    double FCpuSince = 0;
    double FHeldCpu = 0;
};

}  // namespace ovd::bench
