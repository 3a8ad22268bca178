#pragma once
// The command-line kind and its queue worker. The program is started with an argument list, never
// through a shell: the parameter template is split into arguments before the alarm's texts are put
// in, so a device text holding quotes or shell syntax stays inside its one argument.

#include "alarms/notify/ClearingNotification.h"
#include "alarms/notify/ThreadedQueue.h"

#include <functional>

namespace ovd {

class TCmdLineBehaviour;

class TCmdLineNotification : public TClearingNotification {
public:
    TCmdLineNotification(TAlarmNotifier& notifier, const TCmdLineBehaviour& behaviour, TAlarm* alarm);

    bool IsObsolete() const override;
    QString GetSuccessText() const override;
    void OnFail(const QString& text) override;

    // The arguments the program gets: the template split as a command line, each piece substituted
    // on its own and never quoted.
    QStringList Arguments() const;

    QString Command;
    QString Directory;
    QString ParametersTemplate;
    bool QuoteParameters = false;
    // The substituted template as the log shows it.
    QString Parameters;
    // 0 on activation, 1 on activation and deactivation.
    int Frequency = 0;
    // Minutes.
    int Delay = 0;

protected:
    void Send() override;
};

class TCmdLineExecutioner : public TThreadedQueue {
public:
    // Any thread; the callbacks run on the worker's thread.
    void Queue(const QString& command, const QStringList& arguments, const QString& directory,
               std::function<void()> onSucceed, std::function<void(const QString&)> onFail);

    // Starts a program (not waited for), or opens a document with the desktop's opener; above 32
    // succeeded, else the failure's code: 2 no such file, 3 no such folder, 5 access denied, 11 not
    // a program that starts, 31 no opener.
    static int Start(const QString& command, const QStringList& arguments, const QString& directory);
    // The text of a code of 32 or less.
    static QString ResultText(int code);

protected:
    void Run() override;
};

TCmdLineExecutioner& GetCmdLineExecutioner();

}  // namespace ovd
