// Feeds arbitrary bytes to the configuration file reader as a file's content. Any file must read
// without a crash, and a write into one section must leave what every other section reads as it
// was, though the write turns a Windows-1252 file into UTF-8.

#include "core/AppIniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

namespace {

const QStringList kSections = {QStringLiteral("S"), QStringLiteral("Comms"), QString()};

QStringList ReadAll(const ovd::TAppIniFile& ini)
{
    QStringList all;
    for (const QString& section : kSections)
        all << ini.ReadSectionValues(section) << QStringLiteral("--");
    all << ini.ReadString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("default"));
    return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("fuzz.cfg"));
    {
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("Cannot write the input file");
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    ovd::TAppIniFile ini(fileName);
    const QStringList before = ReadAll(ini);
    ini.WriteString(QStringLiteral("Fuzz Section"), QStringLiteral("Key"), QStringLiteral("v\u00e9\u0434"));
    if (ini.ReadString(QStringLiteral("Fuzz Section"), QStringLiteral("Key"), {}) != QStringLiteral("v\u00e9\u0434"))
        qFatal("A written value does not read back");
    const QStringList after = ReadAll(ini);
    if (after != before)
        qFatal("A write changed other sections:\n%s\n%s", qPrintable(before.join(u'|')), qPrintable(after.join(u'|')));
    return 0;
}
