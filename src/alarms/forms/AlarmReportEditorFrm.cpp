/*
 * Edits an alarm message, either the text in a line edit or the text file that the line edit
 * names. EditTextInPlace and EditTextFile each create an editor, set its mode and target, fill the
 * memo, run it modally and write back on OK. FFileMode decides what FCurrentText holds: the path
 * of the file in file mode, message text otherwise. Apply writes to the target straight away, so
 * what was applied stays even if the dialog is cancelled afterwards. LoadMemo and SaveMemo do the
 * file access for both modes.
 */
#include "alarms/forms/AlarmReportEditorFrm.h"

#include "core/AppConfig.h"
#include "core/FileSave.h"
#include "core/Translations.h"
#include "i18n/forms/HelpContext.h"
#include "i18n/forms/MessageDlg.h"
#include "platform/Guarded.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QVBoxLayout>

namespace ovd {
namespace {

const char* const kTextFilter = "Text Files (*.txt)";

// The dialogs are built once per editor and kept as its children, so Remember can carry a folder
// and file name from one use to the next.
QFileDialog* NewFileDialog(QWidget* parent, const char* name, QFileDialog::AcceptMode mode)
{
    auto* dialog = new QFileDialog(parent);
    dialog->setObjectName(QString::fromLatin1(name));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setNameFilter(QString::fromLatin1(kTextFilter));
    dialog->setDefaultSuffix(QStringLiteral("txt"));
    dialog->setAcceptMode(mode);
    // Opening needs an existing file; saving asks before overwriting one (the dialog's default).
    dialog->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog->setDirectory(GetAppConfig().GetDataPath());
    return dialog;
}

}  // namespace

// The list is built at the first call and then shared. AddVariableClick inserts an entry exactly
// as spelled here, so each string is both the display text and what ends up in the message.
const QStringList& TAlarmReportEditorFM::ReportVariables()
{
    static const QStringList variables{
        QStringLiteral("[AlarmActive]"),         QStringLiteral("[AlarmDate]"),
        QStringLiteral("[AlarmDescription]"),    QStringLiteral("[AlarmLocation]"),
        QStringLiteral("[AlarmNumber]"),         QStringLiteral("[AlarmRpsAddress]"),
        QStringLiteral("[AlarmRpsName]"),        QStringLiteral("[AlarmSecondsSince1970]"),
        QStringLiteral("[AlarmTime]"),           QStringLiteral("[AlarmType]"),
        QStringLiteral("[AlarmUrgency]"),        QStringLiteral("[CriticalActiveCount]"),
        QStringLiteral("[MajorActiveCount]"),    QStringLiteral("[MinorActiveCount]"),
        QStringLiteral("[LineFeed]"),            QStringLiteral("[EndText]"),
    };
    return variables;
}

TAlarmReportEditorFM::TAlarmReportEditorFM(QWidget* owner) : TMultilingualForm(owner)
{
    setObjectName(QStringLiteral("AlarmReportEditorFM"));
    setWindowTitle(QStringLiteral("Alarm message editor"));
    setSizeGripEnabled(true);
    auto button = [this](const char* name, const char* caption, bool tabStop = true) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        // Left out of the tab order but still focusable by mouse.
        if (!tabStop)
            b->setFocusPolicy(Qt::ClickFocus);
        // Push buttons in a QDialog are auto-default unless told otherwise, and a focused one
        // would then take Enter from the OK button.
        b->setAutoDefault(false);
        return b;
    };
    auto* grid = new QGridLayout(this);
    Label1 = new QLabel(QStringLiteral("&Message text for %s:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    MessageM = new QPlainTextEdit(this);
    MessageM->setObjectName(QStringLiteral("MessageM"));
    MessageM->setMinimumSize(320, 200);
    Label1->setBuddy(MessageM);
    Label2 = new QLabel(QStringLiteral("&Report Variables:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    ReportVarLB = new QListWidget(this);
    ReportVarLB->setObjectName(QStringLiteral("ReportVarLB"));
    ReportVarLB->addItems(ReportVariables());
    // Starts with no variable chosen, which matches the disabled add button.
    ReportVarLB->setCurrentRow(-1);
    // Wide enough for the longest variable without sideways scrolling: with an item 150 wide, a
    // frame of 1 and a scroll bar of 16 this gives 150 + 2 + 16 + 4 = 172.
    ReportVarLB->setMinimumWidth(ReportVarLB->sizeHintForColumn(0) + 2 * ReportVarLB->frameWidth() +
                                 ReportVarLB->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4);
    Label2->setBuddy(ReportVarLB);
    AddVarBTN = button("AddVarBTN", "< A&dd Variable", false);
    AddVarBTN->setEnabled(false);
    LoadBTN = button("LoadBTN", "&Select a File", false);
    SaveBTN = button("SaveBTN", "Sa&ve As", false);
    Button2 = button("Button2", "L&oad from File");
    Button3 = button("Button3", "Sav&e to File");
    OKBTN = button("OKBTN", "OK");
    OKBTN->setDefault(true);
    CancelBTN = button("CancelBTN", "Cancel");
    ApplyButton = button("ApplyButton", "&Apply");
    ApplyButton->setEnabled(false);

    grid->addWidget(Label1, 0, 0);
    // Memo and list span grid rows 1 and 2 and only row 2 stretches, so the add button in row 1
    // stays at the top when the dialog grows.
    grid->addWidget(MessageM, 1, 0, 2, 1);
    grid->addWidget(Label2, 0, 2);
    grid->addWidget(AddVarBTN, 1, 1, Qt::AlignTop);
    grid->addWidget(ReportVarLB, 1, 2, 2, 1);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(2, 1);
    auto* row = new QHBoxLayout;
    for (QPushButton* b : {LoadBTN, SaveBTN, Button2, Button3})
        row->addWidget(b);
    row->addStretch(1);
    for (QPushButton* b : {OKBTN, CancelBTN, ApplyButton})
        row->addWidget(b);
    grid->addLayout(row, 3, 0, 1, 3);

    OpenDialog = NewFileDialog(this, "OpenDialog", QFileDialog::AcceptOpen);
    SaveDialog = NewFileDialog(this, "SaveDialog", QFileDialog::AcceptSave);
    SetFileMode(false);

    connect(ReportVarLB, &QListWidget::itemClicked, this, [this] { AddVarBTN->setEnabled(true); });
    connect(ReportVarLB, &QListWidget::itemDoubleClicked, this, [this] {
        // click() does nothing on a disabled button, so it is enabled first.
        AddVarBTN->setEnabled(true);
        AddVarBTN->click();
    });
    connect(AddVarBTN, &QPushButton::clicked, this, &TAlarmReportEditorFM::AddVariableClick);
    // Filling the memo from code also emits textChanged; FLoading keeps that from counting as an
    // edit by the user.
    connect(MessageM, &QPlainTextEdit::textChanged, this, [this] {
        if (!FLoading)
            ApplyButton->setEnabled(true);
    });
    // Turns a member function into a slot that runs inside RunGuarded, because handlers that read
    // files can throw, as LoadMemo does.
    auto guarded = [this](void (TAlarmReportEditorFM::*handler)()) {
        return [this, handler] { RunGuarded("alarm report editor", [this, handler] { (this->*handler)(); }); };
    };
    connect(LoadBTN, &QPushButton::clicked, this, guarded(&TAlarmReportEditorFM::SelectFileClick));
    connect(SaveBTN, &QPushButton::clicked, this, guarded(&TAlarmReportEditorFM::SaveAsClick));
    connect(Button2, &QPushButton::clicked, this, guarded(&TAlarmReportEditorFM::LoadFromFileClick));
    connect(Button3, &QPushButton::clicked, this, guarded(&TAlarmReportEditorFM::SaveToFileClick));
    connect(ApplyButton, &QPushButton::clicked, this, guarded(&TAlarmReportEditorFM::ApplyClick));
    connect(OKBTN, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBTN, &QPushButton::clicked, this, &QDialog::reject);
}

void TAlarmReportEditorFM::SetHelpContexts()
{
    SetHelpContext(this, 9908);
}

// The two button pairs exclude each other. In file mode LoadBTN and SaveBTN switch to another
// file; in text mode Button2 and Button3 only copy text from or to a file.
void TAlarmReportEditorFM::SetFileMode(bool value)
{
    FFileMode = value;
    LoadBTN->setVisible(value);
    SaveBTN->setVisible(value);
    Button2->setVisible(!value);
    Button3->setVisible(!value);
}

void TAlarmReportEditorFM::UpdateCaption()
{
    if (FFileMode)
        setWindowTitle(fontMetrics().elidedText(FCurrentText, Qt::ElideMiddle, width()));
    else
        setWindowTitle(TranslateText(QStringLiteral("Text Message")));
}

void TAlarmReportEditorFM::resizeEvent(QResizeEvent* e)
{
    TMultilingualForm::resizeEvent(e);
    UpdateCaption();
}

// The edit is kept as a bare pointer for ApplyClick, so it must outlive the editor.
void TAlarmReportEditorFM::Prepare(QLineEdit* edit, const QString& subject)
{
    Label1->setText(TranslateFormat(QStringLiteral("&Message text for %s:"), {subject}));
    FTargetEdit = edit;
}

int TAlarmReportEditorFM::EditTextInPlace(QWidget* owner, QLineEdit* edit, const QString& subject)
{
    const auto editor = CreateForm<TAlarmReportEditorFM>(owner);
    editor->SetFileMode(false);
    editor->UpdateCaption();
    editor->Prepare(edit, subject);
    editor->FCurrentText = edit->text();
    {
        editor->FLoading = true;
        editor->MessageM->setPlainText(edit->text());
        editor->FLoading = false;
    }
    // Nothing differs from the target yet, so there is nothing to apply.
    editor->ApplyButton->setEnabled(false);
    const int result = editor->exec();
    // Takes the memo directly, so OK needs no Apply before it. On Cancel the edit is not written
    // here.
    if (result == QDialog::Accepted)
        edit->setText(editor->MessageM->toPlainText());
    return result;
}

int TAlarmReportEditorFM::EditTextFile(QWidget* owner, QLineEdit* edit, const QString& subject)
{
    const QFileInfo file(edit->text());
    // An empty field, a missing file and a folder are all refused before an editor is created,
    // with the same result as a cancel.
    if (edit->text().isEmpty() || !file.isFile()) {
        IvTranslatedMessageDlg(QStringLiteral("An existing text file must be specified first."), {},
                               TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK, 0);
        return QDialog::Rejected;
    }
    const auto editor = CreateForm<TAlarmReportEditorFM>(owner);
    editor->Prepare(edit, subject);
    editor->SetFileMode(true);
    editor->FCurrentText = edit->text();
    // Throws EReadError when the file cannot be opened; the exception leaves this method before
    // the dialog is shown, so the caller must expect it.
    editor->LoadMemo(editor->FCurrentText);
    editor->UpdateCaption();
    editor->ApplyButton->setEnabled(false);
    const int result = editor->exec();
    if (result == QDialog::Accepted) {
        // The path can differ from the one at the start, since SelectFileClick and SaveAsClick
        // replace FCurrentText. The edit gets the new path and the memo is saved to that file.
        edit->setText(editor->FCurrentText);
        editor->SaveMemo(editor->FCurrentText);
    }
    return result;
}

void TAlarmReportEditorFM::AddVariableClick()
{
    const QListWidgetItem* item = ReportVarLB->currentItem();
    if (!item)
        return;
    ApplyButton->setEnabled(true);
    // At the caret, over the selection; the clipboard is left alone.
    MessageM->insertPlainText(item->text());
    MessageM->setFocus();
}

// Returns an empty string when the user cancels, which the callers take as "do nothing".
QString TAlarmReportEditorFM::Choose(QFileDialog* dialog)
{
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return {};
    return dialog->selectedFiles().front();
}

// Both dialogs are set, so after loading a file the save dialog offers the same folder and name,
// and the other way round.
void TAlarmReportEditorFM::Remember(const QString& file)
{
    const QFileInfo info(file);
    for (QFileDialog* dialog : {OpenDialog, SaveDialog}) {
        dialog->setDirectory(info.absolutePath());
        dialog->selectFile(info.fileName());
    }
}

void TAlarmReportEditorFM::LoadMemo(const QString& file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        throw EReadError(TranslateFormat(QStringLiteral("Cannot open file \"%s\". %s"), {file, in.errorString()}));
    FLoading = true;
    // The guard resets the flag on each way out, including an exception; left set, it would stop
    // later typing from enabling Apply.
    const auto done = qScopeGuard([this] { FLoading = false; });
    QString text = QString::fromLocal8Bit(in.readAll());
    // The memo works with plain line feeds and SaveMemo puts the carriage returns back: "a\r\nb"
    // is shown as "a\nb" and saved as "a\r\nb". A file with bare line feeds is therefore saved
    // with "\r\n".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    MessageM->setPlainText(text);
}

void TAlarmReportEditorFM::SaveMemo(const QString& file) const
{
    SaveFile(file, MessageM->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")).toLocal8Bit());
}

void TAlarmReportEditorFM::SelectFileClick()
{
    const QString file = Choose(OpenDialog);
    if (file.isEmpty())
        return;
    FCurrentText = file;
    // The line edit still names the former file, so Apply is offered even though the memo matches
    // the chosen one.
    ApplyButton->setEnabled(true);
    UpdateCaption();
    LoadMemo(file);
    Remember(file);
}

void TAlarmReportEditorFM::SaveAsClick()
{
    const QString file = Choose(SaveDialog);
    if (file.isEmpty())
        return;
    FCurrentText = file;
    ApplyButton->setEnabled(true);
    UpdateCaption();
    // Written at once, without waiting for OK; only the new path in the line edit waits for OK or
    // Apply.
    SaveMemo(file);
    Remember(file);
}

void TAlarmReportEditorFM::LoadFromFileClick()
{
    const QString file = Choose(OpenDialog);
    if (file.isEmpty())
        return;
    // Replaces the memo only. FCurrentText is left alone because in text mode it does not hold a
    // path. LoadMemo suppresses the change signal, so Apply is enabled by hand afterwards.
    LoadMemo(file);
    ApplyButton->setEnabled(true);
    Remember(file);
}

void TAlarmReportEditorFM::SaveToFileClick()
{
    const QString file = Choose(SaveDialog);
    if (file.isEmpty())
        return;
    SaveMemo(file);
    // Keeps the text and not the chosen path, as this button is shown only in text mode. The
    // target edit is not touched.
    FCurrentText = MessageM->toPlainText();
    Remember(file);
}

void TAlarmReportEditorFM::ApplyClick()
{
    // In file mode the memo goes to the file and the edit gets its path; in text mode the edit
    // gets the text itself.
    if (FFileMode)
        SaveMemo(FCurrentText);
    else
        FCurrentText = MessageM->toPlainText();
    FTargetEdit->setText(FCurrentText);
    // Comes last, so if saving throws, the button stays enabled and the user can try again.
    ApplyButton->setEnabled(false);
}

}  // namespace ovd
