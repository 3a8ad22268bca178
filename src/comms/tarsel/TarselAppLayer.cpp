/*
 * Turns reads and writes of MIB objects into Tarsel requests and interprets the status bytes that
 * head the replies. SendCurrentItem and SendWrite both end in SendNewRequest, which keeps the
 * request in FLastRequest before handing it to the link. Link events come back through the
 * handlers set in the constructor. CheckResponseStatus strips the status bytes, and a busy status
 * leaves it as ESlaveBusy, which FrameReceived catches to send FLastRequest again. FBusyReplies
 * limits these repeats.
 */
#include "comms/tarsel/TarselAppLayer.h"

#include "comms/base/TarselException.h"
#include "comms/tarsel/TarselLinkLayer.h"
#include "comms/tarsel/TarselMibObjectTranslator.h"
#include "mib/MibObjectList.h"

namespace ovd {

namespace {

constexpr std::uint16_t kWriteBit = 0x8000;
// RCP opcodes below this fit in one byte; higher ones take two, marked by it in the high byte.
constexpr int kRcpShortOpcodeLimit = 0x1F;
constexpr int kStatusOk = 0;
constexpr int kStatusBusy = 7;
constexpr int kStatusPassThroughUnsupported = 5;
constexpr int kStatusMask = 0x7F;
constexpr int kTargetAnswered = 1;
// A failing status is added to this, so status 2 is reported as 302; kErrorSlaveBusy is the same
// sum for status 7.
constexpr int kErrorSlaveBase = 300;
constexpr int kErrorSlaveBusy = 307;
constexpr int kErrorNoData = 400;
constexpr int kErrorPassThroughUnsupported = 405;
constexpr int kErrorFlagMissing = 403;
constexpr int kErrorTargetSilent = 404;
// Room a request buffer keeps from one request to the next: a read with its table index.
constexpr qsizetype kKeptRequestRoom = 64;

[[noreturn]] void RaiseAtItem(int code)
{
    throw ETarselException::CreateAtItem(code, TTarselAppLayer::kPassThroughItemId);
}

// Removes and gives the first byte of data, bit 7 masked off.
int TakeStatus(TByteString& data)
{
    // The caller must have checked that data is not empty.
    const int s = data[0] & kStatusMask;
    data.Delete(0, 1);
    return s;
}

}  // namespace

TTarselAppLayer::TTarselAppLayer(TTarselLinkLayer& link)
    : TItemBasedAppLayer(link, TTarselMibObjectTranslator::GetInstance(), &RaiseCodedAtObject<ETarselException>),
      FLink(link)
{
    // The handlers capture this layer's address, so it must stay in place until the destructor has
    // cleared them.
    link.OnData = [this](const TByteString& data) { FrameReceived(data); };
    link.OnLinkError = [this](int code, const QString& text) { LinkError(code, text); };
    link.OnNoResponse = [this] { NoResponse(); };
}

TTarselAppLayer::~TTarselAppLayer()
{
    FLink.OnData = nullptr;
    FLink.OnLinkError = nullptr;
    FLink.OnNoResponse = nullptr;
}

void TTarselAppLayer::StartWriteTracking()
{
    FTracking = true;
    // Starting forgets an earlier result, whereas stopping keeps it, so WasWritten can still be
    // asked afterwards.
    FTrackedWrite = false;
}

void TTarselAppLayer::StopWriteTracking()
{
    FTracking = false;
}

void TTarselAppLayer::Get(const QString& address, TMibObjectList& objects)
{
    // Each Get or Set starts with the full allowance of busy repeats.
    FBusyReplies = 0;
    TItemBasedAppLayer::Get(address, objects);
}

void TTarselAppLayer::Set(const QString& address, TMibObjectList& objects)
{
    // Decided from the objects before anything is sent, so a flagged object counts as written even
    // if the write then fails. The scan ends at the first one found.
    if (FTracking && !FTrackedWrite)
        for (int i = 0; i < objects.Count() && !FTrackedWrite; ++i)
            FTrackedWrite = objects.GetMibObject(i)->GetSpec()->ProtocolFlag;
    FBusyReplies = 0;
    TItemBasedAppLayer::Set(address, objects);
}

void TTarselAppLayer::FrameReceived(const TByteString& data)
{
    try {
        TItemBasedAppLayer::FrameReceived(data);
    } catch (const ESlaveBusy&) {
        // Repeats the same bytes without going through SendNewRequest. Other exceptions pass on to
        // the caller.
        FLink.SendData(Address(), FLastRequest);
    }
}

void TTarselAppLayer::AppendDataId(TByteString& bytes, std::uint16_t dataId, bool write, bool rcp)
{
    if (!rcp) {
        // Data id 0x0102 goes out as 01 02 for a read and 81 02 for a write. The RCP branches
        // below do not use write.
        const std::uint16_t id = write ? (dataId | kWriteBit) : dataId;
        bytes.AppendByte(static_cast<std::uint8_t>(id >> 8));
        bytes.AppendByte(static_cast<std::uint8_t>(id & 0xFF));
    } else if ((dataId & 0xFF) < kRcpShortOpcodeLimit) {
        // The opcode is merged into the high byte: 0x4005 becomes the single byte 45.
        bytes.AppendByte(static_cast<std::uint8_t>((dataId >> 8) | (dataId & 0xFF)));
    } else {
        // The low byte is at least 0x1F here, so the subtraction never borrows from the high byte:
        // 0x4025 becomes 0x4006, and the marker makes it 5F 06.
        const auto opcode = static_cast<std::uint16_t>((dataId - kRcpShortOpcodeLimit) | (kRcpShortOpcodeLimit << 8));
        bytes.AppendByte(static_cast<std::uint8_t>(opcode >> 8));
        bytes.AppendByte(static_cast<std::uint8_t>(opcode & 0xFF));
    }
}

void TTarselAppLayer::SendCurrentItem(bool isSet)
{
    if (OnProgress)
        OnProgress(Position(), Objects().Count());
    const TMibObject& item = *CurrentItem();
    const TItemTranslator& translator = Translator();
    const bool block = TItemTranslator::IsBlockColumnCell(item);
    const bool member = TItemTranslator::IsCommandMember(item);
    // A partial block or command is read first: this is the pre-get.
    bool write = isSet;
    if (write && block && !translator.AllBlockCellsPresent(item, Objects()))
        write = false;
    if (write && member && !translator.AllCommandItemsPresent(item, Objects()))
        write = false;

    // Stays empty for a plain read. A per-cell column puts its index first, ahead of the value of
    // a write.
    TByteString body;
    if (TItemTranslator::IsPerCellColumnCell(item))
        translator.AppendIndex(item, body);
    if (write) {
        if (block)
            body.Append(translator.EncodeBlockColumn(item, Objects()));
        else if (member)
            body.Append(translator.EncodeCommand(item, Objects()));
        else
            body.Append(translator.Encode(item));
    }
    const auto dataId = static_cast<std::uint16_t>(item.GetSpec()->DataId);
    SetCurrentDataId(dataId);
    SendNewRequest(dataId, write, body);
}

void TTarselAppLayer::SendWrite(std::uint16_t dataId, const TByteString& value)
{
    // The value arrives already encoded, so it becomes the request body as it stands.
    SendNewRequest(dataId, true, value);
}

void TTarselAppLayer::SendNewRequest(std::uint16_t dataId, bool write, const TByteString& body)
{
    // Written over the last request, whose bytes the link copied into its frame: a request costs
    // no allocation once the buffer has grown. Nothing raises once the writing has begun.
    // A buffer grown for a long write is let go for a short read, not kept by every idle device.
    if (FLastRequest.Bytes().capacity() > kKeptRequestRoom && body.GetLength() < kKeptRequestRoom / 2)
        FLastRequest = TByteString();
    FLastRequest.SetBytes(nullptr, 0);
    AppendDataId(FLastRequest, dataId, write, FLink.IsRcp());
    FLastRequest.Append(body);
    FLink.SendData(Address(), FLastRequest);
}

void TTarselAppLayer::RaiseBusy(bool passThrough)
{
    // The first ten busy replies ask for a repeat and the eleventh raises 307. Pass-through device
    // and target share the one count.
    if (++FBusyReplies <= kMaxBusyResends)
        throw ESlaveBusy(ETarselException::StateErrorText(kErrorSlaveBusy));
    FBusyReplies = 0;
    if (passThrough)
        RaiseAtItem(kErrorSlaveBusy);
    RaiseAtCurrentItem(kErrorSlaveBusy);
}

void TTarselAppLayer::CheckResponseStatus(TByteString& data)
{
    // With a subaddress, two more bytes come first: 00 01 00 2A is the device's status 0, the
    // answer flag 1 and the target's status 0, leaving 2A as the data.
    if (FLink.Subaddress() != 0) {
        if (data.GetLength() == 0)
            RaiseAtItem(kErrorNoData);
        const int s = TakeStatus(data);
        if (s == kStatusBusy)
            RaiseBusy(true);
        // Tested before the general case, which would report this status as 305 instead of 405.
        if (s == kStatusPassThroughUnsupported)
            RaiseAtItem(kErrorPassThroughUnsupported);
        if (s != kStatusOk)
            RaiseAtItem(kErrorSlaveBase + s);
        if (data.GetLength() == 0)
            RaiseAtCurrentItem(kErrorFlagMissing);
        const int flag = data[0];
        data.Delete(0, 1);
        if (flag != kTargetAnswered)
            RaiseAtCurrentItem(kErrorTargetSilent);
    }
    if (data.GetLength() == 0)
        RaiseAtCurrentItem(kErrorNoData);
    const int s = TakeStatus(data);
    if (s == kStatusBusy)
        RaiseBusy(false);
    // Any status but busy ends the run, even a failure. The pass-through part above does not reset
    // the count, so a busy target behind a ready device still reaches the limit.
    FBusyReplies = 0;
    if (s != kStatusOk)
        RaiseAtCurrentItem(kErrorSlaveBase + s);
}

}  // namespace ovd
