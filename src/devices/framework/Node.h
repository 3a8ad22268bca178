#pragma once
// The base of every node of the browser tree: map levels with their hot spots, Pontal group nodes,
// device nodes and their page nodes. It holds what every node has (id, caption, parent and
// children, the alarm state the tree shows, the node's own alarm behaviour or none), builds paths
// and display captions, validates new names, keeps the tree control in step with the model, finds
// free names for pasted copies, and streams the part of a node's record that all nodes share.
// A node owns its children.

#include "devices/framework/RpsAlarmBehaviour.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class QWidget;

namespace ovd {

class ITreeItems;
class THotSpotDef;
class TCopiedNodeContainer;
class TIntList;
class TReader;
class TRps;
class TTreeItem;
class TWriter;

// Tree images, in the order of the browser's image list.
constexpr std::uint8_t kImageDeviceKind = 2;
// Image kinds below this one have a variant for a node with its own alarm behaviour.
constexpr std::uint8_t kFirstImageWithoutBehaviourVariant = 4;
constexpr std::uint8_t kImageOwnBehaviourOffset = 13;
constexpr std::uint8_t kImageOwnPollingRates = 17;
constexpr std::uint8_t kImageOwnBehaviourAndPollingRates = 18;

class TNode {
public:
    // The node is not added to parent's children: the caller does that with AddChild.
    explicit TNode(TNode* parent = nullptr);
    virtual ~TNode();
    TNode(const TNode&) = delete;
    TNode& operator=(const TNode&) = delete;

    // The node class of a record whose class ident the caller has read, under parent (null for the
    // root). Raises EStreamError descendants, ENodeListRpsListMismatch for an old device node of
    // another model than the RPS list's. Null for a device record below the root that leaves no
    // node (its model has none).
    static std::unique_ptr<TNode> CreateFromStream(TReader& reader, TNode* parent, int version,
                                                   const QString& className);
    // Reads past the alarm-behaviour part of a node record.
    static void SkipAlarmBehaviour(TReader& reader, int version);
    // The node-id counter plus one, which becomes the counter.
    static int NewNodeId();
    static int GetNodeIdCounter();
    // Tests and a reload of the tree.
    static void SetNodeIdCounter(int value);

    virtual QString GetDisplayCaption() const;
    virtual QString GetTranslatedCaption() const;
    virtual std::uint8_t GetImageIndex() const;
    // -1: no overlay.
    virtual int GetOverlayIndex() const { return -1; }
    virtual void SetCaption(const QString& name);
    virtual bool CanRename() const { return true; }
    virtual bool IsNotGroupNode() const { return true; }
    virtual bool CanDelete() const;
    // Never raises; errorText is translated.
    virtual bool ValidateCaption(const QString& name, QString& errorText) const;
    // The page that shows the node.
    virtual void CreateForm(QWidget* owner, QWidget* panel, bool editMode) = 0;
    virtual void UpdateAlarmState();
    virtual void ParentChanged();
    // index -1 appends.
    virtual void AddChild(std::unique_ptr<TNode> node, int index = -1);
    // Hands the child back to the caller; null when node is not a child.
    virtual std::unique_ptr<TNode> RemoveChild(TNode& node);
    virtual void AddRpsIds(TIntList& list) const = 0;
    // Subclasses write their class ident and own fields first.
    virtual void WriteToStream(TWriter& writer) const;
    virtual void ReadFromStream(TReader& reader, int version);
    virtual bool CanAcceptChild(const TNode& node, int index) const;
    // The copy of the node for the clipboard.
    virtual std::unique_ptr<TCopiedNodeContainer> CreateCopy() const = 0;
    virtual QString GetBitmapName() const = 0;
    // The untranslated default caption of new nodes of the class.
    virtual QString GetDefaultCaption() const = 0;
    // The user deletes the node (its device, its data).
    virtual void Delete() = 0;

    // Map nodes (hot-spot nodes and their descendants) answer True and find their hot spots.
    virtual bool IsMapNode() const { return false; }
    virtual THotSpotDef* FindHotSpotDef(const QString& name) const;
    // Device root nodes answer their device.
    virtual const TRps* GetNodeRps() const { return nullptr; }

    // Names and paths: "\" before each caption from the root down.
    QString GetPath() const;
    QString GetDisplayPath() const;
    TNode* FindChild(const QString& caption, bool byDisplayCaption = false) const;
    bool IsChildNameFree(const QString& name) const;
    QString GetUniqueChildName(const QString& name) const;
    // A node under this one made from a copied item by its kind; null for other kinds.
    std::unique_ptr<TNode> PasteNode(const TCopiedNodeContainer& container);

    // Alarm behaviour: the node's own or the nearest ancestor's.
    bool HasOwnAlarmBehaviour() const { return AlarmBehaviour != nullptr; }
    TRpsAlarmBehaviour* GetEffectiveAlarmBehaviour() const;
    QString GetAlarmBehaviourOwnerCaption() const;
    std::unique_ptr<TRpsAlarmBehaviourProperties> GetAlarmBehaviourProperties() const;
    void SetAlarmBehaviourProperties(const TRpsAlarmBehaviourProperties& props);
    void CopyParentAlarmBehaviour();
    void RemoveOwnAlarmBehaviour();
    bool HasDescendantWithOwnAlarmBehaviour() const;
    void RemoveDescendantAlarmBehaviours();
    void NotifyImageChanged();
    // A device root node whose device does not use the default polling rates.
    bool HasOwnPollingRates() const;

    // The tree control.
    void AddTreeItems(ITreeItems& items, TTreeItem* parentItem);
    void AddTreeItemUnderParent(ITreeItems& items);
    void InsertTreeItem(ITreeItems& items);
    TTreeItem* FindNextSiblingItem(const ITreeItems& items) const;
    // The child index at each level from the root's children down to this node.
    QList<int> GetTreePosition() const;
    TTreeItem* FindTreeItem(const ITreeItems& items) const;
    void DeleteTreeItem(ITreeItems& items);

    TNode* GetParent() const { return FParent; }
    int GetChildCount() const { return static_cast<int>(FChildren.size()); }
    TNode* GetChild(int index) const;
    int IndexOfChild(const TNode& node) const;

    int NodeId = 0;
    // As stored: untranslated.
    QString Caption;
    // The highest alarm state in the subtree; 0 none.
    std::uint8_t AlarmState = 0;
    // The class's base tree image.
    std::uint8_t ImageKind = 0;
    // Null: inherited from the parent.
    std::unique_ptr<TRpsAlarmBehaviour> AlarmBehaviour;

private:
    TTreeItem* AddItem(ITreeItems& items, TTreeItem* parentItem, TTreeItem* before);

    TNode* FParent;
    std::vector<std::unique_ptr<TNode>> FChildren;
};

}  // namespace ovd
