/*
 * Lets the user edit the notes of several log rows as one text in a modal dialog. LoadRecords
 * joins the rows' notes in the memo and keeps the row list, and SaveNote of the derived class
 * later writes the whole memo back to those rows through the data note manager. LoadRecords must
 * therefore run before exec(), and the rows must outlive the dialog. The enabled state of the
 * Apply button doubles as the mark for unsaved text, which closeEvent reads. The functions for
 * alarms open the dialog from rows or from alarm handles.
 */
#include "views/forms/DataNoteEditorFrm.h"

#include "alarms/Alarm.h"
#include "alarms/AlarmList.h"
#include "alarms/AlarmNoteEditor.h"
#include "views/AlarmQuery.h"

#include "app/dialogs/DialogParts.h"
#include "core/IntList.h"
#include "core/Translations.h"
#include "devices/framework/Rps.h"
#include "devices/framework/RpsList.h"
#include "i18n/forms/HelpContext.h"
#include "i18n/forms/MessageDlg.h"
#include "platform/Guarded.h"
#include "views/DataNoteManager.h"
#include "views/DataQuery.h"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <vector>

namespace ovd {
namespace {

constexpr int kHelpContext = 9911;

// The distinct note keys of the rows, in their order.
TIntList NoteKeysOf(const QList<TDataRecord*>& records)
{
    TIntList keys;
    // Negative keys and repeats are left out: rows with the keys 5, -1, 5, 7 give 5, 7.
    for (const TDataRecord* record : records)
        if (const int key = record->GetNoteKey(); key >= 0 && keys.IndexOf(key) < 0)
            keys.Add(key);
    return keys;
}

}  // namespace

TDataNoteEditorFM::TDataNoteEditorFM(QWidget* owner) : TMultilingualForm(owner)
{
    setObjectName(QStringLiteral("DataNoteEditorFM"));
    setWindowTitle(QStringLiteral("Data Note Editor"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    resize(520, 360);
    auto* outer = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("PageControl"));
    auto* sheet = new QWidget(tabs);
    sheet->setObjectName(QStringLiteral("DetailsSheet"));
    tabs->addTab(sheet, QStringLiteral("Details"));
    auto* sheetLayout = new QVBoxLayout(sheet);
    NoteM = new QPlainTextEdit(sheet);
    NoteM->setObjectName(QStringLiteral("NoteM"));
    NoteM->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    sheetLayout->addWidget(NoteM);
    outer->addWidget(tabs, 1);

    const TDialogButtons buttons = AddDialogButtons(this, outer, true);
    OKBtn = buttons.OK;
    CancelBtn = buttons.Cancel;
    ApplyBtn = buttons.Apply;
    ApplyBtn->setText(QStringLiteral("Apply"));

    // Filling the memo from code fires textChanged too, so NoteChanged has to tell a load from the
    // user's typing.
    connect(NoteM, &QPlainTextEdit::textChanged, this, [this] { NoteChanged(); });
    connect(OKBtn, &QPushButton::clicked, this, [this] { RunGuarded("note OK", [this] { OKClick(); }); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelClick(); });
    connect(ApplyBtn, &QPushButton::clicked, this, [this] { RunGuarded("note apply", [this] { ApplyClick(); }); });
}

void TDataNoteEditorFM::SetHelpContexts()
{
    SetHelpContext(this, kHelpContext);
}

QString TDataNoteEditorFM::GetRecordNote(const TDataRecord& record) const
{
    return record.Note;
}

void TDataNoteEditorFM::LoadRecords(const QList<TDataRecord*>& records)
{
    FRecords = records;
    // Set before the memo is filled, because setPlainText reaches NoteChanged at once and would
    // otherwise enable Apply on a dialog that was shown before.
    Loading = true;
    QStringList lines;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const QString note = GetRecordNote(*records[i]);
        // A skipped note adds no separator of its own: for the notes "", "a", "", "b" the memo
        // holds a separator, a, a separator, b.
        if (note.isEmpty())
            continue;
        // Also when the first rows had no note: the separator says a second row follows.
        if (i > 0)
            lines << QString() << QString(kSeparatorLength, QLatin1Char('-')) << QString();
        lines << note;
    }
    // Notes keep the line breaks of the memo they were written in: CR LF.
    NoteM->setPlainText(lines.join(QLatin1Char('\n')).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    ApplyBtn->setEnabled(false);
    Loading = false;
}

void TDataNoteEditorFM::HideApplyButton()
{
    // The row of buttons is right-aligned: OK and Cancel take the place Apply leaves.
    ApplyBtn->setEnabled(false);
    // NoteChanged can still enable the hidden button, so closeEvent goes on finding unsaved text
    // through it.
    ApplyBtn->hide();
}

QString TDataNoteEditorFM::NoteText() const
{
    // Reverses the conversion of LoadRecords. Each line break grows to two characters, so a memo
    // of 10000 characters with 99 breaks gives a note of 10099.
    return NoteM->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

void TDataNoteEditorFM::NoteChanged()
{
    const QString text = NoteM->toPlainText();
    // The limit counts a line break as one character, and a text of exactly 10000 stays whole.
    // Loaded text goes through this cut as well as typed text.
    if (text.size() > kMaxNoteLength) {
        // Too long a paste is cut, as a memo with a length limit does.
        const QSignalBlocker block(NoteM);
        // The memo's signals are blocked here, or setting the shorter text would call this handler
        // again. The new text puts the cursor at the start, so it is moved to the end afterwards.
        NoteM->setPlainText(text.left(kMaxNoteLength));
        NoteM->moveCursor(QTextCursor::End);
    }
    // Only a change made after the first show and outside a load counts as the user's edit.
    if (!Loading && Shown)
        ApplyBtn->setEnabled(true);
}

void TDataNoteEditorFM::showEvent(QShowEvent* e)
{
    TMultilingualForm::showEvent(e);
    // The focus is set on the first show only; later shows leave it where it is.
    if (!Shown) {
        Shown = true;
        NoteM->setFocus();
    }
}

void TDataNoteEditorFM::OKClick()
{
    // Turns off the question in closeEvent, since OK has already decided about the text.
    AskOnClose = false;
    Saved = true;
    SaveNote();
    accept();
}

void TDataNoteEditorFM::CancelClick()
{
    AskOnClose = false;
    reject();
}

void TDataNoteEditorFM::ApplyClick()
{
    SaveNote();
    // Reached only when SaveNote returns without an exception, so a save that throws leaves the
    // text marked as unsaved.
    ApplyBtn->setEnabled(false);
}

void TDataNoteEditorFM::closeEvent(QCloseEvent* e)
{
    // Without unsaved text, or once OK or Cancel has been chosen, the close goes through unasked.
    if (!ApplyBtn->isEnabled() || !AskOnClose) {
        TMultilingualForm::closeEvent(e);
        return;
    }
    const int answer = IvMessageDlg(TranslateText(QStringLiteral("Save changes?")), {}, TMsgDlgType::mtConfirmation,
                                    TMsgDlgButtons(TMsgDlgBtn::mbYes) | TMsgDlgBtn::mbNo | TMsgDlgBtn::mbCancel, 0);
    // Ignoring the event keeps the dialog open with its text. The answer No falls through to the
    // close without a save.
    if (answer == mrCancel) {
        Saved = false;
        e->ignore();
        return;
    }
    if (answer == mrYes)
        RunGuarded("note save on close", [this] { SaveNote(); });
    TMultilingualForm::closeEvent(e);
}

bool TDataNoteEditorFM::event(QEvent* e)
{
    if (IsCloseModalDialogs(e)) {
        reject();
        return true;
    }
    return TMultilingualForm::event(e);
}

// ---- data-log rows ----

TDatalogNoteEditorFM::TDatalogNoteEditorFM(QWidget* owner) : TDataNoteEditorFM(owner)
{
    setObjectName(QStringLiteral("DatalogNoteEditorFM"));
    setWindowTitle(QStringLiteral("Datalog Note Editor"));
}

void TDatalogNoteEditorFM::SaveNote()
{
    // The save goes by distinct note keys, so rows that share a key are written once and rows with
    // a negative key are left out.
    GetDataNoteManager().SetDataLogNotes(NoteKeysOf(Records()), NoteText());
}

// ---- event-log rows ----

TEventlogNoteEditorFM::TEventlogNoteEditorFM(QWidget* owner) : TDataNoteEditorFM(owner)
{
    setObjectName(QStringLiteral("EventlogNoteEditorFM"));
    setWindowTitle(QStringLiteral("Eventlog Note Editor"));
}

void TEventlogNoteEditorFM::SaveNote()
{
    GetDataNoteManager().SetEventLogNotes(NoteKeysOf(Records()), NoteText());
}

// ---- alarm rows ----

TAlarmNoteEditorFM::TAlarmNoteEditorFM(QWidget* owner) : TDataNoteEditorFM(owner)
{
    setObjectName(QStringLiteral("AlarmNoteEditorFM"));
    setWindowTitle(QStringLiteral("Alarm Note Editor"));
}

QString TAlarmNoteEditorFM::GetRecordNote(const TDataRecord& record) const
{
    // A row of another type, or one whose alarm is gone, gives an empty note, which LoadRecords
    // skips.
    const auto* row = dynamic_cast<const TAlarmRec*>(&record);
    const TAlarm* alarm = row ? row->Alarm() : nullptr;
    return alarm ? alarm->Note() : QString();
}

void TAlarmNoteEditorFM::SaveNote()
{
    // Found by their handles: an alarm that has gone is left out, never one made in its place.
    QList<TAlarm*> alarms;
    for (const TDataRecord* record : Records())
        if (const auto* row = dynamic_cast<const TAlarmRec*>(record))
            if (TAlarm* alarm = row->Alarm())
                alarms << alarm;
    GetDataNoteManager().SetAlarmNotes(alarms, NoteText());
}

bool RunAlarmNoteEditor(QWidget* owner, const QList<TDataRecord*>& rows, bool hideApply)
{
    std::unique_ptr<TAlarmNoteEditorFM> editor = CreateForm<TAlarmNoteEditorFM>(owner);
    if (hideApply)
        editor->HideApplyButton();
    // Has to come before exec(): it fills the memo and keeps the row pointers that SaveNote reads
    // while the dialog runs.
    editor->LoadRecords(rows);
    editor->exec();
    return editor->Saved;
}

void RegisterAlarmNoteEditor()
{
    SetAlarmNoteEditorOpener([](QWidget* owner, const std::vector<std::uint64_t>& handles, bool withApply) {
        // The vector owns the records and the list only points at them. Each record has its own
        // allocation, so a growing vector does not move it, and all of them live until the modal
        // editor has returned.
        std::vector<std::unique_ptr<TAlarmRec>> records;
        QList<TDataRecord*> rows;
        for (std::uint64_t handle : handles) {
            // A handle whose alarm is no longer found, or is of another type, gives null here and
            // is passed over.
            if (auto* alarm = dynamic_cast<TAlarm*>(GetGlobalAlarmList().FindListedAlarm(handle))) {
                records.push_back(std::make_unique<TAlarmRec>(*alarm));
                rows << records.back().get();
            }
        }
        // With no alarm left, no dialog opens and the result is false. The flag is inverted, as
        // the opener is told to show Apply and the editor to hide it.
        return !rows.isEmpty() && RunAlarmNoteEditor(owner, rows, !withApply);
    });
}

// ---- device rows ----

TRpsNoteEditorFM::TRpsNoteEditorFM(QWidget* owner) : TDataNoteEditorFM(owner)
{
    setObjectName(QStringLiteral("RpsNoteEditorFM"));
    setWindowTitle(QStringLiteral("Rps Note Editor"));
}

QString TRpsNoteEditorFM::GetRecordNote(const TDataRecord& record) const
{
    // The note key of a device row serves as the id in the RPS list, so the note comes from the
    // listed device and not from the row's own copy.
    const TRps* rps = GetRpsList().FindRps(record.GetNoteKey());
    return rps ? rps->Note : QString();
}

void TRpsNoteEditorFM::SaveNote()
{
    // Only devices still in the RPS list.
    TIntList ids;
    // With the keys 3 and 8 and device 8 no longer listed, only 3 is passed on.
    const TIntList keys = NoteKeysOf(Records());
    for (int i = 0; i < keys.Count(); ++i)
        if (GetRpsList().FindRps(keys.GetItem(i)))
            ids.Add(keys.GetItem(i));
    GetDataNoteManager().SetRpsNotes(ids, NoteText());
}

}  // namespace ovd
