#pragma once
// The program's description of itself: the fixed file information (file and product version) and
// named string values in string tables keyed by language and code page, as the about box, the
// splash screen and the fault reports read them. The values are compiled in at build time.

#include <QString>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace ovd {

// The fixed part: thirteen 32-bit words in the platform's version-information order.
struct TRVIFixedFileInfo {
    std::uint32_t Signature = 0;
    std::uint32_t StrucVersion = 0;
    std::uint32_t FileVersionMS = 0;
    std::uint32_t FileVersionLS = 0;
    std::uint32_t ProductVersionMS = 0;
    std::uint32_t ProductVersionLS = 0;
    std::uint32_t FileFlagsMask = 0;
    std::uint32_t FileFlags = 0;
    std::uint32_t FileOS = 0;
    std::uint32_t FileType = 0;
    std::uint32_t FileSubtype = 0;
    std::uint32_t FileDateMS = 0;
    std::uint32_t FileDateLS = 0;
};

class TRVIObject {
public:
    explicit TRVIObject(QString key) : FKey(std::move(key)) {}
    virtual ~TRVIObject() = default;
    const QString& Key() const { return FKey; }

private:
    QString FKey;
};

class TRVIString : public TRVIObject {
public:
    TRVIString(QString key, QString value) : TRVIObject(std::move(key)), FValue(std::move(value)) {}
    const QString& Value() const { return FValue; }

private:
    QString FValue;
};

// The strings of one language and code page, in the order they were added.
class TRVIStringTable : public TRVIObject {
public:
    using TRVIObject::TRVIObject;
    void Add(QString name, QString value);
    int Count() const { return static_cast<int>(FStrings.size()); }
    const TRVIString& Strings(int index) const { return *FStrings.at(index); }
    // The named string, or nullptr.
    const TRVIString* Find(const QString& name) const;
    // The named string's value, empty when absent.
    QString Value(const QString& name) const;

private:
    std::vector<std::unique_ptr<TRVIString>> FStrings;
};

class TRVIStringFileInfo : public TRVIObject {
public:
    TRVIStringFileInfo() : TRVIObject(QStringLiteral("StringFileInfo")) {}
    TRVIStringTable& Add(QString tableKey);
    int Count() const { return static_cast<int>(FTables.size()); }
    const TRVIStringTable& Tables(int index) const { return *FTables.at(index); }
    const TRVIStringTable* Find(const QString& tableKey) const;

private:
    std::vector<std::unique_ptr<TRVIStringTable>> FTables;
};

// The (language, code page) pairs the program is translated for.
class TRVIVar : public TRVIObject {
public:
    using TTranslation = std::pair<std::uint16_t, std::uint16_t>;
    TRVIVar(QString key, std::vector<TTranslation> translations)
        : TRVIObject(std::move(key)), FTranslations(std::move(translations)) {}
    const std::vector<TTranslation>& Translations() const { return FTranslations; }

private:
    std::vector<TTranslation> FTranslations;
};

class TRVIVarFileInfo : public TRVIObject {
public:
    explicit TRVIVarFileInfo(std::unique_ptr<TRVIVar> var)
        : TRVIObject(QStringLiteral("VarFileInfo")), FVar(std::move(var)) {}
    const TRVIVar* Var() const { return FVar.get(); }

private:
    std::unique_ptr<TRVIVar> FVar;
};

class TRVIVersionInfo : public TRVIObject {
public:
    TRVIVersionInfo(const TRVIFixedFileInfo& fixed, std::unique_ptr<TRVIStringFileInfo> strings,
                    std::unique_ptr<TRVIVarFileInfo> vars);

    const TRVIFixedFileInfo& FixedFileInfo() const { return FFixed; }
    // Either may be absent.
    const TRVIStringFileInfo* StringFileInfo() const { return FStringFileInfo.get(); }
    const TRVIVarFileInfo* VarFileInfo() const { return FVarFileInfo.get(); }

    int FileVersionMajor() const { return static_cast<int>(FFixed.FileVersionMS >> 16); }
    int FileVersionMinor() const { return static_cast<int>(FFixed.FileVersionMS & 0xFFFF); }
    int FileVersionRelease() const { return static_cast<int>(FFixed.FileVersionLS >> 16); }
    int FileVersionBuild() const { return static_cast<int>(FFixed.FileVersionLS & 0xFFFF); }
    // A value of the first string table, empty when there is none.
    QString StringValue(const QString& name) const;

private:
    TRVIFixedFileInfo FFixed;
    std::unique_ptr<TRVIStringFileInfo> FStringFileInfo;
    std::unique_ptr<TRVIVarFileInfo> FVarFileInfo;
};

// The program's own version information, made on first use from the compiled-in values.
const TRVIVersionInfo& GetVersionInfo();

struct TBuildComponent {
    QString Name;
    QString Version;
};

// What this build is made with, as the about box lists it: Qt (the version running) and the
// client libraries found when it was built (the Firebird client, Net-SNMP, libcurl).
std::vector<TBuildComponent> BuildComponents();

}  // namespace ovd
