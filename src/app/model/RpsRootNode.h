#pragma once
// Device nodes of the browser tree: the root node that binds the tree to a device (observes it,
// carries its name and location to the database, deletes it, reads and writes its record of the
// node-tree file), and the page nodes that each model builds under it.

#include "app/model/MapModel.h"
#include "devices/framework/Node.h"
#include "devices/framework/Rps.h"

#include <functional>
#include <memory>

namespace ovd {

struct TDeviceNodeClass;
class IRpsTableUpdates;

struct TRpsNodeProperties : TNodeProperties {
    QString Name;
    std::unique_ptr<TRpsProperties> RpsProperties;
};

// The window shown while a device reached over a dial-up modem is deleted (hanging up takes time);
// the windows library registers it, without one nothing shows.
class IDeviceDeleteWindow {
public:
    virtual ~IDeviceDeleteWindow() = default;
    // Returns at once; the main window is disabled until Close.
    virtual void Show(const QString& text, const QString& caption) = 0;
    virtual void Close() = 0;
};
IDeviceDeleteWindow* SetDeviceDeleteWindow(IDeviceDeleteWindow* window);

class TRpsNode;
// The page form of a node (the windows library's page classes).
using TPageFormClass = std::function<void(QWidget* owner, TRpsNode& node, QWidget* panel)>;

class TRpsNode : public TNode {
public:
    using TNode::TNode;

    virtual bool IsRootNode() const = 0;
    virtual std::unique_ptr<TRpsNodeProperties> GetProperties() const = 0;
    virtual bool ValidateProperties(TRpsNodeProperties& props) = 0;
    virtual void SetProperties(const TRpsNodeProperties& props) = 0;

    // This node and every node below it.
    void SetRps(TRps* rps);
    void CreateForm(QWidget* owner, QWidget* panel, bool editMode) override;
    void AddRpsIds(TIntList& list) const override;
    std::unique_ptr<TCopiedNodeContainer> CreateCopy() const override { return nullptr; }
    // The caption the browser's title shows after the device's; a page node below another page
    // node names both.
    virtual QString GetQualifiedCaption() const { return GetDisplayCaption(); }

    // Not owned.
    TRps* Rps = nullptr;
    TPageFormClass PageFormClass;
};

class TRpsRootNode : public TRpsNode, public IRpsObserver {
public:
    // Names the device and places it under parent's path; parent does not take the node yet.
    TRpsRootNode(const QString& name, TRps& rps, TNode* parent);
    ~TRpsRootNode() override;

    // The device record after its ident; null when the record leaves no node. Raises EStreamError
    // descendants, ENodeListRpsListMismatch for a device of another model than the list's.
    static std::unique_ptr<TNode> CreateInstanceFromStream(TReader& reader, TNode* parent, int version);
    // The root node of rps made by its model's class, with its page nodes; null without a class.
    static std::unique_ptr<TRpsRootNode> Create(const TDeviceNodeClass& nodeClass, const QString& name, TRps& rps,
                                                TNode* parent);
    // A new device of the model and its node on parent, registered in the database and the map edit.
    static std::unique_ptr<TNode> CreateNew(const TDeviceNodeClass& nodeClass, const QString& name, THotSpotNode& parent);
    // Paste; null for a class outside the device node classes.
    static std::unique_ptr<TNode> CreateFromCopy(const TCopiedNodeContainer& container, TNode& parent);
    // Registers the device-record reader and the paste of device nodes.
    static void RegisterReaders();

    // The model builds its page nodes.
    virtual void CreateChildNodes() = 0;
    // The class name under which the model registered.
    virtual QString NodeClassName() const = 0;

    bool IsRootNode() const override { return true; }
    int GetOverlayIndex() const override;
    void SetCaption(const QString& name) override;
    void ParentChanged() override;
    void WriteToStream(TWriter& writer) const override;
    std::unique_ptr<TCopiedNodeContainer> CreateCopy() const override;
    void Delete() override;
    const TRps* GetNodeRps() const override { return Rps; }
    std::unique_ptr<TRpsNodeProperties> GetProperties() const override;
    bool ValidateProperties(TRpsNodeProperties& props) override;
    void SetProperties(const TRpsNodeProperties& props) override;

    void RpsMessage(TMessage& message) override;

protected:
    // The device's rows of a new device in the database; models with rows of their own add them.
    virtual void AddRpsRow(IRpsTableUpdates& updates);

private:
    void RegisterNewRps();
    void FreePageNodes();
};

// The RPS id of a node record: a String before node-file version 15, an Integer from it on. Raises
// EReadError for a String that is no number.
int ReadNodeRpsId(TReader& reader, int version);
// The device of a node record; when the list lacks it, one is added with the record's identity
// (named name, located under parent) and the list is saved. Null when no device can be made.
TRps* FindOrAddNodeRps(int rpsId, std::unique_ptr<TRpsIdentity> identity, const QString& name, const TNode* parent);

class TRpsChildNode : public TRpsNode {
public:
    TRpsChildNode(const QString& caption, std::uint8_t imageKind, TRps* rps, TNode& parent);
    // A new page node appended to parent; the caller then sets its page form class.
    static TRpsChildNode& Add(const QString& caption, std::uint8_t imageKind, TRps* rps, TNode& parent);

    bool IsRootNode() const override { return false; }
    bool CanRename() const override { return false; }
    bool IsNotGroupNode() const override { return true; }
    bool CanDelete() const override { return false; }
    QString GetBitmapName() const override { return {}; }
    QString GetDefaultCaption() const override { return {}; }
    void Delete() override {}
    std::unique_ptr<TRpsNodeProperties> GetProperties() const override;
    bool ValidateProperties(TRpsNodeProperties& props) override;
    void SetProperties(const TRpsNodeProperties& props) override;
};

}  // namespace ovd
