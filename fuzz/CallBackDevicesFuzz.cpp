// Feeds arbitrary bytes to the callback device list reader as the list file of a temporary data
// directory. Any input must end in a list of distinct names (possibly empty, after the warning),
// and that list, saved and read again, must give the same names.

#include "FuzzDataDirectory.h"
#include "FuzzSupport.h"
#include "comms/CallBackServerList.h"
#include "core/EncryptedWriter.h"

#include <QSet>
#include <cstddef>
#include <cstdint>

namespace {

QByteArray ListFile(const QStringList& lines)
{
    QByteArray bytes;
    ovd::TEncryptedWriter writer(bytes);
    writer.WriteListBegin();
    for (const QString& line : lines)
        writer.WriteString(line);
    writer.WriteListEnd();
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const QString header = QStringLiteral("[CallBackDevices]");
    ovd::fuzz::WriteSeed(QStringLiteral("two-modems.bin"),
                         ListFile({header, QStringLiteral("Version=1"), QStringLiteral("Modem A"), QStringLiteral("B")}));
    ovd::fuzz::WriteSeed(QStringLiteral("version-2.bin"), ListFile({header, QStringLiteral("Version=2")}));
    ovd::fuzz::WriteSeed(QStringLiteral("repeated.bin"),
                         ListFile({header, QStringLiteral("Version=1"), QStringLiteral("A"), QStringLiteral("A")}));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ovd::fuzz::EnsureApplication();
    ovd::fuzz::UseFuzzDataDirectory();
    ovd::fuzz::WriteFuzzInput(ovd::GetAppConfig().GetCallBackDevicesFileName(), data, size);
    ovd::ResetCallBackServerList();
    ovd::GetCallBackServerList().Load();
    const QStringList names = ovd::GetCallBackServerList().GetDevices();
    ovd::fuzz::Check(QSet<QString>(names.begin(), names.end()).size() == names.size(), "a name read twice",
                     names.join(QLatin1Char('\n')));
    ovd::GetCallBackServerList().Save();
    ovd::ResetCallBackServerList();
    ovd::GetCallBackServerList().Load();
    ovd::fuzz::Check(ovd::GetCallBackServerList().GetDevices() == names, "the saved list reads back otherwise",
                     names.join(QLatin1Char('\n')));
    ovd::ResetCallBackServerList();
    return 0;
}
