#pragma once
// The symbol map that turns the offsets of a stack dump into procedure, source-file and line
// names. It is kept beside the executable as a scrambled object stream (".bim") and rebuilt from
// the linker's map (".map") when that is fresh.

#include <QString>
#include <QStringList>
#include <cstdint>

namespace ovd {

class TSymbolMap {
public:
    // Entries start with the 13-character address "0001:" + 8 hexadecimal digits. A line entry
    // goes on with a blank and "%s(<line>)", the placeholder standing for its source file.
    struct TLineEntry {
        QString Text;
        int FileIndex = 0;
    };

    void AddLine(const QString& text, int fileIndex);
    int AddSourceFile(const QString& name);
    void AddPublic(const QString& text);
    // Both entry lists are looked up by binary search, so sort them after adding.
    void Sort();

    const QList<TLineEntry>& Lines() const { return FLines; }
    const QStringList& SourceFiles() const { return FSourceFiles; }
    const QStringList& Publics() const { return FPublics; }

    // The symbolic form of one dump line (an offset in hexadecimal): the key "0001:<offset>",
    // then the public entry at or before it and the line entry at or before it.
    QString SymbolizeLine(const QString& offsetText) const;

    // The scrambled symbol map: false when the file cannot be read, is not version 1 or was not
    // written for an executable of the given packed file time.
    bool LoadFromFile(const QString& fileName, std::uint32_t executableTime);
    // Silent: a map that cannot be written is only missing next time.
    void SaveToFile(const QString& fileName, std::uint32_t executableTime) const;

    // Reads the publics of a GNU ld map (-Map) of the executable; false when the file cannot be read.
    bool LoadFromLinkerMap(const QString& fileName);

    static QString AddressKey(std::uint32_t offset);

private:
    QList<TLineEntry> FLines;
    QStringList FSourceFiles;
    QStringList FPublics;
};

// The platform's packed file date-time: date in the high 16 bits (years since 1980, month, day),
// time in the low 16 bits (hour, minute, seconds / 2), in local time. 0 when the file is missing.
std::uint32_t PackedFileTime(const QString& fileName);

}  // namespace ovd
