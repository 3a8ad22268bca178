#pragma once
// The Lisko link: writes one request line at a time over a device, collects the reply line
// character by character, checks it and hands its payload, or a coded error, to its owner.
// Only time-outs are retried; a bad reply ends the request. States in LiskoLinkStates.h.

#include "comms/base/StateMachine.h"
#include "core/ByteString.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

namespace ovd {

class TDevice;
class TGlobalConfig;
class TLiskoLinkLayerState;

struct TLiskoLinkSettings {
    static constexpr int kDefaultRetries = 1;
    static constexpr int kDefaultResponseTimeoutMs = 3000;

    int Retries = kDefaultRetries;
    int ResponseTimeoutMs = kDefaultResponseTimeoutMs;

    // The link shares the TarselP time-out and retry count of the configuration.
    static TLiskoLinkSettings FromConfig(const TGlobalConfig& config);
};

class TLiskoLinkLayer {
public:
    // The pause after each character of a slow write.
    static constexpr int kCharDelayMs = 1;

    // Takes over the device's byte and time-out events; the device is not owned.
    TLiskoLinkLayer(TDevice& device, TLiskoLinkSettings settings = {});
    ~TLiskoLinkLayer();
    TLiskoLinkLayer(const TLiskoLinkLayer&) = delete;
    TLiskoLinkLayer& operator=(const TLiskoLinkLayer&) = delete;

    // Sends one request; its end is OnData, OnError or OnTimeout.
    void Send(std::uint8_t address, std::uint16_t command, bool slowSend, const TByteString& data = {});
    // Writes a request whose reply nobody waits for (a log-off while the line is torn down).
    void SendWithoutReply(std::uint8_t address, std::uint16_t command, bool slowSend, const TByteString& data = {});
    // Drops the request in progress; no event follows.
    void Abort();

    bool IsIdle() const;
    const QByteArray& LastRequest() const { return FLastRequest; }

    std::function<void(const TByteString& payload)> OnData;
    std::function<void(int code, const QString& text)> OnError;
    std::function<void()> OnTimeout;

private:
    friend class TLiskoLinkLayerState;

    void SendLine(std::uint8_t address, std::uint16_t command, bool slowSend, const TByteString& data);
    void ResendLastLine();
    void StopTimer();
    // The characters between "*" and "\r": checked, then reported as data or error.
    void ProcessLine(const QByteArray& body);
    void ReportError(int code, const QString& text);
    void ReportTimeout();

    TDevice& FDevice;
    TLiskoLinkSettings FSettings;
    QByteArray FLastRequest;
    TStateMachine<TLiskoLinkLayerState> FMachine;
};

}  // namespace ovd
