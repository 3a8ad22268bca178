#pragma once
// INI-format access to one configuration file. Nothing is cached: every read parses the file and
// every write rewrites it at once (atomically), so edits made while the program runs are seen.
// Section and key names compare without regard to case. Reads fall back to their defaults and
// writes never raise: a missing, unreadable or read-only file must not stop the program.

#include <QString>
#include <QStringList>
#include <optional>

namespace ovd {

class TAppIniFile {
public:
    explicit TAppIniFile(QString fileName);

    const QString& FileName() const { return FFileName; }

    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
    int ReadInteger(const QString& section, const QString& key, int defaultValue) const;
    double ReadFloat(const QString& section, const QString& key, double defaultValue) const;
    bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;

    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteFloat(const QString& section, const QString& key, double value);
    void WriteBool(const QString& section, const QString& key, bool value);

    void DeleteKey(const QString& section, const QString& key);
    bool ValueExists(const QString& section, const QString& key) const;
    bool SectionExists(const QString& section) const;
    // One "key=value" line per key of the section, in file order.
    QStringList ReadSectionValues(const QString& section) const;

private:
    std::optional<QString> ReadValue(const QString& section, const QString& key) const;

    QString FFileName;
};

// Integer text as the configuration file holds it: decimal, or hexadecimal after "0x".
std::optional<int> ParseIniInteger(const QString& text);
// A real with "." or "," as its decimal separator, so that a file moved between locales loads.
std::optional<double> ParseIniFloat(const QString& text);

}  // namespace ovd
