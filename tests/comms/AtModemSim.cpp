/*
 * Answers the AT commands written to a pseudo-terminal and plays the line behind it. Incoming
 * bytes go to the command parser or to OnData, depending on one mode flag that dialling, ringing,
 * a remote hang-up and the closing of the port change. The constructor gives the terminal handlers
 * that capture this object, so the object must keep its address for as long as the terminal can
 * raise events.
 */
#include "comms/AtModemSim.h"

namespace ovd::test {

TAtModemSim::TAtModemSim(TPseudoTerminal& pty) : FPty(pty)
{
    FPty.OnBytes = [this](const QByteArray& bytes) { Bytes(bytes); };
    FPty.OnSlaveClosed = [this] {
        // The device closed the port: DTR is down, the call ends, the line resets.
        if (FMode == TMode::Data)
            ++FHangUps;
        FMode = TMode::Command;
        FLine.clear();
        FRings = 0;
    };
}

void TAtModemSim::Bytes(const QByteArray& bytes)
{
    if (FMode == TMode::Data) {
        FData += bytes;
        if (OnData)
            OnData(bytes);
        return;
    }
    for (char c : bytes) {
        if (c == '\r') {
            // Only a carriage return ends a command and line feeds are dropped, so "ATH\r\n" gives
            // the one line "ATH", and a blank line gets no answer.
            const QString line = QString::fromLatin1(FLine).trimmed();
            FLine.clear();
            if (!line.isEmpty())
                Command(line);
        } else if (c != '\n') {
            FLine += c;
        }
    }
}

void TAtModemSim::Command(const QString& line)
{
    FCommands << line;
    const QString upper = line.toUpper();
    if (upper.startsWith(QLatin1String("ATD"))) {
        // An answer other than CONNECT is passed on as it is and leaves the modem in command mode.
        // An empty one sends nothing, so the device has to run into its own timeout.
        if (DialAnswer.startsWith(QLatin1String("CONNECT")))
            Connect();
        else if (!DialAnswer.isEmpty())
            Reply(DialAnswer);
        return;
    }
    if (upper.startsWith(QLatin1String("ATS0="))) {
        FAutoAnswerRings = upper.mid(5).toInt();
        FRings = 0;
    } else if (upper.startsWith(QLatin1String("ATH"))) {
        FAutoAnswerRings = 0;
    }
    Reply(upper.startsWith(QLatin1String("AT")) ? QStringLiteral("OK") : QStringLiteral("ERROR"));
}

void TAtModemSim::Reply(const QString& text)
{
    FPty.Write("\r\n" + text.toLatin1() + "\r\n");
}

void TAtModemSim::Connect()
{
    // The mode changes before the answer is written, so whatever the device sends on seeing
    // CONNECT is already taken as data.
    FMode = TMode::Data;
    Reply(QStringLiteral("CONNECT 9600"));
}

void TAtModemSim::Ring()
{
    Reply(QStringLiteral("RING"));
    // After ATS0=2 the first ring only counts and the second connects. With a count of 0 rings are
    // not counted and the call is never answered.
    if (FAutoAnswerRings > 0 && ++FRings >= FAutoAnswerRings)
        Connect();
}

void TAtModemSim::SendData(const QByteArray& bytes)
{
    FPty.Write(bytes);
}

void TAtModemSim::RemoteHangUp()
{
    FMode = TMode::Command;
    Reply(QStringLiteral("NO CARRIER"));
}

}  // namespace ovd::test
