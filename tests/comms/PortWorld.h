#pragma once
// A comm manager whose protocol stacks and transactions are scripted stand-ins: everything the
// port asks of its layers goes into one log ("Open 7", "Get 1", "Begin 1", "HardDisconnect"), and
// the test raises the layers' events as a device would. Timers are in the test's hand.

#include "comms/CommManager.h"
#include "comms/CommServer.h"
#include "comms/devices/Connection.h"
#include "comms/base/ICommsSettings.h"
#include "comms/ManualTimers.h"
#include "comms/base/Protocol.h"
#include "comms/base/Request.h"
#include "comms/base/Transaction.h"
#include "core/TempConfigDir.h"
#include "mib/MibObjectList.h"

#include <QCoreApplication>
#include <QStringList>
#include <memory>
#include <ostream>

// Readable texts in failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace ovd::test {

class TTestSettings : public ICommsSettings {
public:
    static constexpr int kBaud = 9600;

    TTestSettings(int rpsId, QString portKey, TLinkType linkType = ltDirect)
        : RpsId(rpsId), PortKey(std::move(portKey)), LinkType(linkType)
    {
    }
    int GetRpsId() const override { return RpsId; }
    TMonitorType GetMonitorType() const override { return Model; }
    TCommProtocol GetProtocol() const override { return Protocol; }
    QString GetAddress() const override { return Address; }
    QString GetPortKey() const override { return PortKey; }
    TConnectionSettings GetConnectionSettings() const override
    {
        TConnectionSettings s;
        s.RpsId = RpsId;
        s.LinkType = LinkType;
        s.PortKey = PortKey;
        s.Address = Address;
        s.IpHost = IpHost;
        s.IpPort = IpPort;
        s.Port = Port;
        s.Baud = kBaud;
        s.TelnetProcessing = Telnet;
        s.PollByCallback = PollByCallback;
        s.PhoneNumber = PhoneNumber;
        s.Protocol = Protocol;
        return s;
    }
    void ChangeProtocol(TCommProtocol protocol, TMonitorType model, const QString& address) override
    {
        Protocol = protocol;
        Model = model;
        Address = address;
    }

    int RpsId;
    QString PortKey;
    TLinkType LinkType;
    TMonitorType Model = TMonitorType::Fyrna;
    TCommProtocol Protocol = cpTarselP;
    QString Address = QStringLiteral("1");
    QString IpHost;
    QString IpPort;
    QString Port;
    QString PhoneNumber;
    bool Telnet = false;
    bool PollByCallback = false;
};

// What the stand-ins share: the log and the newest layer of each kind.
struct TLayerWorld;

class TScriptedLink : public TConnection {
public:
    TScriptedLink(const QString& portKey, TLayerWorld& world);
    ~TScriptedLink() override;
    bool IsConnected() const override { return Connected; }
    bool AutoDisconnects() const override { return true; }
    void Open(const TConnectionSettings& settings) override;
    void Disconnect() override;
    void Cancel() override;
    void HardDisconnect() override;
    void ConnectOpenDevice(const TConnectionSettings& settings) override;
    bool Reset() override;

    void Up()
    {
        Connected = true;
        DoConnected();
    }
    void Down()
    {
        Connected = false;
        DoClosed();
    }
    void Fail(int code, const QString& text)
    {
        Connected = false;
        DoError(code, text);
    }

    bool Connected = false;
    // What Reset answers.
    bool CanReset = true;

private:
    TLayerWorld& FWorld;
};

// The Lisko stand-in: another class, for the tests that switch stacks.
class TOtherLink : public TScriptedLink {
public:
    using TScriptedLink::TScriptedLink;
};

class TScriptedApp : public TProtocol {
public:
    TScriptedApp(TConnection& link, TLayerWorld& world);
    ~TScriptedApp() override;
    void Get(const QString& address, TMibObjectList& objects) override;
    void Set(const QString& address, TMibObjectList& objects) override;
    void Cancel() override;
    void Reset() override;

    void Done() { OnComplete(); }
    void Fail(int code, const QString& text) { OnError(code, text); }
    void Silence() { OnNoResponse(); }

    // The next Get or Set raises this code instead of sending.
    int RefuseNextWith = 0;

private:
    TLayerWorld& FWorld;
};

class TScriptedTx : public TTransaction {
public:
    TScriptedTx(TProtocol& app, TConnection& link, TLayerWorld& world);
    ~TScriptedTx() override;
    bool CanGet() const override { return AllowGet; }
    bool CanSet() const override { return AllowSet; }
    void GetStateText(QString& s) const override { s = QStringLiteral("locked elsewhere"); }
    void Begin(const QString& address) override;
    void BeginWithReset(const QString& address) override;
    void EndWithUpdate() override;
    void End() override;
    void Abort() override;

    void Begun() { OnBegun(); }
    void Ended() { OnEnded(); }
    void Fail(int code, const QString& text) { OnError(code, text); }

    bool AllowGet = true;
    bool AllowSet = true;

private:
    TLayerWorld& FWorld;
};

struct TLayerWorld {
    QStringList Log;
    TScriptedLink* Link = nullptr;
    TScriptedApp* App = nullptr;
    TScriptedTx* Tx = nullptr;
    int LinksMade = 0;
    // Given to the next transactions made.
    bool AllowGet = true;
    bool AllowSet = true;
};

// Counts the passes of the event loop that ran the reactor's hops (its socket notifier's
// activations): the lines' run-queue hops ride on them.
class TRunQueueCounter : public QObject {
public:
    TRunQueueCounter() { QCoreApplication::instance()->installEventFilter(this); }
    ~TRunQueueCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override;
    int Posted = 0;
};

class PortWorld : public TempConfigDir {
protected:
    void SetUp() override;
    void TearDown() override;

    // Delivers the posted messages and the reactor's hops, as the message loop would.
    static void Pump();
    QStringList Take() { return std::exchange(World.Log, {}); }

    // A request on the settings whose end events go to the log as "Complete 3", "Error 3: text",
    // "DataError 3 119: text".
    template <class R, class... Args>
    std::uint32_t Queue(const TTestSettings& settings, Args&&... args)
    {
        auto request = std::make_unique<R>(std::uint8_t{1}, settings, std::forward<Args>(args)...);
        Watch(*request);
        return Manager->QueueRequest(settings, std::move(request));
    }
    std::uint32_t Read(const TTestSettings& settings, TTransactionMode mode = txmNone);
    std::uint32_t Write(const TTestSettings& settings, TTransactionMode mode = txmNone);
    std::uint32_t SessionRead(const TTestSettings& settings, std::uint32_t session, bool isGet = true);
    std::uint32_t StartSession(const TTestSettings& settings, TLockAction action);
    std::uint32_t EndSession(const TTestSettings& settings, std::uint32_t session, TLockAction action);
    void Watch(TRequest& request);

    TPort& PortOf(const TTestSettings& settings) { return Manager->FindServer(settings.GetPortKey())->Port(); }
    QString StateOf(const TTestSettings& settings) { return QString::fromLatin1(PortOf(settings).StateName()); }

    TLayerWorld World;
    TManualTimers Timers;
    std::unique_ptr<TCommManager> Manager;
    TMibObjectList Objects;
    TTestSettings Rps7{7, QStringLiteral("COM1")};
    TTestSettings Rps8{8, QStringLiteral("COM1")};
};

}  // namespace ovd::test
