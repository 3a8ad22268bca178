#pragma once
// The sound kind and its player thread. One notification carries an immediate phase (played at once
// and every ImmediateRepeat) and a delayed phase (from DelayedStart on, every DelayedRepeat); only
// one sound plays at a time, and a play due while another plays is skipped.

#include "alarms/AlarmNotifier.h"

#include <functional>

namespace ovd {

class TSoundNotification : public TAlarmNotification {
public:
    using TAlarmNotification::TAlarmNotification;

    QString GetSuccessText() const override;
    bool Execute() override;
    // Both run on the main thread: a player's report is handed to it.
    void OnSucceed() override;
    void OnFail(const QString& text) override;

    virtual TDateTime NextPlayTime() const;
    virtual bool HasNextPlay() const;
    // After a play or a skipped play: the next one is scheduled, or the notification ends.
    virtual void Reschedule();
    virtual void SetRepeat(int minutes);
    virtual void SetDelayedStart(int minutes);
    virtual void SetDelayedRepeat(int minutes);

    QString SoundFile;
    // Durations in days; 0 none.
    TDateTime ImmediateRepeat = 0;
    QString DelayedFile;
    TDateTime DelayedRepeat = 0;
    // 0: no delayed phase.
    TDateTime DelayedStart = 0;
};

// Plays one file to its end; the caller's thread waits.
using TSoundOutput = std::function<void(const QString& file)>;

// One thread per sound.
class TSoundPlayer {
public:
    // Plays file on a new thread, then calls onSucceed there (the playback's own result is not
    // examined); throws when the thread cannot start.
    static void Play(const QString& file, std::function<void()> onSucceed);
    // Waits until no player thread runs.
    static void WaitAll();
    // The output the players use; the default plays through the sound system.
    static void SetOutput(TSoundOutput output);
};

}  // namespace ovd
