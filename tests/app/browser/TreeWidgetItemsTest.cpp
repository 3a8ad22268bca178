/*
 * Checks how a tree of model nodes is mirrored in a QTreeWidget through TTreeWidgetItems. The
 * nodes add, insert, find and delete their own items through that adapter, so a test changes the
 * model first and then calls the node's method. Shown() turns the widget into lines of text, which
 * lets one comparison cover order, depth, image and overlay. Model and widget may differ for a
 * while, and several tests rely on that.
 */
#include "devices/framework/TestNodes.h"

#include "app/browser/TreeWidgetItems.h"

#include <QPainter>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace ovd {
namespace {

using namespace test;

// A node whose device is switched off.
class TSuspendedNode : public TTestNode {
public:
    using TTestNode::TTestNode;
    // Appears as the last number of the node's line in Shown(); nodes without an overlay give -1.
    int GetOverlayIndex() const override { return 1; }
};

// With small set, only the lower right quarter is filled, so the rest stays transparent when the
// image is laid over another.
QIcon Square(const QColor& colour, bool small = false)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.fillRect(small ? QRect(8, 8, 8, 8) : QRect(0, 0, 16, 16), colour);
    return QIcon(pixmap);
}

// Map Level 1 > North (own behaviour) > Site 4, Site 5 (suspended); Map Level 1 > South.
class TreeWidgetItemsTest : public ::testing::Test {
protected:
    TreeWidgetItemsTest()
    {
        QList<QIcon> images;
        // The hue stays within QColor's limit of 359: the last image has 18 * 18 = 324. Image 1 is
        // the small one, matching the overlay index of the suspended node.
        for (int i = 0; i < 19; ++i)
            images << Square(QColor::fromHsv(i * 18, 200, 220), i == 1);
        Items = std::make_unique<TTreeWidgetItems>(Widget, images);
        // Nodes with an alarm behaviour of their own show image 13, the others image 0; here that
        // means the root and North.
        Root.AlarmBehaviour = std::make_unique<TTestBehaviour>();
        North = &Root.Add(std::make_unique<TTestMapNode>("North"));
        North->AlarmBehaviour = std::make_unique<TTestBehaviour>();
        Site4 = &North->Add(std::make_unique<TTestPageNode>("Site 4"));
        Site5 = &North->Add(std::make_unique<TSuspendedNode>("Site 5"));
        South = &Root.Add(std::make_unique<TTestMapNode>("South"));
    }

    QTreeWidgetItem* ItemOf(const TNode& node) const { return TTreeWidgetItems::ToWidgetItem(node.FindTreeItem(*Items)); }
    // The tree as "text:image:overlay" lines, children indented.
    QStringList Shown() const
    {
        QStringList lines;
        // A std::function, because the lambda calls itself for the children and needs a name to
        // capture.
        std::function<void(QTreeWidgetItem*, int)> add = [&](QTreeWidgetItem* item, int depth) {
            lines << QString(depth * 2, ' ') + QStringLiteral("%1:%2:%3").arg(item->text(0))
                                                    .arg(item->data(0, TTreeWidgetItems::kImageRole).toInt())
                                                    .arg(item->data(0, TTreeWidgetItems::kOverlayRole).toInt());
            for (int i = 0; i < item->childCount(); ++i)
                add(item->child(i), depth + 1);
        };
        for (int i = 0; i < Widget.topLevelItemCount(); ++i)
            add(Widget.topLevelItem(i), 0);
        return lines;
    }

    // Declared before Items, which is built on it: members are destroyed in reverse order, so the
    // widget outlives the adapter.
    QTreeWidget Widget;
    std::unique_ptr<TTreeWidgetItems> Items;
    TTestMapNode Root{"Map Level 1"};
    // These pointers own nothing. The nodes belong to the tree under Root and live as long as they
    // stay in it.
    TTestMapNode* North;
    TNode* Site4;
    TNode* Site5;
    TTestMapNode* South;
};

TEST_F(TreeWidgetItemsTest, ItemsShowTheSubtreeWithCaptionsImagesAndNodes)
{
    Root.AddTreeItems(*Items, nullptr);
    EXPECT_EQ(Shown(), (QStringList{"Map Level 1:13:-1", "  North:13:-1", "    Site 4:0:-1", "    Site 5:0:1", "  South:0:-1"}));
    QTreeWidgetItem* site5 = ItemOf(*Site5);
    ASSERT_NE(site5, nullptr);
    EXPECT_EQ(site5->text(0), "Site 5");
    EXPECT_EQ(Items->GetNode(TTreeWidgetItems::ToTreeItem(site5)), Site5);
    EXPECT_FALSE(site5->icon(0).isNull());

    // A new child goes last under its parent's item.
    TNode& east = North->Add(std::make_unique<TTestMapNode>("East"));
    // Appended after Site 4 and Site 5, so the new item is child 2.
    east.AddTreeItemUnderParent(*Items);
    EXPECT_EQ(ItemOf(*North)->child(2)->text(0), "East");

    Widget.resize(260, 160);
    Widget.setHeaderHidden(true);
    Widget.expandAll();
    Widget.grab().save("/tmp/node-tree-items.png");
}

