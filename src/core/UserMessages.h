#pragma once
// How code below the windows tells the user something: a non-modal message that does not stop the
// caller, or a modal box with an OK button. The windows library registers the implementation that
// shows real boxes; tests register a recorder. Texts arrive translated and are shown unchanged.

#include <QString>

namespace ovd {

enum class TUserMessageKind { Warning, Error, Information };

class IUserMessageSink {
public:
    virtual ~IUserMessageSink() = default;
    // Returns at once; the box stays on top until the user closes it.
    virtual void ShowNonModalMessage(const QString& text, const QString& caption, TUserMessageKind kind) = 0;
    // Waits until the user has pressed OK; the caption is the kind's standard one.
    virtual void ShowModalMessage(const QString& text, TUserMessageKind kind) = 0;
};

// Registers the sink (not owned) and returns the previous one; null goes back to standard error.
IUserMessageSink* SetUserMessageSink(IUserMessageSink* sink);
IUserMessageSink* GetUserMessageSink();

void ShowNonModalUserMessage(const QString& text, const QString& caption = {},
                             TUserMessageKind kind = TUserMessageKind::Warning);
// The modal warning box with OK alone.
void ShowWarningBox(const QString& text);
// The modal error box with OK alone.
void ShowErrorBox(const QString& text);
// The modal information box with OK alone.
void ShowInformationBox(const QString& text);

}  // namespace ovd
