/*
 * Holds a modem script as two parallel string lists in which one index is one step: the text to
 * wait for and the text to send. The constructor copies the script into the lists, and each edit
 * button changes both lists at the same index, rebuilds the list box and refreshes the buttons.
 * The list box row doubles as the index into both lists. The insert, replace and delete handlers
 * don't check that row themselves: they rely on UpdateButtons, which disables their buttons while
 * no step is selected. The result is fetched through Script().
 */
#include "app/properties/EditModemScriptFrm.h"

#include "db/forms/NamedControls.h"
#include "devices/framework/ModemScript.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace ovd {

QString ModemScriptStepLine(const QString& waitFor, const QString& send)
{
    // Both texts go into one arg call, so a "%2" typed in the first text is shown as typed;
    // chained calls would replace it with the second. A step with both texts empty gives an empty
    // line.
    if (!waitFor.isEmpty() && !send.isEmpty())
        return QStringLiteral("Wait for \"%1\" then send \"%2\"").arg(waitFor, send);
    if (!waitFor.isEmpty())
        return QStringLiteral("Wait for \"%1\"").arg(waitFor);
    if (!send.isEmpty())
        return QStringLiteral("Send \"%1\"").arg(send);
    return {};
}

TEditModemScriptForm::TEditModemScriptForm(const TModemScript* script, QWidget* parent) : TMultilingualForm(parent)
{
    setObjectName(QStringLiteral("EditModemScriptForm"));
    setWindowTitle(QStringLiteral("Modem Script"));
    setMinimumSize(362, 315);
    setSizeGripEnabled(true);
    if (script) {
        // Cuts both lists to the shorter one, so that an index valid in one is valid in the other:
        // 3 expects with 2 replies give 2 steps.
        const qsizetype steps = std::min(script->Expects.size(), script->Replies.size());
        FExpects = script->Expects.mid(0, steps);
        FReplies = script->Replies.mid(0, steps);
    }
    auto* outer = new QVBoxLayout(this);
    LinesListBox = new QListWidget(this);
    LinesListBox->setObjectName(QStringLiteral("LinesListBox"));
    outer->addWidget(LinesListBox, 1);
    auto* edits = new QGridLayout;
    auto* promptLabel = NewLabel(this, QStringLiteral("PromptLabel"), QStringLiteral("&Wait For:"));
    PromptEdit = new QLineEdit(this);
    PromptEdit->setObjectName(QStringLiteral("PromptEdit"));
    promptLabel->setBuddy(PromptEdit);
    auto* replyLabel = NewLabel(this, QStringLiteral("ReplyLabel"), QStringLiteral("Then &Send:"));
    ReplyEdit = new QLineEdit(this);
    ReplyEdit->setObjectName(QStringLiteral("ReplyEdit"));
    replyLabel->setBuddy(ReplyEdit);
    edits->addWidget(promptLabel, 0, 0);
    edits->addWidget(PromptEdit, 0, 1);
    edits->addWidget(replyLabel, 1, 0);
    edits->addWidget(ReplyEdit, 1, 1);
    outer->addLayout(edits);
    auto* actions = new QHBoxLayout;
    AddButton = NewButton(this, QStringLiteral("AddButton"), QStringLiteral("&Add to End"));
    InsertButton = NewButton(this, QStringLiteral("InsertButton"), QStringLiteral("&Insert Above"));
    ReplaceButton = NewButton(this, QStringLiteral("ReplaceButton"), QStringLiteral("&Replace"));
    DeleteButton = NewButton(this, QStringLiteral("DeleteButton"), QStringLiteral("&Delete"));
    for (QPushButton* b : {AddButton, InsertButton, ReplaceButton, DeleteButton})
        actions->addWidget(b);
    outer->addLayout(actions);
    auto* closing = new QHBoxLayout;
    closing->addStretch(1);
    OKButton = NewButton(this, QStringLiteral("OKButton"), QStringLiteral("OK"));
    OKButton->setDefault(true);
    CancelButton = NewButton(this, QStringLiteral("CancelButton"), QStringLiteral("Cancel"));
    closing->addWidget(OKButton);
    closing->addWidget(CancelButton);
    outer->addLayout(closing);

    // Filled before the signals are connected, with nothing selected; the UpdateButtons call at
    // the end sets the first button states.
    FillLines(-1);
    connect(LinesListBox, &QListWidget::itemClicked, this, &TEditModemScriptForm::LineClicked);
    // Moving through the lines by keyboard refreshes only the buttons; a step is loaded into the
    // edits by a click.
    connect(LinesListBox, &QListWidget::currentRowChanged, this, &TEditModemScriptForm::UpdateButtons);
    for (QLineEdit* edit : {PromptEdit, ReplyEdit})
        connect(edit, &QLineEdit::textChanged, this, &TEditModemScriptForm::UpdateButtons);
    connect(AddButton, &QPushButton::clicked, this, &TEditModemScriptForm::AddClick);
    connect(InsertButton, &QPushButton::clicked, this, &TEditModemScriptForm::InsertClick);
    connect(ReplaceButton, &QPushButton::clicked, this, &TEditModemScriptForm::ReplaceClick);
    connect(DeleteButton, &QPushButton::clicked, this, &TEditModemScriptForm::DeleteClick);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    UpdateButtons();
}

