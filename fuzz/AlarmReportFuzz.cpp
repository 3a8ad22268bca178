// Feeds arbitrary bytes to the alarm report reader as a report text file, for an alarm whose device
// texts hold placeholders and the end marker themselves. Any file loads, into lines without line
// breaks, and the substitution never expands an inserted value again: each placeholder found adds
// at most the longest value, so the text stays within that bound (quoted or not).

#include "FuzzRps.h"
#include "FuzzSupport.h"

#include "alarms/Alarm.h"
#include "alarms/AlarmNotifier.h"
#include "alarms/notify/TextNotification.h"

#include <QFile>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

using namespace ovd;

struct TWorld {
    TWorld()
    {
        Rps.Name = QStringLiteral("[AlarmRpsName][AlarmDescription]");
        Rps.Location = QStringLiteral("[EndText][AlarmLocation]");
        Alarm.SetDescription(QStringLiteral("[AlarmDescription][LineFeed][AlarmRpsName]"));
    }
    fuzz::TFuzzRps Rps;
    TSystemAlarm Alarm{Rps, 7};
    TAlarmNotifier Notifier;
    const QString File = fuzz::ScratchDir() + QStringLiteral("/report.txt");
};

TWorld& World()
{
    // The application and the configuration come before the notifier.
    static auto* world = [] {
        fuzz::UseScratchConfig();
        return new TWorld;
    }();
    return *world;
}

// How much longer than text its substitution may be.
qsizetype Room(const TTextNotification& n, const QString& text, bool quote)
{
    qsizetype shortestName = text.size() + 1;
    qsizetype longestValue = 0;
    for (const QString& name : n.Placeholders) {
        shortestName = std::min(shortestName, name.size());
        longestValue = std::max(longestValue, n.GetValue(name).size() + (quote ? 2 : 0));
    }
    return (text.size() / shortestName + 1) * longestValue * n.Placeholders.size();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    World();
    fuzz::WriteSeed(QStringLiteral("report"),
                    "Alarm [AlarmNumber] on [AlarmRpsName]\r\n[AlarmDate] [AlarmTime] [AlarmUrgency]\r\n"
                    "[AlarmDescription] at [AlarmLocation] ([AlarmType], [AlarmActive])\r\n"
                    "Since 1970: [AlarmSecondsSince1970][LineFeed]Counts [CriticalActiveCount] "
                    "[MajorActiveCount] [MinorActiveCount]\r\n[EndText]\r\nnot sent\r\n");
    fuzz::WriteSeed(QStringLiteral("report-one-line"), "Only [AlarmRpsAddress]");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TWorld& world = World();
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QFile file(world.File);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        fuzz::Fail("cannot write the report file");
    file.close();

    TTextNotification n(world.Notifier, &world.Alarm);
    n.TextFile = world.File;
    if (!n.LoadReport() || !n.Report)
        fuzz::Fail("a readable report file does not load");
    const QString text = QString::fromLocal8Bit(bytes);
    qsizetype length = 0;
    for (const QString& line : *n.Report) {
        if (line.contains(QLatin1Char('\n')))
            fuzz::Fail("a report line holds a line break", line);
        length += line.size() + 1;
    }
    if (length > text.size() + 1 + Room(n, text, false))
        fuzz::Fail("the report grew past what its placeholders can add", n.Report->join(QLatin1Char('|')));
    const QString quoted = n.Substitute(text, true);
    if (quoted.size() > text.size() + Room(n, text, true))
        fuzz::Fail("the quoted text grew past what its placeholders can add", quoted);
    return 0;
}
