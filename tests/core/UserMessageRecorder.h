/*
 * Installs itself as the message sink on construction and puts the former sink back on
 * destruction. Tests then look through the entries, which are kept in the order of the calls.
 */
#pragma once
// Stands in for the message boxes while it lives: records every message instead of showing it.

#include "core/UserMessages.h"

#include <QString>
#include <vector>

namespace ovd {

class TUserMessageRecorder : public IUserMessageSink {
public:
    struct TEntry {
        bool Modal = false;
        QString Text;
        QString Caption;
        TUserMessageKind Kind = TUserMessageKind::Warning;
    };

    TUserMessageRecorder() : FPrevious(SetUserMessageSink(this)) {}
    ~TUserMessageRecorder() override { SetUserMessageSink(FPrevious); }
    // A copy would restore the former sink a second time, when it dies.
    TUserMessageRecorder(const TUserMessageRecorder&) = delete;
    TUserMessageRecorder& operator=(const TUserMessageRecorder&) = delete;

    void ShowNonModalMessage(const QString& text, const QString& caption, TUserMessageKind kind) override
    {
        Entries.push_back({false, text, caption, kind});
    }
    void ShowModalMessage(const QString& text, TUserMessageKind kind) override
    {
        // Modal messages come without a caption, so it stays empty.
        Entries.push_back({true, text, {}, kind});
    }

    std::vector<TEntry> Entries;

private:
    // Not owned; it must outlive the recorder.
    IUserMessageSink* FPrevious;
};

}  // namespace ovd
