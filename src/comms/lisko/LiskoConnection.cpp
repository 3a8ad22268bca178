#include "comms/lisko/LiskoConnection.h"

#include "comms/devices/Device.h"
#include "comms/lisko/LiskoConnectionStates.h"
#include "comms/lisko/LiskoException.h"
#include "comms/lisko/LiskoSecurity.h"
#include "comms/devices/TapiDevice.h"
#include "core/GlobalConfig.h"
#include "core/Translations.h"
#include "core/VexUtils.h"

#include <QCoreApplication>
#include <QThread>
#include <utility>
#include <vector>

namespace ovd {

namespace {

// A log-on still live when its connection goes, logged off on the line's own events so that the
// thread never waits for the device: the log-off follows a request still under way, and the
// device, link and log-on object go together once it is answered, refused or timed out (the
// link's retries bound it) or the line is lost.
class TLiskoLogOff {
public:
    TLiskoLogOff(std::shared_ptr<TDevice> device, std::unique_ptr<TLiskoLinkLayer> link,
                 std::unique_ptr<TLiskoSecurity> security);
    ~TLiskoLogOff();
    TLiskoLogOff(const TLiskoLogOff&) = delete;
    TLiskoLogOff& operator=(const TLiskoLogOff&) = delete;

    std::uint64_t Serial() const { return FSerial; }

private:
    void RequestEnded();
    void Finish();

    std::shared_ptr<TDevice> FDevice;
    std::unique_ptr<TLiskoLinkLayer> FLink;
    std::unique_ptr<TLiskoSecurity> FSecurity;
    bool FAwaitingRequest = false;
    bool FFinished = false;
    // Names it in the posted removal: another may have taken its address by then.
    std::uint64_t FSerial = 0;
};

std::vector<std::unique_ptr<TLiskoLogOff>>& PendingLogOffs()
{
    // Never destroyed: one still pending at exit must not touch its line after the event loop.
    static auto* pending = new std::vector<std::unique_ptr<TLiskoLogOff>>;
    return *pending;
}

TLiskoLogOff::TLiskoLogOff(std::shared_ptr<TDevice> device, std::unique_ptr<TLiskoLinkLayer> link,
                           std::unique_ptr<TLiskoSecurity> security)
    : FDevice(std::move(device)), FLink(std::move(link)), FSecurity(std::move(security))
{
    static std::uint64_t serials = 0;
    FSerial = ++serials;
    FDevice->OnOpened = nullptr;
    FDevice->OnClosed = [this] { Finish(); };
    FDevice->OnError = [this](int, const QString&) { Finish(); };
    FSecurity->OnLoggedOn = nullptr;
    FSecurity->OnLoggedOff = [this] { Finish(); };
    FSecurity->OnError = [this](int, const QString&) { Finish(); };
    FLink->OnData = [this](const TByteString& payload) {
        if (FAwaitingRequest)
            RequestEnded();
        else
            FSecurity->DataReceived(payload);
    };
    FLink->OnError = [this](int code, const QString& text) {
        if (FAwaitingRequest)
            RequestEnded();
        else
            FSecurity->Error(code, text);
    };
    FLink->OnTimeout = [this] {
        if (FAwaitingRequest)
            RequestEnded();
        else
            FSecurity->Timeout();
    };
    // A request of the connection's is on the line: the log-off waits for its reply. During the
    // log-on exchange the log-on object waits for it itself.
    FAwaitingRequest = FSecurity->IsLoggedOn() && !FLink->IsIdle();
    if (!FAwaitingRequest)
        FSecurity->LogOff();
}

TLiskoLogOff::~TLiskoLogOff()
{
    // Logged off or given up: the log-on object must not write again as it goes.
    FSecurity->Reset();
    FDevice->OnClosed = nullptr;
    FDevice->OnError = nullptr;
    FSecurity.reset();
    FLink.reset();
    FDevice.reset();
}

void TLiskoLogOff::RequestEnded()
{
    FAwaitingRequest = false;
    FSecurity->LogOff();
}

void TLiskoLogOff::Finish()
{
    if (std::exchange(FFinished, true))
        return;
    FLink->OnData = nullptr;
    FLink->OnError = nullptr;
    FLink->OnTimeout = nullptr;
    // Freed from the event loop: this runs inside the link's and the device's own calls.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [serial = FSerial] {
            std::erase_if(PendingLogOffs(), [serial](const auto& logOff) { return logOff->Serial() == serial; });
        },
        Qt::QueuedConnection);
}

// Only a running event loop brings the log-off's answer; without one (the program's last
// teardown, after its window has gone) the log-on object writes it and waits as it goes.
bool EventLoopRunning()
{
    return QCoreApplication::instance() && QThread::currentThread()->loopLevel() > 0;
}

}  // namespace

TLiskoConnectionSettings TLiskoConnectionSettings::FromConfig(const TGlobalConfig& config)
{
    return {.Link = TLiskoLinkSettings::FromConfig(config),
            .CustomerCode = static_cast<std::uint16_t>(config.GetCustomerCode())};
}

int TLiskoConnection::PendingLogOffCount()
{
    return static_cast<int>(PendingLogOffs().size());
}

void TLiskoConnection::EndPendingLogOffs()
{
    // Moved out first: a line's last event may still remove its own.
    auto ending = std::move(PendingLogOffs());
    PendingLogOffs().clear();
    ending.clear();
}

