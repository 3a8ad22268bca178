#include "comms/tarsel/TarselMibObjectTranslator.h"

#include "comms/base/TarselException.h"
#include "mib/MibObject.h"
#include "mib/MibTableType.h"

#include <QStringList>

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
    TByteString value = bytes;
    if (item.GetSpec()->GetSysType() == TSysType::stInteger)
        value.ReverseBytes();
    try {
        item.ReadFromByteString(value);
    } catch (const Exception&) {
        // The object kept its old value, which does not come from this reply.
        Raise(kErrorUnexpectedData, item);
    }
    if (!item.GetValueIsSet())
        Raise(kErrorUnexpectedData, item);
}

void TTarselMibObjectTranslator::AppendIndex(const TMibObject& item, TByteString& bytes) const
{
    const auto* column = dynamic_cast<const TMibTableColumnSpec*>(item.GetSpec());
    if (!column || !column->TableType)
        return;
    const TMibTableType& table = *column->TableType;
    const int count = std::min(table.IndexColumnCount, table.GetColumnCount());
    const QStringList parts = item.GetInstanceName().split(QLatin1Char('.'));
    if (count <= 0 || parts.size() < count)
        return;
    TByteString index;
    for (int k = 0; k < count; ++k) {
        const TMibType* type = table.GetColumn(k)->MibType;
        TByteString value;
        value.SetIntegerValue(parts.at(parts.size() - count + k).toInt(), type ? std::max(type->MaxSize, 1) : 1);
        value.ReverseBytes();
        index.Append(value);
    }
    bytes.Insert(index, 0);
}

}  // namespace ovd
