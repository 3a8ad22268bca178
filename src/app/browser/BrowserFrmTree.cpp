// The browser window's tree: the alarm marks beside its items and their flashing, and dragging
// nodes inside it while the map layout is edited.

#include "app/browser/BrowserFrm.h"

#include "app/model/RpsRootNode.h"
#include "app/browser/BrowserTreeView.h"
#include "app/browser/TreeImages.h"
#include "core/Translations.h"
#include "i18n/forms/MessageDlg.h"

#include <QLabel>
#include <QScrollBar>

namespace ovd {
namespace {

constexpr int kImageWidth = 16;
constexpr int kIconGap = 4;
// How far the arrow reaches into an item's text when dropping into it.
constexpr int kArrowIntoText = 5;

// The state image of each alarm state in flash phases 0 and 1; -1 none.
constexpr int kMarkImages[7][2] = {
    {-1, -1},
    {kMarkMinor, kMarkMinor},
    {kMarkMajor, kMarkMajor},
    {kMarkCritical, kMarkCritical},
    {kMarkMinor, kMarkFlash},
    {kMarkMajor, kMarkFlash},
    {kMarkCritical, kMarkFlash},
};

bool IsDeviceNode(const TNode* node)
{
    // The root node of a device and the page nodes under it are both TRpsNode, so both pass; a
    // null node gives false.
    return dynamic_cast<const TRpsNode*>(node) != nullptr;
}

bool IsDevicePageNode(const TNode* node)
{
    const auto* device = dynamic_cast<const TRpsNode*>(node);
    return device && !device->IsRootNode();
}

bool IsItemShown(QTreeWidgetItem* item)
{
    // Only the ancestors need to be open. Whether the item itself is expanded, or is scrolled out
    // of sight, makes no difference.
    for (QTreeWidgetItem* parent = item->parent(); parent; parent = parent->parent())
        if (!parent->isExpanded())
            return false;
    return !item->isHidden();
}

}  // namespace

// Alarm marks.

int TBrowserForm::StateImageOf(QTreeWidgetItem* item)
{
    const QVariant v = item->data(0, kStateImageRole);
    // An item without a mark holds an invalid variant, read here as -1 because 0 or more counts as
    // a mark everywhere else.
    return v.isValid() ? v.toInt() : -1;
}

void TBrowserForm::ForgetFlashingItem(QTreeWidgetItem* item)
{
    // Has to run before items are deleted, since AlarmFlashTick follows each pointer in the list.
    // Deleting a tree item deletes its children too, so an entry goes when the item is found
    // anywhere on its parent chain.
    if (!item) {
        FFlashing.clear();
        return;
    }
    // The item's descendants go with it.
    FFlashing.removeIf([item](QTreeWidgetItem* flashing) {
        for (QTreeWidgetItem* i = flashing; i; i = i->parent())
            if (i == item)
                return true;
        return false;
    });
}

void TBrowserForm::StartFlashTimer()
{
    // The timer runs only while something flashes and the tree can be seen, so this must be called
    // after each change to the list.
    if (!FFlashing.isEmpty() && TreeShown())
        AlarmFlashTimer.start();
    else
        AlarmFlashTimer.stop();
}

void TBrowserForm::RefreshAlarmMarks()
{
    FFlashing.clear();
    AlarmFlashTimer.stop();
    // While edit mode is being switched, or before the browser exists, the list stays empty and
    // the timer stopped; marks come back with the next call.
    if (FSwitchingEditMode || !FBrowser)
        return;
    FBrowser->UpdatePageAlarmIndicators();
    MarkAlarmItems(TreeView->topLevelItem(0));
    StartFlashTimer();
}

void TBrowserForm::ClearMark(QTreeWidgetItem* item)
{
    // The image and the list entry go together; an item left in the list would get its image back
    // at the next flash.
    item->setData(0, kStateImageRole, QVariant());
    FFlashing.removeAll(item);
}

// Marks the topmost shown items that can speak for what lies below them. An open branch gives up
// its own mark and hands the work to its children, while a closed branch, a device or a childless
// node carries the mark itself. Device pages never get one, and a device is not descended into
// even when it is open.
void TBrowserForm::MarkAlarmItems(QTreeWidgetItem* item)
{
    if (!item || !IsItemShown(item))
        return;
    TNode* node = TBrowser::NodeOf(item);
    if (!node || IsDevicePageNode(node))
        return;
    if (!IsDeviceNode(node) && item->childCount() > 0 && item->isExpanded()) {
        ClearMark(item);
        for (int i = 0; i < item->childCount(); ++i)
            MarkAlarmItems(item->child(i));
        return;
    }
    SetAlarmMark(item);
}

void TBrowserForm::SetAlarmMark(QTreeWidgetItem* item)
{
    const TNode* node = TBrowser::NodeOf(item);
    // A state above 6 counts as 0, which keeps the index inside the seven rows of kMarkImages.
    const int state = node && node->AlarmState <= 6 ? node->AlarmState : 0;
    // Using the current phase lets a newly marked item flash in step with the others. State 5, for
    // example, shows kMarkMajor in phase 0 and kMarkFlash in phase 1.
    const int image = kMarkImages[state][FFlashPhase ? 1 : 0];
    item->setData(0, kStateImageRole, image >= 0 ? QVariant(image) : QVariant());
    // States 4 to 6 are the ones whose two phases differ. The check keeps an item from being
    // listed twice when it is marked again.
    if (state >= 4 && !FFlashing.contains(item))
        FFlashing << item;
}

// Turns the phase over and redraws just the listed items. The state is read afresh each time, so
// an item that drops from 5 to 2 shows kMarkMajor in both phases and stands still, though it stays
// listed until the list is next rebuilt or the item removed.
void TBrowserForm::AlarmFlashTick()
{
    FFlashPhase = !FFlashPhase;
    for (QTreeWidgetItem* item : std::as_const(FFlashing)) {
        const TNode* node = TBrowser::NodeOf(item);
        const int state = node && node->AlarmState <= 6 ? node->AlarmState : 0;
        const int image = kMarkImages[state][FFlashPhase ? 1 : 0];
        item->setData(0, kStateImageRole, image >= 0 ? QVariant(image) : QVariant());
    }
}

void TBrowserForm::ItemExpanded(QTreeWidgetItem* item)
{
    const TNode* node = TBrowser::NodeOf(item);
    // A device keeps its mark whether open or closed, and a branch without a mark has nothing to
    // pass on to its children.
    if (!node || IsDeviceNode(node) || StateImageOf(item) < 0)
        return;
    FFlashing.removeAll(item);
    // The item is already expanded here, so this clears its own mark and sets those of its
    // children.
    MarkAlarmItems(item);
    StartFlashTimer();
}

void TBrowserForm::ItemCollapsed(QTreeWidgetItem* item)
{
    const TNode* node = TBrowser::NodeOf(item);
    if (!node || IsDeviceNode(node))
        return;
    // The closed branch now speaks for its children with its own node's state. Their marks are
    // then cleared, or they would go on flashing out of sight.
    SetAlarmMark(item);
    if (StateImageOf(item) >= 0)
        ClearMarksBelow(item);
    StartFlashTimer();
}

void TBrowserForm::ClearMarksBelow(QTreeWidgetItem* item)
{
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem* child = item->child(i);
        // The search stops at a marked item, because MarkAlarmItems never marks anything below an
        // item that has a mark. Devices are skipped for the same reason.
        if (StateImageOf(child) >= 0)
            ClearMark(child);
        else if (!IsDeviceNode(TBrowser::NodeOf(child)))
            ClearMarksBelow(child);
    }
}

