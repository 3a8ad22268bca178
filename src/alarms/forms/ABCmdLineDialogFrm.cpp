/*
 * Builds the page for editing the command line run on an alarm, and moves its values between the
 * controls and the dialog's working copy. The constructor lays out the controls, showing the
 * dialog fills the two lists, LoadBehaviour copies the stored values in and StoreBehaviour copies
 * them back. The controls gathered in FSwitched are enabled and disabled together, following the
 * enable box and the read-only state. List positions are stored as numbers, so the order of the
 * list texts is part of the data.
 */
#include "alarms/forms/ABCmdLineDialogFrm.h"

#include "alarms/AlarmBehaviour.h"
#include "alarms/forms/AlarmReportEditorFrm.h"
#include "core/Translations.h"
#include "db/forms/IntegerEdits.h"
#include "db/forms/NamedControls.h"
#include "i18n/forms/HelpContext.h"
#include "platform/Guarded.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace ovd {
namespace {

// The longest text, in characters, that the line edits made by textEdit accept; the edit itself
// cuts off the rest.
constexpr int kMaxText = 32768;

}  // namespace

TABCmdLineDialogForm::TABCmdLineDialogForm(QWidget* owner, bool readOnly, TNodeAlarmBehaviour& behaviour)
    : TABDialogForm(owner, readOnly, behaviour)
{
    setObjectName(QStringLiteral("ABCmdLineDialogForm"));
    setWindowTitle(QStringLiteral("Alarm behaviour command details"));
    // The sheet must exist before the controls, which take it as their parent.
    CommandSheet = UseSingleSheet(QStringLiteral("Command"));

    QVBoxLayout* layout = PartLayout(spCritical, false);
    EnableCKB = new QCheckBox(QStringLiteral("Enable command execution"), CommandSheet);
    EnableCKB->setObjectName(QStringLiteral("EnableCKB"));
    layout->addWidget(EnableCKB);
    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    // The next free grid row, shared by the helpers below through their reference captures.
    int row = 0;
    // Places a label and its control in one row and moves on to the next. Both join FSwitched, so
    // the caption greys out with its control.
    auto field = [&](const char* labelName, const char* caption, QWidget* control, const char* name) {
        QLabel* label = NewLabel(CommandSheet, QString::fromLatin1(labelName), QString::fromLatin1(caption));
        control->setObjectName(QString::fromLatin1(name));
        label->setBuddy(control);
        grid->addWidget(label, row, 0);
        grid->addWidget(control, row, 1);
        FSwitched << label << control;
        ++row;
    };
    auto textEdit = [&](const char* labelName, const char* caption, const char* name) {
        auto* edit = new QLineEdit(CommandSheet);
        edit->setMaxLength(kMaxText);
        field(labelName, caption, edit, name);
        // This signal also fires for text set by code, so a directory chosen by browsing counts as
        // a change without a further call.
        connect(edit, &QLineEdit::textChanged, this, &TABDialogForm::ChangeMade);
        return edit;
    };
    auto button = [&](const char* name, const char* caption) {
        QPushButton* b = NewButton(CommandSheet, QString::fromLatin1(name), QString::fromLatin1(caption));
        // The field has already advanced row, so row - 1 puts the button beside it: after
        // ParametersEdit in row 1, row is 2 and the button goes to row 1. A button must therefore
        // be made straight after its field.
        grid->addWidget(b, row - 1, 2);
        FSwitched << b;
        return b;
    };
    CommandEdit = textEdit("CommandLabel", "Command:", "CommandEdit");
    ParametersEdit = textEdit("ParametersLabel", "Parameters:", "ParametersEdit");
    EditParametersBTN = button("EditParametersBTN", "&Edit");
    QuoteParametersCKB = new QCheckBox(QStringLiteral("Place quotes around each parameter"), CommandSheet);
    QuoteParametersCKB->setObjectName(QStringLiteral("QuoteParametersCKB"));
    // The box has no label and bypasses the field helper, so it advances row and joins FSwitched
    // by itself.
    grid->addWidget(QuoteParametersCKB, row++, 1);
    FSwitched << QuoteParametersCKB;
    DirectoryEdit = textEdit("DirectoryLabel", "Directory:", "DirectoryEdit");
    BrowseBTN = button("BrowseBTN", "&Browse");
    AlarmSeverityCB = new QComboBox(CommandSheet);
    field("AlarmSeverityLabel", "Alarm Severity:", AlarmSeverityCB, "AlarmSeverityCB");
    FrequencyCB = new QComboBox(CommandSheet);
    field("FrequencyLabel", "Frequency:", FrequencyCB, "FrequencyCB");
    DelayEdit = new QLineEdit(QStringLiteral("0"), CommandSheet);
    DelayEdit->setToolTip(QStringLiteral("The delay only applies on alarm activation"));
    field("DelayLabel", "Activation Delay:", DelayEdit, "DelayEdit");
    QLabel* minutes = NewLabel(CommandSheet, QStringLiteral("MinutesLabel"), QStringLiteral("minutes"));
    grid->addWidget(minutes, row - 1, 2);
    FSwitched << minutes;
    connect(DelayEdit, &QLineEdit::textChanged, this, &TABDialogForm::ChangeMade);
    connect(AlarmSeverityCB, &QComboBox::currentIndexChanged, this, &TABDialogForm::ChangeMade);
    connect(FrequencyCB, &QComboBox::currentIndexChanged, this, &TABDialogForm::ChangeMade);

    auto* integers = new TIntegerEditWatcher(this);
    integers->CancelButton = CancelButton;
    integers->Watch(DelayEdit);

    // The clicked signal comes from the user only, not from setChecked, so loading the boxes does
    // not report a change here.
    for (QCheckBox* box : {EnableCKB, QuoteParametersCKB})
        connect(box, &QCheckBox::clicked, this, [this] {
            UpdateEnabledState();
            ChangeMade();
        });
    connect(EditParametersBTN, &QPushButton::clicked, this, [this] {
        RunGuarded("command details", [this] {
            TAlarmReportEditorFM::EditTextInPlace(this, ParametersEdit,
                                                  TranslateText(QStringLiteral("command line parameters")));
        });
    });
    connect(BrowseBTN, &QPushButton::clicked, this, [this] { RunGuarded("command details", [this] { BrowseDirectory(); }); });
}

