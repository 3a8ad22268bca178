/*
 * Builds and runs the sheets on which each severity has an immediate and a delayed part with the
 * same kind of fields. A descendant's constructor calls MakeParts, which calls its MakePart; that
 * in turn uses the Add functions here to lay out rows, name the controls and record them in
 * FParts. The recorded lists later drive enabling, and the names let controls be found again by
 * page, part and field. Loading and storing go part by part through the descendant's LoadPart and
 * StorePart. The static checks report a problem by throwing.
 */
#include "alarms/forms/ABSeverityDialogFrm.h"

#include "alarms/AlarmBehaviour.h"
#include "alarms/forms/AlarmReportEditorFrm.h"
#include "core/Translations.h"
#include "db/forms/IntegerEdits.h"
#include "db/forms/NamedControls.h"
#include "platform/Guarded.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace ovd {
namespace {

// Indexed by page; the first letter of the name of each control in a part.
constexpr char kSheetLetters[] = {'C', 'U', 'N'};

}  // namespace

// Prepares the enable boxes and an empty grid for each part, but no fields: MakePart is still pure
// virtual while this constructor runs, so the descendant has to call MakeParts itself. With
// checkAllOnExit, leaving one integer field checks all of them.
TABSeverityDialogForm::TABSeverityDialogForm(QWidget* owner, bool readOnly, TNodeAlarmBehaviour& behaviour,
                                             const char* action, const char* const (&hints)[6], bool checkAllOnExit)
    : TABDialogForm(owner, readOnly, behaviour)
{
    FIntegerWatcher = new TIntegerEditWatcher(this);
    PageControl->setMinimumWidth(kSheetWidth);
    FIntegerWatcher->CancelButton = CancelButton;
    if (checkAllOnExit)
        FIntegerWatcher->OnExit = [this](QLineEdit*) { ValidateInput(); };
    for (int page = 0; page < kSeverityPages; ++page)
        for (const bool delayed : {false, true}) {
            QCheckBox* box = EnableBox(page, delayed);
            box->setText(QStringLiteral("Enable '%1 %2' %3")
                             .arg(SeverityWord(page), delayed ? QStringLiteral("delayed") : QStringLiteral("immediate"),
                                  QString::fromLatin1(action)));
            // The hints come as three immediate and then three delayed, so page 1 delayed takes 3
            // + 1 = 4.
            box->setToolTip(QString::fromLatin1(hints[(delayed ? kSeverityPages : 0) + page]));
            TPart& part = FParts[page][delayed];
            part.Grid = new QGridLayout;
            part.Grid->setColumnStretch(1, 1);
            PartLayout(page, delayed)->addLayout(part.Grid);
        }
}

// The delay is added before MakePart so that it takes row 0 of a delayed part and comes before
// that part's other integer fields in the checking order. DelayEdit returns null for a page until
// this has run.
void TABSeverityDialogForm::MakeParts()
{
    for (int page = 0; page < kSeverityPages; ++page)
        for (const bool delayed : {false, true}) {
            if (delayed)
                FParts[page][1].Delay = AddIntegerEdit(page, true, QStringLiteral("DelayE"), QStringLiteral("Delay"),
                                                       QStringLiteral("1"), QStringLiteral("minutes"));
            MakePart(page, delayed);
        }
}

// Page 0 immediate gives "CI", page 2 delayed gives "ND". AddTextEditButton counts on the prefix
// being two characters long.
QString TABSeverityDialogForm::Prefix(int page, bool delayed) const
{
    return QString(QLatin1Char(kSheetLetters[page])) + QLatin1Char(delayed ? 'D' : 'I');
}

// Gives null if the part has no control of that name, so a caller that casts or uses the result
// must ask for a name that MakePart created.
QWidget* TABSeverityDialogForm::PartControl(int page, bool delayed, const QString& name) const
{
    return findChild<QWidget*>(Prefix(page, delayed) + name);
}

void TABSeverityDialogForm::AddToPart(int page, bool delayed, QWidget* control)
{
    // Nothing of a part is usable until its enable box is ticked.
    control->setEnabled(false);
    // EnableBoxChanged walks this list; a control left out of it would not follow the enable box.
    FParts[page][delayed].Controls << control;
}

