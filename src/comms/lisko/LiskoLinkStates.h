#pragma once
// The states of the Lisko link. The graph, event by event:
//
//   NotReceivingMessage  Send -> WaitingForResponse (line sent)
//   WaitingForResponse   "*" -> ReceivingMessage; other characters ignored;
//                        ResponseTimeout -> resend while retries last, else NotReceivingMessage (OnTimeout);
//                        Send -> sends a new line, stays
//   ReceivingMessage     "*" -> collection restarts; "\r" -> NotReceivingMessage, line processed;
//                        other characters collected (an overlong line -> NotReceivingMessage, 509);
//                        ResponseTimeout -> NotReceivingMessage (OnTimeout), no retry
//
// Abort, in any state, stops the reply timer and goes to NotReceivingMessage.

#include "core/ByteString.h"

#include <QByteArray>
#include <cstdint>

namespace ovd {

class TLiskoLinkLayer;

class TLiskoLinkLayerState {
public:
    explicit TLiskoLinkLayerState(TLiskoLinkLayer& link) : FLink(link) {}
    virtual ~TLiskoLinkLayerState() = default;

    virtual void CharReceived(char c) {}
    virtual void ResponseTimeout() {}
    virtual void Abort();
    virtual void Send(std::uint8_t address, std::uint16_t command, bool slowSend, const TByteString& data) {}
    virtual bool IsIdle() const { return false; }

protected:
    template <class TNext>
    TNext& ChangeTo();
    TLiskoLinkLayer& Link() const { return FLink; }
    void SendLine(std::uint8_t address, std::uint16_t command, bool slowSend, const TByteString& data) const;
    void ResendLastLine() const;
    int ConfiguredRetries() const;
    void ProcessLine(const QByteArray& body) const;
    void ReportError(int code) const;
    void ReportTimeout() const;

private:
    TLiskoLinkLayer& FLink;
};

class TLLSNotReceivingMessage : public TLiskoLinkLayerState {
public:
    using TLiskoLinkLayerState::TLiskoLinkLayerState;
    void Abort() override {}
    void Send(std::uint8_t address, std::uint16_t command, bool slowSend, const TByteString& data) override;
    bool IsIdle() const override { return true; }
};

class TLiskoLLSWaitingForResponse : public TLiskoLinkLayerState {
public:
    explicit TLiskoLLSWaitingForResponse(TLiskoLinkLayer& link);
    void CharReceived(char c) override;
    void ResponseTimeout() override;
    void Send(std::uint8_t address, std::uint16_t command, bool slowSend, const TByteString& data) override;

private:
    int FRetriesLeft;
};

class TLLSReceivingMessage : public TLiskoLinkLayerState {
public:
    using TLiskoLinkLayerState::TLiskoLinkLayerState;
    void CharReceived(char c) override;
    void ResponseTimeout() override;

private:
    QByteArray FBuffer;
};

}  // namespace ovd
