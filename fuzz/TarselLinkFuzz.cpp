// Feeds arbitrary replies to the reply checks of the Tarsel stacks. First byte bit 0 picks the RCP
// variant, bit 1 a pass-through address, bit 2 the layer:
//  - link layer: a connected link that has sent a request receives the rest of the input as wire
//    bytes, all at once and again split at the places the second byte picks; both must end the
//    request the same way and at most once, and the time-out must end a request nothing answered;
//  - application layer: a Get of three items takes the rest as replies (a length byte before each)
//    and ends at most once; completed, every item has its value; failed, none has (but see below).

#include "FuzzSupport.h"
#include "comms/FakeDevice.h"
#include "comms/items/ItemTestWorld.h"

#include "comms/tarsel/TarselAppLayer.h"
#include "comms/tarsel/TarselLinkLayer.h"

using namespace ovd;

namespace {

template <class TLink>
QStringList LinkReceives(const QByteArray& wire, int splitSeed, const QString& address)
{
    std::shared_ptr<test::TFakeDevice> device;
    test::TFakeTimer* timer = nullptr;
    device = std::make_shared<test::TFakeDevice>(&timer);
    TLink link(QStringLiteral("//ltDirect/COM1"), TTarselLinkSettings{},
               [&](const TConnectionSettings&) { return std::shared_ptr<TDevice>(device); });
    QStringList events;
    link.OnConnected = [&] { events << QStringLiteral("connected"); };
    link.OnClosed = [&] { events << QStringLiteral("closed"); };
    link.OnError = [&](int code, const QString&) { events << QStringLiteral("error %1").arg(code); };
    link.OnData = [&](const TByteString& d) {
        events << QStringLiteral("data ") + QString::fromLatin1(d.Bytes().toHex());
    };
    link.OnLinkError = [&](int code, const QString&) { events << QStringLiteral("link error %1").arg(code); };
    link.OnNoResponse = [&] { events << QStringLiteral("no response"); };
    TConnectionSettings settings;
    settings.RpsId = 1;
    settings.Address = address;
    link.Open(settings);
    device->ReportOpened();
    device->FinishOutput();
    device->Inject(
        test::SlaveFrame(1, TTarselFrame::kConnectAck, 0, test::Hex("00"), link.IsRcp(), link.AddressWidth()));
    fuzz::Check(events == QStringList{QStringLiteral("connected")}, "the link did not connect",
                events.join(QLatin1Char('\n')));
    events.clear();
    link.SendData(address, TByteString(test::Hex("0005")));
    device->FinishOutput();
    fuzz::InPieces(wire, splitSeed, [&](const QByteArray& piece) { device->Inject(piece); });
    fuzz::Check(events.size() <= 1, "one request ended more than once", events.join(QLatin1Char('\n')));
    for (int i = 0; i < 4 && events.isEmpty(); ++i) {
        device->FinishOutput();
        timer->Fire();
    }
    fuzz::Check(events.size() == 1, "a request did not end exactly once", events.join(QLatin1Char('\n')));
    return events;
}

template <class TLink>
void AppLayerReceives(const QByteArray& replies, const QString& address)
{
    test::TRecordingLink<TLink> link;
    TTarselAppLayer layer(link);
    QStringList events;
    layer.OnComplete = [&] { events << QStringLiteral("complete"); };
    layer.OnError = [&](int code, const QString&) { events << QStringLiteral("error %1").arg(code); };
    layer.OnNoResponse = [&] { events << QStringLiteral("no response"); };
    test::TItemWorld world;
    TMibObjectList list;
    std::vector<TMibObject*> objects{&world.Object(world.Item(world.Int(2), 0x1234)),
                                     &world.Object(world.Item(world.Enum(1, {0, 1, 5}), 0x1235)),
                                     &world.Object(world.Item(world.Int(4), 0x0010))};
    for (TMibObject* o : objects)
        list.Add(o);
    layer.Get(address, list);
    for (qsizetype at = 0; at < replies.size() && events.isEmpty();) {
        const int length = static_cast<unsigned char>(replies[at]) % 16;
        link.Reply(replies.mid(at + 1, length));
        at += 1 + length;
    }
    fuzz::Check(events.size() <= 1, "one Get ended more than once", events.join(QLatin1Char('\n')));
    if (events.isEmpty())
        return;
    // Completed, every item has its value. Failed, none has, unless an item refused its value
    // while the held replies were written: the items before it keep theirs, as the layer intends.
    const bool complete = events.front() == QLatin1String("complete");
    const bool refused = events.front() == QLatin1String("error 401");
    bool before = true;
    for (TMibObject* o : objects) {
        const bool set = o->GetValueIsSet();
        fuzz::Check(complete ? set : (!set || (refused && before)), "a Get left its items half written",
                    events.front());
        before = before && set;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!fuzz::SeedsAsked())
        return 0;
    using test::Hex;
    using test::SlaveFrame;
    fuzz::WriteSeed(QStringLiteral("link-tarsel"),
                    QByteArray("\4\1") + SlaveFrame(1, TTarselFrame::kData, 1, Hex("00AB")));
    fuzz::WriteSeed(QStringLiteral("link-rcp"),
                    QByteArray("\5\7") + SlaveFrame(1, TTarselFrame::kData, 1, Hex("0001"), true, 1));
    fuzz::WriteSeed(QStringLiteral("link-noise"), QByteArray("\4\0") + Hex("7E7D5E00") + SlaveFrame(1, 8, 1, Hex("")));
    fuzz::WriteSeed(QStringLiteral("app-tarsel"), Hex("00")
                                                      + Hex("03000001"
                                                            "02000005"
                                                            "05000000000A"));
    fuzz::WriteSeed(QStringLiteral("app-pass-through"), Hex("02")
                                                            + Hex("0500010000070187"
                                                                  "0400010001"
                                                                  "050001000105"
                                                                  "0700010000000000"));
    fuzz::WriteSeed(QStringLiteral("app-rcp"), Hex("01")
                                                   + Hex("03000001"
                                                         "0187"
                                                         "02000005"
                                                         "05000000000A"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const bool rcp = data[0] & 1;
    const QString address = (data[0] & 2) ? QStringLiteral("1:2") : QStringLiteral("1");
    if (data[0] & 4) {
        const QByteArray wire = fuzz::Bytes(data + 2, size - 2);
        const QStringList whole =
            rcp ? LinkReceives<TRCLinkLayer>(wire, 0, address) : LinkReceives<TTarselLinkLayer>(wire, 0, address);
        const QStringList split = rcp ? LinkReceives<TRCLinkLayer>(wire, data[1] + 1, address)
                                      : LinkReceives<TTarselLinkLayer>(wire, data[1] + 1, address);
        fuzz::Check(whole == split, "the reply reads differently when split",
                    whole.join(QLatin1Char('\n')) + QStringLiteral("\n--\n") + split.join(QLatin1Char('\n')));
        return 0;
    }
    const QByteArray replies = fuzz::Bytes(data + 1, size - 1);
    if (rcp)
        AppLayerReceives<TRCLinkLayer>(replies, address);
    else
        AppLayerReceives<TTarselLinkLayer>(replies, address);
    return 0;
}
