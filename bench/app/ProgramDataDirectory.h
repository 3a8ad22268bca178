#pragma once
// What the benchmarks that run the real program share: a data directory as an installation leaves
// it, a device's comms on loopback TCP, the figures' output and the program's end.

#include "../BenchDatabase.h"

#include "devices/framework/CommsSettings.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTextStream>

#include <csignal>

namespace ovd::bench {

inline QTextStream& Out()
{
    static QTextStream out(stdout);
    return out;
}

inline bool Fail(const QString& text)
{
    QTextStream(stderr) << text << Qt::endl;
    return false;
}

// The dictionary, a saved layout without browser windows (the default layout asks a question
// nobody would answer), the configuration with config added to its data-log section and an
// upgraded database.
inline bool MakeInstalledDataDirectory(const QString& dir, const QByteArray& config = {})
{
    if (!QFile::copy(QStringLiteral(OVD_DICTIONARY), dir + QStringLiteral("/OVD2.MLD"))
        || !QFile::copy(QStringLiteral(OVD_SOURCE_DIR "/fuzz/corpus/FormStateFuzz/no-windows.bin"),
                        dir + QStringLiteral("/FormState.bin")))
        return Fail(QStringLiteral("Could not copy the dictionary or the layout"));
    QDir().mkpath(dir + QStringLiteral("/Datalog"));
    const QString database = dir + QStringLiteral("/Datalog/DataLogv5.FDB");
    if (const QString error = MakeUpgradedDatabase(dir, database); !error.isEmpty())
        return Fail(error);
    QFile file(dir + QStringLiteral("/Ovidane.cfg"));
    if (!file.open(QIODevice::WriteOnly))
        return Fail(file.errorString());
    file.write("[DataLog]\nDataLog Enabled=1\n" + config);
    file.close();
    return true;
}

// Tarsel device 1 over TCP at that host and port.
inline void ReachOverTcp(TCommsSettings& comms, const QString& host, const QString& port)
{
    comms.LinkType = ltEthernet;
    comms.Protocol = cpTarselP;
    comms.Address = QStringLiteral("1");
    comms.IpHost = host;
    comms.IpPort = port;
}

// Ends the program as a log-out ends it and waits for it; true when it ended so within the wait.
inline bool EndProgram(QProcess& program, int waitMs)
{
    if (program.state() == QProcess::NotRunning)
        return true;
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    if (program.waitForFinished(waitMs))
        return true;
    program.kill();
    program.waitForFinished();
    return false;
}

}  // namespace ovd::bench
