/*
 * Shows a row per channel of a group and keeps rows, drag handles and scroll bar in step with it.
 * Group or channel changes arriving in RpsMessage delete the panels and build new ones, while
 * UpdateDisplay reuses them; both end in LayoutChannelPanels, which also refreshes the scroll bar.
 * FRebuilding and FUpdating keep UpdateDisplay from running inside either pass. Edits find their
 * MIB object through the panel that holds the control, and a drop between two handle images
 * reorders the group and lays the rows out again.
 */
#include "devices/pontal/pages/PontalGroupFrm.h"

#include "app/browser/TreeImages.h"
#include "app/browser/ViewServices.h"
#include "app/main/MainFrm.h"
#include "app/pages/UserAction.h"
#include "core/Reader.h"
#include "core/Translations.h"
#include "core/Writer.h"
#include "devices/framework/RpsList.h"
#include "devices/pontal/PontalChannel.h"
#include "devices/pontal/PontalGroup.h"
#include "devices/pontal/PontalRps.h"
#include "devices/pontal/pages/DigitalOutputPanel.h"
#include "devices/fyrna/FyrnaStringValidator.h"
#include "devices/pontal/pages/PontalNode.h"
#include "i18n/Dictionary.h"
#include "i18n/forms/MessageDlg.h"
#include "i18n/forms/HelpContext.h"
#include "mib/MibObjectSpec.h"
#include "mib/MibTypes.h"
#include "mib/Range.h"
#include "platform/Guarded.h"
#include "polling/RpsPendingChangeList.h"

#include <QDrag>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>

namespace ovd {
namespace {

// Dynamic property on a drag handle with its row's index in the group; UpdateDragHandle writes it,
// and the drag code reads it back.
const QByteArray kRowProperty = "ovdRow";
// The bells of active alarms by severity (none graded, minor, major, critical), then inactive.
const QColor kBellColours[] = {QColor(0x40, 0x90, 0xff), QColor(0xf0, 0xd0, 0x00), QColor(0xff, 0x80, 0x00),
                               QColor(0xe0, 0x00, 0x00), QColor(0xc0, 0xc0, 0xc0)};

// Rounds up for a positive a: 101 by 50 gives 3, 100 by 50 gives 2. Integer division cuts toward
// zero, so callers clamp results for a negative a themselves.
int CeilDivRows(int a, int b)
{
    return (a + b - 1) / b;
}

// A grip of three lines: what a drag handle shows.
QPixmap DragPicture()
{
    QPixmap picture(TPontalGroupForm::kDragHandleWidth, 25);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 2));
    for (int y : {7, 12, 17})
        p.drawLine(8, y, 25, y);
    return picture;
}

// The picture of a drag handle: a drag starts on a press and goes to another handle's picture.
class TGroupRowDragImage : public QLabel {
public:
    TGroupRowDragImage(TPontalGroupForm& page, QWidget* handle) : QLabel(handle), FPage(page)
    {
        setObjectName(TPontalGroupForm::kDragImageName);
        setAcceptDrops(true);
        setAlignment(Qt::AlignCenter);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton)
            return;
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        // The row number is only payload: a drop checks for the format and takes the row from the
        // source handle's property.
        data->setData(TPontalGroupForm::kDragMimeType, QByteArray::number(parentWidget()->property(kRowProperty).toInt()));
        drag->setMimeData(data);
        drag->setPixmap(pixmap());
        // exec returns when the drag is over, dropped or cancelled, so the clean-up after it
        // covers both. Handles are not deleted with the channel panels, so a rebuild of the rows
        // during the drag leaves this image alive.
        drag->exec(Qt::MoveAction);
        RunGuarded("TPontalGroupForm.DragDropPanelEndDrag", [this] { FPage.DragDropPanelEndDrag(); });
    }
    void dragEnterEvent(QDragEnterEvent* e) override { DragOver(e); }
    void dragMoveEvent(QDragMoveEvent* e) override { DragOver(e); }
    void dropEvent(QDropEvent* e) override
    {
        // The source is null when the drag comes from another application; the page checks for
        // that.
        auto* source = qobject_cast<QWidget*>(e->source());
        RunGuarded("TPontalGroupForm.DragDropPanelDragDrop", [&] { FPage.DragDropPanelDragDrop(this, source); });
        e->acceptProposedAction();
    }

