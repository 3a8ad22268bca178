/*
 * Turns a map node's definitions into on-screen hot spots and labels over a background picture,
 * and keeps both sides in step as items are added, pasted or deleted. Initialise creates the
 * items, and Layout does nothing until that is done. Pointer positions are taken relative to the
 * picture and converted by PixelToMap before a definition stores them. One line editor is shared
 * by the inline edits, with FInlineAccept telling whether an edit is open. On-screen items point
 * into the node's definitions, so deletions remove the item first and the node's part afterwards.
 */
#include "app/maps/HotSpotFrm.h"

#include "app/model/MapModel.h"
#include "app/maps/HotSpot.h"
#include "app/maps/MapGeometry.h"
#include "app/maps/MapItemControl.h"
#include "app/maps/MapLabel.h"
#include "devices/framework/ShellState.h"
#include "i18n/forms/HelpContext.h"

#include <algorithm>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace ovd {

THotSpotForm::THotSpotForm(QWidget* owner, THotSpotNode& node, QWidget* panel, const TCommTimerFactory& timers)
    : TSystemForm(owner, node, panel), Timer1(timers)
{
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    // Clicks on the picture are the page's.
    Image1->setAttribute(Qt::WA_TransparentForMouseEvents);
    Image1->lower();
    BuildMenus();
    // Needs Image1, which receives the pixmap. The blink timer set up next stays idle until
    // UpdateTimer finds an unacknowledged alarm.
    LoadBackground();
    Timer1.SetOnTick([this] { ToggleAlarmFrames(); });
}

THotSpotForm::~THotSpotForm()
{
    // Each item deletes its own widgets here, which detaches them from the page before QWidget
    // deletes its remaining children.
    FHotSpots.clear();
    FLabels.clear();
}

THotSpotNode& THotSpotForm::HotSpotNode() const
{
    // The cast holds because the constructor accepts nothing but a THotSpotNode.
    return static_cast<THotSpotNode&>(Node());
}

void THotSpotForm::Initialise()
{
    TSystemForm::Initialise();
    // Captions and label texts are the user's names, never dictionary texts.
    Translator().OnRestrictProperty = [](QObject* object, const QString&) {
        return !qobject_cast<TMapItemControl*>(object);
    };
    for (const auto& def : HotSpotNode().HotSpots)
        AddOnScreenHotSpot(*def);
    for (const auto& def : HotSpotNode().Labels)
        AddOnScreenLabel(*def);
    // Set after the items exist and before Layout, which returns early without it. The items laid
    // themselves out when they were built, but the picture gets its place only in the call below.
    FInitialised = true;
    UpdateTimer();
    Layout();
}

void THotSpotForm::SetHelpContexts()
{
    SetHelpContext(this, kHelpContext);
}

void THotSpotForm::LoadBackground()
{
    const QString path = HotSpotNode().GetBackgroundPath();
    FBackground = QPixmap();
    if (!HotSpotNode().Background.isEmpty() && QFileInfo::exists(path))
        FBackground.load(path);
    Image1->setPixmap(FBackground);
}

void THotSpotForm::AddOnScreenHotSpot(TMapHotSpotDef& def)
{
    auto hotSpot = std::make_unique<THotSpot>(*this, def);
    hotSpot->SetEditMode(EditMode());
    FHotSpots.push_back(std::move(hotSpot));
}

void THotSpotForm::AddOnScreenLabel(TMapLabelDef& def)
{
    auto label = std::make_unique<TMapLabel>(*this, def);
    label->SetEditMode(EditMode());
    FLabels.push_back(std::move(label));
}

IMapPageBrowser* THotSpotForm::MapBrowser() const
{
    // Null when there is no browser or it does not offer this interface; callers then go on
    // without tree items or tools.
    return dynamic_cast<IMapPageBrowser*>(Browser());
}

void THotSpotForm::SetEditMode(bool value)
{
    TSystemForm::SetEditMode(value);
    // Leaving edit mode discards an open inline edit instead of accepting it.
    if (!value) {
        CancelInlineEdit();
        Image1->unsetCursor();
        unsetCursor();
    }
    for (const auto& hotSpot : FHotSpots)
        hotSpot->SetEditMode(value);
    for (const auto& label : FLabels)
        label->SetEditMode(value);
}

