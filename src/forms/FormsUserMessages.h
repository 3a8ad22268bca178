#pragma once
// The message boxes behind the user-message sink of the lower libraries: the non-modal box of
// ShowNonModalMessage and the translated modal box, both with the main window's dictionary.

#include "core/UserMessages.h"

namespace ovd {

class TFormsUserMessageSink : public IUserMessageSink {
public:
    void ShowNonModalMessage(const QString& text, const QString& caption, TUserMessageKind kind) override;
    void ShowModalMessage(const QString& text, TUserMessageKind kind) override;
};

// Makes the boxes of this library the sink of the whole program (the shell, once at start).
void InstallFormsUserMessageSink();

}  // namespace ovd
