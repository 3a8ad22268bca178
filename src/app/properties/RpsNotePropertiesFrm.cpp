/*
 * Lets the operator edit a device's note and hands the text to the note manager when the dialog
 * stores. Inside the editor lines end in a plain LF: loading turns CR LF into LF, and storing
 * turns it back. The length limit is applied on loading and again after each change, and is
 * counted on the LF form.
 */
#include "app/properties/RpsNotePropertiesFrm.h"

#include "app/model/RpsNotes.h"
#include "app/model/RpsRootNode.h"
#include "core/IntList.h"
#include "core/Translations.h"
#include "devices/framework/Rps.h"
#include "i18n/forms/HelpContext.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QVBoxLayout>

namespace ovd {

namespace {

constexpr int kNotesHelpContext = 9949;

}  // namespace

TRpsNotePropertiesFM::TRpsNotePropertiesFM(TRpsNode& node, QWidget* parent) : TPropertiesPageForm(parent), FNode(node)
{
    setObjectName(QStringLiteral("RpsNotePropertiesFM"));
    FReadOnly = !CurrentUserHasRight(ar_AcknowledgeAlarms);
    RpsNoteM = new QPlainTextEdit(this);
    RpsNoteM->setObjectName(QStringLiteral("RpsNoteM"));
    RpsNoteM->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RpsNoteM->setReadOnly(FReadOnly);
    Body()->addWidget(RpsNoteM, 1);
    connect(RpsNoteM, &QPlainTextEdit::textChanged, this, &TRpsNotePropertiesFM::NoteChanged);
}

void TRpsNotePropertiesFM::SetHelpContexts()
{
    SetHelpContext(this, kNotesHelpContext);
}

QString TRpsNotePropertiesFM::GetPageCaption() const
{
    return TranslateText(QStringLiteral("Notes"));
}

void TRpsNotePropertiesFM::LoadPage()
{
    NameEdit->setText(FNode.GetProperties()->Name);
    if (const TRps* rps = FNode.Rps) {
        // Works on a copy because replace changes the string in place and the device's note must
        // stay as it is. A CR LF pair counts as one character towards the limit, since the cut
        // comes after the conversion.
        const QString note = QString(rps->Note).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        RpsNoteM->setPlainText(note.left(kMaxRpsNoteLength));
    }
}

void TRpsNotePropertiesFM::NoteChanged()
{
    const QString text = RpsNoteM->toPlainText();
    if (text.size() > kMaxRpsNoteLength) {
        // The memo takes no more than its limit, as a typed character past it would be refused.
        const QSignalBlocker blocker(RpsNoteM);
        // Without the blocker this call would emit textChanged and enter the method again. It also
        // resets the cursor, hence the move to the end. A paste that brings the text to 10005
        // characters loses the last 5.
        RpsNoteM->setPlainText(text.left(kMaxRpsNoteLength));
        RpsNoteM->moveCursor(QTextCursor::End);
    }
    ChangeMade();
}

void TRpsNotePropertiesFM::StorePage()
{
    const TRps* rps = FNode.Rps;
    IRpsNoteManager* manager = GetRpsNoteManager();
    // Without a device or a note manager there is nowhere to put the note, and the page returns
    // without a message.
    if (!rps || !manager)
        return;
    TIntList ids;
    ids.Add(rps->RpsId);
    // Notes are kept with CR LF line breaks, as the note editors write them and the summaries cut them.
    manager->SetRpsNotes(ids, RpsNoteM->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
}

}  // namespace ovd