private:
    void DragOver(QDragMoveEvent* e)
    {
        auto* source = qobject_cast<QWidget*>(e->source());
        // Stays false unless the guarded check runs to its end. The format is tested first, so a
        // foreign drag does not reach the page and leaves the drop indicator alone.
        bool accept = false;
        RunGuarded("TPontalGroupForm.DragDropPanelDragOver", [&] {
            accept = e->mimeData()->hasFormat(TPontalGroupForm::kDragMimeType)
                     && FPage.DragDropPanelDragOver(this, source, e->position().toPoint().x(), e->position().toPoint().y());
        });
        if (accept)
            e->acceptProposedAction();
        else
            e->ignore();
    }

    TPontalGroupForm& FPage;
};

// Null when the application's main form is not a TMainForm; the lock then does nothing.
TMainForm* MainWindow()
{
    return dynamic_cast<TMainForm*>(ApplicationMainForm());
}

// The main window's repaints wait while the page rebuilds its rows.
class TMainWindowLock {
public:
    // The window is looked up once and kept, so the unlock reaches the same window that was
    // locked.
    TMainWindowLock() : FMain(MainWindow())
    {
        if (FMain)
            FMain->LockUpdates();
    }
    ~TMainWindowLock()
    {
        // The main window counts its locks: every lock taken is given back.
        if (FMain)
            FMain->UnlockUpdates();
    }
    // A copy would give the same lock back twice.
    TMainWindowLock(const TMainWindowLock&) = delete;
    TMainWindowLock& operator=(const TMainWindowLock&) = delete;

private:
    TMainForm* FMain;
};

// Gives 0 when there is no dictionary or it is not active.
int PrimaryLanguageOf(const TIvDictionary* dictionary)
{
    return dictionary && dictionary->GetActive() ? dictionary->CurrentLanguage().PrimaryId : 0;
}

bool IsFyrna(const TRps* rps)
{
    return rps && rps->Identity && rps->Identity->MonitorType == TMonitorType::Fyrna;
}

}  // namespace

// ---- the form state ----

std::unique_ptr<TRpsFormState> TPontalGroupFormState::CreateFromStream(TReader& reader)
{
    // Read into a local first: C++ leaves the order of argument evaluation open, and the boolean
    // must leave the stream before the integer, as WriteFields wrote them.
    const bool realtime = reader.ReadBoolean();
    return std::make_unique<TPontalGroupFormState>(realtime, reader.ReadInteger());
}

void TPontalGroupFormState::WriteFields(TWriter& writer) const
{
    writer.WriteBoolean(RealtimeTabShown);
    writer.WriteInteger(ScrollPosition);
}

// ---- sizing ----

int GroupPageBaseHeight(int need, int parentHeight, int s)
{
    const int small = 125 * s;
    const int design = 475 * s;
    if (parentHeight < small)
        return std::max(need, design);
    if (parentHeight < design)
        return parentHeight;
    if (need < design)
        return design;
    return std::min(parentHeight, need);
}

// Integer division drops a partly visible row, so the display area ends on a row boundary and
// matches a scroll bar that counts in rows.
int GroupPageRowsHeight(int top, int bottom)
{
    return ((bottom - top - 4) / TChannelPanel::kRowHeight) * TChannelPanel::kRowHeight;
}

// ---- the page ----

