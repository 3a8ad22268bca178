#pragma once
// The listener for device traps: a thread of its own waits on a UDP port for SNMP version 1 traps,
// reads each into the sender's model and serial number, and hands it to the main thread with one
// blocking call of HandleDeviceTrap per trap. It only receives and decodes; everything that touches
// devices runs on the main thread.

#include <QThread>
#include <atomic>

namespace ovd {

class TTrapReceiver : public QThread {
    Q_OBJECT

public:
    static constexpr quint16 kTrapPort = 162;
    static constexpr int kReceiveTimeoutMs = 5000;
    // While another program holds the port, binding again waits this long.
    static constexpr int kBindRetryMs = 1000;

    // Created suspended; port 0 binds a free port (tests).
    explicit TTrapReceiver(quint16 port = kTrapPort);
    ~TTrapReceiver() override;

    // Starts the thread once; it frees itself when it ends.
    void Resume();
    // Asks the thread to end: it leaves its wait at once and ends.
    void Terminate();
    bool IsTerminated() const { return FTerminated; }

    // The port bound last, 0 before the first bind.
    quint16 BoundPort() const { return FBoundPort; }
    int BindAttempts() const { return FBindAttempts; }
    void SetBindRetryInterval(int ms) { FBindRetryMs = ms; }

signals:
    // From the receiver's thread.
    void Listening(quint16 port);
    // A device trap goes to the main thread, and this thread waits for it (from the receiver's
    // thread).
    void HandingOver();
    // One datagram was taken and handled or dropped (from the receiver's thread).
    void DatagramRead();

protected:
    void run() override;

private:
    bool Bind(int& socket);
    // False when the wait was cut short by Terminate.
    bool WaitForWake(int ms) const;
    void HandleDatagram(const char* data, int size);

    const quint16 FPort;
    int FWakeFd = -1;
    int FBindRetryMs = kBindRetryMs;
    std::atomic_bool FTerminated = false;
    std::atomic<quint16> FBoundPort = 0;
    std::atomic_int FBindAttempts = 0;
};

// The shared receiver, created suspended on first use.
TTrapReceiver& GetTrapReceiver();
// Asks the shared receiver to end and forgets it; a new one may start while it ends.
void FreeTrapReceiver();
// The start routines: resumes the shared receiver when trap-directed polling is configured.
void StartTrapDirectedPolling();
// The port of receivers created from now on (tests; 162 otherwise).
void SetTrapReceiverPort(quint16 port);
// Program end: frees the shared receiver and waits for every receiver thread to end (one receive
// wait at most), dropping a hand-over still pending, and frees them.
void FinaliseTrapReceivers();

}  // namespace ovd