void THotSpotForm::PropertiesChanged()
{
    LoadBackground();
    Layout();
}

void THotSpotForm::UpdateAlarmIndicators()
{
    // Lights the frames first, so that one caught in its dark phase does not stay hidden if the
    // timer is then stopped.
    for (const auto& hotSpot : FHotSpots)
        hotSpot->UpdateAlarmFrame();
    UpdateTimer();
}

void THotSpotForm::UpdateTimer()
{
    // The page node's own state decides, not the states of the single hot spots.
    Timer1.SetActive(IsUnacknowledgedAlarmState(Node().AlarmState));
}

void THotSpotForm::ToggleAlarmFrames()
{
    for (const auto& hotSpot : FHotSpots)
        hotSpot->ToggleAlarmFrame();
}

void THotSpotForm::Layout()
{
    // A page being moved in or out of its panel is not laid out on the way.
    if (!FInitialised || (parentWidget() && pos() != QPoint(0, 0)))
        return;
    const bool hourglass = ShowsHourglass(static_cast<int>(FHotSpots.size() + FLabels.size()));
    if (hourglass)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    setUpdatesEnabled(false);
    // Must come before the items' layout, since they read the picture area back from Image1. The
    // ovd prefix is needed because the member PictureArea hides the free function.
    Image1->setGeometry(ovd::PictureArea(size(), FBackground.size(), HotSpotNode().PreserveAspect));
    for (const auto& hotSpot : FHotSpots)
        hotSpot->Layout();
    for (const auto& label : FLabels)
        label->Layout();
    setUpdatesEnabled(true);
    if (hourglass)
        QApplication::restoreOverrideCursor();
}

QRect THotSpotForm::PictureArea() const
{
    return Image1->geometry();
}

void THotSpotForm::resizeEvent(QResizeEvent* event)
{
    TSystemForm::resizeEvent(event);
    if (!IsApplicationClosing())
        Layout();
}

void THotSpotForm::mousePressEvent(QMouseEvent* event)
{
    // Accepts an open inline edit before the press is acted on.
    PageMouseDown();
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::RightButton)
        SetLastRightClick(pos);
    if (event->button() == Qt::LeftButton && EditMode() && PictureArea().contains(pos) && IsPlacingNewItem()) {
        // Tools work in picture coordinates: a press at (130, 90) with the picture's corner at
        // (30, 40) places the item at (100, 50).
        const QPoint picturePos = pos - PictureArea().topLeft();
        PlaceToolItem(picturePos.x(), picturePos.y(), event->modifiers() & Qt::ShiftModifier);
    }
    event->accept();
}

void THotSpotForm::contextMenuEvent(QContextMenuEvent* event)
{
    // A menu opened from the keyboard has no right-button press before it, so the position is
    // recorded here as well.
    SetLastRightClick(event->pos());
    TSystemForm::contextMenuEvent(event);
}

void THotSpotForm::SetLastRightClick(QPoint pagePos)
{
    FLastRightClick = pagePos;
    FRightClickBesidePicture = !PictureArea().contains(pagePos);
}

QPoint THotSpotForm::MenuPosition() const
{
    // A click on the picture only needs the picture's corner subtracted; one beside it is left to
    // the free function to turn into a position.
    if (!FRightClickBesidePicture)
        return FLastRightClick - PictureArea().topLeft();
    return ovd::MenuPosition(PictureArea(), FLastRightClick);
}

void THotSpotForm::SetLayoutModified()
{
    if (Browser())
        Browser()->SetLayoutModified();
}

