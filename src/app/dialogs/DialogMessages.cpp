/*
 * Wraps the translated message box call so that the dialogs choose only a kind of box and a text.
 * All four kinds go through one helper, which adds the main window's dictionary.
 */
#include "app/dialogs/DialogMessages.h"

#include "app/main/MainFrm.h"
#include "i18n/forms/MessageDlg.h"

#include <QWidget>

namespace ovd {
namespace {

TIvDictionary* MainDictionary()
{
    // Null while there is no main window; the box is then called without a dictionary.
    const TMainForm* main = GetMainForm();
    return main ? main->Dictionary() : nullptr;
}

int Box(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons, int y = -1)
{
    return IvMessageDlgPos(text, {}, type, buttons, 0, -1, y, MainDictionary());
}

}  // namespace

void DialogWarning(const QString& text, const QWidget* below)
{
    // A window whose frame starts at 300 gets its box at 320.
    Box(text, TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK, below ? below->frameGeometry().top() + kWarningBelowTop : -1);
}

void DialogError(const QString& text)
{
    Box(text, TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
}

void DialogInformation(const QString& text)
{
    Box(text, TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK);
}

bool DialogConfirm(const QString& text)
{
    return Box(text, TMsgDlgType::mtConfirmation, TMsgDlgButtons(TMsgDlgBtn::mbOK) | TMsgDlgBtn::mbCancel) == mrOk;
}

}  // namespace ovd
