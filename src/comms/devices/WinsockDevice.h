#pragma once
// A Tarsel or Lisko line over TCP: straight to the RPS or its terminal server, or through the comms
// proxy, which first gets one line naming the device to reach.

#include "comms/devices/DirectDevice.h"
#include "comms/devices/TcpStream.h"
#include "comms/devices/TelnetFilter.h"

#include <QAbstractSocket>
#include <functional>

namespace ovd {

// The Winsock code of a socket failure; 0 for an orderly close by the peer.
int WinsockCodeFor(QAbstractSocket::SocketError error);

class TWinsockDevice : public TDirectDevice {
public:
    using TClock = std::function<qint64()>;  // milliseconds, UTC

    TWinsockDevice(QString name, const TDeviceConfig& config, TCommTimerFactory timers, TClock now = {});
    ~TWinsockDevice() override;

    const QString& ProxyText() const { return FProxyText; }
    // The connection itself, for tests that watch what goes out.
    TTcpStream& Socket() { return FSocket; }
    int PendingError() const { return FPendingError; }

    void Configure(const TConnectionSettings& settings) override;
    void Open() override;
    void CloseAndReport() override;
    bool EscapesControlChars(const TConnectionSettings& settings) const override;
    bool AutoDisconnects() const override { return true; }
    bool HardCloseDue() const override;

    static QString FormatProxyText(const TConnectionSettings& settings);

protected:
    bool LineIsOpen() const override;
    void CloseLine() override;
    bool WaitForInput(int ms) override;
    void WriteFrame(const QByteArray& data, bool nineBit) override;
    void HandleMessage(TMessage& message) override;

private:
    void SocketConnected();
    void SocketDisconnected();
    void SocketError(int errorCode);
    void SocketData(QByteArrayView raw);
    void ReportSocketError(int code, const QString& defaultText);
    void WriteToSocket(const QByteArray& data);

    TTcpStream FSocket;
    TTelnetFilter FTelnet;
    TClock FNow;
    QString FHost;
    quint16 FPort = 0;
    bool FTelnetProcessing = false;
    QString FProxyText;
    int FPendingError = 0;
    qint64 FOpenedAt = 0;
    bool FClosingLine = false;
};

}  // namespace ovd
