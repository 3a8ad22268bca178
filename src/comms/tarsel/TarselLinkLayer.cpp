/*
 * Ties a device to the state machine that runs the protocol. Device callbacks and the caller's
 * requests become events, and the current state decides what is sent or reported. Received bytes
 * collect in FReceiver until a frame is complete and then go to the state; a request passes
 * through SendData and the state to SendFrame, which leaves the sent bytes in FLastFrame for a
 * resend. Both directions share the address and toggle in FHeader. Failures while opening or in a
 * device event reach the caller through DoError, those of a single request through OnLinkError.
 */
#include "comms/tarsel/TarselLinkLayer.h"

#include "comms/devices/Device.h"
#include "comms/devices/TapiDevice.h"
#include "comms/base/TarselException.h"
#include "comms/tarsel/TarselLinkStates.h"
#include "core/GlobalConfig.h"
#include "core/Translations.h"
#include "core/VexUtils.h"

#include <limits>

namespace ovd {
namespace {

constexpr std::int32_t kLastTwoByteAddress = 0xFFFE;  // 0xFFFF is never an address
constexpr std::int32_t kLastOneByteAddress = 0xFF;

void RaiseAddressOutOfRange(const QString& text)
{
    throw EConvertError(
        TranslateText(QStringLiteral("Supplied address is outside the range for an Tarsel protocol address: ")) + text);
}

// The range is checked before the cast, so 65536 is refused instead of wrapping to address 0. The
// error shows the whole address text, not just the part that failed.
std::uint16_t ParseAddressPart(const QString& part, std::int32_t last, const QString& text)
{
    const std::int32_t value = StrToSignedInt(part);
    if (value < 0 || value > last)
        RaiseAddressOutOfRange(text);
    return static_cast<std::uint16_t>(value);
}

}  // namespace

TTarselLinkSettings TTarselLinkSettings::FromConfig(const TGlobalConfig& config)
{
    return {.Retries = config.GetTarselPRetries(),
            .EscapeControlChars = config.GetTarselPEscapeControlChars(),
            .ResponseTimeoutMs = config.GetTarselPTimeout(),
            .SingleByteAddress = config.GetTarselPSingleByteAddress()};
}

TTarselLinkLayer::TTarselLinkLayer(QString portKey, TTarselLinkSettings settings, TDeviceFactory deviceFactory)
    : TTarselLinkLayer(std::move(portKey), settings, std::move(deviceFactory), false)
{
}

// RCP has a one-byte address whatever the settings say. FReceiver is built from FFormat, so
// FFormat must stay declared before it in the class.
TTarselLinkLayer::TTarselLinkLayer(QString portKey, TTarselLinkSettings settings, TDeviceFactory deviceFactory,
                                   bool rcp)
    : TConnection(std::move(portKey)),
      FSettings(settings),
      FDeviceFactory(std::move(deviceFactory)),
      FFormat{.AddressWidth = (rcp || settings.SingleByteAddress) ? 1 : 2, .Rcp = rcp},
      FReceiver(FFormat.AddressWidth, rcp)
{
    FMachine.ChangeTo<TLLSUnconnected>(*this);
}

TTarselLinkLayer::~TTarselLinkLayer()
{
    ReleaseDevice();
}

// The device is shared and can outlive the link. Its callbacks capture this, so they are cleared
// before the reference is given up.
void TTarselLinkLayer::ReleaseDevice()
{
    if (!FDevice)
        return;
    FDevice->OnBytes = nullptr;
    FDevice->OnTimeout = nullptr;
    FDevice->OnOpened = nullptr;
    FDevice->OnClosed = nullptr;
    FDevice->OnError = nullptr;
    FDevice.reset();
}

TTapiDevice* TTarselLinkLayer::GetTapiDevice()
{
    return dynamic_cast<TTapiDevice*>(FDevice.get());
}

void TTarselLinkLayer::SetDevice(std::shared_ptr<TDevice> device)
{
    // Setting the device already in use must not release it: its callbacks would be cleared for
    // nothing.
    if (device == FDevice)
        return;
    ReleaseDevice();
    FDevice = std::move(device);
    if (!FDevice)
        return;
    FDevice->OnBytes = [this](QByteArrayView bytes) { return BytesReceived(bytes); };
    FDevice->OnTimeout = [this] { TimedOut(); };
    FDevice->OnOpened = [this] { DeviceEvent([](TTarselLinkLayerState& s) { s.DeviceOpened(); }); };
    FDevice->OnClosed = [this] { DeviceEvent([](TTarselLinkLayerState& s) { s.DeviceClosed(); }); };
    FDevice->OnError = [this](int code, const QString& text) {
        DeviceEvent([&](TTarselLinkLayerState& s) { s.DeviceError(code, text); });
    };
}

template <class F>
void TTarselLinkLayer::DeviceEvent(F&& event)
{
    try {
        FMachine.Dispatch(event);
    } catch (const ECommCodedException& e) {
        // The state changes before the report, so an error handler that asks IsConnected gets the
        // answer for the dropped link.
        FMachine.ChangeTo<TLLSUnconnected>(*this);
        DoError(e.ErrorCode(), e.Text());
    }
}

qsizetype TTarselLinkLayer::BytesReceived(QByteArrayView bytes)
{
    // The count returned to the device is fixed here, before the frame is handled, so nothing the
    // state does with the frame changes it.
    const qsizetype taken = FReceiver.AddBytes(bytes);
    if (FReceiver.IsComplete()) {
        const TByteString frame = FReceiver.TakeFrame();
        DeviceEvent([&](TTarselLinkLayerState& s) { s.FrameReceived(frame); });
    }
    return taken;
}

void TTarselLinkLayer::TimedOut()
{
    // A partly received frame dies with the time-out.
    FReceiver.Reset();
    DeviceEvent([](TTarselLinkLayerState& s) { s.ResponseTimeout(); });
}

bool TTarselLinkLayer::IsConnected() const
{
    return FMachine.Current().IsConnected();
}


void TTarselLinkLayer::PrepareForConnect(const TConnectionSettings& settings)
{
    // A bad address raises here, before the escape setting changes and, in Open, before the device
    // is configured or opened.
    SetAddress(settings.Address);
    // Escaping is on if either the configuration or the device, for these connection settings,
    // asks for it.
    FEscapeControlChars = FSettings.EscapeControlChars || (FDevice && FDevice->EscapesControlChars(settings));
}

template <class F>
void TTarselLinkLayer::ReportingOpenFailures(F&& body)
{
    try {
        body();
    } catch (const ETarselException& e) {
        DoError(e.ErrorCode(), e.Text());
    } catch (const EConvertError& e) {
        // A bad address text is the address error, not a fault of the port.
        DoError(kErrorInvalidAddress, e.Text());
    }
}

void TTarselLinkLayer::Open(const TConnectionSettings& settings)
{
    TConnection::Open(settings);
    // The factory is used only when no device is set; one that is already there is used again.
    if (!FDevice && FDeviceFactory)
        SetDevice(FDeviceFactory(settings));
    // The time-out, address and device configuration must be in place before the dispatch, because
    // the state's Open may open the device at once.
    ReportingOpenFailures([&] {
        if (!FDevice)
            throw ETarselException::CreateCoded(kErrorConnectionDropped);
        FDevice->SetResponseTimeout(FSettings.ResponseTimeoutMs);
        PrepareForConnect(settings);
        FDevice->Configure(settings);
        FMachine.Dispatch([](TTarselLinkLayerState& s) { s.Open(); });
        FHeader.Toggle = 0;
    });
}

// Serves a device that is already open: it is neither created nor configured here, and from
// TLLSUnconnected the connect frame goes out without the opening step.
void TTarselLinkLayer::ConnectOpenDevice(const TConnectionSettings& settings)
{
    SetOpenedFor(settings);
    ReportingOpenFailures([&] {
        // A modem opened by answering a call never went through Open.
        if (FDevice)
            FDevice->SetResponseTimeout(FSettings.ResponseTimeoutMs);
        PrepareForConnect(settings);
        FMachine.Dispatch([](TTarselLinkLayerState& s) { s.ConnectOpenDevice(); });
        FHeader.Toggle = 0;
    });
}

void TTarselLinkLayer::Disconnect()
{
    // The soft form lets a pending request get its reply or time-out first; the hard form below
    // closes the device at once in that case.
    DeviceEvent([](TTarselLinkLayerState& s) { s.Disconnect(false); });
}

void TTarselLinkLayer::HardDisconnect()
{
    DeviceEvent([](TTarselLinkLayerState& s) { s.Disconnect(true); });
}

void TTarselLinkLayer::Cancel()
{
    DeviceEvent([](TTarselLinkLayerState& s) { s.Cancel(); });
}

bool TTarselLinkLayer::Reset()
{
    if (FDevice) {
        FDevice->StopAll();
        FDevice->Close();
    }
    // The device stays attached with its callbacks. What the session left behind is cleared: a
    // partly received frame, the address, the toggle, the escape setting and the last frame.
    FMachine.ChangeTo<TLLSUnconnected>(*this);
    FReceiver.Reset();
    FHeader = {};
    FEscapeControlChars = false;
    FLastFrame = {};
    return true;
}

void TTarselLinkLayer::SetAddress(const QString& text)
{
    const std::int32_t lastAddress = FFormat.AddressWidth == 1 ? kLastOneByteAddress : kLastTwoByteAddress;
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        FHeader.Address = ParseAddressPart(text, lastAddress, text);
        FHeader.Subaddress = 0;
        return;
    }
    // Both parts are parsed before either is stored, so "3:70000" raises and leaves the previous
    // address and subaddress in place. The subaddress has the two-byte range even when the address
    // is one byte wide.
    const std::uint16_t address = ParseAddressPart(text.left(colon), lastAddress, text);
    FHeader.Subaddress = ParseAddressPart(text.mid(colon + 1), kLastTwoByteAddress, text);
    FHeader.Address = address;
}

