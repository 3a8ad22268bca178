#pragma once
// A Pontal in the browser tree: a map-like node whose page shows hot spots for its member devices
// and its channel groups. Its children are first one group node per channel group of the Pontal,
// in the order of its groups, then the device nodes of its members; placing a device node under it
// makes the device a member. The group nodes follow the Pontal's groups, carry the alarms of their
// group and take a user group's new name everywhere.

#include "app/model/MapModel.h"
#include "devices/framework/Rps.h"

#include <vector>

namespace ovd {

class TPontalChildNode;
class TPontalRps;

// A page showing a Pontal node: it hears when the node's hot spots came, went or moved.
class IPontalNodePage {
public:
    virtual ~IPontalNodePage() = default;
    virtual void HotSpotsChanged() = 0;
};

class TPontalNode : public THotSpotNode, public IRpsObserver {
public:
    static inline const QString kBitmapName = QStringLiteral("DEFAULTPONTALBITMAP");
    static inline const QString kDefaultCaption = QStringLiteral("Pontal Hotspot");
    // The first node-file version whose Pontal records keep the RPS id as an Integer and whose
    // missing group hot spots are reported.
    static constexpr int kFirstVersionWithIntegerIds = 15;

    // Observes the Pontal; parent does not take the node yet.
    TPontalNode(const QString& caption, TPontalRps& pontal, TNode* parent);
    ~TPontalNode() override;

    // A Pontal the user placed on parent: its device, its rows and value table, its record in the
    // map edit.
    static std::unique_ptr<TNode> CreateNew(const QString& name, THotSpotNode& parent);
    // The record after its class ident. Raises EStreamError descendants.
    static std::unique_ptr<TNode> CreateInstanceFromStream(TReader& reader, TNode* parent, int version);

    // Null once the Pontal is gone.
    TPontalRps* GetPontal() const { return FPontal; }
    int GetGroupNodeCount() const { return static_cast<int>(FGroupNodes.size()); }
    TPontalChildNode* GetGroupNode(int index) const { return FGroupNodes.at(std::size_t(index)); }
    TPontalChildNode* FindGroupNode(int groupNumber) const;

    // A group node for every group of the Pontal and none for a group it lost; new hot spots placed.
    void SyncGroupNodes();
    void AddGroupHotSpot(TPontalChildNode& groupNode);
    void PlaceNewHotSpots();

    void AddPage(IPontalNodePage& page);
    void RemovePage(IPontalNodePage& page);

    void SetCaption(const QString& name) override;
    void CreateForm(QWidget* owner, QWidget* panel, bool editMode) override;
    void ParentChanged() override;
    void AddChild(std::unique_ptr<TNode> node, int index = -1) override;
    std::unique_ptr<TNode> RemoveChild(TNode& node) override;
    void AddRpsIds(TIntList& list) const override;
    void WriteToStream(TWriter& writer) const override;
    bool CanAcceptChild(const TNode& node, int index) const override;
    QString GetBitmapName() const override { return kBitmapName; }
    QString GetDefaultCaption() const override { return kDefaultCaption; }
    void Delete() override;
    bool CanContainClass(const TNode& node) const override;
    QString NodeClassName() const override;
    void DeleteChildNode(TNode& node) override;
    std::unique_ptr<TNode> RemoveChildNode(TNode& node, std::unique_ptr<TMapHotSpotDef>& hotSpot) override;

    void RpsMessage(TMessage& message) override;

private:
    void StopObserving();
    void RemoveMemberOf(TNode& node);
    void PagesChanged();
    int IndexOfGroupNode(const TNode& node) const;

    TPontalRps* FPontal = nullptr;
    // The same nodes stand at the front of the children, in this order.
    std::vector<TPontalChildNode*> FGroupNodes;
    std::vector<IPontalNodePage*> FPages;
};

// One channel group of a Pontal in the tree.
class TPontalChildNode : public TNode, public IRpsObserver {
public:
    // Observes the Pontal (when there is one); parent does not take the node yet.
    TPontalChildNode(int groupNumber, TPontalRps* pontal, TNode* parent);
    ~TPontalChildNode() override;

    // The record after its class ident; parent is the Pontal node being read.
    static std::unique_ptr<TNode> CreateInstanceFromStream(TReader& reader, TNode* parent, int version);
    // A copied group node makes no node of its own: its hot-spot settings travel with its Pontal.
    static std::unique_ptr<TNode> CreateFromCopy(const TCopiedNodeContainer& container, TNode& parent);

    int GetGroupNumber() const { return GroupNumber; }
    TPontalRps* GetPontal() const { return FPontal; }
    // The caption becomes the group's name in the group-name list (without writing the database).
    void ApplyGroupName();

    QString GetDisplayCaption() const override;
    void SetCaption(const QString& name) override;
    bool CanRename() const override;
    bool IsNotGroupNode() const override { return false; }
    bool CanDelete() const override { return false; }
    bool ValidateCaption(const QString& name, QString& errorText) const override;
    void CreateForm(QWidget* owner, QWidget* panel, bool editMode) override;
    void UpdateAlarmState() override;
    void AddRpsIds(TIntList& list) const override;
    void WriteToStream(TWriter& writer) const override;
    std::unique_ptr<TCopiedNodeContainer> CreateCopy() const override;
    QString GetBitmapName() const override { return {}; }
    QString GetDefaultCaption() const override { return {}; }
    void Delete() override;
    bool IsMapNode() const override { return true; }

    void RpsMessage(TMessage& message) override;

private:
    const int GroupNumber;
    TPontalRps* FPontal = nullptr;
    bool FApplyingGroupName = false;
};

// The Pontal node class for the map editor's "Pontal" tool and the "&Pontal Hotspot" item, the
// readers of both nodes, the paste of copied group nodes and what the browser asks of Pontal nodes.
void RegisterPontalNode();

}  // namespace ovd
