/*
 * Binds the notifier's delivery channels together. TNotificationKinds answers the notifier's
 * create calls, and each notification it returns belongs to the caller. A pager page plays two
 * roles: the notifier sees a notification, while the messenger link sees an IPagerMessage whose
 * number and text it reads and whose result it reports into OnSucceed or OnFail. Printing goes
 * through an interface registered from outside, and traps go through a sender that can be
 * replaced.
 */
#pragma once
// The e-mail (SMTP) and pager notification kinds, and the makers the notifier creates them with.

#include "alarms/notify/ClearingNotification.h"
#include "alarms/notify/PagerMessageSender.h"
#include "alarms/notify/TextNotification.h"
#include "alarms/notify/TrapSender.h"

namespace ovd {

// The base class's constructors are taken over unchanged, so the recipients, host and user id
// start empty and can only be set after construction.
class TSmtpEmailNotification : public TTextNotification {
public:
    using TTextNotification::TTextNotification;
    QString GetSuccessText() const override;
    bool Execute() override;
    void OnFail(const QString& text) override;

    QStringList Recipients;
    QString SmtpHost;
    QString SmtpUserId;
};

class TPagerNotification : public TClearingNotification, public IPagerMessage {
public:
    TPagerNotification(TAlarmNotifier& notifier, TAlarm* alarm, const QString& message, const QString& number);
    // The link keeps a plain pointer to a page it has accepted, so a page still pending there must
    // be taken off with ForgetPagerMessage before it is destroyed.
    ~TPagerNotification() override;

    bool IsObsolete() const override;
    QString GetSuccessText() const override;
    void OnSucceed() override;
    void OnFail(const QString& text) override;

    // Neither the constructor nor CreatePager takes a service; while this stays empty, the link
    // puts its own current service into the page.
    QString PagerService() const override { return Service; }
    QString PagerNumber() const override { return Number; }
    // The link asks for the text when it writes the page, not when the page is queued, and asks
    // again if the page is sent a second time. It gets Message, not MessageTemplate.
    QString PagerText() const override { return Message; }
    // The link drops the page from its queue before it calls either of these, so the handlers may
    // queue pages again.
    void PagerSucceeded() override { OnSucceed(); }
    void PagerFailed(const QString& text) override { OnFail(text); }

    QString MessageTemplate;
    QString Message;
    QString Number;
    QString Service;

protected:
    void Send() override;

private:
    bool FOnLink = false;
};

// The printer kind lives in the printing library above this one and registers itself here.
class IPrinterKind {
public:
    virtual ~IPrinterKind() = default;
    virtual QStringList InstalledPrinters() const = 0;
    // Only base types cross this interface, so the code here needs no header of the printing
    // library.
    virtual std::unique_ptr<TAlarmNotification> CreatePrinter(TAlarmNotifier& n, TAlarm& alarm, const QString& printer,
                                                              const QString& textFile) = 0;
};
void SetPrinterKind(IPrinterKind* kind);

class TNotificationKinds : public INotificationKinds {
public:
    QStringList InstalledPrinters() const override;
    std::unique_ptr<TAlarmNotification> CreateSound(TAlarmNotifier& n, TAlarm& alarm, const QString& file,
                                                    int repeat) override;
    void SetDelayedSound(TAlarmNotification& sound, const QString& file, int repeat, TDateTime start) override;
    std::unique_ptr<TAlarmNotification> CreatePrinter(TAlarmNotifier& n, TAlarm& alarm, const QString& printer,
                                                      const QString& textFile) override;
    std::unique_ptr<TAlarmNotification> CreateMapiEmail(TAlarmNotifier& n, TAlarm& alarm, const QStringList& recipients,
                                                        const QString& textFile) override;
    std::unique_ptr<TAlarmNotification> CreateSmtpEmail(TAlarmNotifier& n, TAlarm& alarm, const QStringList& recipients,
                                                        const QString& textFile, const QString& host,
                                                        const QString& userId) override;
    std::unique_ptr<TAlarmNotification> CreatePager(TAlarmNotifier& n, TAlarm& alarm, const QString& message,
                                                    const QString& number) override;
    std::unique_ptr<TAlarmNotification> CreateActiveInactiveTrap(TAlarmNotifier& n, TAlarm& alarm,
                                                                 const TTrapManagerInfo& manager,
                                                                 const TTrapBehaviour& trap) override;
    std::unique_ptr<TAlarmNotification> CreateRepeatingTrap(TAlarmNotifier& n, TAlarm& alarm,
                                                            const TTrapManagerInfo& manager, const TTrapBehaviour& trap,
                                                            int mode, int repeatDelay) override;
    std::unique_ptr<TAlarmNotification> CreateCmdLine(TAlarmNotifier& n, TAlarm& alarm,
                                                      const TCmdLineBehaviour& cmdLine) override;
    std::unique_ptr<THeartbeatNotification> CreateHeartbeat(TAlarmNotifier& n, int managerId) override;

    // The traps' sender; the shared one when none is set.
    TTrapSender* TrapSender = nullptr;

private:
    // Looked up on each call, so a sender set later is used from then on. TrapSender is not owned
    // and must outlive its use here.
    TTrapSender& Traps() { return TrapSender ? *TrapSender : GetTrapSender(); }
};

// Registers the kinds and the SNMP managers with the shared notifier and looks for the mail
// submission program; the pager link is freed when the program ends.
void UseNotificationKinds();

}  // namespace ovd
