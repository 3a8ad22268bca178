// Feeds arbitrary bytes to the configuration file reader as a file. Every section and key the file
// names is read through each typed accessor, which must never raise; the integer and real parsers
// must agree with the accessors; and writing back every value as it was read must leave every
// value of the file as it was.

#include "FuzzSupport.h"

#include "core/AppIniFile.h"
#include "core/Codepage.h"

#include <QRegularExpression>
#include <cmath>

using namespace ovd;

namespace {

// The sections the file names, as the reader sees them (UTF-8, else Windows-1252): a line (ended by
// CR LF, LF or CR alone) starting "[" up to its "]".
QStringList SectionsOf(const QByteArray& bytes)
{
    QStringList sections;
    for (const QString& line : Utf8OrAnsiToString(bytes).split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        const QString text = line.trimmed();
        if (!text.startsWith(QLatin1Char('[')))
            continue;
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        sections << text.mid(1, close < 0 ? -1 : close - 1).trimmed();
    }
    sections.removeDuplicates();
    return sections.mid(0, 16);
}

// Every "key=value" line of each section; keys lower-cased, since a write spells the key as asked.
QList<QStringList> AllValues(const TAppIniFile& ini, const QStringList& sections)
{
    QList<QStringList> values;
    for (const QString& section : sections) {
        QStringList lines = ini.ReadSectionValues(section);
        for (QString& line : lines)
            line = line.section(QLatin1Char('='), 0, 0).toLower() + QLatin1Char('=') + line.section(QLatin1Char('='), 1);
        values << lines;
    }
    return values;
}

// Quotes around a value are the file's own (they keep its outer blanks, which a read drops), and a
// read cuts long values: such values do not survive being written back as read, by design of the
// format.
bool SurvivesRewrite(const QString& value)
{
    return value.size() < 2000 && !value.startsWith(QLatin1Char('"')) && !value.endsWith(QLatin1Char('"'))
           && value == value.trimmed();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::EnsureApplication();
    if (fuzz::SeedsAsked()) {
        fuzz::WriteSeed(QStringLiteral("config"),
                        "; settings\r\n[Common]\r\nLastUser=admin\r\nGuardianTimeout=0x1E\r\n\r\n[Polling]\r\n"
                        "AlarmPollInterval = 60\r\nControlStateChangeTimeOut=2,5\r\nCommsSuspended=1\r\n"
                        "[UI 1920x1080]\r\nMainForm=\"10,10,800,600,0\"\r\nnovalue\r\n[Common]\r\nLastUser=second\r\n");
        fuzz::WriteSeed(QStringLiteral("latin1"),
                        "[Notifications]\nEmailSmtpSender=J\xfcrgen <j@example.com>\nSmsUrl=http://x/?a=1&b=2\n");
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString fileName = fuzz::ScratchDir() + QStringLiteral("/fuzz.ini");
    QFile::remove(fileName);
    const QByteArray bytes = fuzz::Bytes(data, size);
    {
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly))
            fuzz::Fail("cannot write the configuration file");
        file.write(bytes);
    }
    TAppIniFile ini(fileName);
    const QStringList sections = SectionsOf(bytes);
    try {
        const QList<QStringList> before = AllValues(ini, sections);
        for (int s = 0; s < sections.size(); ++s) {
            fuzz::Check(ini.SectionExists(sections[s]), "a section of the file does not exist", sections[s]);
            for (const QString& line : before[s]) {
                const QString key = line.section(QLatin1Char('='), 0, 0);
                const QString value = ini.ReadString(sections[s], key, QStringLiteral("\1default"));
                fuzz::Check(ini.ValueExists(sections[s], key), "a key of the file does not exist", key);
                const int integer = ini.ReadInteger(sections[s], key, -7);
                fuzz::Check(integer == ParseIniInteger(value).value_or(-7),
                            "the integer accessor disagrees with its parser", value);
                const double real = ini.ReadFloat(sections[s], key, 0.5);
                const double parsed = ParseIniFloat(value).value_or(0.5);
                fuzz::Check(real == parsed || (std::isnan(real) && std::isnan(parsed)),
                            "the real accessor disagrees with its parser", value);
                fuzz::Check(ini.ReadBool(sections[s], key, false) == (ParseIniInteger(value).value_or(0) != 0),
                            "the boolean accessor disagrees", value);
            }
        }
        for (int s = 0; s < sections.size(); ++s)
            for (const QString& line : before[s]) {
                const QString key = line.section(QLatin1Char('='), 0, 0);
                const QString value = ini.ReadString(sections[s], key, QString());
                if (SurvivesRewrite(value) && !key.trimmed().isEmpty())
                    ini.WriteString(sections[s], key, value);
            }
        const QList<QStringList> after = AllValues(ini, sections);
        fuzz::Check(after == before, "writing values back as read changed the file");
    } catch (...) {
        fuzz::Fail("the configuration reader raised");
    }
    return 0;
}