// Dragging.

bool TBrowserForm::CanDragItem(QTreeWidgetItem* item) const
{
    const TNode* node = TBrowser::NodeOf(item);
    // Only direct children of a map node can be dragged, which rules out the root, as it has no
    // parent.
    return node && node->GetParent() && node->GetParent()->IsMapNode();
}

void TBrowserForm::BeginNodeDrag(QTreeWidgetItem* item)
{
    FDragItem = item;
    FDropTarget = nullptr;
    FPreviousDropTarget = nullptr;
    FDragLeftTree = false;
    FDropAccepted = false;
}

int TBrowserForm::TextLeft(QTreeWidgetItem* item) const
{
    const QRect rect = TreeView->visualItemRect(item);
    // The text starts after the icon and its gap, and after the alarm mark if there is one. With
    // the row's left edge at 40 that is 60 without a mark and 78 with one.
    return rect.left() + kImageWidth + kIconGap + (StateImageOf(item) >= 0 ? kImageWidth + 2 : 0);
}

void TBrowserForm::PlaceArrow(QTreeWidgetItem* item, int mode)
{
    const QRect rect = TreeView->visualItemRect(item);
    const int w = DropArrow->width();
    const int h = DropArrow->height();
    int x = 0;
    int y = 0;
    if (mode == dmInto) {
        // The arrow's tip ends kArrowIntoText pixels inside the text, level with the middle of the
        // row.
        x = TextLeft(item) + kArrowIntoText - w;
        y = rect.center().y() - h / 2;
    } else {
        x = rect.left() - w - kImageWidth / 2 - (StateImageOf(item) >= 0 ? kImageWidth : 0);
        // For a drop beside the item the arrow is centred on the seam above or below the row, and
        // moved further left when a mark is shown.
        y = (mode == dmBefore ? rect.top() : rect.bottom() + 1) - h / 2;
    }
    DropArrow->move(x, y);
}

