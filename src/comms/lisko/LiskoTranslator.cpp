/*
 * Converts MIB object values to and from the bytes of Lisko messages and checks reply lengths.
 * ToBytes encodes through Code, and FromBytes is its counterpart for one item. DecodeCommand cuts
 * a command reply into pieces for FromBytes, while block columns are trimmed to the cells the
 * reply covers and then left to TItemTranslator. The size and offset overrides make a real count
 * as three bytes wherever lengths are worked out. The class adds no fields of its own, so one
 * shared instance serves its users, and format errors are raised with the data id of the item
 * concerned.
 */
#include "comms/lisko/LiskoTranslator.h"

#include "comms/lisko/LiskoCoding.h"
#include "comms/lisko/LiskoException.h"
#include "mib/MibObject.h"
#include "mib/MibObjectSpec.h"

namespace ovd {

namespace {

constexpr int kErrorDataFormat = ECommCodedException::kIncorrectApplicationData;
const QString kFlagTypeName = QStringLiteral("Flag");

[[noreturn]] void RaiseAtItem(int code, const TMibObject& item)
{
    throw ELiskoException::CreateAtItem(code, item.GetSpec()->DataId);
}

// The size the type declares, which for a real can differ from the three bytes MaxSize gives.
// Without a type it is 0, and Code then adds no padding.
int TypeMaxSize(const TMibObject& item)
{
    const TMibType* type = item.GetSpec()->MibType;
    return type ? type->MaxSize : 0;
}

TMibDisplayKind DisplayKindOf(const TMibObject& item)
{
    const TMibType* type = item.GetSpec()->MibType;
    return type ? type->DisplayKind : TMibDisplayKind::dkNone;
}

}  // namespace

TLiskoTranslator::TLiskoTranslator() : TItemTranslator(&RaiseCodedAtObject<ELiskoException>) {}

TLiskoTranslator& TLiskoTranslator::GetInstance()
{
    // Built on the first call; C++ guarantees that concurrent first calls construct it just once.
    static TLiskoTranslator instance;
    return instance;
}

bool TLiskoTranslator::IsFlagItem(const TMibObject& item)
{
    const TMibType* type = item.GetSpec()->MibType;
    return type && type->Name.compare(kFlagTypeName, Qt::CaseInsensitive) == 0;
}

bool TLiskoTranslator::IsRealItem(const TMibObject& item)
{
    // A dynamic_cast of a null pointer gives null, so an item without a type is simply not a real,
    // as is one whose type is not primitive.
    const auto* primitive = dynamic_cast<const TMibPrimitiveType*>(item.GetSpec()->MibType);
    return primitive && primitive->SysType == TSysType::stReal;
}

TByteString TLiskoTranslator::ToBytes(const TMibObject& item) const
{
    // An unset table column gives no bytes at all; only other unset items get the zero below.
    if (item.GetValueIsSet() || IsTableColumn(item))
        return item.GetValueIsSet() ? Code(item) : TByteString();
    // An unset value goes out as zero; the caller's object stays unset.
    const std::unique_ptr<TMibObject> zero = TMibObject::CreateClone(item);
    // If the clone still reports no value after taking these bytes, the result is empty.
    const char zeros[4] = {};
    zero->SetRawValue(zeros, sizeof zeros);
    return zero->GetValueIsSet() ? Code(*zero) : TByteString();
}

TByteString TLiskoTranslator::Code(const TMibObject& item) const
{
    const TMibObjectSpec& spec = *item.GetSpec();
    switch (spec.GetSysType()) {
    case TSysType::stInteger: {
        if (DisplayKindOf(item) == TMibDisplayKind::dkDate)
            return TByteString(TLiskoCoding::EncodeDate(item.GetIntegerValue()));
        if (DisplayKindOf(item) == TMibDisplayKind::dkTime)
            return TByteString(TLiskoCoding::EncodeTime(item.GetIntegerValue()));
        // WriteToByteString gives the least significant byte first, so 0x1234 in two bytes comes
        // as 34 12 and is turned into 12 34 for the wire.
        TByteString bytes = item.WriteToByteString();
        bytes.ReverseBytes();
        return bytes;
    }
    case TSysType::stReal:
        return TByteString(TLiskoCoding::EncodeReal(item.GetRealValue()));
    case TSysType::stString: {
        TByteString bytes = item.WriteToByteString();
        // Three characters in a type of size 5 get two zero bytes. A string that is already long
        // enough is left as it is, not cut.
        while (bytes.GetLength() < TypeMaxSize(item))
            bytes.AppendByte(0);
        return bytes;
    }
    default:
        return item.WriteToByteString();
    }
}

void TLiskoTranslator::FromBytes(TMibObject& item, const TByteString& bytes) const
{
    // The length must match exactly and is checked before the item is touched, so the decoders
    // below get the full number of bytes.
    if (bytes.GetLength() != MaxSize(item))
        RaiseAtItem(kErrorDataFormat, item);
    try {
        switch (item.GetSpec()->GetSysType()) {
        case TSysType::stInteger:
            if (DisplayKindOf(item) == TMibDisplayKind::dkDate) {
                item.SetIntegerValue(TLiskoCoding::DecodeDate(bytes.Bytes()));
            } else if (DisplayKindOf(item) == TMibDisplayKind::dkTime) {
                item.SetIntegerValue(TLiskoCoding::DecodeTime(bytes.Bytes()));
            } else {
                // Reversed in a copy because the reply is const; this undoes the reversal in Code.
                TByteString value = bytes;
                value.ReverseBytes();
                item.ReadFromByteString(value);
            }
            break;
        case TSysType::stReal:
            item.SetRealValue(TLiskoCoding::DecodeReal(bytes.Bytes()));
            break;
        // The length has been checked, but there is no value to store.
        case TSysType::stNoData:
            break;
        default:
            item.ReadFromByteString(bytes);
            break;
        }
    } catch (const Exception&) {
        // The object keeps its old value, which does not come from this reply.
        RaiseAtItem(kErrorDataFormat, item);
    }
}

TCollectedItems TLiskoTranslator::CellsInReply(const TCollectedItems& cells, const TByteString& bytes) const
{
    // Bits have no byte size of their own to divide the reply by, so their cells are all kept.
    if (cells.empty() || IsBitItem(*cells.begin()->second))
        return cells;
    const int size = MaxSize(*cells.begin()->second);
    // Whole cells only: 10 bytes with cells of 4 keep two cells. A reply shorter than one cell
    // keeps none, and a size of 0 keeps them all.
    const std::size_t fit = size > 0 ? static_cast<std::size_t>(bytes.GetLength() / size) : cells.size();
    TCollectedItems kept = cells;
    // Cells are dropped from the end of the collection's order, so those kept are the leading ones
    // that the reply's bytes belong to.
    while (kept.size() > fit)
        kept.erase(std::prev(kept.end()));
    return kept;
}

void TLiskoTranslator::DecodeBlockColumn(const TCollectedItems& cells, const TByteString& bytes) const
{
    TItemTranslator::DecodeBlockColumn(CellsInReply(cells, bytes), bytes);
}

void TLiskoTranslator::CheckBlockColumn(const TCollectedItems& cells, const TByteString& bytes) const
{
    // Uses the same trimming as DecodeBlockColumn, so the check and the decoding agree on which
    // cells the reply holds.
    TItemTranslator::CheckBlockColumn(CellsInReply(cells, bytes), bytes);
}

bool TLiskoTranslator::IsFlagOnlyReply(const TCollectedItems& items, const TByteString& bytes) const
{
    if (items.empty())
        return false;
    const TMibObject& first = *items.begin()->second;
    // Length alone tells this case: the first item is a flag and the reply is exactly as long as
    // that flag's type.
    return IsFlagItem(first) && bytes.GetLength() == TypeMaxSize(first);
}

void TLiskoTranslator::CheckCommand(const TCollectedItems& items, const TByteString& bytes) const
{
    if (items.empty() || IsFlagOnlyReply(items, bytes))
        return;
    const TMibObject& first = *items.begin()->second;
    // With only some of the command's items at hand their sizes cannot be summed, so the length
    // expected comes from the specification of the first one.
    if (static_cast<int>(items.size()) < first.GetSpec()->GroupCount) {
        if (bytes.GetLength() != WholeCommandLength(first))
            RaiseAtItem(kErrorDataFormat, first);
        return;
    }
    int itemSizes = 0;
    int typeSizes = 0;
    // Both sums are needed because they can differ: a real adds three to the first and its type's
    // declared size to the second.
    for (const auto& [key, member] : items) {
        itemSizes += MaxSize(*member);
        typeSizes += TypeMaxSize(*member);
    }
    if (bytes.GetLength() != TLiskoCoding::CommandReplyLength(itemSizes, typeSizes))
        RaiseAtItem(kErrorDataFormat, first);
}

int TLiskoTranslator::WholeCommandLength(const TMibObject& member) const
{
    const TMibObjectSpec& spec = *member.GetSpec();
    // One member decides for the whole command, so its items are taken to be all bits or all reals
    // where this member is one. Four reals, for example, make 12 bytes.
    if (IsBitItem(member))
        return TLiskoCoding::CommandReplyLength(spec.GroupCount, 0);
    // Reals travel in three bytes each, whatever size their type gives them.
    if (IsRealItem(member))
        return spec.GroupCount * TLiskoCoding::kRealSize;
    return spec.GroupSize;
}

void TLiskoTranslator::DecodeCommand(const TCollectedItems& items, const TByteString& bytes) const
{
    if (IsFlagOnlyReply(items, bytes)) {
        // Only the flag is updated; the other items keep the values they had.
        FromBytes(*items.begin()->second, bytes);
        return;
    }
    for (const auto& [key, member] : items) {
        if (IsBitItem(*member)) {
            // Bits count from the end of the reply the device sent, which may be shorter than
            // the word-aligned layout of the interface.
            const int bit = member->GetSpec()->Position - 1;
            bool value = false;
            try {
                // Position counts from 1 and the bit index from 0, so Position 1 asks for bit 0.
                value = TLiskoCoding::ReplyBit(bytes.Bytes(), bit);
            } catch (const ELiskoException&) {
                RaiseAtItem(kErrorDataFormat, *member);
            }
            // The bit is handed on as a single byte of 0 or 1, which FromBytes accepts only if the
            // item's MaxSize is 1.
            FromBytes(*member, TByteString(QByteArray(1, value ? '\1' : '\0')));
            continue;
        }
        const int offset = Offset(*member);
        const int size = MaxSize(*member);
        // QByteArray::mid shortens a range that runs past the end instead of failing, so the
        // bounds are tested first. Offset 6 with size 3 needs a reply of at least 9 bytes.
        if (offset < 0 || offset + size > bytes.GetLength())
            RaiseAtItem(kErrorDataFormat, *member);
        FromBytes(*member, TByteString(bytes.Bytes().mid(offset, size)));
    }
}

int TLiskoTranslator::MinSize(const TMibObject& item) const
{
    return IsRealItem(item) ? TLiskoCoding::kRealSize : TItemTranslator::MinSize(item);
}

int TLiskoTranslator::MaxSize(const TMibObject& item) const
{
    return IsRealItem(item) ? TLiskoCoding::kRealSize : TItemTranslator::MaxSize(item);
}

int TLiskoTranslator::Offset(const TMibObject& item) const
{
    // Position counts from 1, so the third real starts at 3 * 3 - 3 = 6. This holds only where the
    // items before it are three-byte reals too.
    if (IsRealItem(item))
        return item.GetSpec()->Position * TLiskoCoding::kRealSize - TLiskoCoding::kRealSize;
    return TItemTranslator::Offset(item);
}

}  // namespace ovd
