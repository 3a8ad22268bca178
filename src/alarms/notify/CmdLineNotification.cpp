/*
 * Runs a command line for an alarm and turns the outcome into a log text or a failure report. Send
 * substitutes the alarm's texts and queues the command; the worker's Run takes the items, calls
 * Start and reports each by its code. Start answers 33 for success and a code of 32 or less for a
 * failure, which ResultText puts into words. The reports reach the notification through the
 * callbacks given to Queue, on the worker's thread.
 */
#include "alarms/notify/CmdLineNotification.h"

#include "alarms/Alarm.h"
#include "alarms/AlarmBehaviour.h"
#include "core/Translations.h"
#include "platform/ProgramEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace ovd {

namespace {

constexpr const char* kCmdLineTitle = "******   COMMAND EXECUTION NOTIFICATION FAILURE   ******";
// Any result above 32 is a success.
constexpr int kStarted = 33;

// One queued command. It has its own strings, so the worker need not read the notification's
// fields.
class TCmdLineItem : public TCallbackQueueItem {
public:
    QString Command;
    QStringList Arguments;
    QString Directory;
};

// The caller names the code for a start that fails, as the same failure means 11 for a program and
// 31 for the desktop's opener.
int StartDetached(const QString& program, const QStringList& arguments, const QString& directory, int failure)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (!directory.isEmpty())
        process.setWorkingDirectory(directory);
    // With the null device on all three streams the started program neither reads this program's
    // input nor writes into its output.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    UseProgramEnvironment(process);
    return process.startDetached() ? kStarted : failure;
}

}  // namespace

// TCmdLineNotification

TCmdLineNotification::TCmdLineNotification(TAlarmNotifier& notifier, const TCmdLineBehaviour& behaviour,
                                           TAlarm* alarm)
    : TClearingNotification(notifier, alarm),
      Command(behaviour.Command),
      Directory(behaviour.Directory),
      ParametersTemplate(behaviour.Parameters),
      QuoteParameters(behaviour.QuoteParameters),
      Frequency(behaviour.Frequency),
      Delay(behaviour.Delay)
{
}

bool TCmdLineNotification::IsObsolete() const
{
    // Acknowledging the alarm does not stop a command line; a cancelled one whose alarm has gone
    // has nothing left to run for.
    if (FNotifier.IsStopped() || (FCancelled && !FAlarm))
        return true;
    // With Frequency 0 the first message is also the last; with 1 the notification stays until the
    // clearing one is sent too.
    if (SentActive && (Frequency == 0 || SentInactive))
        return true;
    // A delayed command is dropped when its alarm clears before the command ran: with Delay 5 and
    // an alarm that clears after 3 minutes nothing is started. Delay 0 skips this test, so even an
    // alarm that is already clear still gets its command.
    if (Delay >= 1 && !SentActive)
        return FCancelled || !FAlarm || !FAlarm->IsActive();
    return false;
}

QString TCmdLineNotification::GetSuccessText() const
{
    return TranslateFormat(QStringLiteral("CommandExecution Notification Ok, Cmd: %s %s %s, Alarm: %s - %s"),
                           {Directory, Command, Parameters, AlarmNumberText, DescriptionText});
}

QStringList TCmdLineNotification::Arguments() const
{
    // splitCommand keeps a quoted piece together and drops its quotes: -t "a b" c becomes the
    // three arguments -t, a b and c.
    QStringList arguments = QProcess::splitCommand(ParametersTemplate);
    for (QString& argument : arguments)
        argument = Substitute(argument, false);
    return arguments;
}

void TCmdLineNotification::Send()
{
    // Parameters serves the log and the failure report only; the program gets Arguments(), which
    // QuoteParameters does not affect. The callbacks hold this, so the notification must live
    // until the worker has reported.
    Parameters = Substitute(ParametersTemplate, QuoteParameters);
    GetCmdLineExecutioner().Queue(
        Command, Arguments(), Directory, [this] { OnSucceed(); }, [this](const QString& text) { OnFail(text); });
}

