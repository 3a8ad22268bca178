#pragma once
// The browser's tree control as the node base drives it: one item per node, each item's data its
// node. The windows library implements it over its tree widget; items are opaque handles here.

#include <QString>

namespace ovd {

class TNode;
// Never defined: an item of whatever tree control implements the interface.
class TTreeItem;

class ITreeItems {
public:
    virtual ~ITreeItems() = default;

    // Appends an item as the last child of parent (a top-level item when parent is null).
    virtual TTreeItem* AddChild(TTreeItem* parent, const QString& text, TNode& node) = 0;
    // Inserts an item just before sibling, under the same parent.
    virtual TTreeItem* InsertBefore(TTreeItem* sibling, const QString& text, TNode& node) = 0;
    virtual void SetText(TTreeItem* item, const QString& text) = 0;
    virtual void SetImages(TTreeItem* item, int image, int selectedImage, int overlay) = 0;
    virtual TNode* GetNode(TTreeItem* item) const = 0;
    // The first item of the tree; null when empty.
    virtual TTreeItem* GetFirstItem() const = 0;
    // Null when index is out of range.
    virtual TTreeItem* GetChild(TTreeItem* parent, int index) const = 0;
    // Searches every item; null when none holds node.
    virtual TTreeItem* FindItem(const TNode& node) const = 0;
    // Tells the window that owns the tree that the item is about to go, so that it drops its
    // references to it.
    virtual void ItemDeleting(TTreeItem* item) = 0;
    // Deletes the item with its children.
    virtual void DeleteItem(TTreeItem* item) = 0;
};

}  // namespace ovd
