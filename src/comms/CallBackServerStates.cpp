/*
 * Finds out who is calling and hands the line over, one state per step. From idle, a call is asked
 * for its slave type or its Lisko identity; a Fyrna also needs its config version and a locked
 * session before its serial number can be read. The RPS is then looked up, the session ended and
 * the server goes back to idle. A reading state queues its request in Enter and moves on when the
 * server reports the outcome, while others finish within Enter. What one step learns for the next
 * is kept in the server.
 */
#include "comms/CallBackServerStates.h"

#include "comms/CallBackServer.h"
#include "comms/base/ICommsSettings.h"
#include "comms/base/Request.h"
#include "core/AppConfig.h"
#include "core/Exception.h"
#include "mib/MibObject.h"
#include "mib/MibSpecCatalogue.h"

#include <array>

namespace ovd {
namespace {

// The Tarsel slave type each model reports, in model order; -1 for none.
constexpr std::array<int, kMonitorTypeCount> kSlaveTypes = {
    2,  1,  -1, 3,  11, 6,  -1, 8,  9,  5,  12,  // Fyrna .. Dumar
    16, 17, 14, 15, 13, -1, 18, 19, 21, 22, 25,  // Eskel .. Eskel_100c
};
// Must equal the first entry of kSlaveTypes, since it is compared with the value the device
// reports and not with the model.
constexpr int kFyrnaSlaveType = 2;
// Time between attempts to listen again after the modem refused.
constexpr int kRetryMs = 60000;
// How long the warning stays open after a retry if no new failure or call comes.
constexpr int kCloseRetryWindowMs = 30000;
constexpr int kLiskoIdentityVersion = 2;

class TCbsIdle : public TCallBackServerState {
public:
    using TCallBackServerState::TCallBackServerState;
    const char* Name() const override { return "TCbsIdle"; }
    void Enter() override;
    void ConnectionMade() override;
    void SetupFailed() override;
    void Retry() override;
};

class TCbsCallbackFailed : public TCallBackServerState {
public:
    using TCallBackServerState::TCallBackServerState;
    const char* Name() const override { return "TCbsCallbackFailed"; }
    void Enter() override;
    void Retry() override;
    void Stop() override {}
};

// The reading states: any failure closes the connection, Stop ends the call.
class TCbsReading : public TCallBackServerState {
public:
    using TCallBackServerState::TCallBackServerState;
    void DataError(const QString&) override;
    void SessionError(const QString&) override;
    void Stop() override { StopReading(); }
};

class TCbsGetTarselPSlaveType : public TCbsReading {
public:
    using TCbsReading::TCbsReading;
    const char* Name() const override { return "TCbsGetTarselPSlaveType"; }
    void Enter() override;
    void ResponseOK() override;
};

class TCbsGetFyrnaConfigVersion : public TCbsReading {
public:
    using TCbsReading::TCbsReading;
    const char* Name() const override { return "TCbsGetFyrnaConfigVersion"; }
    void Enter() override;
    void ResponseOK() override;
};

// Not a TCbsReading: a SessionError here goes to the base class and not to TCbsCloseConnection.
class TCbsOpenTransactionalSession : public TCallBackServerState {
public:
    using TCallBackServerState::TCallBackServerState;
    const char* Name() const override { return "TCbsOpenTransactionalSession"; }
    void Enter() override;
    void ResponseOK() override;
    void DataError(const QString&) override;
    void Stop() override { StopReading(); }
};

class TCbsGetFyrnaSerialNumber : public TCbsReading {
public:
    using TCbsReading::TCbsReading;
    const char* Name() const override { return "TCbsGetFyrnaSerialNumber"; }
    void Enter() override;
    void ResponseOK() override;
};

class TCbsGetMiniSerialNumber : public TCbsReading {
public:
    using TCbsReading::TCbsReading;
    const char* Name() const override { return "TCbsGetMiniSerialNumber"; }
    void Enter() override;
    void ResponseOK() override;
};

class TCbsGetLiskoIdentity : public TCbsReading {
public:
    using TCbsReading::TCbsReading;
    const char* Name() const override { return "TCbsGetLiskoIdentity"; }
    void Enter() override;
    void ResponseOK() override;
};

// A passing state: Enter does all the work and changes state before it returns, so it waits for no
// event.
class TCbsFindRps : public TCallBackServerState {
public:
    using TCallBackServerState::TCallBackServerState;
    const char* Name() const override { return "TCbsFindRps"; }
    void Enter() override;
};

class TCbsCloseSession : public TCallBackServerState {
public:
    using TCallBackServerState::TCallBackServerState;
    const char* Name() const override { return "TCbsCloseSession"; }
    void Enter() override;
};

class TCbsCloseConnection : public TCallBackServerState {
public:
    using TCallBackServerState::TCallBackServerState;
    const char* Name() const override { return "TCbsCloseConnection"; }
    void Enter() override;
};

// Waits for the end of the session after Stop. Success, data error and session error all lead to
// closing the connection, so a device that does not answer properly cannot hold up the stop.
class TCbsStopPolling : public TCallBackServerState {
public:
    using TCallBackServerState::TCallBackServerState;
    const char* Name() const override { return "TCbsStopPolling"; }
    void Enter() override;
    void ResponseOK() override { ChangeState<TCbsCloseConnection>(); }
    void DataError(const QString&) override { ChangeState<TCbsCloseConnection>(); }
    void SessionError(const QString&) override { ChangeState<TCbsCloseConnection>(); }
};

// Ends the call's session; the line stays open for whoever uses it next.
void QueueEndSession(TCallBackServer& server, std::function<void()> onComplete = nullptr,
                     std::function<void(const QString&)> onError = nullptr,
                     std::function<void(const QString&)> onSessionClosed = nullptr)
{
    auto request = std::make_unique<TSessionCommandRequest>(2, server.CurrentSettings(), claEndWithoutUpdate);
    // Names the session to end, so this must run before TCbsIdle sets the server's handle to 0.
    request->SessionHandle = server.SessionHandle;
    request->OnComplete = std::move(onComplete);
    request->OnError = std::move(onError);
    request->OnSessionClosed = std::move(onSessionClosed);
    server.Comms().QueueRequest(server.CurrentSettings(), std::move(request));
}

}  // namespace

bool FindModelOfSlaveType(int slaveType, int& model)
{
    // -1 marks models without a slave type; without this test it would match the third entry. The
    // model is left unchanged when nothing is found.
    if (slaveType < 0)
        return false;
    for (int i = 0; i < kMonitorTypeCount; ++i) {
        // The index is the model number: slave type 16 stands at index 11, and SlaveTypeOf(11)
        // gives 16 back.
        if (kSlaveTypes[static_cast<std::size_t>(i)] == slaveType) {
            model = i;
            return true;
        }
    }
    return false;
}

int SlaveTypeOf(int model)
{
    // A model out of range gives -1, the same as a model that has no slave type.
    return model >= 0 && model < kMonitorTypeCount ? kSlaveTypes[static_cast<std::size_t>(model)] : -1;
}

// Lets the server start without knowing the state classes, which are private to this file. It does
// not call Enter.
std::unique_ptr<TCallBackServerState> CreateIdleState(TCallBackServer& server)
{
    return std::make_unique<TCbsIdle>(server);
}

// Owned objects tell reads from session commands. TCbsStopPolling and TCbsOpenTransactionalSession
// own none, so their commands are not cancelled when the state goes.
TCallBackServerState::~TCallBackServerState()
{
    // The queued read would write into objects that go with this state.
    if (Outstanding && !OwnedObjects.empty())
        Server.Comms().CancelRequest(Server.CurrentSettings(), RequestId);
    // Objects points to what OwnedObjects owns, so it is emptied before the members are destroyed.
    Objects.Clear();
}

// The calling state is retired by this call and lives only until the outermost event returns, so
// callers make it their last step.
template <class S>
void TCallBackServerState::ChangeState()
{
    Server.ChangeState(std::make_unique<S>(Server));
}

// Stops the listening and stays in the same state; states with a call in progress override this
// with StopReading.
void TCallBackServerState::Stop()
{
    Server.Comms().StopCallbackListening(Server.CurrentSettings());
}

void TCallBackServerState::Read(std::vector<std::unique_ptr<TMibObject>> objects)
{
    for (auto& object : objects) {
        // Each object is entered twice: Objects is what the request fills, OwnedObjects keeps it
        // alive. The order is kept, so OwnedObjects.front() is the first object passed in.
        Objects.Add(object.get(), true);
        OwnedObjects.push_back(std::move(object));
    }
    auto request = std::make_unique<TSessionDataRequest>(1, Server.CurrentSettings(), true, txmNone, Objects,
                                                         Server.SessionHandle);
    request->OnComplete = Server.Guarded(&TCallBackServer::ResponseOK);
    request->OnError = Server.Guarded(&TCallBackServer::DataError);
    RequestId = Server.Comms().QueueRequest(Server.CurrentSettings(), std::move(request));
    // Set only after queueing has succeeded; if QueueRequest raises, there is no request for the
    // destructor to cancel.
    Outstanding = true;
}

void TCallBackServerState::StopReading()
{
    // Named with its class on purpose: the virtual Stop of these states calls StopReading and
    // would recurse without end.
    TCallBackServerState::Stop();
    if (Outstanding) {
        Server.Comms().CancelRequest(Server.CurrentSettings(), RequestId);
        // The destructor would otherwise cancel the same read a second time.
        Outstanding = false;
    }
    ChangeState<TCbsStopPolling>();
}

void TCallBackServerState::StartTimer(int ms)
{
    Timer = Server.CreateTimer();
    // The timer reports to the server, whose Retry goes to the state that is current when it
    // fires.
    Timer->OnTimer = Server.Guarded(&TCallBackServer::Retry);
    Timer->Start(ms);
}

void TCbsIdle::Enter()
{
    Server.SessionHandle = 0;
    // True when a retry has just led here. Example: the modem fails at 0 s, the retry at 60 s
    // brings this state back, and without another failure or a call the window closes at 90 s.
    if (Server.RetryFormShown())
        StartTimer(kCloseRetryWindowMs);
}

void TCbsIdle::ConnectionMade()
{
    // A call has come in, so the modem is listening and the warning is out of date before its time
    // runs out.
    Server.CloseRetryForm();
    // The protocol decides the first question: Tarsel-P devices are asked for their slave type,
    // others for the Lisko identity.
    if (Server.CurrentSettings().GetProtocol() == cpTarselP)
        ChangeState<TCbsGetTarselPSlaveType>();
    else
        ChangeState<TCbsGetLiskoIdentity>();
}

void TCbsIdle::SetupFailed()
{
    ChangeState<TCbsCallbackFailed>();
}

void TCbsIdle::Retry()
{
    // There is no timer if the window was closed when this state was entered.
    if (Timer)
        Timer->Stop();
    Server.CloseRetryForm();
}

void TCbsCallbackFailed::Enter()
{
    // This only posts the window to the message loop, so the retry timer starts without waiting
    // for the user.
    Server.ShowRetryForm();
    StartTimer(kRetryMs);
}

void TCbsCallbackFailed::Retry()
{
    // Listening must restart on the modem's own settings and not on those of the last RPS found.
    Server.ClearAlternativeSettings();
    try {
        Server.Comms().StartCallbackListening(Server.CurrentSettings(), Server.Guarded(&TCallBackServer::SetupFailed),
                                              Server.Guarded(&TCallBackServer::SessionError),
                                              Server.Guarded(&TCallBackServer::SessionOpened));
    } catch (const std::exception& e) {
        // Raised from a timer: the next attempt follows as if the modem had refused.
        Server.Trace(QStringLiteral("Retry failed: %1").arg(QString::fromLocal8Bit(e.what())));
        StartTimer(kRetryMs);
        return;
    }
    // Idle is assumed as soon as the call returns; a refusal reported later comes as SetupFailed
    // and leads back to the failed state.
    ChangeState<TCbsIdle>();
}

void TCbsReading::DataError(const QString&)
{
    // Closes the whole connection, where TCbsCloseSession would end the session and leave the line
    // open.
    ChangeState<TCbsCloseConnection>();
}

void TCbsReading::SessionError(const QString&)
{
    ChangeState<TCbsCloseConnection>();
}

void TCbsGetTarselPSlaveType::Enter()
{
    std::vector<std::unique_ptr<TMibObject>> objects;
    objects.push_back(Server.Catalogue().CreateSlaveTypeObject());
    Read(std::move(objects));
}

void TCbsGetTarselPSlaveType::ResponseOK()
{
    const int slaveType = OwnedObjects.front()->GetIntegerValue();
    int model = 0;
    // An unknown type ends the session with the monitor type and protocol unchanged.
    if (!FindModelOfSlaveType(slaveType, model)) {
        Server.Trace(QStringLiteral("Slave Type %1 not found, closing session").arg(slaveType));
        ChangeState<TCbsCloseSession>();
        return;
    }
    const auto monitorType = static_cast<TMonitorType>(model);
    // Set before the next state is entered, because TCbsGetMiniSerialNumber chooses its object by
    // MonitorType.
    Server.SetMonitorType(monitorType);
    Server.Trace(QStringLiteral("Slave Type %1: Monitor Type: %2 ").arg(slaveType).arg(MonitorTypeEnumName(monitorType)));
    // Type 2 is index 0, Fyrna, whose serial number object depends on the config version. Type 12
    // is index 10, Dumar, and goes straight to its serial number.
    if (slaveType == kFyrnaSlaveType)
        ChangeState<TCbsGetFyrnaConfigVersion>();
    else
        ChangeState<TCbsGetMiniSerialNumber>();
}

void TCbsGetFyrnaConfigVersion::Enter()
{
    std::vector<std::unique_ptr<TMibObject>> objects;
    objects.push_back(Server.Catalogue().CreateConfigCurrentVersionObject());
    Read(std::move(objects));
}

void TCbsGetFyrnaConfigVersion::ResponseOK()
{
    const int version = OwnedObjects.front()->GetIntegerValue();
    // Checked now because TCbsGetFyrnaSerialNumber loads the interface of exactly this version.
    if (Server.Catalogue().InterfaceFileExists(TMonitorType::Fyrna, version, false)) {
        Server.ConfigVersion = version;
        ChangeState<TCbsOpenTransactionalSession>();
    } else {
        Server.Trace(QStringLiteral("(%1) Config Version %2 not supported or not installed")
                         .arg(Server.CurrentSettings().GetPortKey())
                         .arg(version));
        ChangeState<TCbsCloseSession>();
    }
}

void TCbsOpenTransactionalSession::Enter()
{
    // Only this start command carries callbacks. The end command queued after it has none, so its
    // completion cannot be taken for the opening of the locked session.
    auto start = std::make_unique<TSessionCommandRequest>(3, Server.CurrentSettings(), claStartLocked);
    start->OnComplete = Server.Guarded(&TCallBackServer::ResponseOK);
    start->OnError = Server.Guarded(&TCallBackServer::DataError);
    start->OnSessionClosed = Server.Guarded(&TCallBackServer::SessionError);
    RequestId = Server.Comms().QueueRequest(Server.CurrentSettings(), std::move(start));
    Outstanding = true;
    // The port opens the locked session on the same line once the plain one has ended.
    QueueEndSession(Server);
}

void TCbsOpenTransactionalSession::ResponseOK()
{
    Outstanding = false;
    // The id of the start command serves as the handle of the locked session, so the serial number
    // read and the later end command refer to that session and not to the plain one.
    Server.SessionHandle = RequestId;
    ChangeState<TCbsGetFyrnaSerialNumber>();
}

void TCbsOpenTransactionalSession::DataError(const QString&)
{
    ChangeState<TCbsCloseConnection>();
}

void TCbsGetFyrnaSerialNumber::Enter()
{
    TMibSpec& spec = Server.Catalogue().LoadInterface(TMonitorType::Fyrna, Server.ConfigVersion, false);
    std::vector<std::unique_ptr<TMibObject>> objects;
    objects.push_back(spec.CreateMibObject(QStringLiteral("cid-CPU-Serial-Number")));
    Read(std::move(objects));
}

void TCbsGetFyrnaSerialNumber::ResponseOK()
{
    Server.SerialNumber = OwnedObjects.front()->GetStringValue();
    ChangeState<TCbsFindRps>();
}

void TCbsGetMiniSerialNumber::Enter()
{
    // Gelvo and Dumar read the product serial number only while the setting is above 0. With 0, or
    // for another model, the ordinary serial number is read.
    const bool productSerial = (Server.MonitorType == TMonitorType::Gelvo || Server.MonitorType == TMonitorType::Dumar)
                               && GetAppConfig().DuplicateSerialNumberFix() > 0;
    std::vector<std::unique_ptr<TMibObject>> objects;
    objects.push_back(productSerial ? Server.Catalogue().CreateProductSerialNumberObject()
                                    : Server.Catalogue().CreateSerialNumberObject());
    Read(std::move(objects));
}

void TCbsGetMiniSerialNumber::ResponseOK()
{
    Server.SerialNumber = OwnedObjects.front()->GetStringValue();
    ChangeState<TCbsFindRps>();
}

void TCbsGetLiskoIdentity::Enter()
{
    TMibSpec& spec = Server.Catalogue().LoadInterface(TMonitorType::Lisko, kLiskoIdentityVersion, false);
    std::vector<std::unique_ptr<TMibObject>> objects;
    // The serial number first: its value is the one the RPS is found by.
    for (const char* name : {"cp-Serial-Number", "cp-Manufacturer", "cp-Model", "cp-Site-Id", "cp-Extra-Byte"})
        objects.push_back(spec.CreateMibObject(QString::fromLatin1(name)));
    // Must precede Read, which builds its request from the settings changed here. TCbsFindRps
    // later searches by this type as well.
    Server.SetMonitorType(TMonitorType::Lisko);
    Read(std::move(objects));
}

void TCbsGetLiskoIdentity::ResponseOK()
{
    // Only the first of the five values is used to find the RPS.
    Server.SerialNumber = OwnedObjects.front()->GetStringValue();
    ChangeState<TCbsFindRps>();
}

void TCbsFindRps::Enter()
{
    std::optional<TCallbackRps> rps = Server.Registry().FindRegisteredRps(Server.MonitorType, Server.SerialNumber);
    if (rps && rps->Settings) {
        Server.Trace(QStringLiteral("Found RPS, serial number : %1 at %2").arg(Server.SerialNumber, rps->Location));
        // True means a request of this RPS takes the call, and CurrentSettings then returns that
        // RPS's settings, also for the end command queued next. Otherwise the RPS is given the
        // modem's own settings to poll with.
        if (Server.Comms().CallbackArrived(*rps->Settings)) {
            Server.UseAlternativeSettings(*rps->Settings);
        } else {
            Server.ClearAlternativeSettings();
            if (rps->ConnectUsing)
                rps->ConnectUsing(Server.Settings());
        }
    } else {
        Server.Trace(QStringLiteral("RPS NOT found serial number : %1").arg(Server.SerialNumber));
    }
    // Reached whether or not an RPS was found. Only the identification session ends; the
    // connection is not closed here.
    ChangeState<TCbsCloseSession>();
}

void TCbsCloseSession::Enter()
{
    // Queued before the change to idle, which clears the session handle the command needs. No
    // callbacks are given, as idle does not wait for the answer.
    QueueEndSession(Server);
    ChangeState<TCbsIdle>();
}

void TCbsCloseConnection::Enter()
{
    Server.Comms().QueueRequest(Server.CurrentSettings(),
                                std::make_unique<TCloseConnectionRequest>(1, Server.CurrentSettings()));
    // Does not wait for the connection to close; the server is ready for the next call at once.
    ChangeState<TCbsIdle>();
}

void TCbsStopPolling::Enter()
{
    // Unlike TCbsCloseSession, this passes callbacks, because closing the connection has to wait
    // until the session has ended or failed to.
    QueueEndSession(Server, Server.Guarded(&TCallBackServer::ResponseOK), Server.Guarded(&TCallBackServer::DataError),
                    Server.Guarded(&TCallBackServer::SessionError));
    Outstanding = true;
}

}  // namespace ovd
