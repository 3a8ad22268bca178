/*
 * Edits the one SNMP trap part of a node's alarm behaviour: the managers to notify, three strings,
 * a number and the repeat delay. The constructor builds the single sheet and collects in FSwitched
 * the widgets that depend on the enable box. Loading copies the working copy's trap into the
 * controls and then sets their enabled state; storing goes the other way and throws on a number
 * out of range. The manager list is rebuilt from the global managers, with the ticks taken from
 * the working copy.
 */
#include "alarms/forms/ABSnmpTrapDialogFrm.h"

#include "alarms/AlarmBehaviour.h"
#include "alarms/forms/ABOptionsFrm.h"
#include "alarms/forms/AlarmReportEditorFrm.h"
#include "alarms/notify/SnmpManagers.h"
#include "core/Translations.h"
#include "db/forms/IntegerEdits.h"
#include "db/forms/NamedControls.h"
#include "i18n/forms/HelpContext.h"
#include "platform/Guarded.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace ovd {
namespace {

// Applies to typed and to loaded text alike: QLineEdit cuts anything longer that is set into it.
constexpr int kMaxText = 32768;

}  // namespace

TABSnmpTrapDialogForm::TABSnmpTrapDialogForm(QWidget* owner, bool readOnly, TNodeAlarmBehaviour& behaviour)
    : TABDialogForm(owner, readOnly, behaviour)
{
    setObjectName(QStringLiteral("ABSnmpTrapDialogForm"));
    setWindowTitle(QStringLiteral("Alarm behaviour SNMP trap details"));
    TrapSheet = UseSingleSheet(QStringLiteral("Traps"));

    QVBoxLayout* layout = PartLayout(spCritical, false);
    EnableCKB = new QCheckBox(QStringLiteral("Enable trap sending"), TrapSheet);
    EnableCKB->setObjectName(QStringLiteral("EnableCKB"));
    layout->addWidget(EnableCKB);

    ManagersLV = new QTreeWidget(TrapSheet);
    ManagersLV->setObjectName(QStringLiteral("ManagersLV"));
    ManagersLV->setColumnCount(1);
    ManagersLV->setHeaderLabels({QStringLiteral("SNMP Manager")});
    ManagersLV->setRootIsDecorated(false);
    ManagersLV->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ManagersLV->setSelectionBehavior(QAbstractItemView::SelectRows);
    ManagersLV->setMinimumHeight(90);
    layout->addWidget(ManagersLV);
    // UpdateEnabledState switches whatever is in FSwitched; a new control that depends on the
    // enable box has to be added to it.
    FSwitched << ManagersLV;

    // Takes the member pointer by reference and sets it, so the member may be used only after this
    // call.
    auto editRow = [this](QGridLayout* grid, int row, QLineEdit*& edit, const QString& name) {
        edit = new QLineEdit(TrapSheet);
        edit->setObjectName(name);
        grid->addWidget(edit, row, 0);
        FSwitched << edit;
    };
    auto* strings = new QGroupBox(QStringLiteral("User defined strings"), TrapSheet);
    strings->setObjectName(QStringLiteral("StringsGB"));
    auto* stringGrid = new QGridLayout(strings);
    // Addresses of the members, not their values: the edits do not exist yet, and each one is read
    // back only after editRow has made it.
    QLineEdit** stringEdits[] = {&String1E, &String2E, &String3E};
    for (int i = 0; i < 3; ++i) {
        editRow(stringGrid, i, *stringEdits[i], QStringLiteral("String%1E").arg(i + 1));
        QLineEdit* edit = *stringEdits[i];
        edit->setMaxLength(kMaxText);
        connect(edit, &QLineEdit::textChanged, this, &TABDialogForm::ChangeMade);
        QPushButton* button = NewButton(strings, QStringLiteral("String%1EditBTN").arg(i + 1), QStringLiteral("Edit"));
        stringGrid->addWidget(button, i, 1);
        FSwitched << button;
        // The index is captured by value, so each button keeps its own; the first one, with i = 0,
        // shows "string 1".
        connect(button, &QPushButton::clicked, this, [this, edit, i] {
            RunGuarded("SNMP trap details", [&] {
                TAlarmReportEditorFM::EditTextInPlace(
                    this, edit, TranslateFormat(QStringLiteral("SNMP trap notification, string %d"), {i + 1}));
            });
        });
    }
    layout->addWidget(strings);
    // The edits were added before their group box. That order works because Qt remembers an enable
    // given to a child of a disabled box and applies it once the box itself is enabled.
    FSwitched << strings;

    auto* numbers = new QGroupBox(QStringLiteral("User defined numbers"), TrapSheet);
    numbers->setObjectName(QStringLiteral("NumbersGB"));
    auto* numberGrid = new QGridLayout(numbers);
    editRow(numberGrid, 0, Number1E, QStringLiteral("Number1E"));
    editRow(numberGrid, 1, Number2E, QStringLiteral("Number2E"));
    editRow(numberGrid, 2, Number3E, QStringLiteral("Number3E"));
    // The first two numbers are the alarm's own; shown, never edited.
    for (QLineEdit* fixed : {Number1E, Number2E}) {
        fixed->setReadOnly(true);
        fixed->setStyleSheet(QStringLiteral("QLineEdit { background: palette(window); }"));
    }
    // The third number is the only one of the three that is stored, so it alone reports changes
    // and is watched as an integer.
    Number3E->setText(QStringLiteral("0"));
    connect(Number3E, &QLineEdit::textChanged, this, &TABDialogForm::ChangeMade);
    layout->addWidget(numbers);
    FSwitched << numbers;

    UseDefaultCKB = new QCheckBox(QStringLiteral("Use default repeat delay"), TrapSheet);
    UseDefaultCKB->setObjectName(QStringLiteral("UseDefaultCKB"));
    UseDefaultCKB->setChecked(true);
    layout->addWidget(UseDefaultCKB);
    FSwitched << UseDefaultCKB;
    auto* repeatRow = new QHBoxLayout;
    // These three stay out of FSwitched because they depend on two boxes; UpdateRepeatDelayState
    // looks after them.
    RepeatDelayLabel = NewLabel(TrapSheet, QStringLiteral("RepeatDelayLabel"), QStringLiteral("Repeat delay:"));
    RepeatDelayE = new QLineEdit(QStringLiteral("0"), TrapSheet);
    RepeatDelayE->setObjectName(QStringLiteral("RepeatDelayE"));
    RepeatDelayLabel->setBuddy(RepeatDelayE);
    MinutesLabel = NewLabel(TrapSheet, QStringLiteral("MinutesLabel"), QStringLiteral("minutes"));
    repeatRow->addWidget(RepeatDelayLabel);
    repeatRow->addWidget(RepeatDelayE);
    repeatRow->addWidget(MinutesLabel);
    repeatRow->addStretch(1);
    layout->addLayout(repeatRow);
    connect(RepeatDelayE, &QLineEdit::textChanged, this, &TABDialogForm::ChangeMade);

    // Leaving either number checks both.
    auto* integers = new TIntegerEditWatcher(this);
    integers->CancelButton = CancelButton;
    integers->OnExit = [this](QLineEdit*) { ValidateInput(); };
    integers->Watch(Number3E);
    integers->Watch(RepeatDelayE);

    // clicked fires for the user's action but not for setChecked, so loading does not count as a
    // change here. For the same reason LoadBehaviour has to call UpdateEnabledState itself.
    connect(EnableCKB, &QCheckBox::clicked, this, [this] {
        UpdateEnabledState();
        ChangeMade();
    });
    connect(UseDefaultCKB, &QCheckBox::clicked, this, [this] {
        UpdateRepeatDelayState();
        ChangeMade();
    });
    connect(ManagersLV, &QTreeWidget::itemClicked, this, &TABDialogForm::ChangeMade);
    // A tick by the keyboard is a change too.
    connect(ManagersLV, &QTreeWidget::itemChanged, this, &TABDialogForm::ChangeMade);

    MoreButton->show();
    connect(MoreButton, &QPushButton::clicked, this, [this] { RunGuarded("SNMP trap details", [this] { MoreClick(); }); });
}

