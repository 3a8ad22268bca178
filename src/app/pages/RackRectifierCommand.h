#pragma once
// The shutdown or startup of a Mini model's rectifier from its rack layout's menu. The menu item
// says what a click does while the rectifier's shutdown flag has been read. A click warns while
// the rectifier still waits for its last command; otherwise it asks the confirmation that checks
// the rectifier shutdown right again after the answer, and sends the command only to a rectifier
// that is still there, read and idle. A model names its rectifier in the texts and says how its
// page finds the rectifier the menu was opened on.

#include "app/controls/RackFrame.h"
#include "app/pages/RPSFrm.h"
#include "app/pages/UserAction.h"
#include "core/Translations.h"
#include "devices/mini/MiniRectifier.h"
#include "i18n/forms/MessageDlg.h"
#include "mib/MibObject.h"

#include <QAction>
#include <functional>

namespace ovd {

// The model's messages about one rectifier, already formatted.
struct TRackRectifierTexts {
    QString BeingShutdown;
    QString BeingStartedUp;
    QString ShutdownQuestion;
    QString StartupQuestion;
};

// The menu's shutdown item for rectifier (null for none); true when it is shown.
inline bool ShowRectifierShutdownItem(QAction& item, const TMiniRectifier* rectifier)
{
    const bool shown = rectifier && IsPolled(rectifier->ShutdownObject);
    item.setVisible(shown);
    if (shown) {
        const bool shutDown = rectifier->ShutdownObject->GetBooleanValue();
        item.setChecked(shutDown);
        item.setText(
            TranslateText(shutDown ? QStringLiteral("&Startup Rectifier") : QStringLiteral("&Shutdown Rectifier")));
    }
    return shown;
}

// A click on the item. find gives the rectifier the menu was opened on, or null once the device is
// offline or the image is gone: the question may stay open while either happens. True when the
// command was sent.
template <class TRectifier>
bool ShutdownOrStartRectifier(TRPSForm& page, const std::function<TRectifier*()>& find,
                              const TRackRectifierTexts& texts)
{
    TRectifier* rectifier = find();
    if (!rectifier || !IsPolled(rectifier->ShutdownObject))
        return false;
    if (rectifier->Command != TMiniRectifierCommand::None) {
        IvMessageDlg(rectifier->Command == TMiniRectifierCommand::Shutdown ? texts.BeingShutdown : texts.BeingStartedUp,
                     QString(), TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK, 0, page.Dictionary());
        return false;
    }
    const bool shutDown = rectifier->ShutdownObject->GetBooleanValue();
    const TUserAction action{
        .Right = ar_RectifierShutdown,
        .Refusal = [shutDown](const QString& userId) { return RectifierShutdownRefusal(shutDown, userId); },
        .Question = shutDown ? texts.StartupQuestion : texts.ShutdownQuestion};
    // The right is asked again after the answer, of whoever is logged on then; a log-off closes
    // the question unanswered.
    if (!ConfirmUserAction(action, page.Dictionary()))
        return false;
    rectifier = find();
    if (!rectifier || !IsPolled(rectifier->ShutdownObject) || rectifier->Command != TMiniRectifierCommand::None)
        return false;
    if (shutDown)
        rectifier->Restart();
    else
        rectifier->Shutdown();
    return true;
}

}  // namespace ovd
