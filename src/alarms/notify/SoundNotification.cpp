/*
 * Plays an alarm's sound file on its own thread and works out when it sounds next. Execute picks
 * the file and starts the player; when playback ends, the player thread posts OnSucceed to the log
 * window's thread, where Reschedule sets the next DueTime or ends the notification.
 * FNotifier.SoundPlaying is shared through the notifier and lets one sound play at a time. The
 * output function and the thread count live in one process-wide TPlayers.
 */
#include "alarms/notify/SoundNotification.h"

#include "alarms/notify/TextNotification.h"
#include "alarms/notify/ThreadedQueue.h"
#include "core/Exception.h"
#include "core/FaultReporter.h"
#include "core/Translations.h"

#include <QAudioDevice>
#include <QEventLoop>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMutex>
#include <QSoundEffect>
#include <QThread>
#include <QTimer>
#include <QUrl>

namespace ovd {

namespace {

constexpr double kMinutesPerDay = 24.0 * 60.0;
// A sound that never reports its end (no sound device answering) frees its thread after this.
constexpr int kLongestPlayMs = 5 * 60 * 1000;

// Runs on a player thread, which has no event loop of its own, so a local one handles the effect's
// events and the timer. It returns when playing stops, on an error, or after 5 * 60 * 1000 =
// 300000 ms.
void PlayWithSoundEffect(const QString& file)
{
    // Without a sound device the effect would report playing and never end.
    if (QMediaDevices::defaultAudioOutput().isNull())
        return;
    QEventLoop loop;
    QSoundEffect effect;
    bool started = false;
    QObject::connect(&effect, &QSoundEffect::playingChanged, &loop, [&] {
        if (effect.isPlaying())
            started = true;
        else if (started)
            loop.quit();
    });
    QObject::connect(&effect, &QSoundEffect::statusChanged, &loop, [&] {
        if (effect.status() == QSoundEffect::Error)
            loop.quit();
    });
    QTimer::singleShot(kLongestPlayMs, &loop, &QEventLoop::quit);
    effect.setSource(QUrl::fromLocalFile(file));
    effect.play();
    // quit() does nothing to a loop that is not running yet, so an error already raised must skip
    // exec(), or the thread would wait for the timer.
    if (effect.status() != QSoundEffect::Error)
        loop.exec();
}

struct TPlayers {
    TOneShotThreads Threads;
    QMutex Lock;
    TSoundOutput Output = PlayWithSoundEffect;
};

TPlayers& Players()
{
    static TPlayers players;
    return players;
}

}  // namespace

// TSoundNotification

QString TSoundNotification::GetSuccessText() const
{
    return TranslateFormat(QStringLiteral("Sound Notification Ok, Alarm: %s - %s"), {AlarmNumberText, DescriptionText});
}

bool TSoundNotification::Execute()
{
    if (!TAlarmNotification::Execute())
        return false;
    // From now on the sound stops once its alarm is inactive or acknowledged.
    if (DueTime == 0)
        DueTime = FNotifier.Now();
    // A skipped play still moves DueTime on, as if it had sounded.
    if (FNotifier.SoundPlaying) {
        Reschedule();
        return false;
    }
    const QString file = DelayedStart > 0 && DelayedStart <= DueTime ? DelayedFile : SoundFile;
    if (!QFileInfo(file).isFile()) {
        OnFail(TranslateFormat(QStringLiteral("Error : Unable to open sound file %s for alarm notification."), {file}));
        return true;
    }
    try {
        QObject* window = FNotifier.LogWindow();
        // The callback runs on the player thread. Queueing keeps OnSucceed from running before
        // SoundPlaying is set below, even for a sound that ends at once; if Play throws, the flag
        // stays false.
        TSoundPlayer::Play(file, [this, window] {
            QMetaObject::invokeMethod(window, [this] { OnSucceed(); }, Qt::QueuedConnection);
        });
        FNotifier.SoundPlaying = true;
    } catch (const std::exception& e) {
        ReportCurrentException();
        OnFail(ExceptionText(e));
    }
    return true;
}

void TSoundNotification::OnSucceed()
{
    FNotifier.SoundPlaying = false;
    FNotifier.LogMessage(DateTimeToStr(FNotifier.Now()) + QStringLiteral(" : ") + GetSuccessText());
    Reschedule();
}

void TSoundNotification::OnFail(const QString& text)
{
    FNotifier.SoundPlaying = false;
    const QStringList details{TranslateFormat(QStringLiteral("Sound File : %s"), {SoundFile})};
    TAlarmNotification::OnFail(FailureReportOf(
        *this, {"******   SOUND NOTIFICATION FAILURE   ******", "Unspecified SOUND notification error", 0}, text,
        details));
}

void TSoundNotification::Reschedule()
{
    FBusy = false;
    if (DropIfObsolete())
        return;
    if (HasNextPlay()) {
        DueTime = NextPlayTime();
        FNotifier.ScheduleTimer();
    } else {
        FNotifier.NotificationDone(*this);
    }
}

bool TSoundNotification::HasNextPlay() const
{
    if (ImmediateRepeat <= 0 && DelayedStart <= 0)
        return false;
    // Once the delayed start has passed, only DelayedRepeat keeps the notification going;
    // ImmediateRepeat no longer counts.
    return !(DelayedStart > 0 && FNotifier.Now() > DelayedStart && DelayedRepeat <= 0);
}

// Repeats count from DueTime, so the length of a sound does not shift them. With DueTime 10:00, an
// immediate repeat of 5 minutes and a delayed start at 10:12, the next plays are 10:05 and 10:10;
// 10:15 would pass the start, so 10:12 follows, and a DelayedRepeat of 2 minutes then gives 10:14.
TDateTime TSoundNotification::NextPlayTime() const
{
    if (ImmediateRepeat > 0 && (DelayedStart <= 0 || DelayedStart > DueTime + ImmediateRepeat))
        return DueTime + ImmediateRepeat;
    const TDateTime now = FNotifier.Now();
    if (DelayedStart > 0 && now > DelayedStart)
        return DelayedRepeat > 0 ? DueTime + DelayedRepeat : now;
    return DelayedStart;
}

void TSoundNotification::SetRepeat(int minutes)
{
    ImmediateRepeat = minutes / kMinutesPerDay;
}

void TSoundNotification::SetDelayedStart(int minutes)
{
    // A point in time, unlike the two repeats: 30 minutes set at 10:00 gives 10:30.
    DelayedStart = FNotifier.Now() + minutes / kMinutesPerDay;
}

void TSoundNotification::SetDelayedRepeat(int minutes)
{
    DelayedRepeat = minutes / kMinutesPerDay;
}

// TSoundPlayer

void TSoundPlayer::Play(const QString& file, std::function<void()> onSucceed)
{
    TPlayers& players = Players();
    TSoundOutput output;
    {
        // The copy lets a sound keep the output it started with, and the lock is not held while it
        // plays.
        QMutexLocker lock(&players.Lock);
        output = players.Output;
    }
    players.Threads.Start([file, output, onSucceed = std::move(onSucceed)] {
        output(file);
        if (onSucceed)
            onSucceed();
    });
}

void TSoundPlayer::WaitAll()
{
    Players().Threads.WaitAll();
}

void TSoundPlayer::SetOutput(TSoundOutput output)
{
    TPlayers& players = Players();
    QMutexLocker lock(&players.Lock);
    players.Output = output ? std::move(output) : TSoundOutput(PlayWithSoundEffect);
}

}  // namespace ovd