void TTarselLinkLayer::SendData(const QString& addressText, const TByteString& data)
{
    try {
        SetAddress(addressText);
        // The address is already in FHeader by now, and both building the frame and checking its
        // reply use it.
        FMachine.Dispatch([&](TTarselLinkLayerState& s) { s.SendData(data); });
    } catch (const ETarselException& e) {
        if (OnLinkError)
            OnLinkError(e.ErrorCode(), e.Text());
    } catch (const EConvertError& e) {
        if (OnLinkError)
            OnLinkError(kErrorInvalidAddress, e.Text());
    }
}

void TTarselLinkLayer::SendFrame(int code, const TByteString& data, bool escapeControls)
{
    // Connect and disconnect frames carry toggle 0, and so does the first data frame after them.
    if (code != TTarselFrame::kData)
        FHeader.Toggle = 0;
    // Checked before anything is built, so a closed device leaves FLastFrame as it was.
    if (!FDevice || !FDevice->IsOpen())
        throw ETarselException::CreateCoded(kErrorConnectionDropped);
    // A session ends with its disconnect: the room its largest frame needed is let go, not kept
    // by every idle device.
    if (code == TTarselFrame::kDisconnect)
        FLastFrame = QByteArray();
    if (FFormat.Rcp)
        FLastFrame = TTarselFrame::Build(FFormat, FHeader, code, data).Bytes();
    else
        TTarselFrame::BuildStuffed(FFormat, FHeader, code, data, escapeControls || FEscapeControlChars, FLastFrame);
    FDevice->Send(FLastFrame, FFormat.Rcp);
}

void TTarselLinkLayer::ResendLastFrame()
{
    if (!FDevice || !FDevice->IsOpen())
        throw ETarselException::CreateCoded(kErrorConnectionDropped);
    // The same bytes go out again, so the toggle is that of the first try.
    FDevice->Send(FLastFrame, FFormat.Rcp);
}

}  // namespace ovd