void THotSpotForm::CreateNodeAt(const TNodeClass& nodeClass, int x, int y)
{
    IMapPageBrowser* browser = MapBrowser();
    TMapHotSpotDef* def = HotSpotNode().AddNewNode(nodeClass, browser ? browser->TreeItems() : nullptr);
    if (!def)
        return;
    // The position is stored before the on-screen item is created, because the THotSpot
    // constructor already lays itself out from X and Y. AddLabelAt and PasteAt keep the same
    // order.
    const QPoint position = PixelToMap(PictureArea().size(), x, y);
    def->X = position.x();
    def->Y = position.y();
    AddOnScreenHotSpot(*def);
    SetLayoutModified();
}

void THotSpotForm::AddLabelAt(int x, int y)
{
    TMapLabelDef& def = HotSpotNode().AddLabel();
    const QPoint position = PixelToMap(PictureArea().size(), x, y);
    def.X = position.x();
    def.Y = position.y();
    AddOnScreenLabel(def);
    SetLayoutModified();
}

void THotSpotForm::PasteAt(int x, int y)
{
    const TCopiedNodeContainer* content = GetCopyNodeBuffer().GetContent();
    if (!content)
        return;
    IMapPageBrowser* browser = MapBrowser();
    const TPasteResult result = HotSpotNode().PasteItem(*content, browser ? browser->TreeItems() : nullptr);
    const QPoint position = PixelToMap(PictureArea().size(), x, y);
    // A hot spot is looked at before a label. If the paste yields neither, the layout is not
    // marked as modified.
    if (result.HotSpot) {
        result.HotSpot->X = position.x();
        result.HotSpot->Y = position.y();
        AddOnScreenHotSpot(*result.HotSpot);
    } else if (result.Label) {
        result.Label->X = position.x();
        result.Label->Y = position.y();
        AddOnScreenLabel(*result.Label);
    } else {
        return;
    }
    SetLayoutModified();
}

bool THotSpotForm::PlaceToolItem(int x, int y, bool shift)
{
    IMapPageBrowser* browser = MapBrowser();
    const TMapTool tool = browser ? browser->PlacingTool() : TMapTool();
    bool placed = false;
    if (tool.Kind == TMapTool::mtNode && tool.NodeClass) {
        CreateNodeAt(*tool.NodeClass, x, y);
        placed = true;
    } else if (tool.Kind == TMapTool::mtLabel) {
        AddLabelAt(x, y);
        placed = true;
    }
    // One placement per tool click; Shift keeps the tool.
    if (!shift && browser)
        browser->SelectCursorTool();
    return placed;
}

THotSpot* THotSpotForm::FindHotSpot(const QString& name) const
{
    for (const auto& hotSpot : FHotSpots) {
        // The match is exact, including case, and the first hit wins.
        if (hotSpot->Def().Name == name)
            return hotSpot.get();
    }
    return nullptr;
}

TMapLabel* THotSpotForm::FindLabel(const TMapLabelDef& def) const
{
    for (const auto& label : FLabels) {
        // Labels are matched by the address of their definition, so two with the same text stay
        // distinct.
        if (&label->Def() == &def)
            return label.get();
    }
    return nullptr;
}

void THotSpotForm::DeleteHotSpot(const QString& name)
{
    // The open edit's callback may hold the hot spot about to be deleted, so it is dropped before
    // the erase.
    CancelInlineEdit();
    std::erase_if(FHotSpots, [this, &name](const auto& hotSpot) {
        if (hotSpot->Def().Name != name)
            return false;
        // The menu's pointer must not outlive the item it refers to.
        if (FMenuHotSpot == hotSpot.get())
            FMenuHotSpot = nullptr;
        return true;
    });
    TNode* child = HotSpotNode().FindChild(name);
    if (!child)
        return;
    // The tree item is removed while the child still exists, as the call goes through the child
    // itself.
    IMapPageBrowser* browser = MapBrowser();
    if (ITreeItems* items = browser ? browser->TreeItems() : nullptr)
        child->DeleteTreeItem(*items);
    HotSpotNode().DeleteChildNode(*child);
    SetLayoutModified();
}