void TABSnmpTrapDialogForm::SetHelpContexts()
{
    SetHelpContext(this, 9906);
}

// The two fixed texts are put in at each show. They are display only: StoreBehaviour never reads
// them.
void TABSnmpTrapDialogForm::showEvent(QShowEvent* e)
{
    TABDialogForm::showEvent(e);
    Number1E->setText(TranslateText(QStringLiteral("[AlarmSecondsSince1970]")));
    Number2E->setText(TranslateText(QStringLiteral("[AlarmNumber]")));
}

void TABSnmpTrapDialogForm::LoadBehaviour()
{
    const TTrapBehaviour& trap = WorkingCopy().Trap;
    EnableCKB->setChecked(trap.Enabled);
    String1E->setText(trap.String1);
    String2E->setText(trap.String2);
    String3E->setText(trap.String3);
    Number3E->setText(QString::number(trap.Number3));
    UseDefaultCKB->setChecked(trap.UseDefaultRepeatDelay);
    // With the default in use, the field shows the managers' current default and not the delay
    // kept in the trap: a kept 30 with a default of 10 shows 10.
    RepeatDelayE->setText(
        QString::number(trap.UseDefaultRepeatDelay ? GetSnmpManagers().DefaultRepeatDelay : trap.RepeatDelay));
    ManagersLV->setColumnWidth(0, ManagersLV->width() - 4);
    FillManagerList();
    // Must follow the setChecked calls above, as it works from the state of both boxes.
    UpdateEnabledState();
}

