#pragma once
// The string table of the binary XML form: distinct strings in ordinal order.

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
    // Strings are gathered unsorted and put in order once, before the first look-up.
    void Settle() const;

    mutable std::vector<QString> FStrings;
    mutable bool FSettled = true;
};

}  // namespace ovd