void TABSeverityDialogForm::AddField(int page, bool delayed, const QString& name, const QString& caption,
                                     QWidget* field, const QString& unit)
{
    TPart& part = FParts[page][delayed];
    // Row starts at -1, so the first field lands in row 0. It then stays on this row, which is
    // where AddButton and AddControl put their controls.
    const int row = ++part.Row;
    QWidget* sheet = Sheet(page);
    const QString prefix = Prefix(page, delayed);
    // "WaveE" -> "Wave", "PrinterCB" -> "Printer"
    const QString stem = name.chopped(name.endsWith(QLatin1String("CB")) ? 2 : 1);
    QLabel* label = NewLabel(sheet, prefix + stem + QStringLiteral("Label"), caption);
    field->setObjectName(prefix + name);
    label->setBuddy(field);
    part.Grid->addWidget(label, row, 0);
    part.Grid->addWidget(field, row, 1);
    AddToPart(page, delayed, label);
    AddToPart(page, delayed, field);
    if (!unit.isEmpty()) {
        QLabel* unitLabel = NewLabel(sheet, prefix + stem + QStringLiteral("UnitLabel"), unit);
        part.Grid->addWidget(unitLabel, row, 2);
        AddToPart(page, delayed, unitLabel);
    }
}

QLineEdit* TABSeverityDialogForm::AddEdit(int page, bool delayed, const QString& name, const QString& caption,
                                          const QString& unit)
{
    auto* edit = new QLineEdit(Sheet(page));
    AddField(page, delayed, name, caption, edit, unit);
    connect(edit, &QLineEdit::textChanged, this, &TABDialogForm::ChangeMade);
    return edit;
}

// The order of these calls is the order in which ValidateInput checks the fields, so moving a call
// in MakePart changes which bad field is reported first.
QLineEdit* TABSeverityDialogForm::AddIntegerEdit(int page, bool delayed, const QString& name, const QString& caption,
                                                 const QString& designText, const QString& unit)
{
    QLineEdit* edit = AddEdit(page, delayed, name, caption, unit);
    edit->setText(designText);
    FIntegerEdits << edit;
    FIntegerWatcher->Watch(edit);
    return edit;
}

QPushButton* TABSeverityDialogForm::AddButton(int page, bool delayed, const QString& name, const QString& caption)
{
    QPushButton* button = NewButton(Sheet(page), Prefix(page, delayed) + name, caption);
    TPart& part = FParts[page][delayed];
    // Columns 0 and 1 hold the label and the field, so the search starts at 2 and takes the first
    // free cell. In a report row "..." gets column 2 and "Edit" column 3; after a unit label the
    // first button gets 3.
    int column = 2;
    while (part.Grid->itemAtPosition(part.Row, column))
        ++column;
    AddControl(page, delayed, button, column);
    return button;
}

// Needs a field added to the part before it, as Row is still -1 until then.
void TABSeverityDialogForm::AddControl(int page, bool delayed, QWidget* control, int column)
{
    TPart& part = FParts[page][delayed];
    part.Grid->addWidget(control, part.Row, column);
    AddToPart(page, delayed, control);
}

QLineEdit* TABSeverityDialogForm::PartEdit(int page, bool delayed, const QString& name) const
{
    return findChild<QLineEdit*>(Prefix(page, delayed) + name);
}

// The click handlers keep a reference to directory and the bare subject pointer, so both must live
// as long as the buttons: a member of the form and a string constant do, a local variable would
// not.
QLineEdit* TABSeverityDialogForm::AddReportFileRow(int page, bool delayed, QString& directory, const char* subject)
{
    QLineEdit* edit = AddEdit(page, delayed, QStringLiteral("TextFileE"), QStringLiteral("Text File"));
    connect(AddButton(page, delayed, QStringLiteral("TextFileBrowseBTN"), QStringLiteral("...")),
            &QPushButton::clicked, this, [this, edit, &directory] {
                RunGuarded("behaviour details", [&] { BrowseTextFile(edit, directory); });
            });
    connect(AddButton(page, delayed, QStringLiteral("TextFileEditBTN"), QStringLiteral("Edit")),
            &QPushButton::clicked, this, [this, edit, subject] {
                RunGuarded("behaviour details", [&] {
                    TAlarmReportEditorFM::EditTextFile(this, edit, TranslateText(QString::fromLatin1(subject)));
                });
            });
    return edit;
}

