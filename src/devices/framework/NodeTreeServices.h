#pragma once
// What the node base uses of the shell that owns the tree and of the database layer: the node
// list's look-up and its change notices, the browser's notice before a tree item goes, the map's
// hot-spot definitions and the purge manager's state. The higher libraries register their parts;
// without them the look-up finds nothing, the notices go nowhere and the purge manager is idle.

#include <QString>
#include <functional>

namespace ovd {

class TNode;

// The shared node list of the shell.
class INodeTree {
public:
    virtual ~INodeTree() = default;
    // The deepest node reached by following the captions of path from the root, parts that match
    // no child being skipped; null when none.
    virtual TNode* FindNodeByPath(const QString& path) = 0;
    // Every browser marks the layout modified and refreshes the node's item text.
    virtual void NodeChanged(TNode& node) = 0;
    // Every browser refreshes the node's item images.
    virtual void NodeImageChanged(TNode& node) = 0;
    // The tree is this run's stored layout, not the empty stand-in of a file that did not read.
    virtual bool LoadedCleanly() const = 0;
};

// Registers the node list (not owned); returns the previous one. Null unregisters.
INodeTree* SetNodeTree(INodeTree* tree);
INodeTree* GetNodeTree();

// The place of one child on its parent map; the map keeps more, the node base only renames it.
class THotSpotDef {
public:
    virtual ~THotSpotDef() = default;
    // The caption of the node it places.
    QString Name;
};

// States of the purge manager; a node may be deleted only while it is idle or deleting a device's
// data, never during a log purge.
enum TPurgeState : int {
    psIdle = 0,
    psManualPurge = 1,
    psAutomaticPurge = 2,
    psDeletingDevice = 3,
};

// The database layer's purge manager state; an empty source reads as idle.
void SetPurgeStateSource(std::function<int()> source);
int GetPurgeManagerState();

}  // namespace ovd
