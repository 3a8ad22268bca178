/*
 * Connects a device to a state machine that carries one request and its reply. Bytes and time-outs
 * from the device, and Send and Abort from the owner, are dispatched to the current state, which
 * calls back here to write lines, stop the timer and report the outcome. The last line written is
 * kept whole, so that a retry can repeat it.
 */
#include "comms/lisko/LiskoLinkLayer.h"

#include "comms/devices/Device.h"
#include "comms/lisko/LiskoException.h"
#include "comms/lisko/LiskoLine.h"
#include "comms/lisko/LiskoLinkStates.h"
#include "core/GlobalConfig.h"
#include "core/VexUtils.h"

namespace ovd {

TLiskoLinkSettings TLiskoLinkSettings::FromConfig(const TGlobalConfig& config)
{
    return {.Retries = config.GetTarselPRetries(), .ResponseTimeoutMs = config.GetTarselPTimeout()};
}

TLiskoLinkLayer::TLiskoLinkLayer(TDevice& device, TLiskoLinkSettings settings)
    : FDevice(device), FSettings(settings)
{
    FDevice.OnByte = [this](std::uint8_t b) {
        FMachine.Dispatch([&](TLiskoLinkLayerState& s) { s.CharReceived(static_cast<char>(b)); });
    };
    FDevice.OnTimeout = [this] { FMachine.Dispatch([](TLiskoLinkLayerState& s) { s.ResponseTimeout(); }); };
    FDevice.SetResponseTimeout(FSettings.ResponseTimeoutMs);
    FDevice.SetSendSlowly(false, kCharDelayMs);
    // The handlers set above dispatch to the current state, so this first state must be in place
    // before the device delivers an event.
    FMachine.ChangeTo<TLLSNotReceivingMessage>(*this);
}

TLiskoLinkLayer::~TLiskoLinkLayer()
{
    // The handlers capture this; left in place, they would call into a destroyed link if the
    // device lives on.
    FDevice.OnByte = nullptr;
    FDevice.OnTimeout = nullptr;
}

void TLiskoLinkLayer::Send(std::uint8_t address, std::uint16_t command, bool slowSend, const TByteString& data)
{
    FMachine.Dispatch([&](TLiskoLinkLayerState& s) { s.Send(address, command, slowSend, data); });
}

void TLiskoLinkLayer::SendWithoutReply(std::uint8_t address, std::uint16_t command, bool slowSend,
                                       const TByteString& data)
{
    // Bypasses the state machine: the current state stays as it is, and an idle link ignores the
    // characters of any reply.
    FLastRequest = TLiskoLine::Build(address, command, data);
    FDevice.SetSendSlowly(slowSend, kCharDelayMs);
    FDevice.SendDrained(FLastRequest);
}

void TLiskoLinkLayer::Abort()
{
    FMachine.Dispatch([](TLiskoLinkLayerState& s) { s.Abort(); });
}

bool TLiskoLinkLayer::IsIdle() const
{
    return FMachine.Current().IsIdle();
}

void TLiskoLinkLayer::SendLine(std::uint8_t address, std::uint16_t command, bool slowSend, const TByteString& data)
{
    FLastRequest = TLiskoLine::Build(address, command, data);
    FDevice.SetSendSlowly(slowSend, kCharDelayMs);
    FDevice.Send(FLastRequest, false);
}

void TLiskoLinkLayer::ResendLastLine()
{
    FDevice.Send(FLastRequest, false);
}

void TLiskoLinkLayer::StopTimer()
{
    FDevice.StopAll();
}

void TLiskoLinkLayer::ProcessLine(const QByteArray& body)
{
    StopTimer();
    TByteString payload;
    try {
        payload = TLiskoLine::Parse(body);
    } catch (const ELiskoException& e) {
        ReportError(e.ErrorCode(), TruncateExceptionMessage(e.Text()));
        return;
    }
    // Called outside the try block, so an ELiskoException thrown by the owner's handler is not
    // reported as a bad reply.
    if (OnData)
        OnData(payload);
}

void TLiskoLinkLayer::ReportError(int code, const QString& text)
{
    if (OnError)
        OnError(code, text);
}

void TLiskoLinkLayer::ReportTimeout()
{
    if (OnTimeout)
        OnTimeout();
}

}  // namespace ovd
