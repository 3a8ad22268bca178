#pragma once
// Telnet processing on a TCP line to a terminal server: received option requests are refused and
// stripped, a data byte 0xFF travels doubled in both directions.

#include <QByteArray>
#include <QByteArrayView>

namespace ovd {

class TTelnetFilter {
public:
    // The data bytes of a received block; Replies gets the refusals to send back.
    QByteArray Receive(QByteArrayView bytes, QByteArray& replies);
    static QByteArray Escape(const QByteArray& data);
    void Reset() { FState = TState::Data; }

private:
    enum class TState { Data, Command, Option, SubNegotiation, SubNegotiationCommand };
    TState FState = TState::Data;
    unsigned char FVerb = 0;
};

}  // namespace ovd
