// The epoll-driven TCP stream against a loopback server: what it does and the order of its reports.

#include "comms/PseudoTerminal.h"
#include "comms/devices/TcpStream.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>
#include <sys/socket.h>

namespace ovd {
namespace {

using test::WaitUntil;

// Upper limit in milliseconds for the waits on real socket traffic, 20 seconds. The one 10 ms wait
// further down differs because it is meant to run out.
constexpr int kWaitMs = 20000;

// Fixture that joins the stream under test to a loopback server and logs its reports as text in
// Events, so a test can compare both which reports came and in what order. Peer is the server's
// end of the connection, and PeerReceived gathers what arrives there.
class TcpStreamTest : public ::testing::Test {
protected:
    // The server listens without naming a port, so the system picks a free one; tests ask for it
    // with serverPort(). The handlers capture this and write straight into the fixture's members.
    TcpStreamTest()
    {
        EXPECT_TRUE(Server.listen(QHostAddress::LocalHost));
        QObject::connect(&Server, &QTcpServer::newConnection, [this] {
            // A later connection replaces the earlier Peer and deletes its socket. PeerReceived is
            // not cleared along with it, so it runs on across connections.
            Peer.reset(Server.nextPendingConnection());
            QObject::connect(Peer.get(), &QTcpSocket::readyRead, [this] { PeerReceived += Peer->readAll(); });
        });
        QObject::connect(&Stream, &TTcpStream::Connected, [this] { Events << "connected"; });
        QObject::connect(&Stream, &TTcpStream::Disconnected, [this] { Events << "disconnected"; });
        QObject::connect(&Stream, &TTcpStream::ErrorOccurred,
                         [this](QAbstractSocket::SocketError e) { Events << QStringLiteral("error %1").arg(e); });
        // The view is copied into Received during the call, so tests can compare the bytes long
        // after the handler has returned.
        Stream.OnReceived = [this](QByteArrayView bytes) {
            Events << "read";
            Received += bytes;
        };
        Stream.OnBytesWritten = [this](qint64 count) { Written += count; };
    }

    // Connects and returns once both ends are up. The accept and the stream's own connected state
    // may come in either order, so the wait asks for both. Events must be empty on entry, since it
    // has to hold exactly "connected" afterwards; it is then cleared so that a test sees just what
    // follows. A Peer left from an earlier connection would satisfy half of the wait, so reset it
    // before connecting again.
    void ConnectAndAccept(const QString& host = QStringLiteral("127.0.0.1"))
    {
        Stream.ConnectToHost(host, Server.serverPort());
        ASSERT_TRUE(WaitUntil([&] { return Peer && Stream.State() == QAbstractSocket::ConnectedState; }, kWaitMs));
        EXPECT_EQ(Events, QStringList{"connected"});
        Events.clear();
    }

    // Builds the text that the ErrorOccurred handler logs. The two formats must stay the same, or
    // expected and logged events no longer match.
    static QString Error(QAbstractSocket::SocketError e) { return QStringLiteral("error %1").arg(e); }