TPontalGroupForm::TPontalGroupForm(QWidget* owner, TPontalChildNode& node, QWidget* parentControl)
    : TRPSForm(owner, node, parentControl), FPontal(node.GetPontal()), FGroupNumber(node.GetGroupNumber())
{
    BasePanel = new QWidget(this);
    BasePanel->setObjectName(QStringLiteral("BasePanel"));
    BasePanel->resize(kBaseWidth, kBaseHeight);
    TabControl = new QFrame(BasePanel);
    TabControl->setObjectName(QStringLiteral("TabControl"));
    TabControl->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    TabBar = new QTabBar(TabControl);
    TabBar->addTab(TranslateText(QStringLiteral("Realtime")));
    TabBar->addTab(TranslateText(QStringLiteral("Configuration")));
    TabBar->adjustSize();
    // Connected after the tabs are added: the first addTab makes its tab current and emits
    // currentChanged, which would run TabControlChange before ChannelViewPanel exists.
    connect(TabBar, &QTabBar::currentChanged, this,
            [this] { RunGuarded("TPontalGroupForm.TabControlChange", [this] { TabControlChange(); }); });
    DisplayPanel = new QWidget(TabControl);
    DisplayPanel->setObjectName(QStringLiteral("DisplayPanel"));
    ChannelViewPanel = new QWidget(DisplayPanel);
    ChannelViewPanel->setObjectName(QStringLiteral("ChannelViewPanel"));
    ChannelViewPanel->setGeometry(0, 0, DisplayPanel->width(), 0);
    DisplayScrollBar = new QScrollBar(Qt::Vertical, DisplayPanel);
    DisplayScrollBar->setObjectName(QStringLiteral("DisplayScrollBar"));
    DisplayScrollBar->hide();
    connect(DisplayScrollBar, &QScrollBar::valueChanged, this,
            [this] { RunGuarded("TPontalGroupForm.ScrollBarChange", [this] { ScrollBarChange(); }); });
    DropIndicatorPanel = new QFrame(ChannelViewPanel);
    DropIndicatorPanel->setObjectName(QStringLiteral("DropIndicatorPanel"));
    DropIndicatorPanel->setAutoFillBackground(true);
    QPalette palette = DropIndicatorPanel->palette();
    palette.setColor(QPalette::Window, Qt::black);
    DropIndicatorPanel->setPalette(palette);
    DropIndicatorPanel->setFixedHeight(2);
    DropIndicatorPanel->hide();
    // Drawn once here and shared by the drag handles, which UpdateDragHandle creates later.
    Image1 = DragPicture();
    for (const QColor& colour : kBellColours)
        FBellImages.push_back(AlarmBellPixmap(colour));
}

// The panels were created with a reference to this page, so they are deleted here, while its
// members still exist, and not left to Qt's deletion of child widgets.
TPontalGroupForm::~TPontalGroupForm()
{
    FreeChannelPanels();
}

TRps& TPontalGroupForm::GetRps() const
{
    return *FPontal;
}

// Looked up by number on each call, so no pointer to a group is kept across changes. Null when the
// Pontal has no group element or no group of this number; callers check for it.
TPontalGroup* TPontalGroupForm::Group() const
{
    const TPontalGroupElement* groups = FPontal->GetGroupElement();
    return groups ? groups->FindGroup(FGroupNumber) : nullptr;
}

bool TPontalGroupForm::RealtimeTabShown() const
{
    return TabBar->currentIndex() == kRealtimeTab;
}

void TPontalGroupForm::ShowTab(int index)
{
    TabBar->setCurrentIndex(index);
}

// Out-of-range indexes are clamped: -1 gives the first bell, and a value above kBellInactive gives
// the inactive one.
QPixmap TPontalGroupForm::BellImage(int index) const
{
    return FBellImages.at(static_cast<std::size_t>(std::clamp(index, 0, kBellInactive)));
}

// The control's topic follows the shown tab, so this runs again on a tab change, and again at the
// end of a layout to reach panels created there.
void TPontalGroupForm::SetHelpContexts()
{
    SetHelpContext(TabControl, RealtimeTabShown() ? kRealtimeHelp : kConfigurationHelp);
    for (TChannelPanel* panel : FPanels)
        SetHelpContext(panel, panel->HelpContext());
}

// ---- sizing and scrolling ----

QRect TPontalGroupForm::DisplayRect() const
{
    const int top = TabBar->height();
    return QRect(2, top + 2, TabControl->width() - 4, TabControl->height() - top - 4);
}

