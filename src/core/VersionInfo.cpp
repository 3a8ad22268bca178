/*
 * Builds the program's version record in memory from the build's version numbers and answers
 * questions about it. The record is a tree: a fixed binary part, string tables and a translation
 * entry, each parent owning its children. GetVersionInfo creates it once, and StringValue reads
 * names from its first string table. The list of component versions is made separately on each
 * call.
 */
#include "core/VersionInfo.h"

#include "BuildVersion.h"

#include <QtGlobal>

namespace ovd {

namespace {

constexpr std::uint32_t kFixedFileInfoSignature = 0xFEEF04BD;
constexpr std::uint32_t kFixedFileInfoVersion = 0x00010000;
constexpr std::uint32_t kFileOsLinux = 0;      // no platform code fits: "unknown"
constexpr std::uint32_t kFileTypeApp = 1;
constexpr std::uint16_t kLanguageUsEnglish = 0x0409;
constexpr std::uint16_t kCodePageWindows1252 = 1252;

constexpr std::uint32_t kVersionMS = (OVD_VERSION_MAJOR << 16) | OVD_VERSION_MINOR;
constexpr std::uint32_t kVersionLS = (OVD_VERSION_RELEASE << 16) | OVD_VERSION_BUILD;
// A number above 65535 would spill into the bits of its neighbour, so such a build is stopped
// here.
static_assert(OVD_VERSION_MAJOR <= 0xFFFF && OVD_VERSION_MINOR <= 0xFFFF &&
                  OVD_VERSION_RELEASE <= 0xFFFF && OVD_VERSION_BUILD <= 0xFFFF,
              "each version number must fit in 16 bits");

std::unique_ptr<TRVIVersionInfo> MakeProgramVersionInfo()
{
    TRVIFixedFileInfo fixed;
    fixed.Signature = kFixedFileInfoSignature;
    fixed.StrucVersion = kFixedFileInfoVersion;
    fixed.FileVersionMS = kVersionMS;
    fixed.FileVersionLS = kVersionLS;
    fixed.ProductVersionMS = kVersionMS;
    fixed.ProductVersionLS = kVersionLS;
    fixed.FileOS = kFileOsLinux;
    fixed.FileType = kFileTypeApp;

    // Made from the same four numbers as the fixed part, so the text and the binary version agree.
    const QString version = QStringLiteral("%1.%2.%3.%4")
                                .arg(OVD_VERSION_MAJOR)
                                .arg(OVD_VERSION_MINOR)
                                .arg(OVD_VERSION_RELEASE)
                                .arg(OVD_VERSION_BUILD);
    auto strings = std::make_unique<TRVIStringFileInfo>();
    // The key is language and code page as 4 hexadecimal digits each: 0x0409 and 1252 = 0x04E4
    // give "040904E4". The reference stays valid when strings is moved below, because the table
    // itself does not move.
    TRVIStringTable& table = strings->Add(QStringLiteral("%1%2")
                                              .arg(kLanguageUsEnglish, 4, 16, QLatin1Char('0'))
                                              .arg(kCodePageWindows1252, 4, 16, QLatin1Char('0'))
                                              .toUpper());
    table.Add(QStringLiteral("ProductName"), QStringLiteral("Ovidane"));
    table.Add(QStringLiteral("SplashProductName"), QStringLiteral("Ovidane"));
    table.Add(QStringLiteral("FileVersion"), version);
    table.Add(QStringLiteral("ProductVersion"), version);

    // Names the same language and code page as the table key above; change them together.
    auto var = std::make_unique<TRVIVar>(
        QStringLiteral("Translation"),
        std::vector<TRVIVar::TTranslation>{{kLanguageUsEnglish, kCodePageWindows1252}});
    return std::make_unique<TRVIVersionInfo>(fixed, std::move(strings),
                                             std::make_unique<TRVIVarFileInfo>(std::move(var)));
}

}  // namespace

void TRVIStringTable::Add(QString name, QString value)
{
    // Names are not checked for duplicates; Find returns the first match, so a later entry of the
    // same name stays hidden.
    FStrings.push_back(std::make_unique<TRVIString>(std::move(name), std::move(value)));
}

const TRVIString* TRVIStringTable::Find(const QString& name) const
{
    for (const auto& s : FStrings) {
        if (s->Key() == name)
            return s.get();
    }
    return nullptr;
}

QString TRVIStringTable::Value(const QString& name) const
{
    const TRVIString* s = Find(name);
    // A missing name gives a null string, which also counts as empty; use Find to tell it from an
    // entry with an empty value.
    return s ? s->Value() : QString();
}

TRVIStringTable& TRVIStringFileInfo::Add(QString tableKey)
{
    FTables.push_back(std::make_unique<TRVIStringTable>(std::move(tableKey)));
    // Tables are held by pointer, so this reference survives further calls that make the list
    // grow.
    return *FTables.back();
}

const TRVIStringTable* TRVIStringFileInfo::Find(const QString& tableKey) const
{
    for (const auto& t : FTables) {
        if (t->Key() == tableKey)
            return t.get();
    }
    return nullptr;
}

TRVIVersionInfo::TRVIVersionInfo(const TRVIFixedFileInfo& fixed,
                                 std::unique_ptr<TRVIStringFileInfo> strings,
                                 std::unique_ptr<TRVIVarFileInfo> vars)
    : TRVIObject(QStringLiteral("VS_VERSION_INFO")),
      FFixed(fixed),
      FStringFileInfo(std::move(strings)),
      FVarFileInfo(std::move(vars))
{
}

QString TRVIVersionInfo::StringValue(const QString& name) const
{
    // Without string tables every name reads as empty. Otherwise the first table is used, whatever
    // its language key.
    if (!FStringFileInfo || FStringFileInfo->Count() == 0)
        return QString();
    return FStringFileInfo->Tables(0).Value(name);
}

const TRVIVersionInfo& GetVersionInfo()
{
    // Built at the first call, which C++ makes safe between threads, and kept until the program
    // ends, so callers may hold the reference.
    static const std::unique_ptr<TRVIVersionInfo> info = MakeProgramVersionInfo();
    return *info;
}

std::vector<TBuildComponent> BuildComponents()
{
    // qVersion reports the Qt library loaded at run time, while the versions below are fixed when
    // the program is built.
    std::vector<TBuildComponent> components{{QStringLiteral("Qt"), QString::fromLatin1(qVersion())}};
    const std::pair<const char*, const char*> clients[] = {
        {"Firebird client", OVD_COMPONENT_FIREBIRD},
        {"Net-SNMP", OVD_COMPONENT_NETSNMP},
        {"libcurl", OVD_COMPONENT_LIBCURL},
    };
    for (const auto& [name, version] : clients) {
        // An empty version text leaves its component out of the list.
        if (*version)
            components.push_back({QString::fromLatin1(name), QString::fromLatin1(version)});
    }
    return components;
}

}  // namespace ovd
