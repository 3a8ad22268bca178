#pragma once
// The message boxes behind the user-message sink of the lower libraries: the non-modal box of
// ShowNonModalMessage and the translated modal box, both with the main window's dictionary.

#include "core/UserMessages.h"

#include <functional>

namespace ovd {

class TFormsUserMessageSink : public IUserMessageSink {
public:
    void ShowNonModalMessage(const QString& text, const QString& caption, TUserMessageKind kind) override;
    void ShowModalMessage(const QString& text, TUserMessageKind kind) override;

    // While this answers true a modal message shows without waiting (the program's start-up, which
    // nobody may be there to answer after a restart by the Guardian).
    std::function<bool()> ShowsWithoutWaiting;
};

// Makes the boxes of this library the sink of the whole program (the shell, once at start).
void InstallFormsUserMessageSink(std::function<bool()> showsWithoutWaiting = {});

}  // namespace ovd
