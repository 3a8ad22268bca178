/*
 * Appends a report with a stack dump to a text file for each fault it is given, whether by a
 * direct call, by the edge fault handler or by a fatal signal. All these ways meet in
 * WriteReportLocked. gReportLock guards the file name, start time and count; gMapLock guards the
 * symbol map, which is loaded on first need. The second lock is taken while the first is held, so
 * code holding gMapLock must not ask for gReportLock.
 */
#include "core/FaultReporter.h"

#include "core/Codepage.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/StackDump.h"
#include "core/SymbolMap.h"
#include "core/VersionInfo.h"
#include "core/VexUtils.h"
#include "platform/Guarded.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <memory>
#include <mutex>
#include <sys/utsname.h>
#include <ucontext.h>

namespace ovd {

namespace {

constexpr int kCountLineIndent = 49;
constexpr int kMaxComputerNameLength = 15;
// Packed file times closer than this (30 seconds) make a linker map count as fresh.
constexpr std::uint32_t kFreshLinkerMapPackedDiff = 15;
constexpr std::size_t kSignalStackSize = 64 * 1024;
const QString kCrLf = QStringLiteral("\r\n");

enum class TSymbolMapState { NotTried, Loaded, Unavailable };

// Reports come from the main thread and the database threads: one at a time, so that their lines
// never interleave and the count stays right.
QString ExecutablePath()
{
    return QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
}

QString ChangeFileExt(const QString& path, const QString& ext)
{
    // Only the last suffix is replaced, and ext brings its own dot: "/opt/app.v2" with ".RIP"
    // gives "/opt/app.RIP".
    const QFileInfo info(path);
    return info.path() + QLatin1Char('/') + info.completeBaseName() + ext;
}

std::mutex gReportLock;
// The initial values let a report be written even before InstallFaultReporter has run.
struct TReportState {
    QDateTime StartTime = QDateTime::currentDateTime();
    QString FileName = ChangeFileExt(ExecutablePath(), QStringLiteral(".RIP"));
    int Count = 0;
} gReport;

std::mutex gMapLock;
TSymbolMapState gMapState = TSymbolMapState::NotTried;
std::unique_ptr<TSymbolMap> gMap;

QString FormatDateTimeSetting(const QDateTime& t)
{
    const TFormatSettings& settings = GetFormatSettings();
    return t.toString(settings.ShortDateFormat) + QLatin1Char(' ') + t.toString(settings.LongTimeFormat);
}

QString PlatformLine()
{
    utsname uts{};
    if (uname(&uts) != 0)
        return QStringLiteral("Platform: Unrecognised, Version: 0.0 (build 0) ") +
               QStringLiteral("           ComputerName: ");
    // A kernel release reads "major.minor.patch-rest": the patch number stands for the build.
    const QString release = QString::fromLocal8Bit(uts.release);
    // "5.15.0-91-generic" gives 5, 15 and 0. Parts that are absent or not numeric count as 0.
    const QStringList numbers = release.section(QLatin1Char('-'), 0, 0).split(QLatin1Char('.'));
    const auto number = [&](int i) { return i < numbers.size() ? numbers[i].toInt() : 0; };
    return QStringLiteral("Platform: %1, Version: %2.%3 (build %4) %5")
               .arg(QString::fromLocal8Bit(uts.sysname))
               .arg(number(0))
               .arg(number(1))
               .arg(number(2))
               .arg(QString::fromLocal8Bit(uts.version)) +
           QStringLiteral("           ComputerName: %1")
               .arg(QString::fromLocal8Bit(uts.nodename).left(kMaxComputerNameLength));
}

QString ReportHeader(const QDateTime& startTime)
{
    const TRVIVersionInfo& version = GetVersionInfo();
    return PlatformLine() + kCrLf +
           QStringLiteral("Application Version %1.%2.%3 (build %4)")
               .arg(version.FileVersionMajor())
               .arg(version.FileVersionMinor())
               .arg(version.FileVersionRelease())
               .arg(version.FileVersionBuild()) +
           kCrLf + QStringLiteral("Application Start: ") + FormatDateTimeSetting(startTime) + kCrLf + kCrLf;
}

// Holds gReportLock.
void WriteReportLocked(Exception& e)
{
    QFile file(gReport.FileName);
    // Asked before opening, because opening for append creates the file. An older file gets an
    // empty line between its last report and this one.
    const bool existed = file.exists();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    QString text;
    if (existed)
        text += kCrLf;
    // The header is written once per run, before the first report. A failed open returns before
    // the count is raised, so the header then goes to the next report that succeeds.
    if (gReport.Count == 0)
        text += ReportHeader(gReport.StartTime);
    ++gReport.Count;
    text += QString(kCountLineIndent, QLatin1Char(' ')) +
            QStringLiteral("Unhandled Exception Count: %1").arg(gReport.Count) + kCrLf;
    // Replaces the message of e, so the text is taken from it only afterwards.
    SymbolizeStackDump(e);
    const QString& message = e.Message();
    const int zero = message.indexOf(QChar(0));
    // Only what follows the zero character is written; without one the report ends at its count
    // line.
    if (zero >= 0)
        text += message.mid(zero + 1);
    file.write(StringToAnsi(text));
}

// Tries the ".bim" file first, which must load for the executable's own time. Failing that, it
// reads the linker map, if that is fresh, and saves the result as the new ".bim" for later runs.
// Null means that dumps stay without symbols.
std::unique_ptr<TSymbolMap> LoadProgramSymbolMap()
{
    const QString exe = ExecutablePath();
    const std::uint32_t exeTime = PackedFileTime(exe);
    auto map = std::make_unique<TSymbolMap>();
    const QString bimName = ChangeFileExt(exe, QStringLiteral(".bim"));
    if (QFileInfo::exists(bimName) && map->LoadFromFile(bimName, exeTime))
        return map;
    const QString linkerMapName = ChangeFileExt(exe, QStringLiteral(".map"));
    const std::uint32_t mapTime = PackedFileTime(linkerMapName);
    // The times are unsigned, so the smaller is taken from the larger to avoid wrapping round.
    const std::uint32_t diff = mapTime > exeTime ? mapTime - exeTime : exeTime - mapTime;
    if (mapTime == 0 || diff >= kFreshLinkerMapPackedDiff)
        return nullptr;
    // Starts with a new object, so that nothing of a failed ".bim" load can remain.
    map = std::make_unique<TSymbolMap>();
    if (!map->LoadFromLinkerMap(linkerMapName))
        return nullptr;
    QFile::remove(bimName);
    map->SaveToFile(bimName, exeTime);
    return map;
}

// Best effort only: the process is going down, and the report may be cut short.
void FatalSignalHandler(int signal, siginfo_t* info, void* context)
{
    // The flag is never cleared: one fatal signal is reported per process, and a further one goes
    // straight to raise.
    static std::atomic_flag busy = ATOMIC_FLAG_INIT;
    if (!busy.test_and_set()) {
        std::uint32_t faultOffset = 0;
#if defined(__x86_64__)
        const auto* uc = static_cast<const ucontext_t*>(context);
        // The place of the instruction that the signal interrupted; on other processors the offset
        // stays 0.
        faultOffset = CodeOffset(reinterpret_cast<const void*>(uc->uc_mcontext.gregs[REG_RIP]));
#endif
        QString message;
        switch (signal) {
        case SIGSEGV:
            // This is the memory address whose access failed, not that of the code, as 16
            // hexadecimal digits with leading zeros.
            message = QStringLiteral("Access violation at address %1")
                          .arg(reinterpret_cast<quintptr>(info->si_addr), 16, 16, QLatin1Char('0'));
            break;
        case SIGFPE:
            message = QStringLiteral("Floating point fault");
            break;
        default:
            message = QStringLiteral("Program aborted");
            break;
        }
        Exception e(message);
        AppendStackDump(e, faultOffset);
        // A fault inside a report must not wait for itself.
        if (gReportLock.try_lock()) {
            WriteReportLocked(e);
            gReportLock.unlock();
        }
    }
    // The handler was reset to the default action: this ends the process once we return.
    raise(signal);
}

void InstallFatalSignalReports()
{
    // Static, because the kernel uses this memory whenever a signal arrives later. An alternate
    // stack belongs to one thread, here the one that installs the reporter.
    static char stackMemory[kSignalStackSize];
    stack_t stack{};
    stack.ss_sp = stackMemory;
    stack.ss_size = sizeof stackMemory;
    sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_sigaction = FatalSignalHandler;
    // SA_SIGINFO supplies the fault address and context, SA_RESETHAND makes the handler's closing
    // raise fatal, and SA_ONSTACK lets the handler run when the normal stack is exhausted.
    action.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGSEGV, SIGABRT, SIGFPE})
        sigaction(signal, &action, nullptr);
}

}  // namespace

