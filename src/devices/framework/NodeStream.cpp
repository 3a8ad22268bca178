// The part of a node record that every node shares, and the choice of the node class by the
// record's class ident.

#include "devices/framework/Node.h"

#include "core/Reader.h"
#include "core/Translations.h"
#include "core/Writer.h"
#include "devices/framework/NodeClasses.h"
#include "devices/framework/RpsOldRootNode.h"

#include <algorithm>

namespace ovd {
namespace {

const QString kNoBehaviourIdent = QStringLiteral("NABI");
const QString kBehaviourIdent = QStringLiteral("TRpsAlarmBehaviour");
// Node files before this version gave no node ids: every node read takes a new one.
constexpr int kFirstVersionWithNodeIds = 16;
// Node files before this version held no alarm behaviours: the root gets the default one.
constexpr int kFirstVersionWithBehaviours = 6;
// Device nodes of node files before this version are read by the old device-node reader.
constexpr int kFirstVersionWithDeviceNodes = 4;
// Map readers recurse per level: a file nested deeper than any real map tree is refused before it
// can exhaust the stack.
constexpr int kMaxTreeDepth = 1000;

int& NodeIdCounter()
{
    static int counter = 0;
    return counter;
}

// Null for "NABI".
std::unique_ptr<TRpsAlarmBehaviour> ReadAlarmBehaviour(TReader& reader, int version)
{
    const QString ident = reader.ReadIdent();
    if (ident == kNoBehaviourIdent)
        return nullptr;
    if (ident == kBehaviourIdent)
        return TRpsAlarmBehaviour::CreateFromStream(reader, version);
    throw EReadError(TranslateFormat(QStringLiteral("Unknown alarm behaviour '%s' in a node record."), {ident}));
}

[[noreturn]] void NoReader(const QString& classIdent)
{
    throw EStreamError(TranslateFormat(QStringLiteral("No reader for the node class '%s'."), {classIdent}));
}

}  // namespace

int TNode::NewNodeId()
{
    return ++NodeIdCounter();
}

int TNode::GetNodeIdCounter()
{
    return NodeIdCounter();
}

void TNode::SetNodeIdCounter(int value)
{
    NodeIdCounter() = value;
}

void TNode::WriteToStream(TWriter& writer) const
{
    writer.WriteInteger(NodeId);
    if (AlarmBehaviour)
        AlarmBehaviour->WriteToStream(writer);
    else
        writer.WriteIdent(kNoBehaviourIdent);
}

void TNode::ReadFromStream(TReader& reader, int version)
{
    if (version < kFirstVersionWithNodeIds) {
        NodeId = NewNodeId();
    } else {
        NodeId = reader.ReadInteger();
        NodeIdCounter() = std::max(NodeIdCounter(), NodeId);
    }
    if (version >= kFirstVersionWithBehaviours)
        AlarmBehaviour = ReadAlarmBehaviour(reader, version);
}

void TNode::SkipAlarmBehaviour(TReader& reader, int version)
{
    if (version >= kFirstVersionWithBehaviours)
        ReadAlarmBehaviour(reader, version);
}

std::unique_ptr<TNode> TNode::CreateFromStream(TReader& reader, TNode* parent, int version, const QString& className)
{
    int depth = 0;
    for (const TNode* node = parent; node; node = node->GetParent()) {
        if (++depth >= kMaxTreeDepth)
            throw EReadError(TranslateText(QStringLiteral("The node tree is nested too deeply.")));
    }
    std::unique_ptr<TNode> node;
    if (const TNodeReader read = FindNodeReader(className)) {
        node = read(reader, parent, version);
    } else if (className == kMapNodeIdent || className == kPontalNodeIdent || className == kPontalChildNodeIdent) {
        NoReader(className);
    } else if (version < kFirstVersionWithDeviceNodes) {
        node = TRpsOldRootNode::CreateFromStream(reader, parent);
    } else if (const TNodeReader readDevice = GetDeviceNodeReader()) {
        // A device without a node class leaves no node; its record has been read.
        node = readDevice(reader, parent, version);
        if (!node && parent)
            return nullptr;
    } else {
        NoReader(className);
    }
    if (!node)
        NoReader(className);
    // The tree root always defines the behaviour that everything below inherits.
    if (version < kFirstVersionWithBehaviours && !parent)
        node->AlarmBehaviour = TRpsAlarmBehaviour::Create();
    return node;
}

}  // namespace ovd
