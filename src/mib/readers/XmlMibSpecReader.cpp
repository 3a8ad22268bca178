/*
 * Turns an XML interface description, stored as text or as a binary object stream, into a
 * specification of types, components, tables, rules and a configuration list. Reading goes in two
 * passes: a walk over the data items numbers and remembers their nodes and adds the branches, then
 * the protocol commands create the items, tables and columns they name. The lookup maps filled by
 * the first pass serve the second and hold pointers into the node tree, which must therefore
 * outlive the reader. Faults raise exceptions and can leave the specification partly filled.
 */
#include "mib/readers/XmlMibSpecReader.h"

#include "core/Codepage.h"
#include "core/FilerError.h"
#include "core/Format.h"
#include "core/VexUtils.h"
#include "mib/MibEnumeratedType.h"
#include "mib/MibSpecCatalogue.h"
#include "mib/MibTableType.h"
#include "mib/ObjectIds.h"
#include "xml/XMLParser.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <limits>

namespace ovd {

namespace {

const QString kObjectIdPrefix = QStringLiteral("1.3.6.1.4.1.32473.2");
// Data ids of an RCP-typed protocol carry the type in the bits above the command id.
constexpr std::int64_t kRcpTypeIdUnit = 8192;
// An item's community for configuration lists: below it, the item is configuration.
constexpr int kFirstNonConfigurationCommunity = 2;

// Any other text, including the empty text of an item that has no community of its own or from a
// group, means real time.
TMibCommunity ParseCommunity(const QString& text)
{
    if (text == QLatin1String("System-Shared"))
        return TMibCommunity::mcSystemShared;
    if (text == QLatin1String("System-Unique"))
        return TMibCommunity::mcSystemUnique;
    if (text == QLatin1String("Monitor-Unique"))
        return TMibCommunity::mcMonitorUnique;
    return TMibCommunity::mcRealTime;
}

// The test is on the ordinal, so reordering TMibCommunity would change which items enter the
// configuration.
bool IsConfiguration(TMibCommunity community)
{
    return static_cast<int>(community) < kFirstNonConfigurationCommunity;
}

// The order of the tests decides mixed cases. "read-write" is narrowed by the command, to
// read-only for "get" and write-only for "set", while "read-only" stays so even under "set".
// "write-only" under "get" gives read-only, because the operation is tested first.
TMibAccess ParseAccess(const QString& access, const QString& op)
{
    if (access == QLatin1String("read-write") && op.isEmpty())
        return TMibAccess::maReadWrite;
    if (access == QLatin1String("read-constant") || access == QLatin1String("read-only"))
        return TMibAccess::maReadOnly;
    if (op == QLatin1String("get"))
        return TMibAccess::maReadOnly;
    if (access == QLatin1String("write-only") || op == QLatin1String("set"))
        return TMibAccess::maWriteOnly;
    throw EXMLIOError(Format("Unknown access type \"%s\", cmd op \"%s\"", {access, op}));
}

// For optional attributes: an absent one gives a null string, where GetRequiredXmlNode would
// raise.
QString AttributeText(const TXMLNode& node, const char* name)
{
    const TXMLNode* attribute = node.FindChild(QLatin1String(name));
    return attribute ? attribute->GetText() : QString();
}

bool IsModel(TMonitorType type, std::initializer_list<TMonitorType> models)
{
    return std::find(models.begin(), models.end(), type) != models.end();
}

// Models whose format 8 files mark their password and PIN items only by id.
TMibDisplayKind SubtypeKind(int format, TMonitorType model, const TXMLNode& item, const QString& id)
{
    using enum TMonitorType;
    TMibDisplayKind kind = TMibDisplayKind::dkNone;
    if (format == 9) {
        if (AttributeText(item, "@userAccess").contains(QLatin1Char('C')))
            kind = TMibDisplayKind::dkSecret;
    } else if (IsModel(model, {Eskel, Hesta, Kemba}) && id == QLatin1String("User-Password")) {
        kind = TMibDisplayKind::dkPassword;
    }
    // This test stands outside the choice by format, so it holds for format 9 too and replaces a
    // kind set above.
    if (IsModel(model, {Eskel, Hesta, Kemba, Jarol, Eskel_100c}) && id == QLatin1String("UI-Access-PIN"))
        kind = TMibDisplayKind::dkPin;
    return kind;
}

QString DescriptionText(const TXMLNode& item)
{
    // A Hint takes precedence, and the Description is then not looked at.
    if (const TXMLNode* hint = item.FindChild(QStringLiteral("Hint")))
        return CollapseWhitespace(hint->GetText());
    if (const TXMLNode* description = item.FindChild(QStringLiteral("Description"))) {
        // The description is taken as saved XML, so its own enclosing tags have to be cut off
        // again.
        QString text = description->SaveToText(0);
        text.remove(QStringLiteral("<Description>"));
        text.remove(QStringLiteral("</Description>"));
        return CollapseWhitespace(text);
    }
    return QString();
}

// The first type in ordinal order whose name and "-MIB" begin the file name wins. The suffix keeps
// a type name that is merely the start of a longer one from matching. The result decides the root
// object id and the subtype rules, and an unrecognised file name falls back to Fyrna.
TMonitorType MonitorTypeOfFile(const QString& fileName)
{
    for (int ordinal = 0; ordinal < kMonitorTypeCount; ++ordinal) {
        const auto type = static_cast<TMonitorType>(ordinal);
        if (fileName.startsWith(MonitorTypeName(type) + QStringLiteral("-MIB"), Qt::CaseInsensitive))
            return type;
    }
    return TMonitorType::Fyrna;
}

}  // namespace

void CheckXmlNodeName(const TXMLNode& node, const QString& name)
{
    if (!node.HasName(name))
        throw EXMLIOError(Format("\"%s\" Node is expected to be \"%s\"", {node.GetPath(), name}));
}

// The result is never null and stays owned by the tree.
TXMLNode* GetRequiredXmlNode(const TXMLNode& node, const QString& name)
{
    TXMLNode* child = node.FindChild(name);
    if (!child)
        throw EXMLIOError(Format("\"%s\" Node is expected under the \"%s\"", {name, node.GetPath()}));
    return child;
}

void RaiseRuleProcessingError(const QString& message)
{
    throw EXMLIOError(Format("Rule processing error: \"%s\"", {message}));
}

// Cuts through the first hyphen only, so "cSetConfig-User-Password" gives "User-Password". This
// works because ReadCommand removes the hyphens from the command part. Without a hyphen indexOf
// gives -1, and mid(0) returns the whole name.
QString StripRulePrefix(const QString& name)
{
    return name.mid(name.indexOf(QLatin1Char('-')) + 1);
}

QStringList ReadInterfaceTextLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EFilerError(Format("Cannot open file \"%s\". %s", {path, file.errorString()}));
    QString text = AnsiToString(file.readAll());
    // The pairs go first; replacing lone carriage returns first would turn each pair into two line
    // ends.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Only one final line end is dropped, so "a\nb\n" gives two lines while "a\n\n" keeps an empty
    // second one.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    // Splitting an empty text would give one empty line instead of none.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

// The last part is the ordinal of the type, so reordering TMonitorType would renumber every object
// id of an interface.
QString InterfaceRootObjectId(TMonitorType monitorType)
{
    return kObjectIdPrefix + QLatin1Char('.') + QString::number(Ord(monitorType));
}

void TXmlMibSpecReader::Read(TIMibSpec& spec, const QString& path)
{
    const QFileInfo info(path);
    spec.FileName = info.fileName();
    // The type must be known before ReadRoot, since the root object id, the root branch and the
    // display kinds depend on it.
    spec.MonitorType = MonitorTypeOfFile(spec.FileName);
    // The parser owns the nodes that the reader's maps point to. It is declared before the reader
    // and so is destroyed after it.
    TXMLParser parser;
    const TXMLNode* root = &parser;
    if (info.suffix().toLower() == QLatin1String("xml")) {
        // For text the parser itself serves as the root, whereas the binary form needs a step down
        // to its first child. The lines are joined again with one kind of line end, whatever the
        // file used.
        parser.LoadFromText(ReadInterfaceTextLines(path).join(QStringLiteral("\r\n")));
    } else {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw EFilerError(Format("Cannot open file \"%s\". %s", {path, file.errorString()}));
        parser.LoadFromBinStream(file);
        // The document's own root is the only element below the binary form's root.
        if (parser.Count() == 0)
            throw EXMLIOError(Format("Incorrect XML Bin file: \"%s\" holds no document", {spec.FileName}));
        root = parser.GetChild(0);
    }
    TXmlMibSpecReader reader(spec);
    reader.ReadRoot(*root);
}

// The order of the steps matters. Types come first because items look them up by name, and data
// items come before the protocols whose commands refer to them. Tables are resolved once all
// commands have contributed columns, and before the rules, which search those columns. The
// configuration is collected last, from the items that the commands registered.
void TXmlMibSpecReader::ReadRoot(const TXMLNode& root)
{
    FFormat = GetRequiredXmlNode(root, QStringLiteral("@format"))->GetValueAsInteger();
    if (FFormat != 8 && FFormat != 9)
        throw EXMLIOError(Format("Unknown format: \"%d\"", {FFormat}));
    const QString version = GetRequiredXmlNode(root, QStringLiteral("@version"))->GetText();
    const qsizetype dot = version.indexOf(QLatin1Char('.'));
    // "2.5" gives major 2 and minor 5. Without a dot the major part is parsed from an empty string
    // and the whole text becomes the minor version.
    FSpec.MajorVersion = StrToSignedInt(dot < 0 ? QString() : version.left(dot));
    FSpec.MinorVersion = StrToSignedInt(version.mid(dot + 1));

    const TXMLNode* types = GetRequiredXmlNode(root, QStringLiteral("Types"));
    CheckXmlNodeName(*types, QStringLiteral("Types"));
    ReadTypes(*types);
    const TXMLNode* dataItems = GetRequiredXmlNode(root, QStringLiteral("DataItems"));
    CheckXmlNodeName(*dataItems, QStringLiteral("DataItems"));
    ReadDataItems(*dataItems);
    ReadProtocols(*GetRequiredXmlNode(root, QStringLiteral("Protocols")));
    ResolveTables();
    if (const TXMLNode* rules = root.FindChild(QStringLiteral("Rules")))
        ReadRules(*rules);
    FSpec.ComputeItemLayouts();
    CollectConfiguration();
}

void TXmlMibSpecReader::ReadDataItems(const TXMLNode& dataItems)
{
    const QString objectId = InterfaceRootObjectId(FSpec.MonitorType);
    // Each branch is also recorded by object id, so that CollectConfiguration can climb from an
    // item to its ancestors.
    FBranches.insert(objectId,
                     FSpec.AddComponent(std::make_unique<TMibBranchSpec>(MonitorTypeName(FSpec.MonitorType), objectId)));
    WalkChildren(dataItems, objectId, QString());
}

// Every child counts for the numbering, attributes included.
void TXmlMibSpecReader::WalkChildren(const TXMLNode& parent, const QString& parentObjectId, const QString& community)
{
    for (int i = 0; i < parent.Count(); ++i) {
        const TXMLNode& child = *parent.GetChild(i);
        // The number is the one-based place among all the children: the node at index 3 gets ".4",
        // even if attributes stand before it. Adding an attribute ahead of an item therefore
        // shifts its object id.
        const QString objectId = parentObjectId + QLatin1Char('.') + QString::number(i + 1);
        if (child.HasName(QStringLiteral("Group"))) {
            const QString id = GetRequiredXmlNode(child, QStringLiteral("@id"))->GetText();
            // A copy, so that a community set for this group reaches what is nested in it but not
            // the siblings that follow.
            QString groupCommunity = community;
            if (FFormat == 8 && id == QLatin1String("ICE-Config"))
                groupCommunity = QStringLiteral("System-Shared");
            else if (FFormat == 8 && id == QLatin1String("Config"))
                groupCommunity = QStringLiteral("System-Unique");
            // The "cr-" prefix is what StripRulePrefix later removes when a rule names a component
            // by its id.
            FBranches.insert(objectId,
                             FSpec.AddComponent(std::make_unique<TMibBranchSpec>(QStringLiteral("cr-") + id, objectId)));
            WalkChildren(child, objectId, groupCommunity);
        } else if (child.HasName(QStringLiteral("DataItem"))) {
            RememberDataItem(child, objectId, community);
        } else if (child.HasName(QStringLiteral("Table"))) {
            // Recorded for every table, also those with a repeated id, because the table itself is
            // made only when a command needs it.
            FTableObjectIds[&child] = objectId;
            // Tables of one id after the first are not found by it.
            const QString tableKey = AttributeText(child, "@id").toLower();
            const bool firstOfId = !FTables.contains(tableKey);
            if (firstOfId)
                FTables.insert(tableKey, {.Node = &child, .Columns = {}});
            // Tables are not walked recursively: only data items are remembered, and a nested
            // group or table raises.
            for (int k = 0; k < child.Count(); ++k) {
                const TXMLNode& column = *child.GetChild(k);
                if (column.HasName(QStringLiteral("DataItem"))) {
                    // Columns of a repeated table are remembered as well, though they do not enter
                    // the column map of the first one.
                    const size_t entry =
                        RememberDataItem(column, objectId + QLatin1Char('.') + QString::number(k + 1), community);
                    const QString key = GetRequiredXmlNode(column, QStringLiteral("@id"))->GetText().toLower();
                    // Within a table the first column of an id wins. The entry for the key exists
                    // by now, so the subscript adds nothing.
                    if (TTableEntry& table = FTables[tableKey]; firstOfId && !table.Columns.contains(key))
                        table.Columns.insert(key, entry);
                } else if (column.HasName(QStringLiteral("Group")) || column.HasName(QStringLiteral("Table")))
                    throw EXMLIOError(Format("\"%s\" Node is unexpected to be under the \"%s\"", {column.Name(), child.Name()}));
            }
        }
    }
}

// Returns an index rather than a pointer, as the list still grows during the walk. Every item is
// kept, but the id map leads to the first of each id, ignoring case; a later one can still be
// reached through its table's columns.
size_t TXmlMibSpecReader::RememberDataItem(const TXMLNode& item, const QString& objectId, const QString& community)
{
    const QString key = GetRequiredXmlNode(item, QStringLiteral("@id"))->GetText().toLower();
    const size_t entry = FDataItems.size();
    FDataItems.push_back({.Node = &item, .ObjectId = objectId, .InheritedCommunity = community});
    if (!FDataItemIds.contains(key))
        FDataItemIds.insert(key, entry);
    return entry;
}

// The reference stays valid because no item is remembered after the walk. Spaces around the id and
// its case do not matter.
const TXmlMibSpecReader::TDataItemEntry& TXmlMibSpecReader::FindDataItem(const TXMLNode& data) const
{
    const QString id = data.GetText().trimmed();
    const auto it = FDataItemIds.constFind(id.toLower());
    if (it == FDataItemIds.constEnd())
        throw EXMLIOError(Format("DataItem not found \"%s\"", {id}));
    return FDataItems[*it];
}

// Searches one table only, so a column id shared by several tables finds the right one instead of
// the first in the file.
const TXmlMibSpecReader::TDataItemEntry& TXmlMibSpecReader::FindColumn(const TTableEntry& table,
                                                                       const TXMLNode& data) const
{
    const QString id = data.GetText().trimmed();
    const auto it = table.Columns.constFind(id.toLower());
    if (it == table.Columns.constEnd())
        throw EXMLIOError(Format("DataItem not found \"%s\" in table \"%s\"",
                                 {id, GetRequiredXmlNode(*table.Node, QStringLiteral("@id"))->GetText()}));
    return FDataItems[*it];
}

void TXmlMibSpecReader::ReadProtocols(const TXMLNode& protocols)
{
    if (protocols.Count() == 0)
        throw EXMLIOError(Format("There is no protocols under: \"%s\"", {protocols.Name()}));
    // Only the first child is read; further protocols are ignored.
    const TXMLNode& protocol = *protocols.GetChild(0);
    if (protocol.Name() != QLatin1String("TarselP") && protocol.Name() != QLatin1String("RCP"))
        throw EXMLIOError(Format("Unexpected note under \"%s\": %s", {protocols.Name(), protocol.Name()}));
    int base = 0;
    if (const TXMLNode* bits = protocol.FindChild(QStringLiteral("@rcpTypeIdBits"))) {
        // The product is formed in 64 bits and then limited to half the 32-bit range, which leaves
        // room for the command id added later. A value of 3 gives a base of 24576, so command 17
        // gets data id 24593; 131071 is the largest value accepted. Without the attribute the base
        // stays 0.
        const std::int64_t wide = bits->GetValueAsInteger() * kRcpTypeIdUnit;
        if (wide < 0 || wide > std::numeric_limits<std::int32_t>::max() / 2)
            throw EXMLIOError(Format("XML Node: %s.  rcpTypeIdBits out of range: %s", {protocol.Name(), bits->Value()}));
        base = static_cast<int>(wide);
    }
    for (int i = 0; i < protocol.Count(); ++i)
        if (protocol.GetChild(i)->HasName(QStringLiteral("Command")))
            ReadCommand(*protocol.GetChild(i), base);
}

void TXmlMibSpecReader::ReadCommand(const TXMLNode& command, int base)
{
    const int commandId = GetRequiredXmlNode(command, QStringLiteral("@commandId"))->GetValueAsInteger();
    // Removing the hyphens leaves the one that MakeItem adds as the first in the item's name,
    // which StripRulePrefix depends on.
    const QString prefix = AttributeText(command, "@name").remove(QLatin1Char('-'));
    const QString op = AttributeText(command, "@operation");
    std::vector<TXMLNode*> data;
    command.FindChildren(QStringLiteral("Data"), data);
    TCommandTable table;
    const TXMLNode* tableAttribute = command.FindChild(QStringLiteral("@table"));
    const bool block = tableAttribute && tableAttribute->GetText() == QLatin1String("block");
    if (const TXMLNode* tableId = command.FindChild(QStringLiteral("@tableId"))) {
        // Columns of that table, found among its own: tables may share column ids.
        const auto it = FTables.constFind(tableId->GetText().toLower());
        if (it == FTables.constEnd())
            throw EXMLIOError(Format("Table not found \"%s\"", {tableId->GetText()}));
        table = FindOrMakeTable(*it->Node, block);
        // Points into FTables, which no longer changes once the data items are walked. A set
        // pointer makes MakeItem search this table alone.
        table.Columns = &*it;
    } else if (tableAttribute && !data.empty()) {
        // Without a table id, the parent of the first item named decides the table. Columns stays
        // null here, so the items are looked up across the whole file. A command with neither
        // attribute makes plain items.
        const TXMLNode& tableNode = *FindDataItem(*data.front()).Node->Parent();
        CheckXmlNodeName(tableNode, QStringLiteral("Table"));
        table = FindOrMakeTable(tableNode, block);
    }
    for (size_t i = 0; i < data.size(); ++i)
        MakeItem(*data[i], static_cast<int>(i) + 1, prefix, op, base + commandId, table);
}

// The first command to use a table creates it with its index column, and later commands share it
// by name. Block describes the command, not the table, and so travels in the result instead of
// being stored in the type.
TXmlMibSpecReader::TCommandTable TXmlMibSpecReader::FindOrMakeTable(const TXMLNode& tableNode, bool block)
{
    const QString name = QStringLiteral("cr-") + GetRequiredXmlNode(tableNode, QStringLiteral("@id"))->GetText();
    if (TMibComponentSpec* existing = FSpec.FindMibComponent(name)) {
        const auto* item = dynamic_cast<TMibObjectSpec*>(existing);
        auto* type = item ? dynamic_cast<TMibTableType*>(item->MibType) : nullptr;
        // A group of the same id took the name first.
        if (!type)
            throw EXMLIOError(Format("\"%s\" Node is expected to be \"%s\"", {name, QStringLiteral("Table")}));
        return {.Type = type, .Block = block};
    }
    const QString tableObjectId = FTableObjectIds.at(&tableNode);
    auto* type = static_cast<TMibTableType*>(FSpec.AddType(std::make_unique<TMibTableType>(name)));
    auto tableItem = TMibObjectSpec::Create(name, tableObjectId);
    // The table starts as real time; RegisterColumn lowers this when a configuration column
    // arrives.
    tableItem->Community = TMibCommunity::mcRealTime;
    tableItem->TypeName = name;
    tableItem->MibType = type;
    // RegisterColumn and CollectConfiguration find the table through this entry.
    FBranches.insert(tableObjectId, FSpec.AddComponent(std::move(tableItem)));

    auto index = TMibTableColumnSpec::Create(name + QStringLiteral("-Index"), type, tableObjectId + QStringLiteral(".1"));
    index->Community = TMibCommunity::mcRealTime;
    index->MibType = IndexType(tableNode);
    index->TypeName = index->MibType->Name;
    std::optional<std::pair<double, double>> rows;
    const TXMLNode* minIndex = tableNode.FindChild(QStringLiteral("@minIndex"));
    const TXMLNode* maxIndex = tableNode.FindChild(QStringLiteral("@maxIndex"));
    const auto* enumeration = dynamic_cast<const TMibEnumeratedType*>(index->MibType);
    // An explicit range needs both ends and wins over an enumeration.
    if (minIndex && maxIndex) {
        rows.emplace(StrToFloatDot(minIndex->GetText()), StrToFloatDot(maxIndex->GetText()));
    } else if (enumeration && enumeration->GetValueCount() > 0) {
        // The range runs from the first listed value to the largest, gaps included: 1, 2, 5 gives
        // 1 to 5 and five rows. The search starts from 0, so the upper end cannot be negative.
        std::int32_t largest = 0;
        for (int i = 0; i < enumeration->GetValueCount(); ++i)
            largest = std::max(largest, enumeration->GetValue(i)->Value);
        rows.emplace(enumeration->GetValue(0)->Value, largest);
    }
    if (rows) {
        // Both ends count as rows, so 1 to 8 gives 8. Fractions are cut off for the count, while
        // the Range below keeps the ends as read.
        const double count = std::trunc(rows->second) - std::trunc(rows->first) + 1;
        // The row count sizes every table of cells made from it.
        if (!(count >= 0 && count <= std::numeric_limits<std::int32_t>::max()))
            throw EXMLIOError(Format("\"%s\" Node has an unusable index range", {tableNode.GetPath()}));
        index->Range = std::make_unique<TRange>(rows->first, rows->second);
        type->RowCount = static_cast<int>(count);
    }
    type->IndexColumnCount = 1;
    // The type records names that ResolveTables later turns into columns. The name must be read
    // before the next line moves the index away.
    type->AddColumnName(index->ComponentName);
    FSpec.AddColumn(std::move(index));
    return {.Type = type, .Block = block};
}

// The table's own @indexType decides; otherwise the type is borrowed from the data item that
// @minIndexRef names. The specification owns the result.
TMibType* TXmlMibSpecReader::IndexType(const TXMLNode& table) const
{
    if (const TXMLNode* indexType = table.FindChild(QStringLiteral("@indexType"))) {
        TMibType* type = FSpec.FindMibType(indexType->GetText());
        if (!type)
            throw EXMLIOError(Format("IndexType \"%s\" is not found", {indexType->GetText()}));
        return type;
    }
    const TXMLNode* reference = table.FindChild(QStringLiteral("@minIndexRef"));
    if (!reference)
        throw EXMLIOError(Format("@indexType attribute not found on table %s", {AttributeText(table, "@id")}));
    const auto it = FDataItemIds.constFind(reference->GetText().toLower());
    if (it == FDataItemIds.constEnd())
        throw EXMLIOError(Format("@minIndexRef=\"%s\" but this dataitem is not found", {reference->GetText()}));
    const QString typeName = AttributeText(*FDataItems[*it].Node, "@type");
    TMibType* type = FSpec.FindMibType(typeName);
    if (!type)
        throw EXMLIOError(Format("@minIndexRef, indexType \"%s\" is not found", {typeName}));
    return type;
}

void TXmlMibSpecReader::MakeItem(const TXMLNode& data, int index, const QString& prefix, const QString& op, int dataId,
                                 const TCommandTable& table)
{
    // The definition found here supplies everything but the data id, position, prefix and
    // operation, which come from the command.
    const TDataItemEntry& entry = table.Columns ? FindColumn(*table.Columns, data) : FindDataItem(data);
    const TXMLNode& node = *entry.Node;
    const QString id = GetRequiredXmlNode(node, QStringLiteral("@id"))->GetText();
    // The item's own attribute wins over what a group passed down.
    const TXMLNode* own = node.FindChild(QStringLiteral("@community"));
    const TMibCommunity community = ParseCommunity(own ? own->GetText() : entry.InheritedCommunity);
    // For a command "Set-Config" and an item "Volume" this gives "rSetConfig-Volume" if the item
    // is real time and "cSetConfig-Volume" otherwise.
    const QString name = (community == TMibCommunity::mcRealTime ? QStringLiteral("r") : QStringLiteral("c")) + prefix
                         + QLatin1Char('-') + id;

    // Shared by plain items and columns, so that both take their properties from the node in the
    // same way.
    auto fill = [&](TMibObjectSpec& item) {
        item.Community = community;
        if (const TXMLNode* caption = node.FindChild(QStringLiteral("@caption")))
            item.SetCaption(caption->GetText());
        item.DataId = dataId;
        // Columns of a block command all get position 0; other items get their place in the
        // command.
        item.Position = table.Type && table.Block ? 0 : index;
        item.MibType = ItemType(node, SubtypeKind(FFormat, FSpec.MonitorType, node, id));
        item.TypeName = item.MibType->Name;
        // Only real-time items must state their access. The others count as read-write, which
        // leaves the command's operation to decide.
        const QString access = community == TMibCommunity::mcRealTime
                                   ? GetRequiredXmlNode(node, QStringLiteral("@access"))->GetText()
                                   : QStringLiteral("read-write");
        item.Access = ParseAccess(access, op);
        if (const TXMLNode* range = node.FindChild(QStringLiteral("Range"))) {
            // A bound that the file leaves out keeps the default of TRange.
            item.Range = std::make_unique<TRange>();
            if (const TXMLNode* minimum = range->FindChild(QStringLiteral("@min")))
                item.Range->Minimum = StrToFloatDot(minimum->GetText());
            if (const TXMLNode* maximum = range->FindChild(QStringLiteral("@max")))
                item.Range->Maximum = StrToFloatDot(maximum->GetText());
        }
        if (const TXMLNode* units = node.FindChild(QStringLiteral("Units"))) {
            QString value = GetRequiredXmlNode(*units, QStringLiteral("@value"))->GetText();
            // The file is read as 8-bit text, so a UTF-8 degree sign arrives as two characters.
            value.replace(AnsiToString(QByteArray("\xC2\xB0" "C")), QStringLiteral("degrees C"));
            item.SetUnits(value);
        }
        item.SetDescription(DescriptionText(node));
        if (const TXMLNode* precision = node.FindChild(QStringLiteral("Precision")))
            item.Precision = std::make_unique<TPrecision>(TPrecision{.Decimals = precision->GetValueAsInteger()});
    };

    // Called on the filled item before it is added, so an item that collides does not enter the
    // specification.
    auto refuseBuiltIn = [](const TMibObjectSpec& item) {
        if (const QString collision = TMibSpecCatalogue::BuiltInCollision(item); !collision.isEmpty())
            throw EXMLIOError(collision);
    };
    if (table.Type) {
        // A column is handed to RegisterColumn and not added as a component of its own; the table
        // lists it by name.
        auto column = TMibTableColumnSpec::Create(name, table.Type, entry.ObjectId);
        column->Block = table.Block;
        fill(*column);
        refuseBuiltIn(*column);
        table.Type->AddColumnName(name);
        RegisterColumn(std::move(column));
        return;
    }
    auto item = TMibObjectSpec::Create(name, entry.ObjectId);
    fill(*item);
    refuseBuiltIn(*item);
    // The specification takes ownership, and the configuration list holds the same object by plain
    // pointer.
    TMibComponentSpec* added = FSpec.AddComponent(std::move(item));
    if (IsConfiguration(community))
        FSpec.AddConfigurationComponent(added);
}

TMibType* TXmlMibSpecReader::ItemType(const TXMLNode& item, TMibDisplayKind subtype)
{
    const QString typeName = AttributeText(item, "@type");
    TMibType* type = FSpec.FindMibType(typeName);
    if (!type)
        throw EXMLIOError(Format("Type \"%s\" is not found", {typeName}));
    if (subtype == TMibDisplayKind::dkNone)
        return type;
    // The display kind is set on a copy, since other items may share the type and must not change
    // with this one.
    std::unique_ptr<TMibType> clone = type->Clone();
    // A table type has no clone.
    if (!clone)
        throw EXMLIOError(Format("Type \"%s\" cannot have a subtype", {typeName}));
    clone->DisplayKind = subtype;
    // The counter is raised first and keeps the names apart: at 4, a type "Text" yields
    // "Text-subtype-5". Each use of such an item makes another copy.
    ++FSpec.SubtypeCounter;
    clone->Name = Format("%s-subtype-%d", {type->Name, FSpec.SubtypeCounter});
    return FSpec.AddType(std::move(clone));
}

// A configuration column is represented in the configuration list by its table, which is entered
// once however many such columns it has.
void TXmlMibSpecReader::RegisterColumn(TMibSpecRef<TMibTableColumnSpec> column)
{
    TMibTableColumnSpec* added = FSpec.AddColumn(std::move(column));
    if (!IsConfiguration(added->Community))
        return;
    QString tableObjectId;
    // Dropping the last part of the column's object id gives that of its table.
    GetParentObjectId(added->ObjectId, tableObjectId);
    auto* table = dynamic_cast<TMibObjectSpec*>(FBranches.value(tableObjectId));
    if (!table)
        throw EXMLIOError(Format("Cannot find TableSpec for columnSpec \"%s\"", {added->ComponentName}));
    auto& configuration = FSpec.ConfigurationComponents();
    if (std::find(configuration.begin(), configuration.end(), table) == configuration.end())
        FSpec.AddConfigurationComponent(table);
    // The table ends up with the lowest community among its configuration columns, whatever order
    // they arrive in.
    if (static_cast<int>(added->Community) < static_cast<int>(table->Community))
        table->Community = added->Community;
}

void TXmlMibSpecReader::ResolveTables()
{
    for (int i = 0; i < FSpec.GetMibTypeCount(); ++i) {
        auto* table = dynamic_cast<TMibTableType*>(FSpec.GetMibType(i));
        if (!table)
            continue;
        // Columns were recorded by name while the commands were read, and only now become
        // pointers.
        table->ResolveColumns([this](const QString& name) { return FSpec.FindMibTableColumn(name); });
        table->AssignColumnCaptions();
        table->SortColumns([](const TMibTableColumnSpec* a, const TMibTableColumnSpec* b) { return CompareObjectIds(a, b); });
        if (table->Columns.empty())
            continue;
        // The search starts from real time and takes the lowest community in the table.
        TMibCommunity smallest = TMibCommunity::mcRealTime;
        for (const TMibTableColumnSpec* column : table->Columns)
            if (static_cast<int>(column->Community) < static_cast<int>(smallest))
                smallest = column->Community;
        // This relies on the sort above, which settles which column is first. The index column is
        // created as real time, so without this step it would stay so in a table of configuration
        // columns.
        table->Columns.front()->Community = smallest;
    }
}

}  // namespace ovd