void TABSeverityDialogForm::AddTextEditButton(int page, bool delayed, QLineEdit* edit, const char* subject)
{
    // The button is named after the field: "CIWaveE" loses its two prefix letters and the final
    // "E", and AddButton puts the prefix back, giving "CIWaveEditBTN".
    connect(AddButton(page, delayed, edit->objectName().mid(2).chopped(1) + QStringLiteral("EditBTN"),
                      QStringLiteral("Edit")),
            &QPushButton::clicked, this, [this, edit, subject] {
                RunGuarded("behaviour details", [&] {
                    TAlarmReportEditorFM::EditTextInPlace(this, edit, TranslateText(QString::fromLatin1(subject)));
                });
            });
}

void TABSeverityDialogForm::BrowseTextFile(QLineEdit* edit, QString& directory)
{
    BrowseFile(edit, directory, QStringLiteral("Text Files (*.txt)"), QStringLiteral("txt"), true);
}

int TABSeverityDialogForm::DelayValue(int page) const
{
    // The start value 0 lies below kMinDelay, so a value left unset is refused by CheckDelay.
    int value = 0;
    IsIntegerText(DelayEdit(page)->text(), &value);
    return value;
}

// Both limits are allowed: 1 and 1440 pass, 0 and 1441 throw.
void TABSeverityDialogForm::CheckDelay(int delay)
{
    if (delay < kMinDelay || delay > kMaxDelay)
        throw EAlarmBehaviourProperties(
            TranslateFormat(QStringLiteral("The delay must be between %d and %d minutes."), {kMinDelay, kMaxDelay}));
}

void TABSeverityDialogForm::CheckTextFileExists(const QString& file)
{
    if (!QFileInfo::exists(file))
        throw EAlarmBehaviourProperties(TranslateFormat(QStringLiteral("The text file '%s' does not exist."), {file}));
}

void TABSeverityDialogForm::CheckTextFileExtension(const QString& file)
{
    // Only the part after the last dot counts, in either case: "report.Txt" passes,
    // "report.txt.bak" does not.
    if (QFileInfo(file).suffix().toUpper() != QLatin1String("TXT"))
        throw EAlarmBehaviourProperties(TranslateFormat(QStringLiteral("'%s' is not a valid text file."), {file}));
}

void TABSeverityDialogForm::CheckReportSize(const QString& file)
{
    // A file of exactly 51200 bytes passes. The "50" in the message is 51200 / 1024 written out by
    // hand, so it has to change together with kMaxReportSize.
    if (GetFileSize(file) > kMaxReportSize)
        throw EAlarmBehaviourPropertiesWarning(
            TranslateFormat(QStringLiteral("'%s' is greater than %skb in size."), {file, QStringLiteral("50")}));
}

// Cancelling leaves both the field and the remembered directory as they were. For a field made by
// AddEdit, setting the chosen path also reports a change, through its textChanged signal.
void TABSeverityDialogForm::BrowseFile(QLineEdit* edit, QString& directory, const QString& filter,
                                       const QString& suffix, bool mustExist)
{
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("OpenDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setNameFilter(TranslateText(filter));
    dialog.setDefaultSuffix(suffix);
    if (const QString current = edit->text(); !current.isEmpty()) {
        const QFileInfo info(current);
        dialog.setDirectory(info.absolutePath());
        dialog.selectFile(info.fileName());
    } else {
        dialog.setDirectory(directory);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QFileInfo chosen(dialog.selectedFiles().front());
    edit->setText(chosen.absoluteFilePath());
    directory = chosen.absolutePath();
}

bool TABSeverityDialogForm::ValidateInput()
{
    return ValidateIntegerEdits(FIntegerEdits, CancelButton);
}

// StorePart works on the part handed to it and may throw; dealing with that is left to
// StoreSeverityParts, which also decides when AllPartsStored is called.
bool TABSeverityDialogForm::StoreBehaviour()
{
    return StoreSeverityParts(
        [this](int page, bool delayed, TImmediateBehaviour& part) { StorePart(page, delayed, part); },
        [this] { AllPartsStored(); });
}

// Reads from the working copy, not from the caller's behaviour.
void TABSeverityDialogForm::LoadBehaviour()
{
    for (int page = 0; page < kSeverityPages; ++page)
        for (const bool delayed : {false, true})
            LoadPart(page, delayed, PartOf(WorkingCopy(), page, delayed));
}

// The enable box is not in the list itself, so it stays usable for switching the part on again.
void TABSeverityDialogForm::EnableBoxChanged(int page, bool delayed)
{
    const bool enabled = EnableBox(page, delayed)->isChecked();
    for (QWidget* control : FParts[page][delayed].Controls)
        control->setEnabled(enabled);
}

}  // namespace ovd