// Works out target, mode and acceptance anew from the pointer position, then places the arrow and
// sets the timers. DropAt relies on the FDropTarget and FDropMode left here.
bool TBrowserForm::DragOver(const QPoint& pos)
{
    if (!FDragItem)
        return false;
    if (!TreeView->viewport()->rect().contains(pos)) {
        FDragLeftTree = true;
        StopDragTimers();
        DropArrow->hide();
        FDropAccepted = false;
        return false;
    }
    FDragLeftTree = false;
    // The row under the pointer, wherever across the tree the pointer is.
    QTreeWidgetItem* target = TreeView->itemAt(QPoint(1, pos.y()));
    FDropTarget = target;
    TNode* dragged = TBrowser::NodeOf(FDragItem);
    TNode* node = TBrowser::NodeOf(target);
    if (!target || !dragged || !node) {
        StopDragTimers();
        DropArrow->hide();
        FDropAccepted = false;
        return false;
    }
    const QRect rect = TreeView->visualItemRect(target);
    // The row is split in three. At a height of 18, offsets 0 to 5 mean before, 6 to 11 into and
    // 12 to 17 after; the minimum of 1 keeps the outer zones alive in very low rows.
    const int third = std::max(1, rect.height() / 3);
    if (pos.y() < rect.top() + third)
        FDropMode = dmBefore;
    else if (pos.y() >= rect.top() + rect.height() - third)
        FDropMode = dmAfter;
    else
        FDropMode = dmInto;
    const TNodeList& list = GetNodeList();
    // Dropping into a node that already has children is refused. Such a branch is opened by the
    // timer instead, so that the node can be placed among its children.
    FDropAccepted = list.CanMoveNode(*dragged, *node, FDropMode) && (FDropMode != dmInto || target->childCount() == 0);
    PlaceArrow(target, FDropMode);
    const bool onLabel = pos.x() >= TextLeft(target);
    if (onLabel && list.CanMoveNode(*dragged, *node, dmInto)) {
        // The timer is not restarted while the pointer stays on the same row, otherwise small
        // movements would keep putting off the opening.
        if (target != FPreviousDropTarget || !OpenBranchTimer.isActive())
            OpenBranchTimer.start();
    } else {
        OpenBranchTimer.stop();
    }
    FPreviousDropTarget = target;
    TestAutoScroll(pos);
    // The arrow is hidden while the rows are about to move under it, since it would point at the
    // wrong place. The return value does not depend on this.
    const bool scrollingToNeighbour = (FScrollUp && TreeView->itemAbove(target)) || (FScrollDown && TreeView->itemBelow(target));
    DropArrow->setVisible(FDropAccepted && !scrollingToNeighbour);
    return FDropAccepted;
}

