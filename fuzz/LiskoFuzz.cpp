// Feeds arbitrary bytes to the Lisko reply readers. First byte even: the line parser reads the rest
// as the characters between "*" and "\r", and either answers a payload no longer than a reply can
// carry or raises its coded exception. Odd: the link layer, waiting for a reply, receives the rest
// all at once and again split at the places the second byte picks; both must end the request the
// same way, at most once, and a timer that fires afterwards must end it if nothing else did.

#include "FuzzSupport.h"
#include "comms/FakeDevice.h"
#include "comms/lisko/LiskoTestLines.h"

#include "comms/lisko/LiskoException.h"
#include "comms/lisko/LiskoLine.h"
#include "comms/lisko/LiskoLinkLayer.h"

using namespace ovd;

namespace {

void ParseLine(const QByteArray& body)
{
    try {
        const TByteString payload = TLiskoLine::Parse(body);
        fuzz::Check(payload.GetLength() <= 255, "payload longer than a reply can carry");
        fuzz::Check(payload.GetLength() * 2 + 2 * TLiskoLine::kReplyOverhead <= body.size(),
                    "payload longer than its line");
    } catch (const ELiskoException&) {
    }
}

QStringList Receive(const QByteArray& wire, int splitSeed)
{
    test::TFakeTimer* timer = nullptr;
    test::TFakeDevice device(&timer);
    device.Opened = true;
    TLiskoLinkLayer link(device, {.Retries = 1, .ResponseTimeoutMs = 1000});
    QStringList events;
    link.OnData = [&](const TByteString& d) {
        events << QStringLiteral("data ") + QString::fromLatin1(d.Bytes().toHex());
    };
    link.OnError = [&](int code, const QString&) { events << QStringLiteral("error %1").arg(code); };
    link.OnTimeout = [&] { events << QStringLiteral("timeout"); };
    link.Send(1, 0x0005, false);
    fuzz::InPieces(wire, splitSeed, [&](const QByteArray& piece) { device.Inject(piece); });
    fuzz::Check(events.size() <= 1, "one request ended more than once", events.join(QLatin1Char('\n')));
    const bool ended = !events.isEmpty();
    fuzz::Check(ended == link.IsIdle(), "the link's state does not match its events");
    // The retry, then the time-out.
    for (int i = 0; i < 2 && !link.IsIdle(); ++i)
        timer->Fire();
    fuzz::Check(link.IsIdle() && events.size() == 1, "a request without a reply did not end",
                events.join(QLatin1Char('\n')));
    return events;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!fuzz::SeedsAsked())
        return 0;
    const auto body = [](const QByteArray& line) { return line.mid(1, line.size() - 2); };
    fuzz::WriteSeed(QStringLiteral("line-ok"), '\0' + body(test::LiskoOk(test::Hex("0102FF"))));
    fuzz::WriteSeed(QStringLiteral("line-busy"), '\0' + body(test::LiskoReply(0xFC)));
    fuzz::WriteSeed(QStringLiteral("line-unflagged"), QByteArray("\0"
                                                                 "00000102ABCD99",
                                                                 15));
    fuzz::WriteSeed(QStringLiteral("link-ok"), QByteArray("\1\x5a") + "xx" + test::LiskoOk(test::SiteIdentity(77)));
    fuzz::WriteSeed(QStringLiteral("link-restart"), QByteArray("\1\x03") + "*0080" + test::LiskoReply(0xFA));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    if (data[0] % 2 == 0) {
        ParseLine(fuzz::Bytes(data + 1, size - 1));
        return 0;
    }
    const QByteArray wire = fuzz::Bytes(data + 2, size - 2);
    const QStringList whole = Receive(wire, 0);
    const QStringList split = Receive(wire, data[1] + 1);
    fuzz::Check(whole == split, "the reply reads differently when split",
                whole.join(QLatin1Char('\n')) + QStringLiteral("\n--\n") + split.join(QLatin1Char('\n')));
    return 0;
}
