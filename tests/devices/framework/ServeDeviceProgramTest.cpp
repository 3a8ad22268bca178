// The device simulator as a person trying the program runs it: its usage and its models, many
// controllers of one model each with a serial number of its own, and the lines typed to it.

#include "devices/framework/SimulatorLine.h"
#include "TestPaths.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// The bound applies to each wait on its own, so a test that reads many lines may run far longer
// than this in total.
constexpr int kWaitMs = kEventBoundMs;

// The program's whole output once it ended by itself.
QString RunToEnd(const QStringList& arguments, int* exitCode)
{
    // Standard error stays on its own channel here, so the returned text holds standard output
    // alone.
    QProcess process;
    process.start(ServeDeviceProgram(), arguments);
    // A program that could not be started also makes this wait fail, so -1 stands for both that
    // and one that did not end in time. The second wait, after kill, lets the process be gone
    // before its QProcess is destroyed.
    if (!process.waitForFinished(kWaitMs)) {
        process.kill();
        process.waitForFinished();
        *exitCode = -1;
    } else {
        *exitCode = process.exitCode();
    }
    // QProcess has buffered the output during the wait, so it can be read in one go after the end.
    // After a kill this is whatever was printed until then.
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// A simulator process that serves for as long as the object lives. Its output is one stream and
// answers are matched to typed lines by order alone, so a test reads the opening line or lines
// with Line before its first Type; one left unread could be taken for an answer.
class TServed {
public:
    // The constructor does not wait for the program to come up. If it fails to start, the first
    // Line comes back empty and the test's check for "listening" fails there.
    explicit TServed(const QStringList& arguments)
    {
        // The program's errors go to the test's own error output, where they can be seen and
        // cannot mix with the lines Line reads. The mode has to be set before start to apply to
        // this process.
        FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FProcess.start(ServeDeviceProgram(), arguments + QStringList{QStringLiteral("--grow=0")});
    }
    ~TServed()
    {
        // The program gets the end of its input and a request to terminate before the wait begins,
        // and is killed only if it is still running when the wait gives up. This also runs when an
        // ASSERT leaves a test early.
        FProcess.closeWriteChannel();
        FProcess.terminate();
        if (!FProcess.waitForFinished(kWaitMs))
            FProcess.kill();
    }
    // Empty when nothing came within the wait, and also for a blank line, as the text is trimmed.
    QString Line() { return QString::fromLocal8Bit(ReadProcessLine(FProcess, kWaitMs)); }
    // The answer to a typed line.
    QString Type(const QString& line)
    {
        // The newline ends the typed line for the program. Writing only queues the bytes; they go
        // out while Line waits for output. An empty line ends the loop below, so a program that
        // stays silent gives an empty answer instead of an endless wait.
        FProcess.write((line + QLatin1Char('\n')).toLocal8Bit());
        // Requests logged meanwhile are not answers.
        for (QString answer = Line();; answer = Line())
            if (answer.isEmpty() || !answer.startsWith(QLatin1String("Connect")))
                return answer;
    }

private:
    QProcess FProcess;
};

// Each of these runs has to end by itself. One that went on to serve would run into the wait and
// give the exit code -1 instead of the one expected.
TEST(ServeDeviceProgram, HelpAndTheListOfModelsServeNothing)
{
    int code = 0;
    const QString help = RunToEnd({QStringLiteral("--help")}, &code);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(help.startsWith(QLatin1String("Usage: ovd_serve_device"))) << help.toStdString();
    EXPECT_TRUE(help.contains(QLatin1String("alarm NAME on")));
    // A Lisko is served over its own protocol, not Tarsel.
    EXPECT_TRUE(help.contains(QLatin1String("(a Lisko: of the\nprotocol Lisko)"))) << help.toStdString();
    EXPECT_FALSE(help.contains(QLatin1String("listening")));

    const QString models = RunToEnd({QStringLiteral("--list-models")}, &code);
    EXPECT_EQ(code, 0);
    // The text for Fyrna leaves its bracket open on purpose of matching: whatever follows
    // "configuration 60" in the list is accepted.
    for (const char* model : {"Fyrna (configuration 60", "Hesta (version 21)", "Abrin (version 7)", "Belko", "Caspe", "Jarol"})
        EXPECT_TRUE(models.contains(QLatin1String(model))) << model;
    EXPECT_FALSE(models.contains(QLatin1String("listening")));

    // An unknown model fails with code 1, yet the models still have to appear on standard output,
    // the only channel RunToEnd returns.
    const QString unknown = RunToEnd({QStringLiteral("--model=Nolva")}, &code);
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(unknown.contains(QLatin1String("Hesta (version 21)")));
}

// Only a controller of a serial number of its own registers.
TEST(ServeDeviceProgram, ManyControllersOfAModelHaveSerialNumbersOfTheirOwn)
{
    for (const char* model : {"Hesta", "Kemba", "Belko", "Abrin", "Caspe", "Morra", "Lisko"}) {
        SCOPED_TRACE(model);
        TServed served({QStringLiteral("--model=%1").arg(QLatin1String(model)), QStringLiteral("--count=3")});
        QStringList serials;
        // One line is read per controller, so the three lines have to arrive in the order of the
        // serial numbers for the comparison below to hold.
        for (int i = 0; i < 3; ++i) {
            const QString line = served.Line();
            ASSERT_TRUE(line.contains(QLatin1String("listening"))) << line.toStdString();
            // Takes what stands between ", serial " and the next space: from "..., serial HE-0001
            // listening" the first section gives "HE-0001 listening" and the second "HE-0001". A
            // line without ", serial " gives an empty text, which fails the comparison.
            serials << line.section(QStringLiteral(", serial "), 1).section(QLatin1Char(' '), 0, 0);
        }
        // The first two letters of the model in capitals: Hesta gives HE, so its controllers are
        // HE-0001, HE-0002 and HE-0003.
        const QString prefix = QString::fromLatin1(model).left(2).toUpper();
        EXPECT_EQ(serials, (QStringList{prefix + QStringLiteral("-0001"), prefix + QStringLiteral("-0002"),
                                        prefix + QStringLiteral("-0003")}));
    }
    // Numbered from --first, one controller alone too.
    TServed second({QStringLiteral("--model=Hesta"), QStringLiteral("--first=2"), QStringLiteral("--count=1")});
    EXPECT_TRUE(second.Line().contains(QLatin1String(", serial HE-0002 listening")));
}

TEST(ServeDeviceProgram, TypedLinesRaiseAndClearAlarmsByNameAddLogRecordsAndSetValuesAsShown)
{
    {
        // The inner block ends this process before the next model is started.
        TServed hesta({QStringLiteral("--model=Hesta"), QStringLiteral("--version=68")});
        ASSERT_TRUE(hesta.Line().contains(QLatin1String("listening")));
        // The alarm is raised in one spelling and cleared in another: names match whatever their
        // case, and the answer repeats the name as it was typed.
        EXPECT_EQ(hesta.Type(QStringLiteral("alarm Mains-Failure on")), QStringLiteral("Raised Mains-Failure"));
        EXPECT_EQ(hesta.Type(QStringLiteral("alarm mains-failure off")), QStringLiteral("Cleared mains-failure"));
        // An unknown name is answered with the names that exist, on the same line, since Type
        // returns a single line.
        EXPECT_TRUE(hesta.Type(QStringLiteral("alarm Door-Open on")).startsWith(QLatin1String("No alarm Door-Open; the alarms: Mains-Failure")));
        EXPECT_EQ(hesta.Type(QStringLiteral("logs 3")), QStringLiteral("Added 3 records to each log"));
        // In the units the page shows: the installation's file scales the bus in hundredths.
        EXPECT_EQ(hesta.Type(QStringLiteral("rDynamics-Bus-Voltage 53.20")), QStringLiteral("Set rDynamics-Bus-Voltage 53.20"));
    }
    TServed abrin({QStringLiteral("--model=Abrin")});
    ASSERT_TRUE(abrin.Line().contains(QLatin1String("listening")));
    EXPECT_EQ(abrin.Type(QStringLiteral("alarm Mains-Fail on")), QStringLiteral("Raised Mains-Fail"));
    EXPECT_EQ(abrin.Type(QStringLiteral("logs 3")), QStringLiteral("This controller has no logs to add to"));
    // Type takes only the first line of the usage; the lines after it stay unread, so nothing more
    // is typed to this process.
    EXPECT_TRUE(abrin.Type(QStringLiteral("help")).startsWith(QLatin1String("Usage:")));

    TServed lisko({QStringLiteral("--model=Lisko")});
    ASSERT_TRUE(lisko.Line().contains(QLatin1String("listening")));
    EXPECT_EQ(lisko.Type(QStringLiteral("alarm mains-fail on")), QStringLiteral("Raised mains-fail"));
    // Without a name, the command answers with a line that includes the alarm names.
    EXPECT_TRUE(lisko.Type(QStringLiteral("alarm")).contains(QLatin1String("mains-fail")));
    EXPECT_EQ(lisko.Type(QStringLiteral("rana-Float-Voltage 53.25")), QStringLiteral("Set rana-Float-Voltage 53.25"));
}

// The README's lines typed to each model it names for them, and the models it says have no alarms
// or logs to add to.
TEST(ServeDeviceProgram, TheReadmesLinesWorkOnEveryModelItNamesForThem)
{
    const QString noAlarms = QStringLiteral("This controller has no named alarms");
    const QString noLogs = QStringLiteral("This controller has no logs to add to");
    const QString added = QStringLiteral("Added 10 records to each log");
    // Each case is one run of the program and the lines typed to it in order, so what one line
    // raises is still raised for the next. Fyrna and Hesta, among others, stand here more than
    // once because the answers depend on the version or configuration. Plain Fyrna answers "logs
    // 10" with "Set logs 10", as for a value named logs, not with a count of added records.
    const struct {
        QStringList Arguments;
        std::vector<std::pair<QString, QString>> Lines;
    } cases[] = {
        {{"--model=Fyrna"}, {{"logs 10", "Set logs 10"}, {"alarm Mains-Failure on", noAlarms}}},
        {{"--model=Fyrna", "--config=203", "--rtdb=106"},
         {{"alarm Mains-Failure on", "Raised Mains-Failure"}, {"alarm Battery-Low on", "Raised Battery-Low"},
          {"alarm Mains-Failure off", "Cleared Mains-Failure"}, {"logs 10", noLogs}}},
        {{"--model=Gelvo"}, {{"rana-Bus-Voltage 52.10", "Set rana-Bus-Voltage 52.10"}, {"alarm mains-fail on", "Raised mains-fail"}, {"logs 10", added}}},
        {{"--model=Dumar"}, {{"rana-Bus-Voltage 52.10", "Set rana-Bus-Voltage 52.10"}, {"alarm mains-fail on", "Raised mains-fail"}, {"logs 10", noLogs}}},
        {{"--model=Eskel_00c"}, {{"rana-Bus-Voltage 52.10", "Set rana-Bus-Voltage 52.10"}, {"alarm mains-fail on", "Raised mains-fail"}, {"logs 10", added}}},
        {{"--model=Hesta"}, {{"rDynamics-Bus-Voltage 52.10", "Set rDynamics-Bus-Voltage 52.10"}, {"alarm Mains-Failure on", noAlarms}, {"logs 10", noLogs}}},
        {{"--model=Hesta", "--version=68"}, {{"alarm Mains-Failure on", "Raised Mains-Failure"}, {"logs 10", added}}},
        {{"--model=Eskel"}, {{"rDynamics-Bus-Voltage 52.10", "Set rDynamics-Bus-Voltage 52.10"}, {"alarm Mains-Failure on", noAlarms}, {"logs 10", noLogs}}},
        {{"--model=Kemba"}, {{"rSystemAnalogs-Bus-Voltage 52.10", "Set rSystemAnalogs-Bus-Voltage 52.10"}, {"alarm Mains-Failure on", noAlarms}, {"logs 10", noLogs}}},
        {{"--model=Kemba", "--version=56"}, {{"alarm Mains-Failure on", "Raised Mains-Failure"}, {"logs 10", added}}},
        {{"--model=Jarol"}, {{"rSystemAnalogs-Bus-Voltage 52.10", "Set rSystemAnalogs-Bus-Voltage 52.10"}, {"alarm Mains-Failure on", noAlarms}, {"logs 10", noLogs}}},
        {{"--model=Jarol", "--version=14"}, {{"alarm Mains-Failure on", "Raised Mains-Failure"}, {"logs 10", added}}},
        {{"--model=Belko"}, {{"alarm mains-fail on", "Raised mains-fail"}, {"logs 10", noLogs}}},
        {{"--model=Abrin"}, {{"alarm Mains-Fail on", "Raised Mains-Fail"}, {"logs 10", noLogs}}},
        {{"--model=Caspe"}, {{"alarm mains-fail on", "Raised mains-fail"}, {"logs 10", noLogs}}},
        {{"--model=Lisko"}, {{"alarm mains-fail on", "Raised mains-fail"}, {"logs 10", noLogs}}},
        {{"--model=Morra"}, {{"alarm Battery-High-Voltage on", "Raised Battery-High-Voltage"}, {"logs 10", added}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Arguments.join(QLatin1Char(' ')).toStdString());
        TServed served(c.Arguments);
        ASSERT_TRUE(served.Line().contains(QLatin1String("listening")));
        // A wrong answer does not stop the case, so the remaining lines are still typed and
        // compared.
        for (const auto& [line, answer] : c.Lines)
            EXPECT_EQ(served.Type(line), answer) << line.toStdString();
    }
}

}  // namespace
}  // namespace ovd::test
