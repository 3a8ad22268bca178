/*
 * Builds a small MIB in memory for tests: types first, then items or table columns that use them,
 * then objects that hold values. The world owns all it makes and hands out references, which stay
 * good while it lives because its containers hold pointers. Layout must run after the last item or
 * column of a command has been made, since it works on all those gathered so far. A recording link
 * stands beside it, which keeps outgoing requests as plain bytes and lets a test play the
 * answering side.
 */
#pragma once
// Item specifications, tables and MIB objects built in code for the translation and application
// layer tests, with the command layout computed as an interface load computes it.

#include "comms/tarsel/TarselLinkLayer.h"
#include "mib/MibEnumeratedType.h"
#include "mib/MibObject.h"
#include "mib/MibObjectList.h"
#include "mib/MibSpec.h"
#include "mib/MibTableType.h"

#include <QByteArray>
#include <memory>
#include <vector>

namespace ovd::test {

class TItemWorld {
public:
    // Takes the minimum before the maximum, while the type's constructor gets them the other way
    // round. Names come from the number of types so far (T0, T1), a count shared with enumerations
    // and tables, so they do not collide.
    TMibPrimitiveType& Type(TSysType sysType, int minSize, int maxSize, bool isSigned = true)
    {
        auto type = std::make_unique<TMibPrimitiveType>(QStringLiteral("T%1").arg(FTypes.size()), maxSize, minSize,
                                                        sysType);
        type->Signed = isSigned;
        FTypes.push_back(std::move(type));
        return static_cast<TMibPrimitiveType&>(*FTypes.back());
    }
    TMibPrimitiveType& Int(int size) { return Type(TSysType::stInteger, size, size); }
    // Declared with size 0, as a bit has no whole byte of its own within a command.
    TMibPrimitiveType& Bit() { return Type(TSysType::stBoolean, 0, 0); }
    TMibEnumeratedType& Enum(int size, std::initializer_list<int> values)
    {
        auto type = std::make_unique<TMibEnumeratedType>(QStringLiteral("T%1").arg(FTypes.size()), size);
        for (int v : values)
            type->AddValue(std::make_unique<TEnumValue>(QStringLiteral("v%1").arg(v), v));
        FTypes.push_back(std::move(type));
        return static_cast<TMibEnumeratedType&>(*FTypes.back());
    }

    // Items given the same dataId and positions 1, 2, 3 form one command; position 0 is used for
    // an item that stands alone. The type must come from the same world or outlive it, as the spec
    // keeps its address.
    TMibObjectSpec& Item(TMibType& type, int dataId, int position = 0)
    {
        auto spec = TMibObjectSpec::Create(QStringLiteral("i%1").arg(FSpecs.size(), 3, 10, QLatin1Char('0')), NextOid());
        Place(*spec, type, dataId, position);
        // The plain pointer is stored before release() hands the spec to its owner in FSpecs;
        // afterwards the local no longer holds it.
        FItems.push_back(spec.get());
        FSpecs.emplace_back(spec.release());
        return *FItems.back();
    }

    // A table with one index column per index type; the last index column's range starts at
    // firstRow.
    TMibTableType& Table(std::initializer_list<TMibType*> indexTypes, int rowCount, int firstRow = 1)
    {
        auto table = std::make_unique<TMibTableType>(QStringLiteral("T%1").arg(FTypes.size()));
        table->IndexColumnCount = static_cast<int>(indexTypes.size());
        table->RowCount = rowCount;
        for (TMibType* type : indexTypes) {
            // Made through ColumnOf and not Column, so index columns stay out of FColumns and
            // Layout does not count them as data.
            TMibTableColumnSpec& index = ColumnOf(*table, *type, 0, false, 0);
            // Both ends are included: 3 rows from 1 give 1 to 3. With several index columns, each
            // one gets this same range.
            index.Range = std::make_unique<TRange>(firstRow, firstRow + rowCount - 1);
        }
        FTypes.push_back(std::move(table));
        return static_cast<TMibTableType&>(*FTypes.back());
    }

    // With block set, one command carries the column for all rows; otherwise the columns sharing a
    // dataId form one command per row.
    TMibTableColumnSpec& Column(TMibTableType& table, TMibType& type, int dataId, bool block, int position = 0)
    {
        TMibTableColumnSpec& column = ColumnOf(table, type, dataId, block, position);
        FColumns.push_back(&column);
        return column;
    }

    // Computes the command layout of every item and column made so far.
    void Layout()
    {
        // Items and columns go in separate calls, so an item and a column with the same dataId are
        // not laid out together.
        TIMibSpec::ComputeItemLayout(FItems);
        TIMibSpec::ComputeItemLayout(FColumns);
    }

    TMibObject& Object(TMibObjectSpec& spec)
    {
        FObjects.push_back(std::make_unique<TMibObject>(spec));
        return *FObjects.back();
    }
    // Indices stand in the order of the table's index columns. Nothing here compares them with the
    // ranges, so a test may name a row outside the table.
    TMibObject& Cell(TMibObjectSpec& spec, QList<int> indices)
    {
        FObjects.push_back(std::make_unique<TMibObject>(spec, indices));
        return *FObjects.back();
    }

private:
    // Counts the specs already stored, so it must be called before the new one is added. The first
    // spec ends in .1, the second in .2.
    QString NextOid() { return QStringLiteral("1.3.6.1.4.1.32473.2.9.%1").arg(FSpecs.size() + 1); }

    void Place(TMibObjectSpec& spec, TMibType& type, int dataId, int position)
    {
        spec.MibType = &type;
        spec.DataId = dataId;
        spec.Position = position;
    }

    TMibTableColumnSpec& ColumnOf(TMibTableType& table, TMibType& type, int dataId, bool block, int position)
    {
        auto column = TMibTableColumnSpec::Create(QStringLiteral("c%1").arg(FSpecs.size(), 3, 10, QLatin1Char('0')), &table, NextOid());
        Place(*column, type, dataId, position);
        column->Block = block;
        table.Columns.push_back(column.get());
        // Taken before release(), since the local pointer is empty when the function returns.
        TMibTableColumnSpec& result = *column;
        FSpecs.emplace_back(column.release());
        return result;
    }

    // Types come first and objects last, so destruction runs from the objects back to the types
    // that the specs point to.
    std::vector<std::unique_ptr<TMibType>> FTypes;
    std::vector<TMibSpecRef<TMibObjectSpec>> FSpecs;
    std::vector<TMibObjectSpec*> FItems;
    std::vector<TMibObjectSpec*> FColumns;
    std::vector<std::unique_ptr<TMibObject>> FObjects;
};

// A Tarsel link that records each request instead of framing it; replies are handed to OnData.
template <class TLink = TTarselLinkLayer>
class TRecordingLink : public TLink {
public:
    TRecordingLink() : TLink(QStringLiteral("//ltDirect/COM1"), TTarselLinkSettings{}) {}

    // Still sets the address, as the base link would need it for the exchange, but stores the data
    // in Sent in the order of the calls. The base depends on the template parameter, so its
    // members need this-> to be found.
    void SendData(const QString& addressText, const TByteString& data) override
    {
        this->SetAddress(addressText);
        Sent.push_back(data.Bytes());
    }
    // Hands the bytes in as if they had arrived from the other side, with no framing to undo.
    void Reply(const QByteArray& data) { this->OnData(TByteString(data)); }

    std::vector<QByteArray> Sent;
};

inline void AddAll(TMibObjectList& list, std::initializer_list<TMibObject*> objects)
{
    for (TMibObject* o : objects)
        list.Add(o);
}

}  // namespace ovd::test