void THotSpotForm::SyncHotSpotsWithNode()
{
    CancelInlineEdit();
    const auto& defs = HotSpotNode().HotSpots;
    // Works in two passes: items whose definition has left the node are removed, then definitions
    // without an item get one. Matching by address means a changed name does not replace the item.
    std::erase_if(FHotSpots, [this, &defs](const auto& onScreen) {
        const bool kept = std::any_of(defs.begin(), defs.end(), [&](const auto& def) { return def.get() == &onScreen->Def(); });
        if (!kept && FMenuHotSpot == onScreen.get())
            FMenuHotSpot = nullptr;
        return !kept;
    });
    for (const auto& def : defs) {
        const bool shown = std::any_of(FHotSpots.begin(), FHotSpots.end(), [&](const auto& onScreen) { return &onScreen->Def() == def.get(); });
        if (!shown)
            AddOnScreenHotSpot(*def);
    }
    Layout();
}

void THotSpotForm::DeleteMapLabel(const TMapLabelDef& label)
{
    CancelInlineEdit();
    std::erase_if(FLabels, [this, &label](const auto& onScreen) {
        if (&onScreen->Def() != &label)
            return false;
        if (FMenuLabel == onScreen.get())
            FMenuLabel = nullptr;
        return true;
    });
    // Comes last because label refers to the definition itself, which the erase above still
    // compares against.
    HotSpotNode().DeleteLabel(label);
    SetLayoutModified();
}

void THotSpotForm::PageMouseDown()
{
    AcceptInlineEdit();
}

void THotSpotForm::StartInlineEdit(const QRect& caption, const QString& text, std::function<void(const QString&)> accept)
{
    // Finishes an edit still open elsewhere, so its text is not lost when the shared editor is
    // reused.
    AcceptInlineEdit();
    if (!FInlineEditor) {
        FInlineEditor = new QLineEdit(this);
        FInlineEditor->setObjectName(QStringLiteral("InlineEditor"));
        FInlineEditor->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid palette(shadow); }"));
        FInlineEditor->installEventFilter(this);
    }
    FInlineAccept = std::move(accept);
    FInlineEditor->setText(text);
    // The editor is a little larger than the caption: one at (100, 50), 80 wide and 20 high, gives
    // an editor at (95, 48), 90 wide and at least 24 high.
    const int height = std::max(caption.height() + 4, FInlineEditor->sizeHint().height());
    FInlineEditor->setGeometry(caption.left() - 5, caption.top() - 2, caption.width() + 10, height);
    FInlineEditor->setEnabled(true);
    FInlineEditor->show();
    FInlineEditor->raise();
    FInlineEditor->setFocus();
    FInlineEditor->selectAll();
}

bool THotSpotForm::InlineEditing() const
{
    return static_cast<bool>(FInlineAccept);
}

void THotSpotForm::AcceptInlineEdit()
{
    if (!InlineEditing())
        return;
    // The callback is taken out and cleared before the editor is hidden. Hiding it can send
    // FocusOut, and eventFilter would otherwise accept the same edit twice. The explicit null is
    // needed because a moved-from std::function has no specified state.
    const auto accept = std::move(FInlineAccept);
    FInlineAccept = nullptr;
    const QString text = FInlineEditor->text();
    FInlineEditor->hide();
    FInlineEditor->setEnabled(false);
    // Called last, with the editor already put away, so the callback may change the page or start
    // another edit.
    accept(text);
}

void THotSpotForm::CancelInlineEdit()
{
    // Cleared first, so that a FocusOut caused by hiding the editor does not accept the text being
    // discarded.
    FInlineAccept = nullptr;
    if (FInlineEditor) {
        FInlineEditor->hide();
        FInlineEditor->setEnabled(false);
    }
}

bool THotSpotForm::eventFilter(QObject* watched, QEvent* event)
{
    // Once the edit is closed, the editor's events pass straight to the base class. While it is
    // open, Escape and Enter are consumed here, but a FocusOut accepts the text and is still
    // passed on.
    if (watched == FInlineEditor && InlineEditing()) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Escape) {
                CancelInlineEdit();
                return true;
            }
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                AcceptInlineEdit();
                return true;
            }
        }
        if (event->type() == QEvent::FocusOut)
            AcceptInlineEdit();
    }
    return TSystemForm::eventFilter(watched, event);
}

}  // namespace ovd