TLiskoConnection::TLiskoConnection(QString portKey, TLiskoConnectionSettings settings, TDeviceFactory deviceFactory)
    : TConnection(std::move(portKey)), FSettings(settings), FDeviceFactory(std::move(deviceFactory))
{
    FMachine.ChangeTo<TCSUnconnected>(*this);
}

TLiskoConnection::~TLiskoConnection()
{
    ReleaseDevice();
}

void TLiskoConnection::ReleaseDevice()
{
    if (!FDevice)
        return;
    FDevice->OnOpened = nullptr;
    FDevice->OnClosed = nullptr;
    FDevice->OnError = nullptr;
    if (FSecurity && FSecurity->MayBeLoggedOn() && FDevice->IsOpen() && EventLoopRunning()) {
        PendingLogOffs().push_back(
            std::make_unique<TLiskoLogOff>(std::move(FDevice), std::move(FLinkLayer), std::move(FSecurity)));
        return;
    }
    // The log-on object goes first: it may still write a log-off through the link.
    FSecurity.reset();
    FLinkLayer.reset();
    FDevice.reset();
}

void TLiskoConnection::Event(const std::function<void(TLiskoConnectionState&)>& event)
{
    FMachine.Dispatch(event);
}

TTapiDevice* TLiskoConnection::GetTapiDevice()
{
    return dynamic_cast<TTapiDevice*>(FDevice.get());
}

void TLiskoConnection::SetDevice(std::shared_ptr<TDevice> device)
{
    if (device == FDevice)
        return;
    ReleaseDevice();
    FDevice = std::move(device);
    if (!FDevice)
        return;
    FLinkLayer = std::make_unique<TLiskoLinkLayer>(*FDevice, FSettings.Link);
    FSecurity = std::make_unique<TLiskoSecurity>(*FLinkLayer, FSettings.CustomerCode);
    FDevice->OnOpened = [this] { Event([](TLiskoConnectionState& s) { s.DeviceOpened(); }); };
    FDevice->OnClosed = [this] { Event([](TLiskoConnectionState& s) { s.DeviceClosed(); }); };
    FDevice->OnError = [this](int code, const QString& text) {
        Event([&](TLiskoConnectionState& s) { s.DeviceError(code, text); });
    };
    FSecurity->OnLoggedOn = [this] { Event([](TLiskoConnectionState& s) { s.LoggedOn(); }); };
    FSecurity->OnLoggedOff = [this] { Event([](TLiskoConnectionState& s) { s.LoggedOff(); }); };
    FSecurity->OnError = [this](int code, const QString& text) {
        Event([&](TLiskoConnectionState& s) { s.LogOnFailed(code, text); });
    };
    FLinkLayer->OnData = [this](const TByteString& payload) {
        Event([&](TLiskoConnectionState& s) { s.DataReceived(payload); });
    };
    FLinkLayer->OnError = [this](int code, const QString& text) {
        Event([&](TLiskoConnectionState& s) { s.LinkError(code, text); });
    };
    FLinkLayer->OnTimeout = [this] { Event([](TLiskoConnectionState& s) { s.LinkTimeout(); }); };
}

bool TLiskoConnection::IsConnected() const
{
    return FMachine.Current().IsConnected();
}


void TLiskoConnection::Open(const TConnectionSettings& settings)
{
    TConnection::Open(settings);
    if (!FDevice && FDeviceFactory)
        SetDevice(FDeviceFactory(settings));
    // The line carries the address in one byte: a larger one would reach another device.
    int address = -1;
    try {
        address = StrToSignedInt(settings.Address);
    } catch (const EConvertError&) {
    }
    if (address < 0 || address > 0xFF) {
        DoError(ELiskoException::kInvalidAddress, ELiskoException::TextOf(ELiskoException::kInvalidAddress));
        return;
    }
    FAddress = address;
    if (!FDevice) {
        DoError(ELiskoException::kFailedToConnect, ELiskoException::TextOf(ELiskoException::kFailedToConnect));
        return;
    }
    FDevice->Configure(settings);
    Event([](TLiskoConnectionState& s) { s.Open(); });
}

void TLiskoConnection::ConnectOpenDevice(const TConnectionSettings& settings)
{
    SetOpenedFor(settings);
    int address = 0;
    try {
        address = StrToSignedInt(settings.Address);
    } catch (const EConvertError&) {
        address = 0;
    }
    if (address < kFirstAddress || address > kLastAddress)
        throw EConvertError(TranslateText(QStringLiteral("Supplied address is outside the range for a Lisko address")));
    FAddress = address;
    Event([](TLiskoConnectionState& s) { s.ConnectOpenDevice(); });
}

void TLiskoConnection::Disconnect()
{
    Event([](TLiskoConnectionState& s) { s.Disconnect(); });
}

void TLiskoConnection::Cancel()
{
    Event([](TLiskoConnectionState& s) { s.Cancel(); });
}

void TLiskoConnection::Send(std::uint16_t command, const TByteString& data, bool slowSend)
{
    const TLiskoRequest request{.Command = command, .Data = data, .SlowSend = slowSend};
    Event([&](TLiskoConnectionState& s) { s.Send(request); });
}

}  // namespace ovd