void InstallFaultReporter()
{
    // Must come before GetCurrentStackDump, which also loads the symbol map: a later reset would
    // drop the map and leave the loading to the first report, perhaps inside a signal handler.
    ResetFaultReporter();
    // The unwinder loads on its first use; do that now and not inside a signal handler.
    GetCurrentStackDump();
    SetEdgeFaultHandler([](const char*, std::exception_ptr fault) { WriteFaultReport(fault); });
    InstallFatalSignalReports();
}

void WriteFaultReport(Exception& e)
{
    std::lock_guard lock(gReportLock);
    WriteReportLocked(e);
}

void WriteFaultReport(std::exception_ptr fault)
{
    // Rethrowing a null pointer is undefined, and null simply means that there is no exception.
    if (!fault)
        return;
    try {
        std::rethrow_exception(fault);
    } catch (Exception& e) {
        WriteFaultReport(e);
    } catch (const std::exception& e) {
        // A foreign exception has no dump of its own, so the wrapper's dump shows where the fault
        // was reported, not where it was thrown.
        Exception wrapped(QString::fromLocal8Bit(e.what()));
        WriteFaultReport(wrapped);
    } catch (...) {
        Exception wrapped(QStringLiteral("Unknown exception"));
        WriteFaultReport(wrapped);
    }
}

