#pragma once
// The project's own pager messenger: connects to the program's link port, reports its paging
// services, and delivers each page by dialling the service's paging centre with Hayes commands on
// a serial device and sending the number and the message as one TAP block. A page whose call fails
// is answered "mer", one for an unknown service "cer", a delivered one "msc".

#include "pager/PagerLinkMessages.h"

#include <QObject>
#include <QSerialPort>
#include <QTcpSocket>
#include <QTimer>
#include <deque>
#include <map>

namespace ovd {

struct TPagerSettings {
    QString Device;
    int Baud = 9600;
    QString Init = QStringLiteral("ATZ");
    int DialTimeoutSec = 60;
    // The paging services and the number of each one's centre.
    QStringList Services{QStringLiteral("TAP")};
    std::map<QString, QString> CentreNumbers;
};

// [Modem] Device, Baud, Init, DialTimeout(sec); [Services] List (comma-separated); a section per
// service with its Number.
TPagerSettings ReadPagerSettings(const QString& fileName);

// STX, number, CR, message, CR, ETX, the three-character checksum, CR.
QByteArray TapBlock(const QString& number, const QString& message);

class TPagerMessenger : public QObject {
public:
    TPagerMessenger(TPagerSettings settings, quint16 port);
    // Connects to the link; the program ends when the link goes.
    void Start();

private:
    struct TPage {
        QString Id;
        QString Service;
        QString Number;
        QString Message;
    };
    enum class TState { Idle, Init, Dial };

    void LinkData();
    void LinkMessage(const TPagerLinkMessage& message);
    void Answer(const QString& id, const QString& result);
    void SendServices();
    void Next();
    void ModemData();
    void ModemLine(const QByteArray& line);
    void Finish(const QString& result);

    TPagerSettings FSettings;
    quint16 FPort;
    QTcpSocket FLink;
    QByteArray FLinkBuffer;
    QSerialPort FModem;
    QByteArray FModemBuffer;
    QTimer FTimeout;
    std::deque<TPage> FPages;
    TState FState = TState::Idle;
    // False for a moment after each call.
    bool FOnHook = true;
};

}  // namespace ovd
