#pragma once
// The note editor of the log views: the notes of the selected rows in one memo, separated by a
// line of hyphens, and the memo saved as the one note of every selected row. One descendant per
// kind of row says whose note a row shows and where the note goes. The rows are the view's clones
// (not owned).

#include "forms/MultilingualFrm.h"

#include <QList>

class QCloseEvent;
class QPlainTextEdit;
class QPushButton;
class QShowEvent;

namespace ovd {

class TDataRecord;

class TDataNoteEditorFM : public TMultilingualForm {
    Q_OBJECT
public:
    explicit TDataNoteEditorFM(QWidget* owner = nullptr);

    // The note shown for a row: its own by default.
    virtual QString GetRecordNote(const TDataRecord& record) const;
    // Stores the memo text as the note of the rows.
    virtual void SaveNote() = 0;
    // Fills the memo with the rows' non-empty notes, separated by an empty line, 85 hyphens and an
    // empty line.
    virtual void LoadRecords(const QList<TDataRecord*>& records);
    // For an editor opened on a single alarm: no Apply, OK and Cancel move into its place.
    virtual void HideApplyButton();

    // The memo as a note: lines separated by CR LF, as every note is stored.
    QString NoteText() const;
    const QList<TDataRecord*>& Records() const { return FRecords; }

    QPlainTextEdit* NoteM = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* ApplyBtn = nullptr;

    bool Loading = false;
    bool Shown = false;
    bool AskOnClose = true;
    bool Saved = false;

    static constexpr int kMaxNoteLength = 10000;
    static constexpr int kSeparatorLength = 85;

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void SetHelpContexts() override;

private:
    void OKClick();
    void CancelClick();
    void ApplyClick();
    void NoteChanged();

    QList<TDataRecord*> FRecords;
};

// Data-log rows: the note of their DataIDs.
class TDatalogNoteEditorFM : public TDataNoteEditorFM {
    Q_OBJECT
public:
    explicit TDatalogNoteEditorFM(QWidget* owner = nullptr);
    void SaveNote() override;
};

// Event-log rows: the note of their note ids.
class TEventlogNoteEditorFM : public TDataNoteEditorFM {
    Q_OBJECT
public:
    explicit TEventlogNoteEditorFM(QWidget* owner = nullptr);
    void SaveNote() override;
};

// Alarm rows: the note of the row's alarm while it is still listed, saved to those alarms.
class TAlarmNoteEditorFM : public TDataNoteEditorFM {
    Q_OBJECT
public:
    explicit TAlarmNoteEditorFM(QWidget* owner = nullptr);
    QString GetRecordNote(const TDataRecord& record) const override;
    void SaveNote() override;
};

// The alarm note editor, modal over the rows and released; the result is the user's confirmation.
bool RunAlarmNoteEditor(QWidget* owner, const QList<TDataRecord*>& rows, bool hideApply);
// Registers the editor with the alarms for the windows below the views. The program calls it once.
void RegisterAlarmNoteEditor();

// Device rows: the note of the row's device.
class TRpsNoteEditorFM : public TDataNoteEditorFM {
    Q_OBJECT
public:
    explicit TRpsNoteEditorFM(QWidget* owner = nullptr);
    QString GetRecordNote(const TDataRecord& record) const override;
    void SaveNote() override;
};

}  // namespace ovd
