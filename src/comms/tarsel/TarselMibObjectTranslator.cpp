#include "comms/tarsel/TarselMibObjectTranslator.h"

#include "comms/base/TarselException.h"
#include "mib/MibObject.h"
#include "mib/MibTableType.h"

#include <QVarLengthArray>

#include <algorithm>

namespace ovd {

namespace {

constexpr int kErrorUnexpectedData = 401;

}  // namespace

TTarselMibObjectTranslator::TTarselMibObjectTranslator() : TItemTranslator(&RaiseCodedAtObject<ETarselException>) {}

TTarselMibObjectTranslator& TTarselMibObjectTranslator::GetInstance()
{
    static TTarselMibObjectTranslator instance;
    return instance;
}

TByteString TTarselMibObjectTranslator::ToBytes(const TMibObject& item) const
{
    TByteString bytes = item.WriteToByteString();
    const TMibObjectSpec& spec = *item.GetSpec();
    switch (spec.GetSysType()) {
    case TSysType::stInteger:
        bytes.ReverseBytes();
        break;
    case TSysType::stString:
        while (spec.MibType && bytes.GetLength() < spec.MibType->MaxSize)
            bytes.AppendByte(0);
        break;
    default:
        break;
    }
    return bytes;
}

void TTarselMibObjectTranslator::FromBytes(TMibObject& item, const TByteString& bytes) const
{
    // Integers come most significant byte first: reversed into a buffer the thread keeps, as
    // every integer of every reply passes here; an object that held on to it leaves it shared,
    // and the next integer then gets a buffer of its own.
    const bool integer = item.GetSpec()->GetSysType() == TSysType::stInteger;
    thread_local TByteString reversed;
    if (integer) {
        reversed.SetBytes(nullptr, bytes.GetLength());
        std::reverse_copy(bytes.GetData(), bytes.GetData() + bytes.GetLength(), reversed.GetData());
    }
    try {
        item.ReadFromByteString(integer ? reversed : bytes);
    } catch (const Exception&) {
        // The object kept its old value, which does not come from this reply.
        Raise(kErrorUnexpectedData, item);
    }
    if (!item.GetValueIsSet())
        Raise(kErrorUnexpectedData, item);
}

void TTarselMibObjectTranslator::AppendIndex(const TMibObject& item, TByteString& bytes) const
{
    const TMibTableColumnSpec* column = item.GetSpec() ? item.GetSpec()->AsTableColumn() : nullptr;
    if (!column || !column->TableType)
        return;
    const TMibTableType& table = *column->TableType;
    const int count = std::min(table.IndexColumnCount, table.GetColumnCount());
    if (count <= 0)
        return;
    // The index values are the last count dot-separated parts of the instance name, read in
    // place: every request for a cell comes through here.
    const QStringView name = item.GetInstanceName();
    QVarLengthArray<QStringView, 4> parts;
    qsizetype end = name.size();
    while (parts.size() < count) {
        const qsizetype dot = end > 0 ? name.lastIndexOf(QLatin1Char('.'), end - 1) : -1;
        parts.push_back(name.sliced(dot + 1, end - dot - 1));
        if (dot < 0)
            break;
        end = dot;
    }
    if (parts.size() < count)
        return;
    QByteArray index;
    for (int k = 0; k < count; ++k) {
        const TMibType* type = table.GetColumn(k)->MibType;
        const int size = std::clamp(type ? type->MaxSize : 1, 1, 4);
        const auto value = static_cast<std::uint32_t>(parts[count - 1 - k].toInt());
        // Most significant byte first.
        for (int b = size - 1; b >= 0; --b)
            index.append(static_cast<char>(value >> (8 * b)));
    }
    bytes.Insert(TByteString(std::move(index)), 0);
}

}  // namespace ovd
