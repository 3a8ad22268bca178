#pragma once
// The message boxes of the whole program. The plain flavour shows Msg as given (callers pass
// texts built from translated templates); the translated flavour looks Msg up in the dictionary.
// Caption and buttons are always translated. Without a dictionary the process's first is used.
// The modal calls return the result of the button pressed, mrCancel when the box is closed.

#include "i18n/forms/MessageFrm.h"

#include <memory>

namespace ovd {

int IvMessageDlg(const QString& msg, const QString& caption, TMsgDlgType type, TMsgDlgButtons buttons,
                 int helpContext, TIvDictionary* dictionary = nullptr);
// Left := X when X >= 0, Top := Y when Y >= 0; otherwise the box stays centred.
int IvMessageDlgPos(const QString& msg, const QString& caption, TMsgDlgType type, TMsgDlgButtons buttons,
                    int helpContext, int x, int y, TIvDictionary* dictionary = nullptr);
int IvTranslatedMessageDlg(const QString& msg, const QString& caption, TMsgDlgType type,
                           TMsgDlgButtons buttons, int helpContext, TIvDictionary* dictionary = nullptr);
int IvTranslatedMessageDlgPos(const QString& msg, const QString& caption, TMsgDlgType type,
                              TMsgDlgButtons buttons, int helpContext, int x, int y,
                              TIvDictionary* dictionary = nullptr);

// The box built and translated but not shown; the caller shows it.
std::unique_ptr<TIvMessageForm> IvCreateMessageDialog(const QString& msg, const QString& caption,
                                                      TMsgDlgType type, TMsgDlgButtons buttons,
                                                      int helpContext, TIvDictionary* dictionary = nullptr);
std::unique_ptr<TIvMessageForm> IvCreateTranslatedMessageDialog(const QString& msg, const QString& caption,
                                                                TMsgDlgType type, TMsgDlgButtons buttons,
                                                                int helpContext,
                                                                TIvDictionary* dictionary = nullptr);
// Shows a box made by one of the two above modally, as the modal calls do; Left := X when X >= 0, Top := Y
// when Y >= 0.
int IvExecMessageDialog(std::unique_ptr<TIvMessageForm> box, int x = -1, int y = -1);

}  // namespace ovd