std::shared_ptr<TModemScript> TEditModemScriptForm::Script() const
{
    auto script = std::make_shared<TModemScript>();
    script->Expects = FExpects;
    script->Replies = FReplies;
    return script;
}

void TEditModemScriptForm::FillLines(int selected)
{
    // Clearing and reselecting would run UpdateButtons on a half-built list, so the signals are
    // held back and callers run it themselves afterwards.
    const QSignalBlocker blocker(LinesListBox);
    LinesListBox->clear();
    for (qsizetype i = 0; i < FExpects.size(); ++i)
        LinesListBox->addItem(ModemScriptStepLine(FExpects[i], FReplies[i]));
    LinesListBox->setCurrentRow(selected);
}

void TEditModemScriptForm::UpdateButtons()
{
    const int row = LinesListBox->currentRow();
    // The range check also guards the indexing in the Replace test below, which is evaluated only
    // when a row is selected.
    const bool selected = row >= 0 && row < FExpects.size();
    const bool add = !PromptEdit->text().isEmpty() || !ReplyEdit->text().isEmpty();
    const bool insert = add && selected;
    OKButton->setEnabled(!FExpects.isEmpty());
    AddButton->setEnabled(add);
    DeleteButton->setEnabled(selected);
    InsertButton->setEnabled(insert);
    // Replace needs a difference from the selected step, so it goes grey right after a
    // replacement.
    ReplaceButton->setEnabled(insert && (PromptEdit->text() != FExpects[row] || ReplyEdit->text() != FReplies[row]));
}

void TEditModemScriptForm::LoadStep(int index)
{
    PromptEdit->setText(FExpects[index]);
    ReplyEdit->setText(FReplies[index]);
}

void TEditModemScriptForm::LineClicked()
{
    const int row = LinesListBox->currentRow();
    if (row >= 0 && row < FExpects.size())
        LoadStep(row);
    UpdateButtons();
}

void TEditModemScriptForm::AddClick()
{
    FExpects << PromptEdit->text();
    FReplies << ReplyEdit->text();
    // The new step goes to the end but the selection stays: with row 1 of 3 selected, the step
    // gets index 3 and row 1 remains selected.
    FillLines(LinesListBox->currentRow());
    UpdateButtons();
}

void TEditModemScriptForm::InsertClick()
{
    const int row = LinesListBox->currentRow();
    FExpects.insert(row, PromptEdit->text());
    FReplies.insert(row, ReplyEdit->text());
    // The new step took over the row and pushed the old one down, so selecting the same row
    // selects the new step.
    FillLines(row);
    UpdateButtons();
}

void TEditModemScriptForm::ReplaceClick()
{
    const int row = LinesListBox->currentRow();
    FExpects[row] = PromptEdit->text();
    FReplies[row] = ReplyEdit->text();
    FillLines(row);
    UpdateButtons();
}

void TEditModemScriptForm::DeleteClick()
{
    const int row = LinesListBox->currentRow();
    FExpects.removeAt(row);
    FReplies.removeAt(row);
    // Deleting row 1 of 3 leaves 2 steps, so row 1 now holds the following step, which is selected
    // and loaded. Deleting row 2 leaves nothing at that row: the selection is cleared and the
    // edits keep their text.
    const bool occupied = row < FExpects.size();
    FillLines(occupied ? row : -1);
    if (occupied)
        LoadStep(row);
    UpdateButtons();
}

}  // namespace ovd
