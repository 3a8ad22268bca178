#pragma once
// A scripted Hayes modem on the master side of a pseudo-terminal. In command mode it answers AT
// lines; after CONNECT it passes data both ways until the far end or the device hangs up.

#include "comms/PseudoTerminal.h"

#include <QByteArray>
#include <QStringList>
#include <functional>

namespace ovd::test {

class TAtModemSim {
public:
    enum class TMode { Command, Data };

    explicit TAtModemSim(TPseudoTerminal& pty);

    // What the next ATD gets: "CONNECT 9600", "BUSY", "NO CARRIER", or "" for silence.
    QString DialAnswer = QStringLiteral("CONNECT 9600");
    // The far end's device: every byte the modem passes on while connected.
    std::function<void(const QByteArray&)> OnData;

    TMode Mode() const { return FMode; }
    const QStringList& Commands() const { return FCommands; }
    int AutoAnswerRings() const { return FAutoAnswerRings; }
    QByteArray DataReceived() const { return FData; }
    int HangUps() const { return FHangUps; }

    // An incoming call rings once; the modem answers after its S0 count.
    void Ring();
    // Sends data to the device while connected.
    void SendData(const QByteArray& bytes);
    // The far end drops the call.
    void RemoteHangUp();

private:
    void Bytes(const QByteArray& bytes);
    void Command(const QString& line);
    void Reply(const QString& text);
    void Connect();

    TPseudoTerminal& FPty;
    TMode FMode = TMode::Command;
    QByteArray FLine;
    QStringList FCommands;
    QByteArray FData;
    int FAutoAnswerRings = 0;
    int FRings = 0;
    int FHangUps = 0;
};

}  // namespace ovd::test
