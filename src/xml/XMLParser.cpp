/*
 * Stores a tree of nodes as a flat binary stream and rebuilds the tree from it. Saving lists the
 * nodes in pre-order, gathers their names and values in a dictionary, and writes a header, the
 * string table and then fixed-size records that refer to the table by index. Loading reads the
 * parts in the same order and recovers the hierarchy from the record levels alone, so the order of
 * the records is part of the format. Saving and loading must change together.
 */
#include "xml/XMLParser.h"

#include "core/EncryptedReader.h"
#include "core/EncryptedWriter.h"
#include "core/Filer.h"
#include "core/Format.h"
#include "xml/XMLDictionary.h"

#include <QIODevice>
#include <cstdint>
#include <vector>

namespace ovd {

namespace {

// A record holds its level in one byte and its string positions in two each.
constexpr int kMaxBinLevel = 255;
// Positions run from 0 to 65535, so a count of exactly 65536 still fits two bytes.
constexpr int kMaxBinStrings = 65536;
constexpr int kRecordSize = 5;

struct TPlacedNode {
    const TXMLNode* Node;
    int Level;
};

// A node is listed before its children, and these keep their order; the loader depends on both to
// find each parent. The list holds plain pointers, valid only while the tree stays unchanged.
void CollectNodes(const TXMLNode& node, int level, std::vector<TPlacedNode>& nodes)
{
    nodes.push_back({&node, level});
    for (int i = 0; i < node.Count(); ++i)
        CollectNodes(*node.GetChild(i), level + 1, nodes);
}

// The root's name and the version of the form; the root's own value (a parsed document's text)
// has no place in it.
QString Header(const TXMLNode& node)
{
    return node.Name() + QLatin1Char(' ') + QLatin1String(kXMLVersion);
}

[[noreturn]] void BadFile(const char* fmt, const FormatArgs& args)
{
    throw EXMLIOError(Format(QStringLiteral("Incorrect XML Bin file: ") + QLatin1String(fmt), args));
}

}  // namespace

TXMLParser::TXMLParser()
{
    SetName(QStringLiteral("XML"));
    SetValue(QLatin1String(kXMLVersion));
}

void TXMLParser::SaveToBinStream(QIODevice& stream) const
{
    std::vector<TPlacedNode> nodes;
    CollectNodes(*this, 0, nodes);
    TDictionary dictionary;
    for (const TPlacedNode& placed : nodes) {
        if (placed.Level > kMaxBinLevel)
            throw EXMLIOError(Format("Cannot save XML in Binary format: Node %s level is too high: %d "
                                     "(Change TLevel type and XMLVersion const in XMLParser unit).",
                                     {placed.Node->Name(), placed.Level}));
        // The root is collected too, so its name and value go into the table and it gets record 0,
        // which the loader passes over.
        dictionary.Add(placed.Node->Name());
        dictionary.Add(placed.Node->Value());
    }
    if (dictionary.Count() > kMaxBinStrings)
        throw EXMLIOError(Format("Cannot save XML in Binary format: Dictionary is too big: %d "
                                 "(Change TStrId type and XMLVersion const in XMLParser unit).",
                                 {dictionary.Count()}));

    QByteArray records;
    records.reserve(static_cast<qsizetype>(nodes.size()) * kRecordSize);
    for (const TPlacedNode& placed : nodes) {
        const int name = dictionary.Find(placed.Node->Name());
        const int value = dictionary.Find(placed.Node->Value());
        // Both positions are split low byte first: 300 becomes 2C 01, and stringAt joins them
        // again as 0x2C | 0x01 << 8.
        const char record[kRecordSize] = {static_cast<char>(placed.Level), static_cast<char>(name & 0xFF),
                                          static_cast<char>(name >> 8), static_cast<char>(value & 0xFF),
                                          static_cast<char>(value >> 8)};
        records.append(record, kRecordSize);
    }

    TEncryptedWriter writer(stream);
    // The qualified call takes the base class's WriteString instead of the encrypted writer's own,
    // so the loader has to read the header through TReader as well.
    writer.TWriter::WriteString(Header(*this));
    writer.WriteInteger(dictionary.Count());
    for (int i = 0; i < dictionary.Count(); ++i)
        writer.WriteString(dictionary.Get(i));
    writer.WriteInteger(static_cast<std::int32_t>(nodes.size()));
    writer.Write(records);
}

void TXMLParser::LoadFromBinStream(QIODevice& stream)
{
    try {
        TEncryptedReader reader(stream);
        const QString header = reader.TReader::ReadString();
        // The expected text is built from this node's current name: a newly made root accepts only
        // "XML v1.03".
        if (header != Header(*this))
            throw EXMLIOError(Format("Incorrect XML Bin file version: \"%s\".  Expected: \"%s\"", {header, Header(*this)}));
        const std::int32_t stringCount = reader.ReadInteger();
        if (stringCount < 0 || stringCount > kMaxBinStrings)
            BadFile("%d strings, at most %d are allowed.", {stringCount, kMaxBinStrings});
        std::vector<QString> strings;
        strings.reserve(static_cast<size_t>(stringCount));
        for (int i = 0; i < stringCount; ++i)
            strings.push_back(reader.ReadString());
        const std::int32_t nodeCount = reader.ReadInteger();
        if (nodeCount < 0)
            BadFile("%d nodes.", {nodeCount});
        // Widened before the multiplication, since a large stored count times 5 does not fit 32
        // bits.
        const QByteArray records = reader.ReadBytes(static_cast<qint64>(nodeCount) * kRecordSize);
        auto stringAt = [&](int node, int offset) -> const QString& {
            const auto* p = reinterpret_cast<const unsigned char*>(records.constData()) + node * kRecordSize + offset;
            const int index = p[0] | p[1] << 8;
            if (index >= stringCount)
                BadFile("node %d refers to string %d of %d.", {node, index, stringCount});
            return strings[static_cast<size_t>(index)];
        };

        // Each record lies at most one level below the one before it, and below the root.
        TXMLNode* parent = this;
        int level = 0;
        for (int i = 1; i < nodeCount; ++i) {
            const int nodeLevel = static_cast<unsigned char>(records[i * kRecordSize]);
            if (nodeLevel < 1 || nodeLevel > level + 1)
                BadFile("node %d has level %d after level %d.", {i, nodeLevel, level});
            // Climbs until parent lies one level above the new node. After a node of level 3, a
            // record of level 1 takes three steps and ends at the root; a record one level deeper
            // takes none. The lower limit of 1 checked above keeps the climb from passing this
            // node.
            for (; level >= nodeLevel; --level)
                parent = parent->Parent();
            TXMLNode* node = CreateNamed(parent, stringAt(i, 1));
            node->SetValue(stringAt(i, 3));
            parent = node;
            level = nodeLevel;
        }
    } catch (const EStreamError& e) {
        // A stream failure reaches the caller as the same exception type as bad content.
        throw EXMLIOError(e.Text());
    }
}

}  // namespace ovd
