#pragma once
// A TCP client connection on a non-blocking socket watched by the thread's epoll reactor, in place
// of a QTcpSocket, whose two socket notifiers each cost a slot in every wake-up of Qt's dispatcher.
// It behaves as the socket did for what the TCP device uses: the same states, the same errors for
// the same failures, the same signals in the same order (an error before the disconnect that it
// causes; an orderly close by the peer is RemoteHostClosedError), written data reported from the
// event loop (or from Flush), a connect attempt given up after 30 seconds. Unlike the socket, a
// timed-out WaitForReadyRead is not an error of the connection and reports none, and what is read
// and written is reported through direct calls: a signal cost a dispatch on every frame.

#include "platform/EpollReactor.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QByteArrayView>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class QHostInfo;

namespace ovd {

class TTcpStream : public QObject {
    Q_OBJECT
public:
    using TState = QAbstractSocket::SocketState;
    using TError = QAbstractSocket::SocketError;

    // How long one address may take to accept the connection before the next is tried.
    static constexpr int kConnectTimeoutMs = 30000;

    TTcpStream();
    ~TTcpStream() override;

    // The host is an address, or a name looked up in the background. The result comes as Connected
    // or ErrorOccurred, never from within this call; only a call while not unconnected fails at
    // once, with OperationError, as the socket's did.
    void ConnectToHost(const QString& host, quint16 port);
    // Sends what is buffered, then closes; Disconnected follows. Before the connection is made it
    // gives up the attempt instead.
    void DisconnectFromHost();
    // Closes at once and drops unsent data; Disconnected comes (from within) if it was connected.
    void Abort();

    TState State() const { return FState; }
    TError Error() const { return FError; }
    QString ErrorString() const { return FErrorString; }

    // Buffers the data for the event loop to send; -1 when there is no connection to send it on.
    qint64 Write(const QByteArray& data);
    qint64 BytesToWrite() const { return FWriteBuffer.size() - FWritten; }
    // Hands what the system takes of the buffered data to it now and reports what went; true
    // when there was some.
    bool Flush();
    // Blocks until input arrives (handed to OnReceived from within) or the time is over.
    bool WaitForReadyRead(int ms);

    // What each read brought, as it comes; the bytes are the stream's only for the call. Unread
    // input is never kept: without a taker it is dropped.
    std::function<void(QByteArrayView bytes)> OnReceived;
    // Bytes handed to the system since the last report.
    std::function<void(qint64 count)> OnBytesWritten;

signals:
    void Connected();
    void Disconnected();
    void ErrorOccurred(QAbstractSocket::SocketError error);

private:
    void HostLookedUp(const QHostInfo& info);
    void ConnectToNextAddress();
    void ConnectAttemptTimedOut();
    void SocketReady(unsigned ready);
    void TestConnection(unsigned ready);
    void ConnectionMade();
    // What a read brought: data, and whether the caller must stop (the connection ended, a new
    // one began, or this object went, in the handlers on the way).
    enum : unsigned { kReadData = 1, kReadStopped = 2 };
    unsigned ReadFromSocket();
    // Sends what the system takes of the buffer, without signals.
    qint64 SendBuffered(int& failure);
    // Sends and reports what went; the bytes reported, or -1 when the caller must stop, as above.
    qint64 WriteToSocket();
    void FailConnect(TError error, const QString& text);
    void ConnectionLost(TError error, const QString& text);
    void ConnectionLost(int error);
    void FinishDisconnect();
    void CloseSocket();
    void SetError(TError error, const QString& text);
    void SetErrorFromErrno(int error);
    void UpdateInterest();

    friend class TConnectDeadlines;

    // Tells a caller whether the stream outlived the handlers it called: a QPointer
    // cost two atomic counts on every read and write. Guards nest (a handler may read or write
    // again); the destructor marks each one still open.
    class TLifeGuard {
    public:
        explicit TLifeGuard(TTcpStream& stream) : FStream(&stream), FOuter(stream.FGuards) { stream.FGuards = this; }
        ~TLifeGuard()
        {
            if (FStream)
                FStream->FGuards = FOuter;
        }
        TLifeGuard(const TLifeGuard&) = delete;
        TLifeGuard& operator=(const TLifeGuard&) = delete;
        bool Alive() const { return FStream != nullptr; }

    private:
        friend class TTcpStream;
        TTcpStream* FStream;
        TLifeGuard* FOuter;
    };

    int FFd = -1;
    TEpollWatch FWatch;
    TState FState = QAbstractSocket::UnconnectedState;
    TError FError = QAbstractSocket::UnknownSocketError;
    QString FErrorString;
    QList<QHostAddress> FAddresses;
    quint16 FPort = 0;
    int FLookupId = -1;
    qint64 FConnectDeadline = 0;
    // Counts connection attempts and aborts, so that a result queued for an earlier one is dropped.
    quint64 FAttempt = 0;
    // Within ConnectToHost, whose caller must not hear of the failure from within.
    bool FReportingConnectFailure = false;
    QByteArray FWriteBuffer;
    qsizetype FWritten = 0;
    // Sent, and not yet reported to OnBytesWritten.
    qint64 FUnreported = 0;
    bool FEmittingBytesWritten = false;
    TLifeGuard* FGuards = nullptr;
};

}  // namespace ovd
