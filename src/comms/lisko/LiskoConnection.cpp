#include "comms/lisko/LiskoConnection.h"

#include "comms/devices/Device.h"
#include "comms/lisko/LiskoConnectionStates.h"
#include "comms/lisko/LiskoException.h"
#include "comms/lisko/LiskoSecurity.h"
#include "comms/devices/TapiDevice.h"
#include "core/GlobalConfig.h"
#include "core/Translations.h"
#include "core/VexUtils.h"

namespace ovd {

TLiskoConnectionSettings TLiskoConnectionSettings::FromConfig(const TGlobalConfig& config)
{
    return {.Link = TLiskoLinkSettings::FromConfig(config),
            .CustomerCode = static_cast<std::uint16_t>(config.GetCustomerCode())};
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
    SetRpsId(settings.RpsId);
    int address = 0;
    try {
        address = StrToSignedInt(settings.Address);
    } catch (const EConvertError&) {
        address = 0;
    }
    if (address < kFirstAddress || address > kLastAddress)
        throw EConvertError(TranslateText(QStringLiteral("Supplied address is outside the range for an Lisko address")));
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