void ReportCurrentException()
{
    // Outside a catch block there is no current exception, and nothing is written.
    WriteFaultReport(std::current_exception());
}

// Rewrites the lines between the dump's rule and the next empty line, and leaves the others as
// they are. A message without the rule is not changed.
void SymbolizeStackDump(Exception& e, const TSymbolMap& map)
{
    QStringList lines = e.Message().split(kCrLf);
    const auto rule = std::find(lines.begin(), lines.end(), QLatin1String(kStackDumpRule));
    if (rule == lines.end())
        return;
    for (auto it = rule + 1; it != lines.end() && !it->isEmpty(); ++it)
        *it = map.SymbolizeLine(*it);
    e.SetMessage(lines.join(kCrLf));
}

void SymbolizeStackDump(Exception& e)
{
    std::lock_guard lock(gMapLock);
    // A failed load is remembered as Unavailable and not tried again until ResetFaultReporter.
    if (gMapState == TSymbolMapState::NotTried) {
        gMap = LoadProgramSymbolMap();
        gMapState = gMap ? TSymbolMapState::Loaded : TSymbolMapState::Unavailable;
    }
    if (gMap)
        SymbolizeStackDump(e, *gMap);
}

QString GetCurrentStackDump()
{
    // Made only for the dump that its constructor appends, and never thrown. The result starts
    // after the rule line and is empty if there is none.
    Exception fake(QStringLiteral("fake exception"));
    SymbolizeStackDump(fake);
    const QString rule = QLatin1String(kStackDumpRule) + kCrLf;
    const QString& message = fake.Message();
    const int at = message.indexOf(rule);
    return at < 0 ? QString() : message.mid(at + rule.size());
}

QString FaultFileName()
{
    std::lock_guard lock(gReportLock);
    return gReport.FileName;
}

// Call this after InstallFaultReporter, whose reset restores the default name beside the
// executable.
void SetFaultFileName(const QString& fileName)
{
    std::lock_guard lock(gReportLock);
    gReport.FileName = fileName;
}

void ResetFaultReporter()
{
    {
        // The inner block releases this lock before gMapLock is taken. With the count back at 0,
        // the next report writes a header again.
        std::lock_guard lock(gReportLock);
        gReport.StartTime = QDateTime::currentDateTime();
        gReport.FileName = ChangeFileExt(ExecutablePath(), QStringLiteral(".RIP"));
        gReport.Count = 0;
    }
    std::lock_guard lock(gMapLock);
    gMapState = TSymbolMapState::NotTried;
    gMap.reset();
}

}  // namespace ovd
