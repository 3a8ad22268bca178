/*
 * Lets a test build a small node tree, write it to a stream and read it back through readers kept
 * in the framework's registries. RegisterTestNodeClasses has to run before any reading, since
 * nested children are created through those registries from the identifier in front of each. A
 * writer puts that identifier first and the matching Read starts after it, so the two must keep
 * the same order of fields. Device nodes store just an id, so their device has to be in the RPS
 * list before the stream is read. The recording tree takes the place of the current node tree
 * while it lives and collects what the nodes report.
 */
#pragma once
// Small node classes for the node-base tests and the node-stream fuzz target: an alarm behaviour
// with one setting, a map with hot spots that streams its children, a device node of a listed
// device, a page node, and a node list that records the notices the nodes send it.

#include "core/IntList.h"
#include "core/Reader.h"
#include "core/Writer.h"
#include "devices/framework/Node.h"
#include "devices/framework/NodeClasses.h"
#include "devices/framework/NodeTreeServices.h"
#include "devices/framework/RpsAlarmBehaviour.h"
#include "devices/framework/RpsList.h"

#include <QStringList>
#include <memory>
#include <vector>

namespace ovd::test {

class TTestBehaviour : public TRpsAlarmBehaviour {
public:
    explicit TTestBehaviour(QString sound = QStringLiteral("default.wav")) : Sound(std::move(sound)) {}
    std::unique_ptr<TRpsAlarmBehaviour> Clone() const override { return std::make_unique<TTestBehaviour>(Sound); }
    void WriteToStream(TWriter& writer) const override
    {
        // The identifier is the base class's name, not this one's. Whoever reads the stream takes
        // it off first, so the registered reader finds the sound as its next value.
        writer.WriteIdent(QStringLiteral("TRpsAlarmBehaviour"));
        writer.WriteString(Sound);
    }
    QString Sound;
};

inline QString SoundOf(const TRpsAlarmBehaviour* behaviour)
{
    const auto* test = dynamic_cast<const TTestBehaviour*>(behaviour);
    return test ? test->Sound : QStringLiteral("<none>");
}

// What every test node answers alike.
class TTestNode : public TNode {
public:
    explicit TTestNode(const QString& caption, TNode* parent = nullptr) : TNode(parent) { Caption = caption; }
    void CreateForm(QWidget*, QWidget*, bool) override {}
    void AddRpsIds(TIntList& list) const override
    {
        // A plain node has no id of its own and passes the call down. TTestDeviceNode overrides
        // this with its own id and does not descend, so nodes below a device add nothing.
        for (int i = 0; i < GetChildCount(); ++i)
            GetChild(i)->AddRpsIds(list);
    }
    // The container gets the map kind whatever the class, as neither the device node nor the page
    // node overrides this.
    std::unique_ptr<TCopiedNodeContainer> CreateCopy() const override { return std::make_unique<TCopiedNodeContainer>(cnkMapNode, Caption); }
    QString GetBitmapName() const override { return {}; }
    QString GetDefaultCaption() const override { return QStringLiteral("Node"); }
    void Delete() override {}
};

// A map node that counts the alarm-state updates its children pass up.
class TCountingMap : public TTestNode {
public:
    using TTestNode::TTestNode;
    void UpdateAlarmState() override { ++Updates; }
    int Updates = 0;
};

class TTestMapNode : public TTestNode {
public:
    using TTestNode::TTestNode;

    bool IsMapNode() const override { return true; }
    bool CanAcceptChild(const TNode&, int) const override { return true; }
    QString GetDefaultCaption() const override { return QStringLiteral("Map"); }
    THotSpotDef* FindHotSpotDef(const QString& name) const override
    {
        // The first hot spot of that name wins, as AddHotSpot accepts duplicates. The map keeps
        // ownership, and the pointer stays good when the vector grows because each definition is
        // allocated by itself.
        for (const auto& hotSpot : HotSpots) {
            if (hotSpot->Name == name)
                return hotSpot.get();
        }
        return nullptr;
    }
    // Adds the child with its hot spot.
    template <typename Node>
    Node& Add(std::unique_ptr<Node> node)
    {
        // Taken before the move below empties the pointer; the caption and the result are both
        // reached through it.
        Node& added = *node;
        AddHotSpot(added.Caption);
        AddChild(std::move(node));
        return added;
    }
    void AddHotSpot(const QString& name)
    {
        HotSpots.push_back(std::make_unique<THotSpotDef>());
        HotSpots.back()->Name = name;
    }