// Works from the outside in: base panel, tab control, display area, then scroll bar, since each
// size is taken from the one before. It runs on show and on resize and may be repeated.
void TPontalGroupForm::SetScrollPanel()
{
    // setParent hides a widget when it moves it to a new parent, so show must follow.
    BasePanel->setParent(ScrollPanel);
    BasePanel->show();
    const QScreen* screen = this->screen();
    // Whole steps only: 96 and 144 dots per inch give 1, 192 gives 2. The lower bound keeps a
    // screen under 96 from giving 0, which would wipe out the margins and the height limits.
    const int s = std::max(1, (screen ? qRound(screen->logicalDotsPerInchY()) : 96) / 96);
    // The first two terms leave the tab bar's height plus 4 whatever height the control has now,
    // so repeated calls do not add up. With a bar of 25, rows of 400 and s = 1, need is 29 + 400 +
    // 20 + 6 = 455.
    const int need = TabControl->height() - DisplayRect().height() + ChannelViewPanel->height() + 20 * s + 6;
    const QSize parentSize = parentWidget() ? parentWidget()->size() : size();
    // Wider than designed where the page is: the rows' captions and values take the room.
    BasePanel->resize(std::max(kBaseWidth, parentSize.width()), GroupPageBaseHeight(need, parentSize.height(), s));
    TabControl->setGeometry(10 * s, 10 * s, BasePanel->width() - 20 * s, BasePanel->height() - 20 * s);
    TabBar->move(0, 0);
    const QRect rect = DisplayRect();
    const int top = rect.top() + 3;
    DisplayPanel->setGeometry(rect.left(), top, rect.width(), GroupPageRowsHeight(top, rect.bottom()));
    ScrollPanel->resize(BasePanel->size());
    UpdateScrollBar();
}

void TPontalGroupForm::resizeEvent(QResizeEvent* e)
{
    RunGuarded("TPontalGroupForm.FormResize", [this] { SetScrollPanel(); });
    TRPSForm::resizeEvent(e);
}

void TPontalGroupForm::showEvent(QShowEvent* e)
{
    // Spontaneous show events come from the window system, such as when a minimized window is
    // restored; the page's geometry is kept then.
    if (!e->spontaneous())
        RunGuarded("TPontalGroupForm.FormShow", [this] { SetScrollPanel(); });
    TRPSForm::showEvent(e);
}

// The bar shows when the rows are higher than the display area, and the view gives up the bar's
// width so that the bar does not cover the rows.
void TPontalGroupForm::UpdateScrollBar()
{
    const int clientHeight = DisplayPanel->height();
    const int clientWidth = DisplayPanel->width();
    const bool visible = clientHeight < ChannelViewPanel->height();
    DisplayScrollBar->setVisible(visible);
    if (visible) {
        const int barWidth = DisplayScrollBar->sizeHint().width();
        DisplayScrollBar->setGeometry(clientWidth - barWidth, 0, barWidth, clientHeight);
        DisplayScrollBar->raise();
        ChannelViewPanel->resize(clientWidth - barWidth, ChannelViewPanel->height());
    } else {
        ChannelViewPanel->resize(clientWidth, ChannelViewPanel->height());
        // Back to the top while the bar is hidden, otherwise rows scrolled out of sight could not
        // be reached. The change of value moves the view through ScrollBarChange.
        DisplayScrollBar->setValue(0);
    }
    UpdateScrollRange();
}

void TPontalGroupForm::UpdateScrollRange()
{
    // Counts the rows that do not fit, a part counting as a whole, and 0 when everything fits. If
    // the new maximum is below the current value, the scroll bar lowers its value and the view
    // moves with it.
    const int rows = std::max(0, CeilDivRows(ChannelViewPanel->height() - DisplayPanel->height(), kRowHeight));
    DisplayScrollBar->setMaximum(rows);
    const int step = std::max(1, CeilDivRows(rows, kRowHeight));
    DisplayScrollBar->setSingleStep(step);
    DisplayScrollBar->setPageStep(step);
}

