/*
 * Builds a message box, translates it and runs it modally. The modal calls all end in ShowBox,
 * which joins CreateBox to IvExecMessageDialog; they differ in the position and in whether the
 * message itself is looked up. The two create calls stop after CreateBox and hand over the box,
 * which the caller can then pass to IvExecMessageDialog.
 */
#include "i18n/forms/MessageDlg.h"

#include <QApplication>
#include <QPointer>

namespace ovd {

namespace {

std::unique_ptr<TIvMessageForm> CreateBox(const QString& msg, const QString& caption, TMsgDlgType type,
                                          TMsgDlgButtons buttons, int helpContext, TIvDictionary* dictionary,
                                          bool translateMessage)
{
    auto box = std::make_unique<TIvMessageForm>(msg, caption, type, buttons, dictionary, translateMessage);
    // Setting this after construction is early enough, because the Help button reads it when it is
    // clicked.
    box->HelpContext = helpContext;
    // The constructor only sets the translator up; without this call the caption and the buttons
    // would keep their built-in texts.
    box->Translator().TranslateForm(box.get());
    return box;
}

int ShowBox(const QString& msg, const QString& caption, TMsgDlgType type, TMsgDlgButtons buttons,
            int helpContext, int x, int y, TIvDictionary* dictionary, bool translateMessage)
{
    return IvExecMessageDialog(CreateBox(msg, caption, type, buttons, helpContext, dictionary, translateMessage), x, y);
}

}  // namespace

// Takes ownership of the box, which is gone on return; only the result code survives.
int IvExecMessageDialog(std::unique_ptr<TIvMessageForm> box, int x, int y)
{
    // Owned by the window the user works in, the box opens above it, also above a stay-on-top
    // dialog (the log-on) that would otherwise cover its buttons.
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner)
        owner = QApplication::activeWindow();
    // The flags are passed along because setParent without them would turn the box into a child
    // widget inside the owner. The comparison keeps a box from becoming its own parent.
    if (owner && owner != box.get())
        box->setParent(owner, box->windowFlags());
    // Each axis is decided alone: x = 100 with y = -1 sets the left edge and keeps the current
    // top.
    box->move(x >= 0 ? x : box->x(), y >= 0 ? y : box->y());
    // Turns null when the box is destroyed, which the unique_ptr cannot notice; it would delete
    // the box a second time.
    const QPointer<TIvMessageForm> kept(box.get());
    const int result = box->exec();
    // An owner deleted while the box was open took the box with it.
    if (!kept)
        (void)box.release();
    return result;
}

int IvMessageDlg(const QString& msg, const QString& caption, TMsgDlgType type, TMsgDlgButtons buttons,
                 int helpContext, TIvDictionary* dictionary)
{
    return IvMessageDlgPos(msg, caption, type, buttons, helpContext, -1, -1, dictionary);
}

int IvMessageDlgPos(const QString& msg, const QString& caption, TMsgDlgType type, TMsgDlgButtons buttons,
                    int helpContext, int x, int y, TIvDictionary* dictionary)
{
    return ShowBox(msg, caption, type, buttons, helpContext, x, y, dictionary, false);
}

int IvTranslatedMessageDlg(const QString& msg, const QString& caption, TMsgDlgType type,
                           TMsgDlgButtons buttons, int helpContext, TIvDictionary* dictionary)
{
    return IvTranslatedMessageDlgPos(msg, caption, type, buttons, helpContext, -1, -1, dictionary);
}

int IvTranslatedMessageDlgPos(const QString& msg, const QString& caption, TMsgDlgType type,
                              TMsgDlgButtons buttons, int helpContext, int x, int y, TIvDictionary* dictionary)
{
    return ShowBox(msg, caption, type, buttons, helpContext, x, y, dictionary, true);
}

std::unique_ptr<TIvMessageForm> IvCreateMessageDialog(const QString& msg, const QString& caption,
                                                      TMsgDlgType type, TMsgDlgButtons buttons,
                                                      int helpContext, TIvDictionary* dictionary)
{
    return CreateBox(msg, caption, type, buttons, helpContext, dictionary, false);
}

std::unique_ptr<TIvMessageForm> IvCreateTranslatedMessageDialog(const QString& msg, const QString& caption,
                                                                TMsgDlgType type, TMsgDlgButtons buttons,
                                                                int helpContext, TIvDictionary* dictionary)
{
    return CreateBox(msg, caption, type, buttons, helpContext, dictionary, true);
}

}  // namespace ovd
