/*
 * Shows a node's alarm behaviour as six action rows and opens the dialog that edits each action.
 * The constructor fetches the node's properties into FProperties, and FBehaviour points at the
 * behaviour inside them, which the dialogs, the marks and StorePage all share. An accepted dialog
 * marks the page changed and redraws the marks; the node itself receives the properties only in
 * StorePage. One row number indexes the row table, the widgets, the dialog openers and
 * ActionEnabled, so their orders must match.
 */
#include "alarms/forms/AlarmBehaviourPropertiesFrm.h"

#include "alarms/AlarmBehaviour.h"
#include "alarms/forms/ABCmdLineDialogFrm.h"
#include "alarms/forms/ABEmailDialogFrm.h"
#include "alarms/forms/ABPagerDialogFrm.h"
#include "alarms/forms/ABPrinterDialogFrm.h"
#include "alarms/forms/ABSnmpTrapDialogFrm.h"
#include "alarms/forms/ABSoundDialogFrm.h"
#include "app/properties/PropertiesFrm.h"
#include "core/Translations.h"
#include "db/forms/NamedControls.h"
#include "devices/framework/Node.h"
#include "i18n/forms/HelpContext.h"
#include "i18n/forms/MessageDlg.h"
#include "platform/Guarded.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyle>

namespace ovd {
namespace {

// Sizes in pixels. The points in MakeTickImages are fixed numbers drawn for a 16 by 16 image, so a
// new kTickSize needs new points too.
constexpr int kTickSize = 16;
constexpr int kTickGap = 8;
constexpr int kIconSize = 20;

// What differs between the rows. Icon, Label, Status and Button are object names for the widgets;
// only Caption is text the user sees.
struct TActionRow {
    const char* Icon;
    const char* Label;
    const char* Caption;
    const char* Status;
    const char* Button;
    QStyle::StandardPixmap Picture;
};

// In the order of TAction, because the constructor uses the same index for kRows and for the
// widgets that ActionEnabled's result is shown on.
const TActionRow kRows[TAlarmBehaviourPropertiesForm::kActions] = {
    {.Icon = "SoundI", .Label = "SoundLabel", .Caption = "Play a sound", .Status = "SoundEnabledImage",
     .Button = "SoundBTN", .Picture = QStyle::SP_MediaVolume},
    {.Icon = "PrinterI", .Label = "PrinterLabel", .Caption = "Print a report", .Status = "PrinterEnabledImage",
     .Button = "PrinterBTN", .Picture = QStyle::SP_FileDialogDetailedView},
    {.Icon = "EmailI", .Label = "EmailLabel", .Caption = "Send an email", .Status = "EmailEnabledImage",
     .Button = "EmailBTN", .Picture = QStyle::SP_FileIcon},
    {.Icon = "PagerI", .Label = "PagerLabel", .Caption = "Send a pager message", .Status = "PagerEnabledImage",
     .Button = "PagerBTN", .Picture = QStyle::SP_MessageBoxInformation},
    {.Icon = "SnmpTrapI", .Label = "SNMPTrapLabel", .Caption = "Send an SNMP Trap", .Status = "SNMPTrapEnabledImage",
     .Button = "SnmpTrapBTN", .Picture = QStyle::SP_DriveNetIcon},
    {.Icon = "CmdLineImage", .Label = "CmdLineLabel", .Caption = "Execute a Command", .Status = "CmdLineEnabledImage",
     .Button = "CmdLineBTN", .Picture = QStyle::SP_ComputerIcon},
};

// The marks: 0 and 1 unused, 2 a grey cross (off), 3 a green tick (on).
QList<QPixmap> MakeTickImages()
{
    QList<QPixmap> images;
    for (int i = 0; i < 4; ++i) {
        QPixmap image(kTickSize, kTickSize);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        if (i == TAlarmBehaviourPropertiesForm::kEnabledTick) {
            painter.setPen(QPen(QColor(0, 150, 0), 2.5));
            painter.drawPolyline(QPolygonF({QPointF(3, 8), QPointF(6.5, 12), QPointF(13, 4)}));
        } else if (i == TAlarmBehaviourPropertiesForm::kDisabledTick) {
            painter.setPen(QPen(QColor(160, 0, 0), 2));
            painter.drawLine(QPointF(4, 4), QPointF(12, 12));
            painter.drawLine(QPointF(12, 4), QPointF(4, 12));
        }
        images << image;
    }
    return images;
}

// Tests one flag, chosen by the member pointer, in the immediate and delayed parts of all three
// severity groups. A single set flag is enough: if only MinorNonUrgent.Delayed has EmailEnabled,
// the email row shows as on.
bool AnyPart(const TNodeAlarmBehaviour& b, bool TImmediateBehaviour::*flag)
{
    for (const TAlarmBehaviour* group : {&b.Critical, &b.MajorUrgent, &b.MinorNonUrgent})
        if (group->Immediate.*flag || group->Delayed.*flag)
            return true;
    return false;
}

}  // namespace

TAlarmBehaviourPropertiesForm::TAlarmBehaviourPropertiesForm(TPropertiesForm&, TNode& node)
    : TickImages(MakeTickImages()), FNode(node), FProperties(node.GetAlarmBehaviourProperties())
{
    setObjectName(QStringLiteral("AlarmBehaviourPropertiesForm"));
    setWindowTitle(QStringLiteral("Alarm Behaviour Properties"));
    // FBehaviour does not own the object; it stays valid as long as FProperties keeps this
    // Behaviour. The cast gives null both for no behaviour and for one of another type, and both
    // cases get the empty one below.
    FBehaviour = dynamic_cast<TNodeAlarmBehaviour*>(FProperties->Behaviour.get());
    if (!FBehaviour) {
        // A tree without any behaviour shows (and would define) the empty one.
        auto empty = std::make_unique<TNodeAlarmBehaviour>();
        // The pointer is taken before the move, which leaves the local unique_ptr null. The object
        // itself stays where it is.
        FBehaviour = empty.get();
        FProperties->Behaviour = std::move(empty);
    }
    // Both conditions must hold: the behaviour is the node's own and the user has the right.
    // Otherwise the detail dialogs are still opened, but as read-only.
    FReadOnly = !(FProperties->OwnBehaviour && CurrentUserHasRight(ar_EditAlarmNotifications));

    HeadingLabel = NewLabel(this, QStringLiteral("HeadingLabel"), QStringLiteral("When an alarm occurs:"));
    Body()->addWidget(HeadingLabel);
    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    grid->setHorizontalSpacing(10);
    for (int row = 0; row < kActions; ++row) {
        const TActionRow& r = kRows[row];
        // Action rows take the even grid rows and the separators the odd ones between them: action
        // 2 sits in grid row 4 with its line in row 3. The first action has no line above it.
        if (row > 0) {
            auto* bevel = new QFrame(this);
            bevel->setObjectName(QStringLiteral("Bevel%1").arg(row));
            bevel->setFrameShape(QFrame::HLine);
            bevel->setFrameShadow(QFrame::Sunken);
            grid->addWidget(bevel, row * 2 - 1, 0, 1, 3);
        }
        QLabel* icon = NewLabel(this, QString::fromLatin1(r.Icon), {});
        icon->setPixmap(style()->standardIcon(r.Picture).pixmap(kIconSize, kIconSize));
        grid->addWidget(icon, row * 2, 0);
        // The label and its mark share a cell; the mark follows the label's width.
        auto* cell = new QWidget(this);
        // The cell has no layout, so it gets its height here and its contents are placed by
        // UpdateActionTicks.
        cell->setMinimumHeight(kTickSize + 4);
        RowLabels[row] = NewLabel(cell, QString::fromLatin1(r.Label), QString::fromLatin1(r.Caption));
        StatusImages[row] = NewLabel(cell, QString::fromLatin1(r.Status), {});
        StatusImages[row]->resize(kTickSize, kTickSize);
        grid->addWidget(cell, row * 2, 1);
        DetailButtons[row] = NewButton(this, QString::fromLatin1(r.Button), QStringLiteral("Details..."));
        grid->addWidget(DetailButtons[row], row * 2, 2);
        RowIcons[row] = icon;
    }
    Body()->addLayout(grid);
    Body()->addStretch(1);

    // Must follow the order of TAction, as each opener is tied to the button with the same index.
    const std::function<void()> open[kActions] = {
        [this] { ShowDetailsDialog<TABSoundDialogForm>(); },   [this] { ShowDetailsDialog<TABPrinterDialogForm>(); },
        [this] { ShowDetailsDialog<TABEmailDialogForm>(); },   [this] { ShowDetailsDialog<TABPagerDialogForm>(); },
        [this] { ShowDetailsDialog<TABSnmpTrapDialogForm>(); }, [this] { ShowDetailsDialog<TABCmdLineDialogForm>(); },
    };
    // The opener is copied into the lambda because the array is gone once the constructor returns.
    for (int row = 0; row < kActions; ++row)
        connect(DetailButtons[row], &QPushButton::clicked, this,
                [show = open[row]] { RunGuarded("alarm behaviour page", show); });
}

// Defined here because the header only forward-declares TRpsAlarmBehaviourProperties, and the
// unique_ptr needs the complete type to delete it.
TAlarmBehaviourPropertiesForm::~TAlarmBehaviourPropertiesForm() = default;

void TAlarmBehaviourPropertiesForm::SetHelpContexts()
{
    SetHelpContext(this, 9901);
}

QString TAlarmBehaviourPropertiesForm::GetPageCaption() const
{
    return TranslateText(QStringLiteral("Alarm Behaviour"));
}

void TAlarmBehaviourPropertiesForm::LoadPage()
{
    NameLabel->setText(TranslateText(QStringLiteral("Defined At:")));
    NameEdit->setText(FProperties->OwnerCaption);
    UpdateActionTicks();
}

// Asks the node itself and not the read-only flag, so a node that takes its behaviour from
// elsewhere is refused with a message, while a missing user right is not looked at here.
bool TAlarmBehaviourPropertiesForm::ValidatePage()
{
    if (FNode.HasOwnAlarmBehaviour())
        return true;
    IvTranslatedMessageDlg(QStringLiteral("The Alarm Behaviour can only be edited at the level it is defined at."), {},
                           TMsgDlgType::mtInformation,
                           TMsgDlgButtons(TMsgDlgBtn::mbYes) | TMsgDlgBtn::mbNo | TMsgDlgBtn::mbCancel, 0);
    return false;
}

void TAlarmBehaviourPropertiesForm::StorePage()
{
    FNode.SetAlarmBehaviourProperties(*FProperties);
}

// The template can live in this source file because the constructor's lambdas, which instantiate
// it, are here too. TDialog must be constructible from an owner, the read-only flag and the
// behaviour.
template <class TDialog>
void TAlarmBehaviourPropertiesForm::ShowDetailsDialog()
{
    auto dialog = CreateForm<TDialog>(this, ReadOnly(), *FBehaviour);
    // A cancelled dialog returns before ChangeMade, so merely looking at the details does not mark
    // the page as changed.
    if (dialog->exec() != QDialog::Accepted)
        return;
    ChangeMade();
    UpdateActionTicks();
}

bool TAlarmBehaviourPropertiesForm::ActionEnabled(int action) const
{
    switch (action) {
    case acSound:
        return AnyPart(*FBehaviour, &TImmediateBehaviour::SoundEnabled);
    case acPrinter:
        return AnyPart(*FBehaviour, &TImmediateBehaviour::PrinterEnabled);
    case acEmail:
        return AnyPart(*FBehaviour, &TImmediateBehaviour::EmailEnabled);
    case acPager:
        return AnyPart(*FBehaviour, &TImmediateBehaviour::PagerEnabled);
    // Trap and command line settings exist once per behaviour, not per severity part, so a single
    // flag answers for them.
    case acSnmpTrap:
        return FBehaviour->Trap.Enabled;
    default:
        return FBehaviour->CmdLine.Enabled;
    }
}

void TAlarmBehaviourPropertiesForm::UpdateActionTicks()
{
    for (int row = 0; row < kActions; ++row) {
        QLabel* label = RowLabels[row];
        // The label is sized to its text first, since the position of the mark is derived from its
        // width.
        label->adjustSize();
        label->move(0, (label->parentWidget()->height() - label->height()) / 2);
        QLabel* status = StatusImages[row];
        // QRect::right() is the last pixel inside, hence the + 1. A label 70 wide ends at 69, so
        // the mark starts at 69 + 1 + 8 = 78. In a cell 20 high it gets y = (20 - 16) / 2 = 2. The
        // mark then ends at 93 and the cell needs a width of 94.
        status->move(label->geometry().right() + 1 + kTickGap, (label->parentWidget()->height() - kTickSize) / 2);
        // The cell keeps room for the mark beside the label.
        label->parentWidget()->setMinimumWidth(status->geometry().right() + 1);
        status->clear();
        status->setPixmap(TickImages[ActionEnabled(row) ? kEnabledTick : kDisabledTick]);
    }
}

void TAlarmBehaviourPropertiesForm::resizeEvent(QResizeEvent* e)
{
    TPropertiesPageForm::resizeEvent(e);
    // A resize can change the height of the cells, and label and mark are centred by hand.
    UpdateActionTicks();
}

void UseAlarmBehaviourPage()
{
    // The explicit return type converts the pointer to this page into the base page pointer.
    SetAlarmBehaviourPageFactory([](TPropertiesForm& form, TNode& node) -> std::unique_ptr<TPropertiesPageForm> {
        return CreateForm<TAlarmBehaviourPropertiesForm>(form, node);
    });
}

}  // namespace ovd
