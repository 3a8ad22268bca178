#include "core/StackDump.h"

#include "core/Exception.h"
#include "core/Format.h"
#include "core/VexUtils.h"

#include <QDateTime>
#include <execinfo.h>
#include <link.h>

namespace ovd {

namespace {

// Frames fetched per dump: enough to pass the library frames that are not listed.
constexpr int kMaxBacktraceFrames = 128;

struct TCodeRange {
    std::uintptr_t ImageBase = 0;  // offsets are taken from here, so they match the link map
    std::uintptr_t Start = 0;
    std::uintptr_t End = 0;
};

int FindMainProgram(dl_phdr_info* info, size_t, void* data)
{
    // The first object listed is the executable itself.
    auto* range = static_cast<TCodeRange*>(data);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD || (ph.p_flags & PF_X) == 0)
            continue;
        range->ImageBase = info->dlpi_addr;
        range->Start = info->dlpi_addr + ph.p_vaddr;
        range->End = range->Start + ph.p_memsz;
        break;
    }
    return 1;
}

const TCodeRange& CodeRange()
{
    static const TCodeRange range = [] {
        TCodeRange r;
        dl_iterate_phdr(FindMainProgram, &r);
        return r;
    }();
    return range;
}

QString HexOffset(std::uint32_t offset)
{
    return QString::number(offset, 16).rightJustified(8, QLatin1Char('0')).toUpper();
}

}  // namespace

std::uint32_t CodeOffset(const void* address)
{
    const TCodeRange& range = CodeRange();
    const auto a = reinterpret_cast<std::uintptr_t>(address);
    if (a < range.Start || a >= range.End)
        return 0;
    return static_cast<std::uint32_t>(a - range.ImageBase);
}

QString MakeStackDumpMessage(const QString& message, const QList<std::uint32_t>& offsets)
{
    if (offsets.isEmpty())
        return message;
    QString fault = TruncateExceptionMessage(message);
    if (!fault.isEmpty() && !fault.endsWith(QLatin1Char('.')))
        fault += QLatin1Char('.');
    const QDateTime now = QDateTime::currentDateTime();
    const TFormatSettings& settings = GetFormatSettings();
    QString text = fault + QChar(0) +
                   QStringLiteral("Fault: %1\r\nDate/time: %2 %3\r\nStack dump\r\n%4\r\n")
                       .arg(fault, now.toString(settings.ShortDateFormat),
                            now.toString(settings.LongTimeFormat), QLatin1String(kStackDumpRule));
    for (std::uint32_t offset : offsets)
        text += HexOffset(offset) + QStringLiteral("\r\n");
    return text;
}

// The frames of this function and of its caller belong to the reporter and are not listed; with a
// fault address, neither is the interrupted frame, which the address stands for.
__attribute__((noinline)) void AppendStackDump(Exception& e, std::uint32_t faultOffset)
{
    void* frames[kMaxBacktraceFrames];
    const int depth = backtrace(frames, kMaxBacktraceFrames);
    int toSkip = faultOffset != 0 ? 3 : 2;

    QList<std::uint32_t> offsets;
    if (faultOffset != 0)
        offsets.append(faultOffset);
    std::uint32_t previous = 0;
    for (int i = 0; i < depth && offsets.size() < kMaxStackDumpLines; ++i) {
        const std::uint32_t offset = CodeOffset(frames[i]);
        if (offset == 0 || offset == previous)
            continue;
        previous = offset;
        if (toSkip > 0)
            --toSkip;
        else if (offsets.isEmpty() || offsets.last() != offset)
            offsets.append(offset);
    }
    if (!offsets.isEmpty())
        e.SetMessage(MakeStackDumpMessage(e.Message(), offsets));
}

}  // namespace ovd