    QTcpServer Server;
    // Declared after Server and so destroyed before it: the socket is a child of the server, which
    // would otherwise delete it first and leave this pointer dangling.
    std::unique_ptr<QTcpSocket> Peer;
    QByteArray PeerReceived;
    TTcpStream Stream;
    QStringList Events;
    QByteArray Received;
    // Sum of the counts reported by OnBytesWritten, not the number of reports.
    qint64 Written = 0;
};

// Follows one connection from a write made too early to a close with data pending. The steps build
// on each other, so Events and PeerReceived are cleared between them.
TEST_F(TcpStreamTest, CarriesDataBothWaysAndSendsABigWriteAsTheSocketDrains)
{
    // Without a connection the write is refused with -1 and nothing is queued. The later wait for
    // exactly big.size() bytes at the peer would miss its mark if "early" had been kept.
    EXPECT_EQ(Stream.Write("early"), -1);
    ConnectAndAccept();

    EXPECT_FALSE(Stream.WaitForReadyRead(10)) << "a quiet line is no error";
    EXPECT_TRUE(Events.isEmpty());
    Peer->write("hello");
    Peer->flush();
    // OnReceived runs inside this call, so Received and Events are already filled when it returns,
    // with no turn of the event loop in the test.
    ASSERT_TRUE(Stream.WaitForReadyRead(kWaitMs));
    EXPECT_EQ(Received, "hello") << "read from within the wait";
    EXPECT_EQ(Events, QStringList{"read"});
    Events.clear();

    // More than the kernel's buffers take at once: the rest leaves as the socket turns writable.
    QByteArray big(16 * 1024 * 1024, '\0');
    // Neighbouring bytes differ by 7 and the pattern repeats after 256 bytes, so a piece that is
    // damaged or shifted by a few bytes shows up in the comparison with the peer's copy.
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7);
    // The stream takes all 16777216 bytes at once into its own buffer, whatever the socket has
    // room for.
    EXPECT_EQ(Stream.Write(big), big.size());
    EXPECT_EQ(Written, 0) << "reported from the event loop, not from within";
    // An explicit flush does report from within: Written has grown by the next line, while the
    // part the kernel had no room for still counts in BytesToWrite().
    EXPECT_TRUE(Stream.Flush());
    EXPECT_GT(Written, 0);
    EXPECT_GT(Stream.BytesToWrite(), 0);
    ASSERT_TRUE(WaitUntil([&] { return PeerReceived.size() == big.size(); }, kWaitMs));
    EXPECT_TRUE(PeerReceived == big);
    // The partial reports add up to the whole write, with no byte counted twice or left out.
    EXPECT_EQ(Written, big.size());
    EXPECT_EQ(Stream.BytesToWrite(), 0);

