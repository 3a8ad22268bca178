#pragma once
// The editor of notification templates: a memo with the report variables to insert. In text mode
// it edits the text of the calling field (pager messages, trap strings, command parameters); in
// file mode it edits the text file the calling field names (printer and e-mail reports).

#include "forms/MultilingualFrm.h"

class QFileDialog;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace ovd {

class TAlarmReportEditorFM : public TMultilingualForm {
    Q_OBJECT
public:
    // The variables a template may hold, in the list's order.
    static const QStringList& ReportVariables();

    explicit TAlarmReportEditorFM(QWidget* owner);

    // Edits edit's text; OK puts the memo's text into it. The modal result.
    static int EditTextInPlace(QWidget* owner, QLineEdit* edit, const QString& subject);
    // Edits the file edit names; OK puts the file's name into edit and saves the memo to it. Without
    // an existing file only a warning is shown (result Rejected).
    static int EditTextFile(QWidget* owner, QLineEdit* edit, const QString& subject);

    void SetFileMode(bool value);
    // The file's name fitted to the width in file mode; "Text Message" in text mode.
    void UpdateCaption();
    bool FileMode() const { return FFileMode; }
    const QString& CurrentText() const { return FCurrentText; }

    QLabel* Label1 = nullptr;
    QPlainTextEdit* MessageM = nullptr;
    QLabel* Label2 = nullptr;
    QListWidget* ReportVarLB = nullptr;
    QPushButton* AddVarBTN = nullptr;
    QPushButton* LoadBTN = nullptr;
    QPushButton* SaveBTN = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* OKBTN = nullptr;
    QPushButton* CancelBTN = nullptr;
    QPushButton* ApplyButton = nullptr;
    QFileDialog* OpenDialog = nullptr;
    QFileDialog* SaveDialog = nullptr;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void SetHelpContexts() override;

private:
    void Prepare(QLineEdit* edit, const QString& subject);
    void AddVariableClick();
    void SelectFileClick();
    void SaveAsClick();
    void LoadFromFileClick();
    void SaveToFileClick();
    void ApplyClick();
    // The chosen file's name, empty when the dialog was cancelled.
    static QString Choose(QFileDialog* dialog);
    // Both dialogs start in file's directory and propose it.
    void Remember(const QString& file);
    void LoadMemo(const QString& file);
    void SaveMemo(const QString& file) const;

    bool FFileMode = false;
    bool FLoading = false;
    QLineEdit* FTargetEdit = nullptr;
    QString FCurrentText;
};

}  // namespace ovd