void TPontalGroupForm::ScrollBarChange()
{
    // The bar's value is in rows, not pixels; saved form states rely on the same unit.
    ChannelViewPanel->move(ChannelViewPanel->x(), -DisplayScrollBar->value() * kRowHeight);
}

// ---- the rows ----

void TPontalGroupForm::UpdateDisplay()
{
    // A call that returns here leaves FTabChanged set, so the next one that gets through still
    // treats the tab as changed.
    if (FRebuilding || FUpdating || RpsGone())
        return;
    FUpdating = true;
    const TMainWindowLock lock;
    // Declared after the lock and so destroyed before it: the view is shown again and the flags
    // are reset while the main window is still locked, also when the layout throws.
    const auto restore = qScopeGuard([this] {
        ChannelViewPanel->show();
        FUpdating = false;
        FFirstDisplay = false;
        FTabChanged = false;
    });
    // Hidden just for the first display and a change of tab, where the rows change as a whole; a
    // plain refresh updates them in view.
    if (FFirstDisplay || FTabChanged)
        ChannelViewPanel->hide();
    LayoutChannelPanels();
}

void TPontalGroupForm::RpsMessage(TMessage& message)
{
    // Messages other than group and channel changes go to the base form; these two are handled
    // here alone.
    if (message.Msg != WM_RPS_CHANGED || (message.WParam_ != kChangedPontalGroups && message.WParam_ != kChangedPontalChannels)) {
        TRPSForm::RpsMessage(message);
        return;
    }
    if (RpsGone())
        return;
    // Set before the panels go, so an UpdateDisplay triggered on the way returns at once instead
    // of working on a half-built list.
    FRebuilding = true;
    const TMainWindowLock lock;
    const auto restore = qScopeGuard([this] {
        ChannelViewPanel->show();
        FRebuilding = false;
    });
    ChannelViewPanel->hide();
    // Panels refer to their channel objects, so after such a change none is reused; the layout
    // creates new ones for the channels the group has now.
    FreeChannelPanels();
    LayoutChannelPanels();
}

void TPontalGroupForm::TabControlChange()
{
    SetHelpContexts();
    // Set before UpdateDisplay, which reads the flag to decide whether to hide the view and clears
    // it when done.
    FTabChanged = true;
    UpdateDisplay();
}

TChannelPanel* TPontalGroupForm::PanelFor(TPontalChannel& channel, int index)
{
    // Compares addresses: a panel belongs to one channel object, not to a row or a label.
    const auto shows = [&channel](const TChannelPanel* panel) { return &panel->Channel() == &channel; };
    // Tries the panel at the row's own index first, which fits while the list is in display order.
    // After a drag reorders the group the list keeps its old order, and the search below finds the
    // panel.
    if (index < static_cast<int>(FPanels.size()) && shows(FPanels[static_cast<std::size_t>(index)]))
        return FPanels[static_cast<std::size_t>(index)];
    const auto found = std::find_if(FPanels.begin(), FPanels.end(), shows);
    if (found != FPanels.end())
        return *found;
    std::unique_ptr<TChannelPanel> panel = CreateChannelPanel(channel, *this, ChannelViewPanel);
    // The list takes ownership here; FreeChannelPanels deletes the panels.
    FPanels.push_back(panel.release());
    return FPanels.back();
}

