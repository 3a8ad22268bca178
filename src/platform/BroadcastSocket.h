#pragma once
// Messages broadcast to the other processes of this user: each process binds one local datagram
// socket in a shared directory of the runtime directory; a broadcast sends the message to every
// other socket there and removes those whose process has gone. Sending is a plain sendto on the
// process's socket, so any thread may broadcast while the main thread is busy; receiving runs on
// the event loop of the thread that made the socket (the main thread). The socket is close-on-exec.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

class QSocketNotifier;

namespace ovd {

class TBroadcastSocket : public QObject {
    Q_OBJECT
public:
    ~TBroadcastSocket() override;

    // The directory that holds every process's socket.
    static QString Directory();
    // Sends the message to every other process's socket; never blocks, safe from any thread.
    // A receiver whose queue is full misses this message.
    void Broadcast(const QByteArray& message) const;
    QString SocketFileName() const { return FFileName; }
    // Delivers the messages already received, without waiting for the event loop.
    void ReadPending();

signals:
    void Received(const QByteArray& message);

private:
    friend TBroadcastSocket& GetBroadcastSocket();
    TBroadcastSocket();

    int FFd = -1;
    QString FDirectory;
    QString FFileName;
    QSocketNotifier* FNotifier = nullptr;
};

// The process's socket, made on first use; the first use must be on the main thread.
// Throws std::runtime_error when the socket cannot be made.
TBroadcastSocket& GetBroadcastSocket();
// Closes the socket (tests, and the end of the process).
void ResetBroadcastSocket();

}  // namespace ovd
