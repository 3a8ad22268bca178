/*
 * Checks how the comm manager shares ports between lines, answers cancelled and unsupported
 * requests, and decides whether a link or transaction is kept, reset or replaced. Most tests run
 * on the PortWorld fixture: they queue requests, call Pump to let posted work run, and raise link
 * and application events by hand through World. Take returns the log gathered since it was last
 * called, so a step that is to be judged alone needs its own call. The table test needs no port
 * and asks a bare manager which classes it has registered.
 */
#include "comms/transactions/AbrinTransaction.h"
#include "comms/transactions/FyrnaTransaction.h"
#include "comms/transactions/HestaTransaction.h"
#include "comms/lisko/LiskoAppLayer.h"
#include "comms/lisko/LiskoConnection.h"
#include "comms/transactions/LiskoTransaction.h"
#include "comms/PortWorld.h"
#include "comms/tarsel/TarselAppLayer.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

using CommManagerTest = PortWorld;

TEST_F(CommManagerTest, OneServerPerPortKeyWhateverItsCase)
{
    TTestSettings upper(1, QStringLiteral("COM3"));
    TTestSettings lower(2, QStringLiteral("com3"));
    TTestSettings other(3, QStringLiteral("COM4"));
    Read(upper);
    Read(lower);
    Read(other);
    // COM3 and com3 share one server and COM4 has the second. Nothing has been pumped, so both
    // reads of the shared port are still in its queue.
    EXPECT_EQ(Manager->ServerCount(), 2);
    EXPECT_EQ(Manager->FindServer(QStringLiteral("Com3"))->Queue().ActiveCount(), 2);
}

// The line's port takes one run-queue hop, in one pass of the message loop, however many
// requests were queued before the loop ran.
TEST_F(CommManagerTest, TenRequestsQueuedInOneGoCostAsManyRunQueueMessagesAsOne)
{
    // A port of its own, so that the line of Rps7 is still unused when its ten reads are queued.
    TTestSettings single(1, QStringLiteral("COM5"));
    TRunQueueCounter counter;
    Read(single);
    Pump();
    const int forOne = counter.Posted;
    // Pinned to 1 because the comparison further down would also hold if both counts were 0.
    EXPECT_EQ(forOne, 1);
    counter.Posted = 0;
    for (int i = 0; i < 10; ++i)
        Read(Rps7);
    Pump();
    EXPECT_EQ(counter.Posted, forOne);
    // One open for the single read and one for all ten reads of RPS 7.
    EXPECT_EQ(Take(), (QStringList{"Open 1", "Open 7"}));
}

TEST_F(CommManagerTest, ASessionOpeningRequestIsItsOwnSessionHandle)
{
    const auto id = StartSession(Rps7, claStartLocked);
    // Looked up before any Pump, while the request is still queued. The cast gives null for a
    // missing request as well as for one of another class.
    auto* request = dynamic_cast<TSessionCommandRequest*>(Manager->FindServer(QStringLiteral("COM1"))->Queue().Find(id));
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->SessionHandle, id);
}

TEST_F(CommManagerTest, CancelRequestAnswersForQueuedGoneAndUnknownLines)
{
    TTestSettings elsewhere(9, QStringLiteral("COM9"));
    EXPECT_FALSE(Manager->CancelRequest(elsewhere, 1234));
    // The refused cancel must not have made a server for COM9 as a side effect.
    EXPECT_EQ(Manager->ServerCount(), 0);
    EXPECT_FALSE(Manager->IsConnectionRequestWaiting(elsewhere, true));

    const auto queued = StartSession(Rps7, claStartNotLocked);
    EXPECT_TRUE(Manager->IsConnectionRequestWaiting(Rps7, false));
    EXPECT_TRUE(Manager->CancelRequest(Rps7, queued));
    // The same id again, now gone, still answers true; false is the answer for a line that has no
    // server.
    EXPECT_TRUE(Manager->CancelRequest(Rps7, queued));
    Pump();
    // The cancelled request neither opens the line nor reports an end.
    EXPECT_EQ(Take(), QStringList{});
}

TEST_F(CommManagerTest, ARequestForAProtocolWithoutAStackFailsWithoutConnecting)
{
    for (TCommProtocol protocol : {cpSNMP, cpIPCP}) {
        // Both passes use the port key TCP1, so the second one runs on a port that has already
        // refused a request.
        TTestSettings snmp(5, QStringLiteral("TCP1"), ltEthernet);
        snmp.Protocol = protocol;
        const auto id = Read(snmp);
        Pump();
        const QStringList log = Take();
        // The error is the only entry, which shows that no open was tried before it.
        ASSERT_EQ(log.size(), 1);
        EXPECT_TRUE(log[0].startsWith(QStringLiteral("Error %1: Connection Error 0 ").arg(id))) << log[0].toStdString();
        EXPECT_EQ(StateOf(snmp), "TPSClosed");
    }
}

