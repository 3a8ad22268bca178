// Feeds arbitrary replies of a Hayes modem to the modem of the modem device, over a real
// pseudo-terminal, while it dials or waits for a call (the input's first byte chooses, and how the
// replies are cut). Checked: the pending reply line stays within its bound; the call connects at
// most once, and the modem is connected exactly when it did and no hang-up followed; the same
// replies cut in pieces give the same connects, failures, hang-ups and end mode as in one block.

#include "FuzzSupport.h"
#include "comms/ManualTimers.h"

#include "comms/devices/AtModem.h"
#include "comms/devices/NbsComPort.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

using namespace ovd;

namespace {

// The master side of the terminal the modem's port opens; what the modem sends is read and dropped.
struct TTerminal {
    TTerminal()
    {
        Master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (Master < 0 || grantpt(Master) != 0 || unlockpt(Master) != 0)
            fuzz::Fail("cannot open a pseudo-terminal");
        SlaveName = QString::fromLocal8Bit(ptsname(Master));
        // A wire, not a terminal: no echo or line editing.
        termios raw{};
        tcgetattr(Master, &raw);
        cfmakeraw(&raw);
        tcsetattr(Master, TCSANOW, &raw);
    }
    void Drain() const
    {
        char buffer[4096];
        while (read(Master, buffer, sizeof buffer) > 0) {
        }
    }
    int Master = -1;
    QString SlaveName;
};

struct TOutcome {
    int Connects = 0;
    int Failures = 0;
    int PortCloses = 0;
    TAtModem::TMode Mode = TAtModem::TMode::Idle;
    bool operator==(const TOutcome&) const = default;
};

TOutcome Run(const TTerminal& terminal, bool dial, const QByteArray& replies, int seed)
{
    test::TManualTimers timers;
    TNbsComPort port;
    TAtModem modem(port, timers.Factory());
    modem.SelectedDevice = terminal.SlaveName;
    modem.MaxDialAttempts = 2;
    TOutcome outcome;
    modem.OnConnect = [&] { ++outcome.Connects; };
    modem.OnFail = [&] { ++outcome.Failures; };
    modem.OnPortClose = [&] { ++outcome.PortCloses; };
    if (dial)
        modem.Dial(QStringLiteral("5551234"));
    else
        modem.AutoAnswer();
    terminal.Drain();
    fuzz::InPieces(replies, seed, [&](const QByteArray& piece) {
        modem.Received(piece);
        fuzz::Check(modem.PendingLineLength() <= TAtModem::kMaxReplyLineLength, "the reply line outgrew its bound");
        terminal.Drain();
    });
    outcome.Mode = modem.Mode();
    fuzz::Check(outcome.Connects <= 1, "the call connected more than once");
    fuzz::Check((outcome.Mode == TAtModem::TMode::Connected) == (outcome.Connects == 1 && outcome.PortCloses == 0),
                "connected other than after one connect without a hang-up");
    modem.CancelCall();
    terminal.Drain();
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::EnsureApplication();
    fuzz::WriteSeed(QStringLiteral("dial-connects"), "\x01" "ATD5551234\r\r\nCONNECT 9600\r\nhello");
    fuzz::WriteSeed(QStringLiteral("dial-busy-then-connect"), "\x03" "BUSY\r\nNO DIALTONE\r\nCONNECT\r\ndata");
    fuzz::WriteSeed(QStringLiteral("answer-rings"), "\x02" "RING\r\nRING\r\nCONNECT 33600\r\n\r\nlogin:");
    fuzz::WriteSeed(QStringLiteral("answer-no-carrier"), "\x04" "RING\r\nNO CARRIER\r\n");
    fuzz::WriteSeed(QStringLiteral("connected-hang-up"), "\x05" "CONNECT\r\nsome data\r\nNO CARRIER\r\nafter");
    fuzz::WriteSeed(QStringLiteral("long-line"), "\x07" + QByteArray(600, 'x') + "\r\nCONNECT\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const TTerminal terminal;
    if (size == 0)
        return 0;
    const bool dial = data[0] & 1;
    const QByteArray replies = fuzz::Bytes(data + 1, size - 1);
    const TOutcome whole = Run(terminal, dial, replies, 0);
    const TOutcome pieces = Run(terminal, dial, replies, data[0] | 1);
    fuzz::Check(whole == pieces, "cut replies give another outcome", QString::fromLatin1(replies.toHex()));
    return 0;
}