// Each row carries its manager's id in the user data, which is what StoreBehaviour reads back; the
// name is only shown. A chosen id without a manager gets no row, so it drops out at the next
// store.
void TABSnmpTrapDialogForm::FillManagerList()
{
    // Without the blocker, setting the check states would raise itemChanged and mark the form as
    // changed by mere loading.
    const QSignalBlocker blocker(ManagersLV);
    ManagersLV->setUpdatesEnabled(false);
    ManagersLV->clear();
    const TSnmpManagers& managers = GetSnmpManagers();
    const TIntList& chosen = WorkingCopy().Trap.Managers;
    for (int i = 0; i < managers.GetCount(); ++i) {
        const TSnmpManager& manager = managers.GetManager(i);
        auto* item = new QTreeWidgetItem(ManagersLV, {manager.Name});
        item->setData(0, Qt::UserRole, manager.Id);
        item->setFlags((item->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
        item->setCheckState(0, chosen.IndexOf(manager.Id) >= 0 ? Qt::Checked : Qt::Unchecked);
    }
    ManagersLV->setUpdatesEnabled(true);
}

// The repeat delay comes last because it asks whether UseDefaultCKB is enabled, and that box is
// switched by the loop. In a read-only form everything handled here ends up disabled, the enable
// box included.
void TABSnmpTrapDialogForm::UpdateEnabledState()
{
    EnableCKB->setEnabled(!ReadOnly());
    const bool enabled = EnableCKB->isChecked() && !ReadOnly();
    for (QWidget* w : FSwitched)
        w->setEnabled(enabled);
    UpdateRepeatDelayState();
}

void TABSnmpTrapDialogForm::UpdateRepeatDelayState()
{
    // The delay can be typed only if traps are enabled, the default is not used and the form is
    // not read-only. The box's own enabled state stands in for the first condition.
    const bool enabled = !UseDefaultCKB->isChecked() && UseDefaultCKB->isEnabled() && !ReadOnly();
    for (QWidget* w : {static_cast<QWidget*>(RepeatDelayLabel), static_cast<QWidget*>(RepeatDelayE),
                       static_cast<QWidget*>(MinutesLabel)})
        w->setEnabled(enabled);
}

// Checks the third number first and then the delay, whether or not the delay field is enabled.
bool TABSnmpTrapDialogForm::ValidateInput()
{
    return ValidateIntegerEdits({Number3E, RepeatDelayE}, CancelButton);
}

// The function given to StoreSinglePart writes straight into the working copy, field by field. A
// check that throws therefore leaves the earlier fields already set and the later ones, such as
// the managers, untouched.
bool TABSnmpTrapDialogForm::StoreBehaviour()
{
    return StoreSinglePart(TranslateText(QStringLiteral("This SNMP Trap alarm behaviour is invalid:")), [this] {
        TTrapBehaviour& trap = WorkingCopy().Trap;
        trap.Enabled = EnableCKB->isChecked();
        trap.String1 = String1E->text();
        trap.String2 = String2E->text();
        trap.String3 = String3E->text();
        // The result of IsIntegerText is not looked at: whether the text is an integer is
        // ValidateInput's business, and only the range is checked here.
        IsIntegerText(Number3E->text(), &trap.Number3);
        if (trap.Number3 < 0)
            throw EAlarmBehaviourProperties(TranslateFormat(QStringLiteral("The third number cannot be less than %d."), {0}));
        trap.UseDefaultRepeatDelay = UseDefaultCKB->isChecked();
        if (trap.UseDefaultRepeatDelay) {
            // The text of the delay field is ignored in this case; the default of this moment is
            // written into the trap.
            trap.RepeatDelay = GetSnmpManagers().DefaultRepeatDelay;
        } else {
            IsIntegerText(RepeatDelayE->text(), &trap.RepeatDelay);
            // Both ends are allowed, so 0 and kMaxRepeatDelay pass.
            if (trap.RepeatDelay < 0 || trap.RepeatDelay > kMaxRepeatDelay)
                throw EAlarmBehaviourProperties(TranslateFormat(
                    QStringLiteral("The repeat delay must be between %d and %d minutes."), {0, kMaxRepeatDelay}));
        }
        // Emptied first so that unticked managers disappear and none is added twice; the ids then
        // follow the order of the list.
        trap.Managers.Clear();
        for (int i = 0; i < ManagersLV->topLevelItemCount(); ++i)
            if (const QTreeWidgetItem* item = ManagersLV->topLevelItem(i); item->checkState(0) == Qt::Checked)
                trap.Managers.Add(item->data(0, Qt::UserRole).toInt());
    });
}

void TABSnmpTrapDialogForm::MoreClick()
{
    TABOptionsForm::ShowSheet(this, &TABOptionsForm::ManagersSheet);
    // The managers are read again after ShowSheet returns, so a change made to them in the
    // meantime shows in the list.
    FillManagerList();
}

}  // namespace ovd
