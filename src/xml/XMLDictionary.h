#pragma once
// The string table of the binary XML form: distinct strings in ordinal order of their 8-bit
// (Windows-1252) characters, the order in which the stored table is written and rebuilt.

#include <QByteArray>
#include <QString>
#include <vector>

namespace ovd {

class TDictionary {
public:
    // Adding a string already present adds nothing.
    void Add(const QString& s);
    // The position of s, -1 when absent.
    int Find(const QString& s) const;
    int Count() const;
    const QString& Get(int index) const;

private:
    struct TEntry {
        QByteArray Bytes;  // the string as stored: the order goes by these
        QString Text;
    };
    static TEntry MakeEntry(const QString& s);
    static bool Less(const TEntry& a, const TEntry& b);

    // Strings are gathered unsorted and put in order once, before the first look-up.
    void Settle() const;

    mutable std::vector<TEntry> FEntries;
    mutable bool FSettled = true;
};

}  // namespace ovd
