/*
 * Lets the node code work on a QTreeWidget through opaque TTreeItem handles, which are the
 * QTreeWidgetItem pointers cast back and forth. Each item holds the address of its node in item
 * data, so lookups go from item to node directly and from node to item by a search. Icons are
 * composed from the image list whenever a node sets its images. Before an item is deleted,
 * ItemDeleting has to be called separately, since DeleteItem notifies nobody.
 */
#include "app/browser/TreeWidgetItems.h"

#include <QPainter>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace ovd {
namespace {

constexpr int kIconSize = 16;

}  // namespace

TTreeWidgetItems::TTreeWidgetItems(QTreeWidget& tree, QList<QIcon> images) : FTree(tree), FImages(std::move(images)) {}

// Stores the bare address: the item neither owns the node nor learns of its end, so it must not be
// asked for the node after that.
QTreeWidgetItem* TTreeWidgetItems::NewItem(const QString& text, TNode& node) const
{
    auto* item = new QTreeWidgetItem(QStringList{text});
    item->setData(0, kNodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(&node)));
    return item;
}

TTreeItem* TTreeWidgetItems::AddChild(TTreeItem* parent, const QString& text, TNode& node)
{
    QTreeWidgetItem* item = NewItem(text, node);
    if (parent)
        ToWidgetItem(parent)->addChild(item);
    else
        FTree.addTopLevelItem(item);
    return ToTreeItem(item);
}

// The new item takes the sibling's index and pushes it down: before a sibling at 2, the item gets
// 2 and the sibling 3. The sibling must not be null.
TTreeItem* TTreeWidgetItems::InsertBefore(TTreeItem* sibling, const QString& text, TNode& node)
{
    QTreeWidgetItem* before = ToWidgetItem(sibling);
    QTreeWidgetItem* item = NewItem(text, node);
    if (QTreeWidgetItem* parent = before->parent())
        parent->insertChild(parent->indexOfChild(before), item);
    else
        FTree.insertTopLevelItem(FTree.indexOfTopLevelItem(before), item);
    return ToTreeItem(item);
}

void TTreeWidgetItems::SetText(TTreeItem* item, const QString& text)
{
    ToWidgetItem(item)->setText(0, text);
}

void TTreeWidgetItems::SetImages(TTreeItem* item, int image, int selectedImage, int overlay)
{
    QTreeWidgetItem* widgetItem = ToWidgetItem(item);
    widgetItem->setData(0, kImageRole, image);
    widgetItem->setData(0, kSelectedImageRole, selectedImage);
    widgetItem->setData(0, kOverlayRole, overlay);
    widgetItem->setIcon(0, ItemIcon(image, overlay));
}

QIcon TTreeWidgetItems::ItemIcon(int image, int overlay) const
{
    if (image < 0 || image >= FImages.size())
        return {};
    // With a table {19}, overlay 1 becomes image 19, while 0 or 2 becomes -1, meaning no overlay.
    // Without a table the number is used as the image index itself.
    if (!FOverlayImages.isEmpty())
        overlay = overlay >= 1 && overlay <= FOverlayImages.size() ? FOverlayImages[overlay - 1] : -1;
    if (overlay < 0 || overlay >= FImages.size())
        return FImages[image];
    QPixmap pixmap = FImages[image].pixmap(kIconSize, kIconSize);
    QPainter painter(&pixmap);
    painter.drawPixmap(0, 0, FImages[overlay].pixmap(kIconSize, kIconSize));
    painter.end();
    return QIcon(pixmap);
}

TNode* TTreeWidgetItems::GetNode(TTreeItem* item) const
{
    return item ? reinterpret_cast<TNode*>(ToWidgetItem(item)->data(0, kNodeRole).value<quintptr>()) : nullptr;
}

TTreeItem* TTreeWidgetItems::GetFirstItem() const
{
    return ToTreeItem(FTree.topLevelItem(0));
}

// A null parent means the top level. An index past the end gives null, so children can be walked
// from 0 until null.
TTreeItem* TTreeWidgetItems::GetChild(TTreeItem* parent, int index) const
{
    return parent ? ToTreeItem(ToWidgetItem(parent)->child(index)) : ToTreeItem(FTree.topLevelItem(index));
}

// Walks the whole tree comparing addresses, so the cost grows with the number of items.
TTreeItem* TTreeWidgetItems::FindItem(const TNode& node) const
{
    const auto wanted = reinterpret_cast<quintptr>(&node);
    for (QTreeWidgetItemIterator it(&FTree); *it; ++it) {
        if ((*it)->data(0, kNodeRole).value<quintptr>() == wanted)
            return ToTreeItem(*it);
    }
    return nullptr;
}

void TTreeWidgetItems::ItemDeleting(TTreeItem* item)
{
    if (OnItemDeleting)
        OnItemDeleting(ToWidgetItem(item));
}

void TTreeWidgetItems::DeleteItem(TTreeItem* item)
{
    // The item's destructor takes it out of the tree and deletes its children too.
    delete ToWidgetItem(item);
}

}  // namespace ovd