void TCmdLineNotification::OnFail(const QString& text)
{
    const QStringList details{
        TranslateFormat(QStringLiteral("commandLine: %s %s %s"), {Directory, Command, Parameters})};
    TAlarmNotification::OnFail(
        FailureReport({kCmdLineTitle, "Unspecified command execution notification error", 48}, text, details));
}

// TCmdLineExecutioner

void TCmdLineExecutioner::Queue(const QString& command, const QStringList& arguments, const QString& directory,
                                std::function<void()> onSucceed, std::function<void(const QString&)> onFail)
{
    auto item = std::make_unique<TCmdLineItem>();
    item->Command = command;
    item->Arguments = arguments;
    item->Directory = directory;
    item->OnSucceed = std::move(onSucceed);
    item->OnFail = std::move(onFail);
    Add(std::move(item));
}

// Checks the folder, then the file, then the right to read it; the first check that fails decides
// the code.
int TCmdLineExecutioner::Start(const QString& command, const QStringList& arguments, const QString& directory)
{
    if (!directory.isEmpty() && !QFileInfo(directory).isDir())
        return 3;
    if (command.isEmpty())
        return 2;
    const QDir base(directory.isEmpty() ? QDir::currentPath() : directory);
    QString path;
    // A command with a slash, or one that exists in the working folder, is resolved against that
    // folder: bin/run in /opt/x gives /opt/x/bin/run, and an absolute path stays as it is. Any
    // other name is searched for in PATH.
    if (command.contains(QLatin1Char('/')) || base.exists(command)) {
        path = base.absoluteFilePath(command);
        // Tells a missing folder (3) from a file missing in an existing folder (2, below).
        if (!QFileInfo(QFileInfo(path).absolutePath()).isDir())
            return 3;
    } else {
        path = QStandardPaths::findExecutable(command);
    }
    const QFileInfo file(path);
    if (path.isEmpty() || !file.exists())
        return 2;
    if (!file.isReadable())
        return 5;
    // isFile is needed because folders usually carry the execute permission as well and would be
    // started as programs.
    if (file.isFile() && file.isExecutable())
        return StartDetached(path, arguments, directory, 11);
    // A document or a folder: the desktop's opener shows it with its own program.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return 31;
    return StartDetached(opener, {path}, directory, 31);
}

// Of these codes Start returns only 2, 3, 5, 11 and 31. A code without a case of its own is shown
// as a number.
QString TCmdLineExecutioner::ResultText(int code)
{
    switch (code) {
    case 0:
        return QStringLiteral("The operating system is out of memory or resources!");
    case 2:
        return QStringLiteral("The specified file was not found!");
    case 3:
        return QStringLiteral("The specified path was not found!");
    case 5:
        return QStringLiteral("The operating system denied access to the specified file!");
    case 8:
        return QStringLiteral("There was not enough memory to complete the operation!");
    case 11:
        return QStringLiteral("The .EXE file is invalid (non-Win32 .EXE or error in .EXE image!");
    case 26:
        return QStringLiteral("A sharing violation occurred!");
    case 27:
        return QStringLiteral("The filename association is incomplete or invalid!");
    case 28:
        return QStringLiteral("The DDE transaction could not be completed because the request timed out!");
    case 29:
        return QStringLiteral("The DDE transaction failed!");
    case 30:
        return QStringLiteral(
            "The DDE transaction could not be completed because other DDE transactions were being processed!");
    case 31:
        return QStringLiteral("There is no application associated with the given filename extension!");
    case 32:
        return QStringLiteral("The specified dynamic-link library was not found!");
    default:
        return TranslateFormat(QStringLiteral("Unspecified Error ShellExecuteResultCode = %d"), {code});
    }
}

void TCmdLineExecutioner::Run()
{
    while (auto taken = Take()) {
        // The cast relies on the queue holding nothing but the TCmdLineItem objects that Queue
        // adds.
        auto& item = static_cast<TCmdLineItem&>(*taken);
        const int code = Start(item.Command, item.Arguments, item.Directory);
        item.Report(code > 32, code > 32 ? QString() : ResultText(code));
    }
}

TCmdLineExecutioner& GetCmdLineExecutioner()
{
    static TCmdLineExecutioner executioner;
    return executioner;
}

}  // namespace ovd
