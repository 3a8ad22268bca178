/*
 * Gates a user action behind a right and an optional question. The right is checked before the
 * question is put and once more after a Yes, because the user may change while the box is open.
 * Boxes carry an event filter that turns the close message into a rejection, and a rejection
 * counts as not having answered Yes.
 */
#include "app/pages/UserAction.h"

#include "i18n/forms/MessageDlg.h"
#include "platform/Messages.h"

#include <QEvent>

namespace ovd {
namespace {

// Rejects its box on the message that the log-off sends to every window on the screen.
class TCloseAtLogOff : public QObject {
public:
    // The box is the filter's parent and deletes it, so FBox stays valid for as long as the filter
    // exists.
    explicit TCloseAtLogOff(TIvMessageForm* box) : QObject(box), FBox(box) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == FBox && e->type() == TMessageEvent::EventType()
            && static_cast<TMessageEvent*>(e)->Message.Msg == WM_CLOSE_MODAL_DIALOGS) {
            FBox->reject();
            return true;
        }
        return QObject::eventFilter(watched, e);
    }

private:
    TIvMessageForm* FBox;
};

bool HoldsRight(const TUserAction& action, TIvDictionary* dictionary)
{
    // Read again each time: the log-off replaces the user object.
    const TUser& user = MainFormCurrentUser();
    if (user.HasRight(action.Right))
        return true;
    // The refusal text is built from user before the box opens, so the reference is not read after
    // a log-off could have replaced the user.
    if (action.Refusal)
        UserMessageDlg(action.Refusal(user.UserId()), TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK, dictionary);
    return false;
}

}  // namespace

int UserMessageDlg(const QString& msg, TMsgDlgType type, TMsgDlgButtons buttons, TIvDictionary* dictionary)
{
    std::unique_ptr<TIvMessageForm> box = IvCreateMessageDialog(msg, QString(), type, buttons, 0, dictionary);
    box->installEventFilter(new TCloseAtLogOff(box.get()));
    return IvExecMessageDialog(std::move(box));
}

bool ConfirmUserAction(const TUserAction& action, TIvDictionary* dictionary)
{
    if (!HoldsRight(action, dictionary))
        return false;
    if (action.Question.isEmpty())
        return true;
    if (UserMessageDlg(action.Question, TMsgDlgType::mtConfirmation, TMsgDlgButtons(TMsgDlgBtn::mbYes) | TMsgDlgBtn::mbNo,
                       dictionary)
        != mrYes)
        return false;
    return HoldsRight(action, dictionary);
}

}  // namespace ovd