// Sets the four scroll flags and runs the scroll timer while one is set. FDropTarget must already
// be that of this position.
void TBrowserForm::TestAutoScroll(const QPoint& pos)
{
    const QRect client = TreeView->viewport()->rect();
    QTreeWidgetItem* top = TreeView->itemAt(QPoint(client.left() + 1, client.top() + 1));
    const int h = top ? TreeView->visualItemRect(top).height() : TreeView->fontMetrics().height();
    // The top zone is one row high, measured on the first visible row, or on the font if there is
    // none.
    FScrollUp = pos.y() >= client.top() && pos.y() < client.top() + h;
    FScrollDown = false;
    if (pos.y() <= client.bottom() && FDropTarget) {
        const QRect target = TreeView->visualItemRect(FDropTarget);
        const bool targetFullyVisible = client.contains(target);
        QTreeWidgetItem* next = TreeView->itemBelow(FDropTarget);
        const bool nextVisible = next && client.contains(TreeView->visualItemRect(next));
        const bool lastVisible = !next || !client.intersects(TreeView->visualItemRect(next));
        const bool hasNextSibling = FDropTarget->parent()
                                        ? FDropTarget->parent()->indexOfChild(FDropTarget) < FDropTarget->parent()->childCount() - 1
                                        : TreeView->indexOfTopLevelItem(FDropTarget) < TreeView->topLevelItemCount() - 1;
        if (targetFullyVisible)
            FScrollDown = (next && !nextVisible) || (lastVisible && hasNextSibling);
        else
            FScrollDown = pos.y() > client.bottom() - h;
    }
    FScrollLeft = pos.x() < client.left() + kSideScrollMargin;
    FScrollRight = pos.x() > client.right() - kSideScrollMargin;
    if (FScrollUp || FScrollDown || FScrollLeft || FScrollRight) {
        if (!ScrollTVTimer.isActive())
            ScrollTVTimer.start();
    } else {
        ScrollTVTimer.stop();
    }
}

void TBrowserForm::ScrollTick()
{
    if (FDragLeftTree || !FDragItem) {
        ScrollTVTimer.stop();
        return;
    }
    QScrollBar* vertical = TreeView->verticalScrollBar();
    QScrollBar* horizontal = TreeView->horizontalScrollBar();
    if (FScrollUp) {
        vertical->setValue(vertical->value() - vertical->singleStep());
        // The pointer may rest while the rows move, so the target is shifted by one row to follow.
        // The next DragOver finds it again from the position.
        if (FDropTarget && TreeView->itemAbove(FDropTarget))
            FDropTarget = TreeView->itemAbove(FDropTarget);
    } else if (FScrollDown) {
        vertical->setValue(vertical->value() + vertical->singleStep());
        if (FDropTarget && TreeView->itemBelow(FDropTarget))
            FDropTarget = TreeView->itemBelow(FDropTarget);
    }
    if (FScrollLeft)
        horizontal->setValue(horizontal->value() - horizontal->singleStep());
    else if (FScrollRight)
        horizontal->setValue(horizontal->value() + horizontal->singleStep());
}

void TBrowserForm::OpenBranchTick()
{
    if (FDragLeftTree || !FDragItem) {
        OpenBranchTimer.stop();
        return;
    }
    if (FDropTarget && FDropTarget->childCount() > 0)
        FDropTarget->setExpanded(true);
}

void TBrowserForm::StopDragTimers()
{
    ScrollTVTimer.stop();
    OpenBranchTimer.stop();
}

