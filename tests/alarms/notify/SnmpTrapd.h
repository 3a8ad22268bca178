#pragma once
// snmptrapd in the foreground on a loopback address at a free high port, with its own configuration (no
// authorisation, numeric OIDs, no MIBs); every trap it receives is one line of Lines().

#include "platform/EventWaits.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QUdpSocket>

namespace ovd::test {

class TSnmpTrapd {
public:
    // "TRAP <community info>|<enterprise>|<agent>|<generic>|<specific>|<time stamp>|<bindings, tab apart>"
    // On a free port, or on the given one (another loopback address may listen on the same port).
    explicit TSnmpTrapd(const QString& host = QStringLiteral("127.0.0.1"), quint16 port = 0) : FPort(port)
    {
        if (FPort == 0) {
            QUdpSocket probe;
            probe.bind(QHostAddress(host), 0);
            FPort = probe.localPort();
        }
        const QString conf = FDir.filePath(QStringLiteral("snmptrapd.conf"));
        QFile file(conf);
        file.open(QIODevice::WriteOnly);
        file.write("disableAuthorization yes\n");
        file.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MIBS"), QString());
        FProcess.setProcessEnvironment(env);
        FProcess.setProcessChannelMode(QProcess::MergedChannels);
        FProcess.start(QStringLiteral("snmptrapd"),
                       {QStringLiteral("-f"), QStringLiteral("-Lo"), QStringLiteral("-On"), QStringLiteral("-n"),
                        QStringLiteral("-m"), QString(), QStringLiteral("-M"), FDir.path(), QStringLiteral("-C"),
                        QStringLiteral("-c"), conf, QStringLiteral("-F"),
                        QStringLiteral("TRAP %P|%N|%A|%w|%q|%T|%v\n"),
                        QStringLiteral("udp:%1:%2").arg(host).arg(FPort)});
        Ready = FProcess.waitForStarted(kEventBoundMs) && WaitFor([this] { return FOutput.contains("NET-SNMP version"); });
    }
    ~TSnmpTrapd()
    {
        FProcess.kill();
        FProcess.waitForFinished(5000);
    }
    TSnmpTrapd(const TSnmpTrapd&) = delete;
    TSnmpTrapd& operator=(const TSnmpTrapd&) = delete;

    quint16 Port() const { return FPort; }
    // Runs the event loop until the condition holds; a wait that gives up says so.
    bool WaitFor(const std::function<bool()>& condition,
                 const std::source_location& where = std::source_location::current())
    {
        QElapsedTimer elapsed;
        elapsed.start();
        while (!condition()) {
            if (elapsed.hasExpired(kEventBoundMs)) {
                ReportWaitGivenUp(elapsed.elapsed(), where);
                return false;
            }
            FProcess.waitForReadyRead(20);
            FOutput += FProcess.readAll();
            QCoreApplication::processEvents();
        }
        return true;
    }
    // The traps received so far.
    QStringList Lines()
    {
        FOutput += FProcess.readAll();
        QStringList traps;
        for (const QString& line : QString::fromUtf8(FOutput).split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("TRAP ")))
                traps << line;
        return traps;
    }
    // Waits until count traps have arrived.
    bool WaitForTraps(int count)
    {
        return WaitFor([&] { return Lines().size() >= count; });
    }

    bool Ready = false;

private:
    QTemporaryDir FDir;
    QProcess FProcess;
    QByteArray FOutput;
    quint16 FPort = 0;
};

}  // namespace ovd::test