    // Closing sends what is still buffered first.
    PeerReceived.clear();
    bool peerClosed = false;
    QObject::connect(Peer.get(), &QTcpSocket::disconnected, [&] { peerClosed = true; });
    Stream.Write("last words");
    // The write just before is still buffered, so the stream stays in ClosingState until the data
    // is out instead of dropping to unconnected.
    Stream.DisconnectFromHost();
    EXPECT_EQ(Stream.State(), QAbstractSocket::ClosingState);
    ASSERT_TRUE(WaitUntil([&] { return peerClosed; }, kWaitMs));
    EXPECT_EQ(PeerReceived, "last words");
    // A close from this end logs no error, unlike a close by the peer.
    EXPECT_EQ(Events, QStringList{"disconnected"});
    EXPECT_EQ(Stream.State(), QAbstractSocket::UnconnectedState);
}

// What a read hands out stays as it was while its handler waits for and reads more input from
// within (a drain before a last write does), and a large read comes whole, in order.
TEST_F(TcpStreamTest, EachReadKeepsItsBytesWhileTheStreamReadsOn)
{
    ConnectAndAccept();
    QList<QByteArray> seenAfterNestedRead;
    // Takes the place of the fixture's handler, so Events gets no "read" entries in this test.
    Stream.OnReceived = [&](QByteArrayView bytes) {
        Received += bytes;
        // Lets just the outer call go on. The nested call carries "second" and returns here;
        // without this check it would write and wait again from within itself.
        if (bytes != "first")
            return;
        Peer->write("second");
        Peer->flush();
        EXPECT_TRUE(Stream.WaitForReadyRead(kWaitMs));
        // Copied after the nested read has finished. Had that read reused the memory behind the
        // view, the list would hold something other than "first".
        seenAfterNestedRead << bytes.toByteArray();
    };
    Peer->write("first");
    Peer->flush();
    // 11 is the length of "first" plus "second", 5 + 6. The outer call appends its bytes before it
    // waits, which is why "first" stands in front.
    ASSERT_TRUE(WaitUntil([&] { return Received.size() >= 11; }, kWaitMs));
    EXPECT_EQ(Received, "firstsecond");
    EXPECT_EQ(seenAfterNestedRead, QList<QByteArray>{"first"});

    const QByteArray rest = QByteArray(40000, 'x') + "third";
    Peer->write(rest);
    Peer->flush();
    // Counts the total, 11 + 40005 = 40016 bytes, so it holds however many reads the block is
    // split into.
    ASSERT_TRUE(WaitUntil([&] { return Received.size() >= 11 + rest.size(); }, kWaitMs));
    EXPECT_TRUE(Received == "firstsecond" + rest);
}

// The peer's close, orderly or by reset, reads as the remote host closing, then the disconnect;
// data sent before an orderly close comes first.
TEST_F(TcpStreamTest, APeerThatClosesOrResetsGivesRemoteHostClosedThenDisconnected)
{
    const QString closed = Error(QAbstractSocket::RemoteHostClosedError);
    struct TCase {
        const char* Name;
        bool Reset;
        QStringList Expected;
    };
    // A reset case expects no "read" because its peer sends nothing before closing.
    const TCase cases[] = {
        {"orderly", false, {"read", closed, "disconnected"}},
        {"reset", true, {closed, "disconnected"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The loop shares one fixture, so the state of the last round must go first: an old Peer
        // would end the wait in ConnectAndAccept too early, and old events would fail its exact
        // comparison.
        Peer.reset();
        Received.clear();
        Events.clear();
        ConnectAndAccept();
        if (c.Reset) {
            // Lingering switched on with a time of zero makes close() send a reset instead of the
            // orderly end of the stream.
            const linger abortive {.l_onoff = 1, .l_linger = 0};
            ::setsockopt(static_cast<int>(Peer->socketDescriptor()), SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
        } else {
            Peer->write("bye");
            Peer->flush();
        }
        Peer->close();
        ASSERT_TRUE(WaitUntil([&] { return Events.contains("disconnected"); }, kWaitMs));
        EXPECT_EQ(Events, c.Expected);
        EXPECT_EQ(Received, c.Reset ? "" : "bye");
        EXPECT_EQ(Stream.State(), QAbstractSocket::UnconnectedState);
        // The error can still be read after the disconnect; reaching UnconnectedState does not
        // clear it.
        EXPECT_EQ(Stream.Error(), QAbstractSocket::RemoteHostClosedError);
    }
}

TEST_F(TcpStreamTest, ARefusedConnectIsReportedFromTheEventLoop)
{
    // Read before the close, because a server that no longer listens gives port 0. With the
    // listener gone, the connect to this port is refused.
    const quint16 port = Server.serverPort();
    Server.close();
    Stream.ConnectToHost(QStringLiteral("127.0.0.1"), port);
    // The refusal must not be signalled from within ConnectToHost, where the caller may not be
    // ready for it.
    EXPECT_TRUE(Events.isEmpty());
    ASSERT_TRUE(WaitUntil([&] { return !Events.isEmpty(); }, kWaitMs));
    // The error stands alone: a stream that was never connected reports no "disconnected".
    EXPECT_EQ(Events, QStringList{Error(QAbstractSocket::ConnectionRefusedError)});
    EXPECT_EQ(Stream.State(), QAbstractSocket::UnconnectedState);
    EXPECT_EQ(Stream.ErrorString(), "Connection refused");
}

// "localhost" is looked up; where it names ::1 first, that refused try gives way to 127.0.0.1.
TEST_F(TcpStreamTest, AHostNameIsLookedUpAndEveryAddressTried)
{
    Stream.ConnectToHost(QStringLiteral("localhost"), Server.serverPort());
    EXPECT_EQ(Stream.State(), QAbstractSocket::HostLookupState);
    ASSERT_TRUE(WaitUntil([&] { return Peer && Stream.State() == QAbstractSocket::ConnectedState; }, kWaitMs));
    // Exact comparison: an address that failed before the good one must leave no error in the log.
    EXPECT_EQ(Events, QStringList{"connected"});
}

// Given up while the name is looked up or the connect is under way: no signal comes afterwards,
// and the stream connects again at once.
TEST_F(TcpStreamTest, AbortBeforeTheConnectionIsMadeIsSilent)
{
    // The name is aborted during its lookup and the numeric address during the connect itself.
    for (const QString& host : {QStringLiteral("localhost"), QStringLiteral("127.0.0.1")}) {
        SCOPED_TRACE(host.toStdString());
        Stream.ConnectToHost(host, Server.serverPort());
        EXPECT_NE(Stream.State(), QAbstractSocket::UnconnectedState);
        Stream.Abort();
        EXPECT_EQ(Stream.State(), QAbstractSocket::UnconnectedState);
    }
    Peer.reset();
    ConnectAndAccept();
    // Gives a late signal of an aborted try the chance to arrive before Events is checked again.
    QCoreApplication::processEvents();
    EXPECT_TRUE(Events.isEmpty());
    EXPECT_EQ(Stream.State(), QAbstractSocket::ConnectedState);
}

// A handler may free the stream it hears from, even while another of its handlers is still
// running on the stack (a write from within a read): the stream stops touching itself at once.
TEST_F(TcpStreamTest, AStreamFreedByAHandlerOfItsOwnSignalStopsThere)
{
    // Each trigger makes a different handler delete the stream: the read, the written, the error,
    // and the written handler called while the read handler is still running.
    enum class TTrigger { PeerWrites, StreamWrites, PeerResets, WriteWithinRead };
    struct TCase {
        const char* Name;
        TTrigger Trigger;
    };
    const TCase cases[] = {
        {"read", TTrigger::PeerWrites},
        {"written", TTrigger::StreamWrites},
        {"error", TTrigger::PeerResets},
        {"written within read", TTrigger::WriteWithinRead},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Peer.reset();
        auto* stream = new TTcpStream;
        bool freed = false;
        // The handler may be called more than once, so the flag keeps the stream from being
        // deleted twice. This lambda lives in the test and not in the stream, so it survives the
        // deletion of the handler that calls it.
        const auto free = [&] {
            if (!freed) {
                freed = true;
                delete stream;
            }
        };
        switch (c.Trigger) {
        case TTrigger::PeerWrites:
            stream->OnReceived = [&](QByteArrayView) { free(); };
            break;
        case TTrigger::StreamWrites:
            stream->OnBytesWritten = [&](qint64) { free(); };
            break;
        case TTrigger::PeerResets:
            QObject::connect(stream, &TTcpStream::ErrorOccurred, free);
            break;
        case TTrigger::WriteWithinRead:
            // The echo leads from the read handler through Flush into OnBytesWritten, which
            // deletes the stream. When Flush returns, this handler's own stream is gone, so
            // nothing may follow that call here.
            stream->OnReceived = [&](QByteArrayView bytes) {
                stream->Write(bytes.toByteArray());
                stream->Flush();
            };
            stream->OnBytesWritten = [&](qint64) { free(); };
            break;
        }
        stream->ConnectToHost(QStringLiteral("127.0.0.1"), Server.serverPort());
        ASSERT_TRUE(WaitUntil([&] { return Peer && stream->State() == QAbstractSocket::ConnectedState; }, kWaitMs));
        if (c.Trigger == TTrigger::StreamWrites) {
            stream->Write("ping");
        } else if (c.Trigger == TTrigger::PeerResets) {
            const linger abortive {.l_onoff = 1, .l_linger = 0};
            ::setsockopt(static_cast<int>(Peer->socketDescriptor()), SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
            Peer->close();
        } else {
            // Serves both remaining triggers, since a write within a read also starts with input
            // from the peer.
            Peer->write("ping");
            Peer->flush();
        }
        ASSERT_TRUE(WaitUntil([&] { return freed; }, kWaitMs));
        // Lets work still queued for the deleted stream come up now, within the round that caused
        // it.
        QCoreApplication::processEvents();
    }
}

}  // namespace
}  // namespace ovd
