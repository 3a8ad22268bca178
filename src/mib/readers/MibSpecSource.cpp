/*
 * Reads an interface file in the usual way, then parses its text a second time to add details to
 * the result: default values, item names, second table indices and row counts. The walk rebuilds
 * each node's object id from its position in the document and uses it to find the items made from
 * that node. Both passes must therefore number the nodes alike and start from the same root id.
 */
#include "mib/readers/MibSpecSource.h"

#include "core/Format.h"
#include "core/VexUtils.h"
#include "mib/MibTableType.h"
#include "mib/readers/XmlMibSpecReader.h"
#include "xml/XMLParser.h"

#include <cmath>
#include <limits>

namespace ovd {

namespace {

QString Attribute(const TXMLNode& node, const char* name)
{
    // The parser keeps attributes as children whose names start with "@". A missing attribute and
    // an empty one both give an empty string, and callers treat them the same.
    const TXMLNode* attribute = node.FindChild(QLatin1Char('@') + QLatin1String(name));
    return attribute ? attribute->GetText() : QString();
}

bool IsElement(const TXMLNode& node, const char* name)
{
    return node.Name().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// Rows from the first to the last index, both included.
int RowsBetween(const TXMLNode& table, double first, double last)
{
    const double count = std::trunc(last) - std::trunc(first) + 1;
    // From 1 to 10 gives 10 rows, from 5 to 4 gives 0 and is accepted, and from 5 to 3 gives -1
    // and raises. The condition is written as a negation so that a count that is not a number is
    // refused too.
    if (!(count >= 0 && count <= std::numeric_limits<std::int32_t>::max()))
        throw EXMLIOError(Format("\"%s\" Node has an unusable index range", {table.GetPath()}));
    return static_cast<int>(count);
}

class TSourceAttributes {
public:
    explicit TSourceAttributes(TIMibSpec& spec) : FSpec(spec) {}

    // Children are numbered as the XML reader numbers them: attributes and all, from 1.
    void Walk(const TXMLNode& parent, const QString& parentId)
    {
        for (int i = 0; i < parent.Count(); ++i) {
            const TXMLNode& child = *parent.GetChild(i);
            // Every child uses up a number, including those the walk passes over. The child at
            // position 4 below "9.3" gets "9.3.5".
            const QString objectId = parentId + QLatin1Char('.') + QString::number(i + 1);
            if (IsElement(child, "Group")) {
                Walk(child, objectId);
            } else if (IsElement(child, "Table")) {
                Walk(child, objectId);
                // The data items inside the table are handled before the table gains its second
                // index column.
                ApplyTable(child, objectId);
            } else if (IsElement(child, "DataItem")) {
                ApplyDataItem(child, objectId);
            }
        }
    }

private:
    // The items and columns that commands made of the data item.
    std::vector<TMibObjectSpec*> ItemsOf(const QString& objectId) const
    {
        // One data item can have several items and columns, as each command makes its own, so the
        // whole of both lists is searched.
        std::vector<TMibObjectSpec*> items;
        for (int i = 0; i < FSpec.GetMibComponentCount(); ++i)
            if (auto* item = dynamic_cast<TMibObjectSpec*>(FSpec.GetMibComponent(i)); item && item->ObjectId == objectId)
                items.push_back(item);
        for (int i = 0; i < FSpec.GetMibTableColumnCount(); ++i)
            if (FSpec.GetMibTableColumn(i)->ObjectId == objectId)
                items.push_back(FSpec.GetMibTableColumn(i));
        return items;
    }

    void ApplyDataItem(const TXMLNode& node, const QString& objectId)
    {
        const QString name = Attribute(node, "name");
        const QString defaultText = Attribute(node, "default");
        for (TMibObjectSpec* item : ItemsOf(objectId)) {
            // Converted separately for each item, since the item's own type decides how the text
            // is read.
            if (!defaultText.isEmpty())
                item->DefaultValue = DefaultValue(node, *item, defaultText);
            // The prefix names the command: all up to the first "-".
            const qsizetype dash = item->ComponentName.indexOf(QLatin1Char('-'));
            // For an item "a-Temp" and the name "Volt" the result is "a-Volt". Names that differ
            // only in letter case count as equal, and the item keeps its present spelling.
            if (!name.isEmpty() && item->ComponentName.mid(dash + 1).compare(name, Qt::CaseInsensitive) != 0) {
                const QString renamed = item->ComponentName.left(dash) + QLatin1Char('-') + name;
                // Items and columns are both searched, so that a rename cannot make a name
                // ambiguous between the two lists.
                if (FSpec.FindMibComponent(renamed) || FSpec.FindMibTableColumn(renamed))
                    throw EXMLIOError(Format("\"%s\" Node: the name \"%s\" is taken", {node.GetPath(), renamed}));
                FSpec.RenameItem(*item, renamed);
            }
        }
    }

    static TMibDefaultValue DefaultValue(const TXMLNode& node, const TMibObjectSpec& item, const QString& text)
    {
        switch (item.GetSysType()) {
        case TSysType::stInteger:
        case TSysType::stBoolean:
            return StrToSignedInt(text);
        case TSysType::stReal:
            return static_cast<float>(StrToFloatDot(text));
        case TSysType::stString:
            return text;
        default:
            throw EXMLIOError(Format("\"%s\" Node: a default value needs a number or a text type", {node.GetPath()}));
        }
    }

    void ApplyTable(const TXMLNode& node, const QString& objectId)
    {
        // A table that no command names has no type.
        auto* table = dynamic_cast<TMibTableType*>(FSpec.FindMibType(QStringLiteral("cr-") + Attribute(node, "id")));
        if (!table)
            return;
        // The second index comes first because it multiplies the row count. A row count given in
        // the file then replaces that product.
        const QString secondIndex = Attribute(node, "indexType2");
        if (!secondIndex.isEmpty())
            AddSecondIndex(node, *table, objectId, secondIndex);
        const QString rowCount = Attribute(node, "rowCount");
        // Counting from 1 to the given number returns the number itself, so this call serves as
        // the range check: 0 is accepted and -1 raises.
        if (!rowCount.isEmpty())
            table->RowCount = RowsBetween(node, 1, StrToSignedInt(rowCount));
    }

    void AddSecondIndex(const TXMLNode& node, TMibTableType& table, const QString& objectId, const QString& typeName)
    {
        TMibType* type = FSpec.FindMibType(typeName);
        if (!type)
            throw EXMLIOError(Format("IndexType \"%s\" is not found", {typeName}));
        // Only a table with a single index can take another; otherwise the insertion below would
        // push an existing second index out of place.
        if (table.IndexColumnCount != 1)
            throw EXMLIOError(Format("\"%s\" Node has a second index already", {node.GetPath()}));
        // Attributes take the table's first numbers, and it has at least two: ".2" names no data item.
        auto index = TMibTableColumnSpec::Create(table.Name + QStringLiteral("-Index2"), &table,
                                                 objectId + QStringLiteral(".2"));
        index->Community = TMibCommunity::mcRealTime;
        index->MibType = type;
        index->TypeName = type->Name;
        const QString minimum = Attribute(node, "minIndex2");
        const QString maximum = Attribute(node, "maxIndex2");
        // Without both limits the index has no range, and the row count stays as it was.
        if (!minimum.isEmpty() && !maximum.isEmpty()) {
            index->Range = std::make_unique<TRange>(StrToFloatDot(minimum), StrToFloatDot(maximum));
            // Every first index is combined with every second one: 10 rows with a second index
            // from 0 to 3 become 40. The product is formed as a double, so a result too large for
            // an int reaches the check in RowsBetween instead of overflowing.
            const double rows = double(table.RowCount) * RowsBetween(node, index->Range->Minimum, index->Range->Maximum);
            table.RowCount = RowsBetween(node, 1, rows);
        }
        // The specification owns the column and the table only points to it. Position 1 puts it
        // right after the first index, ahead of the data columns.
        table.Columns.insert(table.Columns.begin() + 1, FSpec.AddColumn(std::move(index)));
        table.IndexColumnCount = 2;
    }

    TIMibSpec& FSpec;
};

}  // namespace

void TMibSpecSource::Read(TIMibSpec& spec, const QString& path)
{
    // This must come first, since the walk only amends items, columns and types that already
    // exist, apart from the second index columns it adds.
    TXmlMibSpecReader::Read(spec, path);
    TXMLParser parser;
    parser.LoadFromText(ReadInterfaceTextLines(path).join(QStringLiteral("\r\n")));
    TSourceAttributes(spec).Walk(*GetRequiredXmlNode(parser, QStringLiteral("DataItems")),
                                 InterfaceRootObjectId(spec.MonitorType));
}

}  // namespace ovd