// A shared TCP slot keeps its stack from one session to the next; a session with another host,
// port or telnet flag resets the link first, so that no socket bound to the last host is reused.
// A link that cannot be reset is built anew.
TEST_F(CommManagerTest, ASharedTcpSlotKeepsItsStackAndResetsTheLinkForAnotherEndpoint)
{
    std::map<int, TTestSettings*> rpsList;
    // The map only borrows the settings; the unique_ptrs made below own them. An unknown id gives
    // null.
    Manager->SetRpsSettingsLookup([&rpsList](int id) -> const ICommsSettings* {
        const auto it = rpsList.find(id);
        return it == rpsList.end() ? nullptr : it->second;
    });
    auto tcp = [&rpsList](int id, const char* host, bool telnet) {
        auto s = std::make_unique<TTestSettings>(id, QStringLiteral("TCPSLOT1"), ltEthernet);
        s->IpHost = QString::fromLatin1(host);
        s->IpPort = QStringLiteral("4001");
        s->Telnet = telnet;
        rpsList[id] = s.get();
        return s;
    };
    // Each RPS is compared with the one before it: 2 has the same endpoint, 3 changes the host, 4
    // changes only the telnet flag, and 5 changes the host again on a link that refuses the reset.
    const auto first = tcp(1, "10.0.0.1", false);
    const auto sameEndpoint = tcp(2, "10.0.0.1", false);
    const auto otherHost = tcp(3, "10.0.0.2", false);
    const auto telnet = tcp(4, "10.0.0.2", true);
    const auto afterRefusal = tcp(5, "10.0.0.3", false);

    int expectedLinks = 1;
    for (const TTestSettings* next :
         {first.get(), sameEndpoint.get(), otherHost.get(), telnet.get(), afterRefusal.get()}) {
        SCOPED_TRACE(next->RpsId);
        // The last link cannot be reset: it is replaced, as before.
        if (next == afterRefusal.get())
            World.Link->CanReset = false;
        Read(*next);
        Pump();
        // A link left open by the pass before has to go down first, and the extra Pump lets the
        // port deal with that before the log is taken.
        if (World.Link->IsConnected()) {
            World.Link->Down();
            Pump();
        }
        const bool otherEndpoint = next == otherHost.get() || next == telnet.get() || next == afterRefusal.get();
        const QStringList log = Take();
        EXPECT_EQ(log.contains(QStringLiteral("Reset link")), otherEndpoint) << log.join(", ").toStdString();
        // The application layer is reset only when the stack is kept. For the refusing link the
        // reset is still tried and logged, but a new link follows, so the count rises from 1 to 2.
        EXPECT_EQ(log.contains(QStringLiteral("Reset app")), otherEndpoint && next != afterRefusal.get());
        if (next == afterRefusal.get())
            ++expectedLinks;
        EXPECT_EQ(World.LinksMade, expectedLinks);
        // Finishes the read, so that the next pass starts with no request running.
        World.Link->Up();
        World.App->Done();
        Pump();
    }
}

TEST_F(CommManagerTest, ATransactionOfAnotherModelIsReplacedOnTheOpenLink)
{
    Manager->RegisterTransaction<TLiskoTransaction>(TMonitorType::Hesta);
    Read(Rps7);
    Pump();
    World.Link->Up();
    World.App->Done();
    ASSERT_NE(World.Tx, nullptr);
    // Changed in place on the same RPS, so port and endpoint stay equal and only the model can
    // cause the replacement.
    Rps7.Model = TMonitorType::Hesta;
    Read(Rps7);
    Pump();
    // Null shows that the first transaction is gone; the link count of 1 shows that its link was
    // kept.
    EXPECT_EQ(World.Tx, nullptr);
    EXPECT_EQ(World.LinksMade, 1);
}

TEST(CommManagerTableTest, TheBuiltInStacksAndTransactionsFollowProtocolAndModel)
{
    TCommManager manager;
    struct TStackCase {
        TCommProtocol Protocol;
        // A type_index lets the registered class be compared without building a link.
        std::type_index Link;
    };
    for (const TStackCase& c : {TStackCase{cpTarselP, typeid(TTarselLinkLayer)},
                                TStackCase{cpTarselPPassthrough, typeid(TTarselLinkLayer)},
                                TStackCase{cpRCP, typeid(TRCLinkLayer)}}) {
        const TProtocolStack* stack = manager.FindProtocolStack(c.Protocol);
        ASSERT_NE(stack, nullptr);
        EXPECT_EQ(stack->LinkClass, c.Link);
        EXPECT_EQ(stack->AppLayerClass, std::type_index(typeid(TTarselAppLayer)));
    }
    const TProtocolStack* lisko = manager.FindProtocolStack(cpLisko);
    ASSERT_NE(lisko, nullptr);
    EXPECT_EQ(lisko->LinkClass, std::type_index(typeid(TLiskoConnection)));
    EXPECT_EQ(lisko->AppLayerClass, std::type_index(typeid(TLiskoAppLayer)));
    // The missing stack is what makes the SNMP and IPCP reads above fail without connecting.
    EXPECT_EQ(manager.FindProtocolStack(cpSNMP), nullptr);
    EXPECT_EQ(manager.FindProtocolStack(cpIPCP), nullptr);

    struct TTxCase {
        TMonitorType Model;
        std::type_index Class;
    };
    using enum TMonitorType;
    for (const TTxCase& c : {TTxCase{Fyrna, typeid(TFyrnaTransaction)}, TTxCase{Lisko, typeid(TLiskoTransaction)},
                             TTxCase{Kemba, typeid(THestaTransaction)}, TTxCase{Ivorn, typeid(THestaTransaction)},
                             TTxCase{Gelvo, typeid(TAbrinTransaction)}, TTxCase{Eskel_100c, typeid(TAbrinTransaction)}}) {
        ASSERT_NE(manager.GetTransactionClass(c.Model), nullptr);
        EXPECT_EQ(manager.GetTransactionClass(c.Model)->Class, c.Class);
    }
    // Walks the whole enum, so a model added without a transaction fails here with its number.
    // This relies on the values running from 0 without gaps.
    for (int i = 0; i < kMonitorTypeCount; ++i)
        EXPECT_NE(manager.GetTransactionClass(static_cast<TMonitorType>(i)), nullptr) << i;
}

}  // namespace
}  // namespace ovd::test
