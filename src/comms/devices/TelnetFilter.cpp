/*
 * Separates a received byte stream into line data and Telnet commands with a state machine fed one
 * byte at a time. The state stays in the object between calls, so a command cut by a block's end
 * is finished by the next block; blocks must therefore come in order. Escape works the other way
 * and keeps no state.
 */
#include "comms/devices/TelnetFilter.h"

namespace ovd {

namespace {

constexpr unsigned char kIAC = 255;
constexpr unsigned char kDONT = 254;
constexpr unsigned char kDO = 253;
constexpr unsigned char kWONT = 252;
constexpr unsigned char kWILL = 251;
constexpr unsigned char kSB = 250;
constexpr unsigned char kSE = 240;

}  // namespace

QByteArray TTelnetFilter::Receive(QByteArrayView bytes, QByteArray& replies)
{
    QByteArray data;
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        switch (FState) {
        case TState::Data:
            if (c == kIAC)
                FState = TState::Command;
            else
                data += ch;
            break;
        case TState::Command:
            if (c == kIAC) {
                data += ch;
                FState = TState::Data;
            } else if (c >= kWILL && c <= kDONT) {
                FVerb = c;
                FState = TState::Option;
            } else {
                // Any other command is two bytes long and ends here, except SB, which opens a
                // stretch skipped until IAC SE.
                FState = c == kSB ? TState::SubNegotiation : TState::Data;
            }
            break;
        case TState::Option:
            // The line carries plain binary frames: every option is refused.
            if (FVerb == kDO)
                replies.append(char(kIAC)).append(char(kWONT)).append(ch);
            else if (FVerb == kWILL)
                replies.append(char(kIAC)).append(char(kDONT)).append(ch);
            // WONT and DONT end here unanswered. FF FD 01 gives the reply FF FC 01 and no data.
            FState = TState::Data;
            break;
        case TState::SubNegotiation:
            if (c == kIAC)
                FState = TState::SubNegotiationCommand;
            break;
        case TState::SubNegotiationCommand:
            // A doubled IAC returns to the skipping, so in FF FF F0 the F0 does not end the
            // subnegotiation.
            FState = c == kSE ? TState::Data : TState::SubNegotiation;
            break;
        }
    }
    return data;
}

QByteArray TTelnetFilter::Escape(const QByteArray& data)
{
    QByteArray out;
    out.reserve(data.size());
    for (char ch : data) {
        out += ch;
        if (static_cast<unsigned char>(ch) == kIAC)
            out += ch;
    }
    return out;
}

}  // namespace ovd
