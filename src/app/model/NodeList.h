#pragma once
// The one tree of nodes that every browser window shows: it owns the root map, reads it from and
// writes it to the node-tree file "NodeList.bin", tells the browsers about changes, moves nodes by
// drag and drop, and removes the devices that no node stands for.

#include "core/FilerError.h"
#include "devices/framework/NodeTreeServices.h"

#include <QString>
#include <QList>
#include <memory>

namespace ovd {

class ITreeItems;
class TMapNode;
class TNode;

// A node-tree file of a version that is not read.
class EIncorrectFileVersion : public EFilerError {
public:
    using EFilerError::EFilerError;
};

// A browser window as the node list addresses it; the windows library implements it.
class INodeListBrowser {
public:
    virtual ~INodeListBrowser() = default;
    virtual void NodeRenamed(TNode& node) = 0;
    virtual void NodeDeleting(TNode& node) = 0;
    virtual void NodeAdded(TNode& node) = 0;
    virtual void NodeImageChanged(TNode& node) = 0;
    virtual void RefreshTree() = 0;
    // The map-edit records, so that saving or discarding the edit can act on the devices' data.
    virtual void RpsAdded(int rpsId) = 0;
    virtual void RpsDeleted(int rpsId) = 0;
    virtual void PontalAdded(int pontalId) = 0;
    virtual void PontalDeleted(int pontalId) = 0;
    virtual bool IsMapEditMode() const = 0;
    virtual void SetLayoutModified() = 0;
    // Moves node's tree item before target's (mode 0), after it (1) or as its last child (2).
    virtual void MoveTreeItem(TNode& node, TNode& target, int mode) = 0;
};

class TNodeList : public INodeTree {
public:
    static constexpr int kFileVersion = 21;
    enum TMoveMode : int { mmBefore = 0, mmAfter = 1, mmInto = 2 };

    // Loads the file; a file that cannot be read leaves an empty layout (see LoadFailed).
    TNodeList();
    ~TNodeList() override;
    TNodeList(const TNodeList&) = delete;
    TNodeList& operator=(const TNodeList&) = delete;

    // Raises EStreamError descendants; the tree held stays when it does.
    void LoadFromFile();
    // A file that does not read is reported and leaves an empty layout that keeps every device.
    void LoadOrUseEmptyLayout();
    // The whole file or nothing; a failure is shown and returns false.
    bool SaveToFile();
    void BackupFile();
    // Frees the tree; what the nodes stand for stays. Empties the group names.
    void Clear();
    QString GetFileName() const { return FFileName; }
    TMapNode* GetRoot() const { return FRoot.get(); }
    // The last load failed and the layout held is the empty stand-in, not the stored one.
    bool LoadFailed() const { return FLoadFailed; }
    bool LoadedCleanly() const override { return !FLoadFailed; }

    TNode* FindNodeByPath(const QString& path) override;
    void BuildTreeView(ITreeItems& items);
    static bool IsTreeBuilt();

    void RegisterBrowser(INodeListBrowser* browser);
    void UnregisterBrowser(INodeListBrowser* browser);

    bool CanMoveNode(TNode& node, TNode& target, int mode) const;
    void MoveNode(TNode& node, TNode& target, int mode);

    void NodeChanged(TNode& node) override;
    void NodeImageChanged(TNode& node) override;
    void NodeDeleting(TNode& node);
    void NodeAdded(TNode& node);
    void RefreshBrowserTrees();
    void RpsAdded(int rpsId);
    void RpsDeleted(int rpsId);
    void PontalAdded(int pontalId);
    void PontalDeleted(int pontalId);

    void SaveLayoutOrMarkModified();
    // True when the first browser edits the map layout: its edit is then marked modified, so that
    // what changed is saved with the edit.
    bool MarkMapEditModified();
    // Deletes every device of the RPS list that no node stands for; nothing after a failed load.
    void RemoveUnreferencedRps();

private:
    INodeListBrowser* FirstBrowser() const { return FBrowsers.isEmpty() ? nullptr : FBrowsers.first(); }

    QString FFileName;
    std::unique_ptr<TMapNode> FRoot;
    QList<INodeListBrowser*> FBrowsers;
    bool FTreeBuilt = false;
    bool FLoadFailed = false;
};

// Created (and loaded) on first use.
TNodeList& GetNodeList();
// Null while none exists (also while the first one is being loaded).
TNodeList* FindNodeList();
void ReleaseNodeList();
// The map and device-node readers and the paste of maps and device nodes.
void RegisterNodeTreeClasses();

}  // namespace ovd
