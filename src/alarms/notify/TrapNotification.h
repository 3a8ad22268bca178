#pragma once
// The SNMP trap notification kinds: the alarm trap sent once or repeated, the pair sent when the
// alarm activates and when it clears, and the heartbeat that tells a manager the program is alive.

#include "alarms/notify/TextNotification.h"
#include "alarms/notify/TrapSender.h"

namespace ovd {

class TTrapBehaviour;

class TTrapNotification : public TTextNotification, public ITrapMessage {
public:
    TTrapNotification(TAlarmNotifier& notifier, TAlarm* alarm, TTrapSender& sender, const TTrapManagerInfo& manager,
                      const TTrapBehaviour& trap);
    ~TTrapNotification() override;

    // The trap's type when its alarm activates; the clearing trap's is 10 more.
    static std::int32_t ActiveTrapType(const TAlarm& alarm);

    QString GetSuccessText() const override;
    void OnSucceed() override;
    void OnFail(const QString& text) override;
    // The strings substituted, the numbers and the type taken from the alarm.
    void PrepareTrap();

    TTrapContent TrapContent() const override;
    void TrapSent() override { OnSucceed(); }
    void TrapFailed(const QString& text) override { OnFail(text); }

    QString Destination;
    QString String1Template;
    QString String2Template;
    QString String3Template;
    QString String1;
    QString String2;
    QString String3;
    std::int32_t Number1 = 0;
    std::int32_t Number2 = 0;
    std::int32_t Number3 = 0;
    std::int32_t TrapType = 0;
    // The manager's frequency.
    std::uint8_t Mode = 0;

protected:
    // The batching delay, by which a repeat is brought forward so that it leaves one period after the last.
    static TDateTime BatchingDelay();
    TTrapSender& FSender;
};

// Frequencies 0 (once), 1 (while active) and 2 (until acknowledged).
class TRepeatingTrapNotification : public TTrapNotification {
public:
    using TTrapNotification::TTrapNotification;
    bool IsObsolete() const override;
    bool Execute() override;
    void OnSucceed() override;
    virtual void SetRepeat(int minutes);

    // Days; -1 for none.
    TDateTime RepeatInterval = -1;
};

// Frequency 3: one trap when the alarm activates, one when it clears.
class TActiveInactiveTrapNotification : public TTrapNotification {
public:
    using TTrapNotification::TTrapNotification;
    bool IsObsolete() const override;
    bool Execute() override;
    void Cancel() override;
    void OnSucceed() override;
    bool SendsClearingMessage() const override { return true; }

    bool SentActive = false;
    bool SentInactive = false;
};

class THeartbeatTrap : public THeartbeatNotification, public ITrapMessage {
public:
    static constexpr std::int32_t kTrapType = 25;

    THeartbeatTrap(TAlarmNotifier& notifier, int managerId, TTrapSender& sender);
    ~THeartbeatTrap() override;

    void SetRepeat(int minutes) override;
    bool Execute() override;
    QString GetSuccessText() const override;
    void OnSucceed() override;
    void OnFail(const QString& text) override;

    TTrapContent TrapContent() const override;
    void TrapSent() override { OnSucceed(); }
    void TrapFailed(const QString& text) override { OnFail(text); }

    // Days; -1 for none.
    TDateTime RepeatInterval = -1;

private:
    void ScheduleNext();
    TTrapSender& FSender;
};

}  // namespace ovd
