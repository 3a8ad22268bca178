/*
 * Carries out a Get or Set over a Lisko connection, one list item at a time. SendCurrentItem and
 * SendWrite build a request body and pass it to Send, and the connection's three callbacks bring
 * the outcome back into the inherited handlers. CheckResponseStatus completes the reply to a read,
 * while ShouldReportLinkError may swallow a refusal by sending again or by delivering a substitute
 * reply. Both depend on FWriting and FErrorSeen, so these must be set before the request goes out.
 */
#include "comms/lisko/LiskoAppLayer.h"

#include "comms/lisko/LiskoCoding.h"
#include "comms/lisko/LiskoConnection.h"
#include "comms/lisko/LiskoException.h"
#include "comms/lisko/LiskoTranslator.h"
#include "mib/MibEnumeratedType.h"
#include "mib/MibObject.h"
#include "mib/MibObjectList.h"
#include "mib/MibObjectSpec.h"

namespace ovd {

namespace {

// Gives 0 for an item without a type; IntegerReply then makes no bytes and PadTo adds none.
int TypeMaxSize(const TMibObject& item)
{
    const TMibType* type = item.GetSpec()->MibType;
    return type ? type->MaxSize : 0;
}

}  // namespace

TLiskoAppLayer::TLiskoAppLayer(TLiskoConnection& connection)
    : TItemBasedAppLayer(connection, TLiskoTranslator::GetInstance(), &RaiseCodedAtObject<ELiskoException>),
      FConnection(connection)
{
    connection.OnData = [this](const TByteString& data) { FrameReceived(data); };
    connection.OnLinkError = [this](int code, const QString& text) { LinkError(code, text); };
    connection.OnNoResponse = [this] { NoResponse(); };
}

TLiskoAppLayer::~TLiskoAppLayer()
{
    // The callbacks capture this object, and the connection is only borrowed and may live on, so
    // they are cleared here.
    FConnection.OnData = nullptr;
    FConnection.OnLinkError = nullptr;
    FConnection.OnNoResponse = nullptr;
}

void TLiskoAppLayer::Get(const QString& address, TMibObjectList& objects)
{
    FBusyRepeats = 0;
    TItemBasedAppLayer::Get(address, objects);
}

void TLiskoAppLayer::Set(const QString& address, TMibObjectList& objects)
{
    FBusyRepeats = 0;
    TItemBasedAppLayer::Set(address, objects);
}

TMibObject* TLiskoAppLayer::CurrentItem() const
{
    TMibObject* item = TItemBasedAppLayer::CurrentItem();
    if (!item || TItemTranslator::IsTableColumn(*item) || !TItemTranslator::IsCommandMember(*item))
        return item;
    const int dataId = item->GetSpec()->DataId;
    // The members of a command stand next to each other under one data id, so the search runs
    // backwards and stops at the first other id. With ids 40, 52 (flag), 52, 52 and position 3, it
    // passes index 2 and returns index 1.
    for (int i = Position() - 1; i >= 0; --i) {
        TMibObject* candidate = Objects().GetMibObject(i);
        if (candidate->GetSpec()->DataId != dataId)
            break;
        if (TLiskoTranslator::IsFlagItem(*candidate))
            return candidate;
    }
    return item;
}

void TLiskoAppLayer::SendCurrentItem(bool isSet)
{
    if (OnProgress)
        OnProgress(Position(), Objects().Count());
    // Cleared for each request: a flag left over from an earlier refusal would keep "Enabled" from
    // being put in front of a good reply.
    FErrorSeen = false;
    // Part of a command or block column is written whole: its data is read first and the write
    // of the patched data follows the reply (SendWrite).
    const bool write = isSet && !NeedsPreGet();
    FWriting = write;
    const TMibObject& item = *CurrentItem();
    const TItemTranslator& translator = Translator();
    // A read sends just this index, which is empty for all but per-cell column cells. A write of
    // such a cell appends the value to it; the other writes replace the empty body.
    TByteString body = RowIndexOf(item);
    if (TItemTranslator::IsPerCellColumnCell(item)) {
        if (write)
            body.Append(translator.ToBytes(item));
    } else if (write) {
        if (TItemTranslator::IsBlockColumnCell(item))
            body = translator.EncodeBlockColumn(item, Objects());
        else if (TItemTranslator::IsCommandMember(item))
            body = translator.EncodeCommand(item, Objects());
        else
            body = translator.ToBytes(item);
    }
    Send(item.GetSpec()->DataId, body, write);
}

void TLiskoAppLayer::SendWrite(std::uint16_t dataId, const TByteString& value)
{
    // The read that came before left FWriting false. It must be true now, or the reply to this
    // write would be completed as if it were read data.
    FErrorSeen = false;
    FWriting = true;
    TByteString body = RowIndexOf(*CurrentItem());
    body.Append(value);
    Send(dataId, body, true);
}

TByteString TLiskoAppLayer::RowIndexOf(const TMibObject& item)
{
    TByteString index;
    if (TItemTranslator::IsPerCellColumnCell(item)) {
        // The row goes high byte first, so row 258 is sent as 01 02.
        const int row = TItemTranslator::RowIndex(item.GetInstanceName());
        index.AppendByte(static_cast<std::uint8_t>((row >> 8) & 0xFF));
        index.AppendByte(static_cast<std::uint8_t>(row & 0xFF));
    }
    return index;
}

void TLiskoAppLayer::Send(int dataId, const TByteString& body, bool write)
{
    SetCurrentDataId(dataId);
    // Writes go out one character at a time: the devices cannot take them faster.
    FConnection.Send(TLiskoCoding::Command(dataId, write), body, write);
}

void TLiskoAppLayer::CheckResponseStatus(TByteString& data)
{
    FBusyRepeats = 0;
    if (FWriting)
        return;
    const TMibObject& item = *CurrentItem();
    const int size = TypeMaxSize(item);
    std::int32_t enabled = 0;
    // The flag's bytes go in before the padding below, so they count towards the padded size. A
    // reply made up after an error already holds its own flag value and must not get a second one.
    if (TLiskoTranslator::IsFlagItem(item) && !FErrorSeen && FlagValue(item, QStringLiteral("Enabled"), enabled))
        data.Insert(TByteString(TLiskoCoding::IntegerReply(enabled, size)), 0);
    if (item.GetSpec()->DataId == TLiskoCoding::kPaddedDataId)
        data = TByteString(TLiskoCoding::PadTo(data.Bytes(), size));
}

bool TLiskoAppLayer::ShouldReportLinkError(int code)
{
    FErrorSeen = true;
    const TMibObject* item = CurrentItem();
    if (!item)
        return true;
    if (code == ELiskoException::kBusy) {
        // The first five busy answers each send the request again; the sixth is reported and
        // clears the count for the next request.
        if (++FBusyRepeats > TLiskoCoding::kMaxBusyRepeats) {
            FBusyRepeats = 0;
            return true;
        }
        Resend();
        return false;
    }
    const bool refused = code == ELiskoException::kCommandFailed || code == ELiskoException::kNotAvailable;
    std::int32_t disabled = 0;
    // A refused read of a flag item is answered with its "Disabled" value. If the type has no such
    // value, kCommandFailed is reported just below and kNotAvailable goes on to the zero reply.
    if (!FWriting && refused && TLiskoTranslator::IsFlagItem(*item)
        && FlagValue(*item, QStringLiteral("Disabled"), disabled)) {
        Deliver(TLiskoCoding::IntegerReply(disabled, TypeMaxSize(*item)));
        return false;
    }
    if (code != ELiskoException::kNotAvailable)
        return true;
    if (FWriting) {
        // Writing zero to an option that is not fitted changes nothing: done.
        if (!IsZero(*item))
            return true;
        // An empty reply is enough, as CheckResponseStatus leaves the replies to writes alone.
        Deliver({});
        return false;
    }
    Deliver(TLiskoCoding::ZeroReply(item->GetSpec()->GetSysType(), TypeMaxSize(*item)));
    return false;
}

void TLiskoAppLayer::Deliver(const QByteArray& reply)
{
    FrameReceived(TByteString(reply));
}

bool TLiskoAppLayer::FlagValue(const TMibObject& item, const QString& name, std::int32_t& value)
{
    // The cast gives null for a missing type as well as for one that is no enumeration; value is
    // then left untouched.
    const auto* type = dynamic_cast<const TMibEnumeratedType*>(item.GetSpec()->MibType);
    const TEnumValue* found = type ? type->FindValueByName(name) : nullptr;
    if (found)
        value = found->Value;
    return found != nullptr;
}

bool TLiskoAppLayer::IsZero(const TMibObject& item)
{
    // An unset value does not count as zero, so the refusal of its write is still reported.
    if (!item.GetValueIsSet())
        return false;
    switch (item.GetSpec()->GetSysType()) {
    case TSysType::stInteger:
        return item.GetIntegerValue() == 0;
    case TSysType::stReal:
        return item.GetRealValue() == 0.0f;
    case TSysType::stString:
        return item.GetStringValue().isEmpty();
    case TSysType::stBoolean:
        return !item.GetBooleanValue();
    default:
        return false;
    }
}

}  // namespace ovd
