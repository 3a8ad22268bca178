// Feeds arbitrary lines to what the SMTP sender reads from its exchange: a line that starts with ">"
// is a command we sent, any other a reply of the server. The sender is told of a refusal exactly
// when a reply refused, and a refused recipient comes only from a recipient command.

#include "FuzzSupport.h"

#include "alarms/notify/EmailSender.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ovd::fuzz::WriteSeed(QStringLiteral("refused-recipient"),
                         "220 ready\n>EHLO host\n250 ok\n>MAIL FROM:<ops@site>\n250 ok\n>RCPT TO:<a@x>\n250 ok\n"
                         ">RCPT TO:<bad@x>\n550 no such user\n>QUIT\n221 bye\n");
    ovd::fuzz::WriteSeed(QStringLiteral("refused-message"),
                         ">MAIL FROM:<ops@site>\n250 ok\n>RCPT TO:<a@x>\n250 ok\n>DATA\n354 go on\n452 no room\n");
    ovd::fuzz::WriteSeed(QStringLiteral("accepted"), ">RCPT TO: a@x \r\n250-first\r\n250 last\r\n>QUIT\r\n221 bye\r\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    ovd::TSmtpReplies replies;
    bool refusal = false;
    bool recipientCommand = false;
    for (const QByteArray& line : bytes.split('\n')) {
        if (line.startsWith('>')) {
            replies.Sent(line.mid(1));
            recipientCommand = recipientCommand || line.mid(1).trimmed().startsWith("RCPT TO:");
        } else {
            replies.Received(line);
            const QByteArray reply = line.trimmed();
            refusal = refusal || (reply.size() >= 3 && (reply[0] == '4' || reply[0] == '5'));
        }
    }
    ovd::fuzz::Check(replies.Refused() == refusal, "a refusal told wrongly", QString::fromUtf8(bytes));
    ovd::fuzz::Check(replies.Recipient().isEmpty() || recipientCommand, "a recipient from no recipient command",
                     replies.Recipient());
    return 0;
}