void TABCmdLineDialogForm::SetHelpContexts()
{
    SetHelpContext(this, 9906);
}

void TABCmdLineDialogForm::showEvent(QShowEvent* e)
{
    // The lists are filled before the base class handles the event, because selecting an index in
    // an empty combo box has no effect.
    FillLists();
    TABDialogForm::showEvent(e);
}

void TABCmdLineDialogForm::FillLists()
{
    // Clearing first keeps the entries from doubling when the dialog is shown again.
    AlarmSeverityCB->clear();
    // The position is the stored AlarmSeverity: 0 for all alarms, 1 for critical and major/urgent,
    // 2 for critical only.
    AlarmSeverityCB->addItems({TranslateText(QStringLiteral("All alarms")),
                               TranslateText(QStringLiteral("Critical and Major/Urgent")),
                               TranslateText(QStringLiteral("Critical only"))});
    FrequencyCB->clear();
    // Stored in the same way as Frequency: 0 runs the command on activation, 1 on deactivation as
    // well.
    FrequencyCB->addItems({TranslateText(QStringLiteral("Execute once (on activate)")),
                           TranslateText(QStringLiteral("Execute on activate and deactivate"))});
}

void TABCmdLineDialogForm::LoadBehaviour()
{
    const TCmdLineBehaviour& cmd = WorkingCopy().CmdLine;
    EnableCKB->setChecked(cmd.Enabled);
    CommandEdit->setText(cmd.Command);
    ParametersEdit->setText(cmd.Parameters);
    QuoteParametersCKB->setChecked(cmd.QuoteParameters);
    DirectoryEdit->setText(cmd.Directory);
    AlarmSeverityCB->setCurrentIndex(cmd.AlarmSeverity);
    FrequencyCB->setCurrentIndex(cmd.Frequency);
    DelayEdit->setText(QString::number(cmd.Delay));
    // Setting the enable box from code does not run its click handler, so the other controls are
    // brought into line here.
    UpdateEnabledState();
}

void TABCmdLineDialogForm::UpdateEnabledState()
{
    // The enable box is kept out of FSwitched; otherwise clearing it would disable it too, and the
    // user could not tick it again.
    EnableCKB->setEnabled(!ReadOnly());
    const bool enabled = EnableCKB->isChecked() && !ReadOnly();
    for (QWidget* w : FSwitched)
        w->setEnabled(enabled);
}

void TABCmdLineDialogForm::BrowseDirectory()
{
    const QString chosen = QFileDialog::getExistingDirectory(
        this, TranslateText(QStringLiteral("Select the directory for the log file")), DirectoryEdit->text(),
        QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    // A cancelled selection returns an empty text, and the directory already entered then stays.
    if (!chosen.isEmpty())
        DirectoryEdit->setText(chosen);
}

bool TABCmdLineDialogForm::ValidateInput()
{
    // Covers the delay field only; its permitted range is checked when the values are stored.
    return ValidateIntegerEdit(DelayEdit, CancelButton);
}

bool TABCmdLineDialogForm::StoreBehaviour()
{
    return StoreSinglePart(TranslateText(QStringLiteral("This command line behaviour is invalid:")), [this] {
        TCmdLineBehaviour& cmd = WorkingCopy().CmdLine;
        cmd.Enabled = EnableCKB->isChecked();
        cmd.Command = CommandEdit->text();
        cmd.Parameters = ParametersEdit->text();
        cmd.QuoteParameters = QuoteParametersCKB->isChecked();
        cmd.Directory = DirectoryEdit->text();
        // With nothing selected the index is -1, which the cast alone would turn into 255; qMax
        // makes it 0, the first entry.
        cmd.AlarmSeverity = static_cast<std::uint8_t>(qMax(0, AlarmSeverityCB->currentIndex()));
        cmd.Frequency = static_cast<std::uint8_t>(qMax(0, FrequencyCB->currentIndex()));
        IsIntegerText(DelayEdit->text(), &cmd.Delay);
        // Both limits are allowed: 0 and kMaxDelay pass, while -1 or kMaxDelay + 1 raises the
        // exception.
        if (cmd.Delay < 0 || cmd.Delay > kMaxDelay)
            throw EAlarmBehaviourProperties(TranslateFormat(
                QStringLiteral("The repeat delay must be between %d and %d minutes."), {0, kMaxDelay}));
    });
}

}  // namespace ovd
