#pragma once
// The modem logon script editor: the steps as lines "Wait for ... then send ...", edited in two
// working lists. OK hands back a new script; the script shown is never changed.

#include "forms/MultilingualFrm.h"

#include <QStringList>
#include <memory>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace ovd {

class TModemScript;

// The line that shows one step (not translated).
QString ModemScriptStepLine(const QString& waitFor, const QString& send);

class TEditModemScriptForm : public TMultilingualForm {
    Q_OBJECT
public:
    // Null edits an empty script.
    explicit TEditModemScriptForm(const TModemScript* script, QWidget* parent = nullptr);

    // The steps as edited, in a new script.
    std::shared_ptr<TModemScript> Script() const;
    const QStringList& Expects() const { return FExpects; }
    const QStringList& Replies() const { return FReplies; }
    void UpdateButtons();

    QListWidget* LinesListBox = nullptr;
    QLineEdit* PromptEdit = nullptr;
    QLineEdit* ReplyEdit = nullptr;
    QPushButton* AddButton = nullptr;
    QPushButton* InsertButton = nullptr;
    QPushButton* ReplaceButton = nullptr;
    QPushButton* DeleteButton = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

private:
    void LineClicked();
    void AddClick();
    void InsertClick();
    void ReplaceClick();
    void DeleteClick();
    void LoadStep(int index);
    void FillLines(int selected);

    QStringList FExpects;
    QStringList FReplies;
};

}  // namespace ovd