// Brings the rows into the group's current order, reusing panels through PanelFor. It does not
// test the rebuild and update flags, so drops and restored form states can call it directly.
void TPontalGroupForm::LayoutChannelPanels()
{
    if (TPontalGroup* group = Group()) {
        const bool configuration = !RealtimeTabShown();
        std::vector<TChannelPanel*> shown;
        int bottom = 0;
        for (int i = 0; i < group->GetChannelCount(); ++i) {
            TPontalChannel* channel = group->GetChannel(i);
            // An empty place takes no height, since bottom does not move, but i still counts it,
            // so a handle's row number stays the channel's index in the group.
            if (!channel)
                continue;
            TChannelPanel* panel = PanelFor(*channel, i);
            shown.push_back(panel);
            panel->ConfigurationView = configuration;
            panel->setGeometry(0, bottom, ChannelViewPanel->width(), kRowHeight);
            panel->UpdatePanel();
            panel->show();
            // QRect's bottom is the last pixel inside, top + height - 1, so one more is where the
            // next row starts.
            bottom = panel->geometry().bottom() + 1;
            UpdateDragHandle(*panel, i);
        }
        // A panel whose channel left the group without a rebuild shows no row.
        for (TChannelPanel* panel : FPanels)
            if (std::find(shown.begin(), shown.end(), panel) == shown.end())
                panel->hide();
        // Handles left over from a longer group are hidden, not deleted, and serve again when the
        // group grows.
        for (std::size_t row = static_cast<std::size_t>(group->GetChannelCount()); row < FDragHandles.size(); ++row)
            FDragHandles[row]->hide();
        if (!shown.empty())
            ChannelViewPanel->resize(ChannelViewPanel->width(), bottom);
        SetHelpContexts();
    }
    // Runs without a group too, so the scroll bar matches the view in either case.
    UpdateScrollBar();
}

void TPontalGroupForm::FreeChannelPanels()
{
    for (TChannelPanel* panel : FPanels)
        delete panel;
    FPanels.clear();
}

void TPontalGroupForm::UpdateDragHandle(TChannelPanel& panel, int row)
{
    // Creates handles up to this row on demand. They start hidden and have no image until the
    // set-up below.
    while (static_cast<int>(FDragHandles.size()) <= row) {
        auto* handle = new QFrame(ChannelViewPanel);
        handle->hide();
        FDragHandles.push_back(handle);
    }
    QFrame* handle = FDragHandles[static_cast<std::size_t>(row)];
    if (!EditMode() || !RealtimeTabShown()) {
        handle->hide();
        return;
    }
    handle->setProperty(kRowProperty, row);
    // A new widget does not have the handle's width yet, so this set-up runs once per handle and
    // later calls just move it. For a panel 600 wide the handle stands at 600 - 33 - 200 = 367,
    // its right edge 200 from the panel's.
    if (handle->width() != kDragHandleWidth) {
        handle->setGeometry(panel.width() - kDragHandleWidth - kDragHandleInset, panel.y(), kDragHandleWidth,
                            panel.height());
        handle->setFrameShape(QFrame::NoFrame);
        handle->setToolTip(TranslateText(QStringLiteral("Drag to sort")));
        auto* image = new TGroupRowDragImage(*this, handle);
        image->setGeometry(0, 0, handle->width(), handle->height());
        image->setPixmap(Image1);
    }
    handle->move(handle->x(), panel.y());
    // New sibling widgets are stacked on top, so a panel created after its handle would cover it.
    handle->raise();
    handle->show();
}

// A handle that was not yet set up has no image child, so the search gives null for it as well.
QWidget* TPontalGroupForm::DragImage(int row) const
{
    if (row < 0 || row >= static_cast<int>(FDragHandles.size()))
        return nullptr;
    return FDragHandles[static_cast<std::size_t>(row)]->findChild<QWidget*>(kDragImageName);
}

bool TPontalGroupForm::DragDropPanelDragOver(QWidget* sender, QWidget* source, int x, int y)
{
    (void)x;
    const bool accept = sender && source && sender->objectName() == kDragImageName
                        && source->objectName() == kDragImageName;
    if (accept) {
        const QWidget* handle = sender->parentWidget();
        // Kept for the drop, which is told no position. With images 60 high, y = 40 is in the
        // lower half and means below the row. For a handle at y = 120 the indicator then lies at
        // 177, and at 117 for the upper half.
        FDropBelow = y > sender->height() / 2;
        const int top = FDropBelow ? handle->y() + handle->height() - 3 : handle->y() - 3;
        DropIndicatorPanel->setGeometry(5, top, handle->x(), DropIndicatorPanel->height());
    }
    DropIndicatorPanel->setVisible(accept);
    DropIndicatorPanel->raise();
    return accept;
}