TEST_F(TreeWidgetItemsTest, AnInsertedItemGoesBeforeTheNextSiblingThatHasOne)
{
    Root.AddTreeItems(*Items, nullptr);
    // Site 7 has no item yet when Site 6 goes in: Site 6 goes before Site 4.
    North->AddChild(std::make_unique<TTestPageNode>("Site 6"), 0);
    North->AddChild(std::make_unique<TTestPageNode>("Site 7"), 1);
    TNode& middle = Root.Add(std::make_unique<TTestMapNode>("Middle"));
    // RemoveChild hands the node back to its caller, and AddChild puts it in at 1, giving North,
    // Middle, South in the model.
    Root.AddChild(Root.RemoveChild(middle), 1);
    // Of two new last children, the one inserted first is appended; the other goes before it.
    TNode& west = Root.Add(std::make_unique<TTestMapNode>("West"));
    TNode& last = Root.Add(std::make_unique<TTestMapNode>("Last"));
    last.InsertTreeItem(*Items);
    // South, the next sibling, already has an item, so Middle goes in before it.
    middle.InsertTreeItem(*Items);
    North->GetChild(0)->InsertTreeItem(*Items);
    // Site 7 also goes directly before Site 4, which puts it behind Site 6 and restores the
    // model's order.
    North->GetChild(1)->InsertTreeItem(*Items);
    west.InsertTreeItem(*Items);
    EXPECT_EQ(Shown(), (QStringList{"Map Level 1:13:-1", "  North:13:-1", "    Site 6:0:-1", "    Site 7:0:-1",
                                    "    Site 4:0:-1",
                                    "    Site 5:0:1", "  Middle:0:-1", "  South:0:-1", "  West:0:-1", "  Last:0:-1"}));
}

TEST_F(TreeWidgetItemsTest, ItemsAreFoundByPositionOrElseBySearch)
{
    Root.AddTreeItems(*Items, nullptr);
    // The position lists child indexes from the root down: North is 0 and Site 5 is 1 within it.
    // The root itself has an empty list.
    EXPECT_EQ(Site5->GetTreePosition(), (QList<int>{0, 1}));
    EXPECT_EQ(Root.GetTreePosition(), QList<int>{});
    QTreeWidgetItem* site5 = ItemOf(*Site5);
    EXPECT_EQ(site5, ItemOf(*North)->child(1));

    // The model moved Site 5 first; its item stays where it was.
    North->AddChild(North->RemoveChild(*Site5), 0);
    // Site 5 is now at {0, 0} in the model, but the item there belongs to Site 4. The lookup has
    // to notice the wrong node and search on.
    EXPECT_EQ(ItemOf(*Site5), site5);
    EXPECT_EQ(ItemOf(*Site4), ItemOf(*North)->child(0));

    TTestMapNode stray("Stray");
    EXPECT_EQ(ItemOf(stray), nullptr);
    EXPECT_EQ(stray.FindNextSiblingItem(*Items), nullptr);
    // Next sibling is meant in the model's order: Site 5 now stands before Site 4, although the
    // items are still the other way round.
    EXPECT_EQ(Site5->FindNextSiblingItem(*Items), TTreeWidgetItems::ToTreeItem(ItemOf(*Site4)));
    EXPECT_EQ(Site4->FindNextSiblingItem(*Items), nullptr);
}

TEST_F(TreeWidgetItemsTest, TheOwnerIsToldBeforeAnItemAndItsChildrenGo)
{
    Root.AddTreeItems(*Items, nullptr);
    QStringList told;
    // Called while the item is still whole, so its text and its two children can be read.
    Items->OnItemDeleting = [&](QTreeWidgetItem* item) {
        told << QStringLiteral("%1 with %2 children").arg(item->text(0)).arg(item->childCount());
    };
    North->DeleteTreeItem(*Items);
    // One call for the item being deleted and none for its children, so an owner that keeps data
    // per item has to walk the children itself.
    EXPECT_EQ(told, QStringList{"North with 2 children"});
    EXPECT_EQ(Shown(), (QStringList{"Map Level 1:13:-1", "  South:0:-1"}));
    // The node still exists in the model; only its item went, together with North's.
    EXPECT_EQ(ItemOf(*Site4), nullptr);
    // A node without an item deletes nothing.
    North->DeleteTreeItem(*Items);
    EXPECT_EQ(told.size(), 1);
}

}  // namespace
}  // namespace ovd
