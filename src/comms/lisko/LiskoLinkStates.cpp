/*
 * Decides what a byte, a time-out or a call does to the request in progress. A send leads to
 * waiting, a start character to collecting and an end character to parsing. Each path that reports
 * an outcome enters the idle state first, so the owner hears of it when the link has already left
 * the request behind.
 */
#include "comms/lisko/LiskoLinkStates.h"

#include "comms/lisko/LiskoException.h"
#include "comms/lisko/LiskoLine.h"
#include "comms/lisko/LiskoLinkLayer.h"

namespace ovd {

// ---- base -------------------------------------------------------------------------------------

template <class TNext>
TNext& TLiskoLinkLayerState::ChangeTo()
{
    // The link befriends only this base class, and friendship is not inherited, so the derived
    // states reach the link's private members through the helpers here.
    return FLink.FMachine.ChangeTo<TNext>(FLink);
}

void TLiskoLinkLayerState::Abort()
{
    FLink.StopTimer();
    ChangeTo<TLLSNotReceivingMessage>();
}

void TLiskoLinkLayerState::SendLine(std::uint8_t address, std::uint16_t command, bool slowSend,
                                    const TByteString& data) const
{
    FLink.SendLine(address, command, slowSend, data);
}

void TLiskoLinkLayerState::ResendLastLine() const
{
    FLink.ResendLastLine();
}

int TLiskoLinkLayerState::ConfiguredRetries() const
{
    return FLink.FSettings.Retries;
}

void TLiskoLinkLayerState::ProcessLine(const QByteArray& body) const
{
    FLink.ProcessLine(body);
}

void TLiskoLinkLayerState::ReportError(int code) const
{
    FLink.StopTimer();
    FLink.ReportError(code, ELiskoException::TextOf(code));
}

void TLiskoLinkLayerState::ReportTimeout() const
{
    FLink.ReportTimeout();
}

// ---- states -----------------------------------------------------------------------------------

void TLLSNotReceivingMessage::Send(std::uint8_t address, std::uint16_t command, bool slowSend,
                                   const TByteString& data)
{
    // Changed before the line is written, so that the reply meets the waiting state; the new state
    // also starts with a full count of retries.
    ChangeTo<TLiskoLLSWaitingForResponse>();
    SendLine(address, command, slowSend, data);
}

TLiskoLLSWaitingForResponse::TLiskoLLSWaitingForResponse(TLiskoLinkLayer& link)
    : TLiskoLinkLayerState(link), FRetriesLeft(ConfiguredRetries())
{
}

void TLiskoLLSWaitingForResponse::CharReceived(char c)
{
    if (c == TLiskoLine::kStart)
        ChangeTo<TLLSReceivingMessage>();
}

void TLiskoLLSWaitingForResponse::ResponseTimeout()
{
    // With one retry configured, the first time-out sends the line again and the second is
    // reported: two transmissions in all.
    if (FRetriesLeft > 0) {
        --FRetriesLeft;
        ResendLastLine();
        return;
    }
    ChangeTo<TLLSNotReceivingMessage>();
    ReportTimeout();
}

void TLiskoLLSWaitingForResponse::Send(std::uint8_t address, std::uint16_t command, bool slowSend,
                                       const TByteString& data)
{
    // The new line replaces the one a retry would repeat, but the count of retries left carries
    // on.
    SendLine(address, command, slowSend, data);
}

void TLLSReceivingMessage::CharReceived(char c)
{
    if (c == TLiskoLine::kStart) {
        // The slave started over: only the newest line counts.
        FBuffer.clear();
        return;
    }
    if (c == TLiskoLine::kEnd) {
        // Copied first, because the buffer belongs to the state being left.
        const QByteArray body = FBuffer;
        ChangeTo<TLLSNotReceivingMessage>();
        ProcessLine(body);
        return;
    }
    // The limit is 2 * 260 = 520 characters: the 520th is still stored, and a 521st that is
    // neither "*" nor "\r" ends the request.
    if (FBuffer.size() >= TLiskoLine::kMaxReplyChars) {
        // Longer than any reply can be: line noise, not a reply worth waiting for.
        ChangeTo<TLLSNotReceivingMessage>();
        ReportError(ELiskoException::kPacketSize);
        return;
    }
    FBuffer.append(c);
}

void TLLSReceivingMessage::ResponseTimeout()
{
    ChangeTo<TLLSNotReceivingMessage>();
    ReportTimeout();
}

}  // namespace ovd