// Relies on the FDropBelow of the last drag-over. Dragging row 0 to the lower half of row 2 calls
// MoveChannel(0, 3), to the upper half MoveChannel(0, 2).
void TPontalGroupForm::DragDropPanelDragDrop(QWidget* sender, QWidget* source)
{
    TPontalGroup* group = Group();
    if (group && sender && source) {
        const int from = source->parentWidget()->property(kRowProperty).toInt();
        const int target = sender->parentWidget()->property(kRowProperty).toInt();
        group->MoveChannel(from, FDropBelow ? target + 1 : target);
        // The order is part of the layout, so the browser is told that the layout has changed.
        if (Browser())
            Browser()->SetLayoutModified();
    }
    LayoutChannelPanels();
}

void TPontalGroupForm::DragDropPanelEndDrag()
{
    // Needed after a cancelled drag too, since leaving a handle image does not hide the indicator.
    DropIndicatorPanel->hide();
}

// ---- edits ----

TChannelPanel* TPontalGroupForm::PanelForControl(const QWidget* control, TMibObject*& object) const
{
    for (TChannelPanel* panel : FPanels) {
        // Panels of unavailable channels are passed over, so their controls start and store no
        // edits.
        if (!panel->Channel().IsAvailable())
            continue;
        if (TMibObject* found = panel->GetMibObjectForControl(control)) {
            object = found;
            return panel;
        }
    }
    object = nullptr;
    return nullptr;
}

void TPontalGroupForm::BeginEdit()
{
    TMibObject* object = nullptr;
    PanelForControl(EditControl(), object);
    // The cast gives null both for no object and for one that cannot be edited; no edit starts
    // then.
    if (auto* editable = dynamic_cast<TEditableMibObject*>(object))
        EditMibObject(*editable);
}

void TPontalGroupForm::StoreEdit()
{
    TMibObject* object = nullptr;
    PanelForControl(EditControl(), object);
    auto* editable = dynamic_cast<TEditableMibObject*>(object);
    // Stores only if the control still leads to the object under edit. Enumerated types are tested
    // first, because they take the plain path whatever their system type is; strings go through
    // the label check.
    if (editable && editable == EditObject()) {
        if (editable->GetSpec()->GetEnumeratedType()) {
            StoreEditText1();
        } else {
            switch (editable->GetSpec()->GetSysType()) {
            case TSysType::stInteger:
            case TSysType::stReal:
                StoreEditText1();
                break;
            case TSysType::stString:
                StoreLabelEdit(*editable);
                break;
            default:
                break;
            }
        }
    }
    // Runs in each case, also when nothing was stored above.
    TRPSForm::StoreEdit();
}

void TPontalGroupForm::StoreLabelEdit(TEditableMibObject& object)
{
    const auto* edit = qobject_cast<const QLineEdit*>(EditControl());
    const QString text = edit ? edit->text() : QString();
    try {
        // Looked up by the object's own device id, not taken from FPontal, because the rule for a
        // label depends on the device that holds it. An unknown device is null and takes the
        // general length check.
        const TRps* device = GetRpsList().FindRps(object.GetRpsId());
        if (IsFyrna(device)) {
            TFyrnaStringValidator::Validate(text, PrimaryLanguageOf(Dictionary()));
        } else {
            const TMibPrimitiveType* type = object.GetSpec()->GetPrimitiveType();
            // For Unicode strings the maximum size is halved to get characters: a MaxSize of 32
            // allows 16. Without a MIB type the limit is 0 and just an empty text passes.
            int max = object.GetSpec()->MibType ? object.GetSpec()->MibType->MaxSize : 0;
            if (type && type->IsUnicodeString())
                max /= 2;
            if (text.size() > max)
                throw EMibObjectStringContentsError(
                    TranslateFormat(QStringLiteral("The maximum length for this label is %d characters."), {max}));
        }
        object.SetNewValueAsString(text);
    } catch (const EMibObjectRangeError& e) {
        IvMessageDlg(e.Text(), QString(), TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK, 0, Dictionary());
    } catch (const EConvertError& e) {
        IvMessageDlg(e.Text(), QString(), TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK, 0, Dictionary());
        object.EndEdit();
    } catch (const EMibObjectStringContentsError& e) {
        IvTranslatedMessageDlg(e.Text(), QString(), TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK, 0, Dictionary());
        object.EndEdit();
    }
}

