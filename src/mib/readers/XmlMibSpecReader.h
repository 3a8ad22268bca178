#pragma once
// Builds an interface specification from an interface file in XML (".xml") or binary XML form:
// the DataItems section declares the tree and each item's attributes, and every command of the
// Protocols section creates the items it names.

#include "mib/MibSpec.h"
#include "xml/XMLNode.h"

#include <QHash>
#include <QStringList>
#include <map>
#include <vector>

namespace ovd {

class TMibTableType;

// Raises EXMLIOError unless the node's name equals name, ignoring case.
void CheckXmlNodeName(const TXMLNode& node, const QString& name);
// The first child named exactly name; EXMLIOError when there is none.
TXMLNode* GetRequiredXmlNode(const TXMLNode& node, const QString& name);
[[noreturn]] void RaiseRuleProcessingError(const QString& message);
// The name without everything up to and including its first "-".
QString StripRulePrefix(const QString& name);
// The lines of an 8-bit text file.
QStringList ReadInterfaceTextLines(const QString& path);
// The object id of the DataItems element of a model's interface; its children number on from it.
QString InterfaceRootObjectId(TMonitorType monitorType);

class TXmlMibSpecReader {
public:
    // Any fault raises; the specification is then partly built and must be dropped.
    static void Read(TIMibSpec& spec, const QString& path);

private:
    // A DataItem element as the DataItems walk found it.
    struct TDataItemEntry {
        const TXMLNode* Node = nullptr;
        QString ObjectId;
        // Passed down by a format 8 group; empty when none.
        QString InheritedCommunity;
    };

    // A Table element and its DataItems by lower-cased id (the first of two equal ids wins).
    struct TTableEntry {
        const TXMLNode* Node = nullptr;
        QHash<QString, size_t> Columns;
    };

    // The table a command's items become columns of; with Columns, its items are found among
    // that table's own.
    struct TCommandTable {
        TMibTableType* Type = nullptr;
        bool Block = false;
        const TTableEntry* Columns = nullptr;
    };

    explicit TXmlMibSpecReader(TIMibSpec& spec) : FSpec(spec) {}

    void ReadRoot(const TXMLNode& root);
    void ReadTypes(const TXMLNode& types);
    void AddType(const TXMLNode& definition);
    void ReadDataItems(const TXMLNode& dataItems);
    void WalkChildren(const TXMLNode& parent, const QString& parentObjectId, const QString& community);
    // Every DataItem gets an entry; the id map keeps the first of each id.
    size_t RememberDataItem(const TXMLNode& item, const QString& objectId, const QString& community);
    void ReadProtocols(const TXMLNode& protocols);
    void ReadCommand(const TXMLNode& command, int base);
    const TDataItemEntry& FindDataItem(const TXMLNode& data) const;
    const TDataItemEntry& FindColumn(const TTableEntry& table, const TXMLNode& data) const;
    TCommandTable FindOrMakeTable(const TXMLNode& tableNode, bool block);
    TMibType* IndexType(const TXMLNode& table) const;
    void MakeItem(const TXMLNode& data, int index, const QString& prefix, const QString& op, int dataId,
                  const TCommandTable& table);
    TMibType* ItemType(const TXMLNode& item, TMibDisplayKind subtype);
    void RegisterColumn(TMibSpecRef<TMibTableColumnSpec> column);
    void ResolveTables();
    void ReadRules(const TXMLNode& rules);
    void CollectConfiguration();
    void DropDuplicateConfigurationItems();

    TIMibSpec& FSpec;
    int FFormat = 0;
    std::vector<TDataItemEntry> FDataItems;
    // Lower-cased DataItem id to its entry; the first of two equal ids wins.
    QHash<QString, size_t> FDataItemIds;
    std::map<const TXMLNode*, QString> FTableObjectIds;
    // Tables by lower-cased id; the first of two equal ids wins.
    QHash<QString, TTableEntry> FTables;
    // The root, groups and table items by object id.
    QHash<QString, TMibComponentSpec*> FBranches;
};

}  // namespace ovd
