#pragma once
// The node base's tree control over a QTreeWidget: each item keeps its node, its image indexes and
// its overlay in item data, and shows the images of the browser's image list when it has one.

#include "devices/framework/TreeItems.h"

#include <QIcon>
#include <QList>
#include <functional>

class QTreeWidget;
class QTreeWidgetItem;

namespace ovd {

class TTreeWidgetItems : public ITreeItems {
public:
    // Item data roles.
    static constexpr int kNodeRole = Qt::UserRole;
    static constexpr int kImageRole = Qt::UserRole + 1;
    static constexpr int kSelectedImageRole = Qt::UserRole + 2;
    static constexpr int kOverlayRole = Qt::UserRole + 3;

    // images: the tree images by index (may be empty); the overlay is drawn over the item's image.
    explicit TTreeWidgetItems(QTreeWidget& tree, QList<QIcon> images = {});
    // Overlay n (from 1) draws images[overlayImages[n - 1]]; without a table overlay n draws image n.
    void SetOverlayImages(QList<int> overlayImages) { FOverlayImages = std::move(overlayImages); }

    TTreeItem* AddChild(TTreeItem* parent, const QString& text, TNode& node) override;
    TTreeItem* InsertBefore(TTreeItem* sibling, const QString& text, TNode& node) override;
    void SetText(TTreeItem* item, const QString& text) override;
    void SetImages(TTreeItem* item, int image, int selectedImage, int overlay) override;
    TNode* GetNode(TTreeItem* item) const override;
    TTreeItem* GetFirstItem() const override;
    TTreeItem* GetChild(TTreeItem* parent, int index) const override;
    TTreeItem* FindItem(const TNode& node) const override;
    void ItemDeleting(TTreeItem* item) override;
    void DeleteItem(TTreeItem* item) override;

    // The browser window that owns the tree drops its references to the item here.
    std::function<void(QTreeWidgetItem*)> OnItemDeleting;

    static QTreeWidgetItem* ToWidgetItem(TTreeItem* item) { return reinterpret_cast<QTreeWidgetItem*>(item); }
    static TTreeItem* ToTreeItem(QTreeWidgetItem* item) { return reinterpret_cast<TTreeItem*>(item); }

private:
    QTreeWidgetItem* NewItem(const QString& text, TNode& node) const;
    QIcon ItemIcon(int image, int overlay) const;

    QTreeWidget& FTree;
    QList<QIcon> FImages;
    QList<int> FOverlayImages;
};

}  // namespace ovd