void TBrowserForm::DropAt(const QPoint& pos)
{
    // Running DragOver once more makes the target and mode match the release point rather than the
    // last move or scroll step.
    if (!FDragItem || !DragOver(pos))
        return;
    TNode* dragged = TBrowser::NodeOf(FDragItem);
    TNode* target = TBrowser::NodeOf(FDropTarget);
    if (dragged && target)
        DropNode(*dragged, *target, FDropMode);
}

// Every refusal and the question come before the first change, so a return up to that point leaves
// the layout as it was.
void TBrowserForm::DropNode(TNode& dragged, TNode& target, int mode)
{
    TNode* parent = mode == dmInto ? &target : target.GetParent();
    TNode* oldParent = dragged.GetParent();
    // Beside the root there is no parent to take the node.
    if (!parent)
        return;
    auto warn = [](const QString& text) {
        IvMessageDlg(text, {}, TMsgDlgType::mtWarning, TMsgDlgButtons(TMsgDlgBtn::mbOK), 0);
    };
    const QString secondLine = TranslateText(QStringLiteral("Change the name of the node and re-drag it."));
    // Within the same parent the node would find its own name, so reordering skips this check and
    // the next.
    if (parent != oldParent && parent->FindHotSpotDef(dragged.Caption)) {
        warn(TranslateFormat(QStringLiteral("There is already an item with the name %s at this level!"), {dragged.Caption}) +
             QLatin1Char('\n') + secondLine);
        return;
    }
    if (parent != oldParent && parent->GetParent()) {
        const QString path = parent->GetPath() + QLatin1Char('\\') + dragged.Caption;
        // A node found counts as a clash only if its own path is exactly the one looked up.
        if (TNode* existing = GetNodeList().FindNodeByPath(path); existing && existing->GetPath() == path) {
            warn(TranslateFormat(QStringLiteral("There is already an item with the path \"%s\" !"), {existing->GetPath()}) +
                 QLatin1Char('\n') + secondLine);
            return;
        }
    }
    // The walk starts at the target itself, so dropping a node on itself is refused as well as
    // dropping it below itself, which would make the tree a loop.
    for (const TNode* n = &target; n; n = n->GetParent()) {
        if (n == &dragged) {
            warn(TranslateText(QStringLiteral("Cannot Drop on Self or Children!")));
            return;
        }
    }
    const auto& services = BrowserModelServices();
    // The question is asked only for a device with logged channels, and only if the count service
    // is set. Any answer but OK cancels the move.
    if (TRps* rps = TBrowser::DeviceOf(dragged);
        rps && services.LoggedChannelCount && services.LoggedChannelCount(*rps) > 0) {
        const QString question = TranslateText(QStringLiteral("There are channels on this RPS that are being logged!")) +
                                 QLatin1Char('\n') +
                                 TranslateText(QStringLiteral("Data for these channels will be deleted when changes are saved.")) +
                                 QLatin1Char('\n') + TranslateText(QStringLiteral("Move it anyway?"));
        if (IvMessageDlg(question, {}, TMsgDlgType::mtConfirmation,
                         TMsgDlgButtons(TMsgDlgBtn::mbOK) | TMsgDlgBtn::mbCancel, 0) != mrOk)
            return;
        if (services.StopLoggingChannels)
            services.StopLoggingChannels(*rps);
    }
    FBrowser->SetLayoutModified();
    GetNodeList().MoveNode(dragged, target, mode);
}

void TBrowserForm::EndNodeDrag()
{
    FDragItem = nullptr;
    FDropTarget = nullptr;
    FPreviousDropTarget = nullptr;
    StopDragTimers();
    DropArrow->hide();
    // Painting is held back while all marks are rebuilt, so the tree is redrawn once.
    TreeView->setUpdatesEnabled(false);
    RefreshAlarmMarks();
    TreeView->setUpdatesEnabled(true);
}

}  // namespace ovd