// A two-state output gets its new value here, other outputs do not. Both then offer to send what
// is pending, and a "no" leaves the list as it is.
void TPontalGroupForm::DOButtonClick(QWidget* button)
{
    TRpsPendingChangeList& pending = *FPontal->GetPendingChangeList();
    // Counted before the value is set, as the growth of the list is what shows that the click made
    // a new change.
    const int before = pending.GetCount();
    TMibObject* found = nullptr;
    TChannelPanel* panel = PanelForControl(button, found);
    auto* object = dynamic_cast<TEditableMibObject*>(found);
    auto* output = dynamic_cast<TDigitalOutputPanel*>(panel);
    if (!object || !output)
        return;
    const bool twoState = dynamic_cast<ITwoStateDigitalOutputChannel*>(panel->Channel().GetLiveChannel()) != nullptr;
    const QString label = panel->Channel().GetShownLabel();
    const QString others = TranslateText(
        QStringLiteral("If you download it immediately, the other pending changes for this site will also be downloaded"));
    QString message;
    if (twoState) {
        object->BeginEdit();
        object->SetNewIntegerValue(output->ButtonValue());
        // If the list did not grow, message stays empty and no question is asked.
        if (pending.GetCount() > before) {
            message = TranslateFormat(QStringLiteral("Download '%s %s' immediately?"), {output->Button->text(), label})
                      + QStringLiteral("\r\n")
                      + TranslateText(QStringLiteral("Selecting 'No' will place the change in the pending changes list."));
            if (before > 0)
                message += QStringLiteral("\r\n\r\n") + others;
        }
    } else if (before > 0) {
        message = TranslateFormat(QStringLiteral("Download '%s' immediately?"), {label});
        if (before > 1)
            message += QStringLiteral("\r\n\r\n") + others;
    }
    // Before the question, so the pages learn of the new value without waiting for the answer.
    FPontal->NotifyValuesChanged();
    // No answers as a log-off does: the change stays in the pending-change list.
    if (!message.isEmpty() && ConfirmUserAction({.Right = ar_ConfigChanges, .Question = message}, Dictionary()))
        FPontal->SendPendingChanges();
}

// ---- form state ----

std::unique_ptr<TRpsFormState> TPontalGroupForm::CreateFormState() const
{
    return std::make_unique<TPontalGroupFormState>(RealtimeTabShown(), DisplayScrollBar->value());
}

void TPontalGroupForm::ApplyFormState(const TRpsFormState& state)
{
    const auto* own = dynamic_cast<const TPontalGroupFormState*>(&state);
    if (!own)
        return;
    // The tab comes first: a change of tab lays the rows out through TabControlChange and
    // refreshes the scroll range, and the scroll bar then clips the saved position to that range.
    ShowTab(own->RealtimeTabShown ? kRealtimeTab : kConfigurationTab);
    DisplayScrollBar->setValue(own->ScrollPosition);
    LayoutChannelPanels();
}

// ---- registration ----

void RegisterPontalGroupForm()
{
    RegisterRpsFormState(TPontalGroupFormState::kClassName, &TPontalGroupFormState::CreateFromStream);
    // A group page's key names its group beside its Pontal; other pages keep the key they had.
    TBrowserModelServices& services = BrowserModelServices();
    // The earlier handler is copied into the lambda before the assignment replaces it, so suffixes
    // chain. Group 3 of the Pontal with id 12 gets "12G3", which keeps the pages of one Pontal's
    // groups apart.
    services.PageKeySuffix = [previous = services.PageKeySuffix](const QWidget& page) {
        if (const auto* group = qobject_cast<const TPontalGroupForm*>(&page))
            return QStringLiteral("%1G%2").arg(group->Pontal().RpsId).arg(group->GroupNumber());
        return previous ? previous(page) : QString();
    };
}

}  // namespace ovd