    void WriteToStream(TWriter& writer) const override
    {
        // Order in the stream: identifier, caption, list of hot spot names, the base node's part,
        // list of children. Read must follow any change made here.
        writer.WriteIdent(kMapNodeIdent);
        writer.WriteString(Caption);
        writer.WriteListBegin();
        for (const auto& hotSpot : HotSpots)
            writer.WriteString(hotSpot->Name);
        writer.WriteListEnd();
        TNode::WriteToStream(writer);
        writer.WriteListBegin();
        for (int i = 0; i < GetChildCount(); ++i)
            GetChild(i)->WriteToStream(writer);
        writer.WriteListEnd();
    }
    static std::unique_ptr<TNode> Read(TReader& reader, TNode* parent, int version)
    {
        auto map = std::make_unique<TTestMapNode>(reader.ReadString(), parent);
        reader.ReadListBegin();
        while (!reader.EndOfList())
            map->AddHotSpot(reader.ReadString());
        reader.ReadListEnd();
        // The base part lies between the two lists, so it has to be read after the first is closed
        // and before the second is opened.
        map->ReadFromStream(reader, version);
        reader.ReadListBegin();
        while (!reader.EndOfList()) {
            // The identifier is taken here because it selects the reader. For a device child
            // written as TRpsNode, caption, 7, this line takes TRpsNode and TTestDeviceNode::Read
            // the caption and the 7.
            const QString ident = reader.ReadIdent();
            // AddChild and not Add: the hot spot names came from their own list, and Add would
            // enter each child's name a second time.
            map->AddChild(TNode::CreateFromStream(reader, map.get(), version, ident));
        }
        reader.ReadListEnd();
        return map;
    }

    std::vector<std::unique_ptr<THotSpotDef>> HotSpots;
};

// A page of a device: fixed, translated caption.
class TTestPageNode : public TTestNode {
public:
    using TTestNode::TTestNode;
    bool CanRename() const override { return false; }
};

class TTestDeviceNode : public TTestNode {
public:
    TTestDeviceNode(const QString& caption, TRps& rps, TNode* parent = nullptr) : TTestNode(caption, parent), Rps(&rps)
    {
        ImageKind = kImageDeviceKind;
    }
    const TRps* GetNodeRps() const override { return Rps; }
    QString GetDefaultCaption() const override { return QStringLiteral("RPS"); }
    void AddRpsIds(TIntList& list) const override { list.Add(Rps->RpsId); }

    void WriteToStream(TWriter& writer) const override
    {
        writer.WriteIdent(QStringLiteral("TRpsNode"));
        writer.WriteString(Caption);
        writer.WriteInteger(Rps->RpsId);
        TNode::WriteToStream(writer);
    }
    static std::unique_ptr<TNode> Read(TReader& reader, TNode* parent, int version)
    {
        const QString caption = reader.ReadString();
        const int rpsId = reader.ReadInteger();
        // The node keeps a plain pointer to the listed device, so an id that is not in the list
        // ends the read with an exception instead of giving a node without a device.
        TRps* rps = GetRpsList().FindRps(rpsId);
        if (!rps)
            throw EReadError(QStringLiteral("No RPS %1").arg(rpsId));
        auto node = std::make_unique<TTestDeviceNode>(caption, *rps, parent);
        node->ReadFromStream(reader, version);
        return node;
    }

    TRps* Rps;
};

// The behaviour, both node readers, the Fyrna node of old files and the map-node paste.
inline void RegisterTestNodeClasses()
{
    ResetNodeClasses();
    RegisterRpsAlarmBehaviourClass({[] { return std::make_unique<TTestBehaviour>(); },
                                    [](TReader& reader, int) { return std::make_unique<TTestBehaviour>(reader.ReadString()); }});
    RegisterNodeReader(kMapNodeIdent, &TTestMapNode::Read);
    RegisterDeviceNodeReader(&TTestDeviceNode::Read);
    RegisterFyrnaNodeClass([](const QString& name, TRps& rps, TNode* parent) {
        return std::make_unique<TTestDeviceNode>(name, rps, parent);
    });
    RegisterPasteConstructor(cnkMapNode, [](const TCopiedNodeContainer& container, TNode& parent) {
        return std::make_unique<TTestMapNode>(container.ClassName, &parent);
    });
}

inline void UnregisterTestNodeClasses()
{
    // The behaviour class is cleared by a call of its own, with an empty entry in place of the two
    // functions.
    ResetNodeClasses();
    RegisterRpsAlarmBehaviourClass({});
}

// Registered while it lives; finds by path as the shell's node list does.
class TRecordingNodeTree : public INodeTree {
public:
    // SetNodeTree returns the tree registered until now, which the destructor puts back. Nested
    // recorders must therefore end in reverse order.
    TRecordingNodeTree() : FPrevious(SetNodeTree(this)) {}
    ~TRecordingNodeTree() override { SetNodeTree(FPrevious); }
    TRecordingNodeTree(const TRecordingNodeTree&) = delete;
    TRecordingNodeTree& operator=(const TRecordingNodeTree&) = delete;

    TNode* FindNodeByPath(const QString& path) override
    {
        if (!Root)
            return nullptr;
        QStringList parts = path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
        if (parts.isEmpty() || parts.takeFirst() != Root->Caption)
            return nullptr;
        TNode* node = Root;
        for (const QString& part : parts) {
            // A part without a matching child is passed over and the search goes on from the same
            // node, so the result is the last node matched, at least the root.
            if (TNode* child = node->FindChild(part))
                node = child;
        }
        return node;
    }
    // One entry for each notice, in order and with repeats. The pointers are not owned and must
    // not be followed once the node is gone.
    void NodeChanged(TNode& node) override { Changed.push_back(&node); }
    void NodeImageChanged(TNode& node) override { ImageChanged.push_back(&node); }
    bool LoadedCleanly() const override { return Clean; }

    TNode* Root = nullptr;
    bool Clean = true;
    std::vector<TNode*> Changed;
    std::vector<TNode*> ImageChanged;

private:
    INodeTree* FPrevious;
};

}  // namespace ovd::test
