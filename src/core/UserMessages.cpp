/*
 * Passes user messages to whichever sink is registered at the time of the call, or to a built-in
 * one that writes warnings when none is. The sink is looked up anew for each message, so a
 * replacement applies from the next one on.
 */
#include "core/UserMessages.h"

#include <QtGlobal>
#include <atomic>

namespace ovd {
namespace {

// Without windows (tools, the time before the main window exists) messages go to standard error.
class TStandardErrorSink : public IUserMessageSink {
public:
    void ShowNonModalMessage(const QString& text, const QString& caption, TUserMessageKind) override
    {
        // The texts are passed as arguments, so percent signs in them print as they are. An empty
        // caption drops its colon too.
        qWarning("%s%s%s", qUtf8Printable(caption), caption.isEmpty() ? "" : ": ", qUtf8Printable(text));
    }
    void ShowModalMessage(const QString& text, TUserMessageKind) override { qWarning("%s", qUtf8Printable(text)); }
};

std::atomic<IUserMessageSink*>& Registered()
{
    static std::atomic<IUserMessageSink*> sink{nullptr};
    return sink;
}

}  // namespace

IUserMessageSink* SetUserMessageSink(IUserMessageSink* sink)
{
    // Swaps in one atomic step, so the caller gets exactly the sink it replaced and can put it
    // back later.
    return Registered().exchange(sink);
}

IUserMessageSink* GetUserMessageSink()
{
    static TStandardErrorSink standardError;
    IUserMessageSink* sink = Registered().load();
    return sink ? sink : &standardError;
}

void ShowNonModalUserMessage(const QString& text, const QString& caption, TUserMessageKind kind)
{
    GetUserMessageSink()->ShowNonModalMessage(text, caption, kind);
}

void ShowWarningBox(const QString& text)
{
    GetUserMessageSink()->ShowModalMessage(text, TUserMessageKind::Warning);
}

void ShowErrorBox(const QString& text)
{
    GetUserMessageSink()->ShowModalMessage(text, TUserMessageKind::Error);
}

void ShowInformationBox(const QString& text)
{
    GetUserMessageSink()->ShowModalMessage(text, TUserMessageKind::Information);
}

}  // namespace ovd
