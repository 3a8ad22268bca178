#include "xml/XMLDictionary.h"

#include "core/Codepage.h"

#include <algorithm>

namespace ovd {

TDictionary::TEntry TDictionary::MakeEntry(const QString& s)
{
    return {StringToAnsi(s), s};
}

bool TDictionary::Less(const TEntry& a, const TEntry& b)
{
    // QByteArray compares its bytes unsigned, so 0x80 sorts below 0xFF as the stored table has it.
    // Texts the code page cannot hold share their bytes with others; their own order keeps them apart.
    if (const int c = a.Bytes.compare(b.Bytes); c != 0)
        return c < 0;
    return a.Text < b.Text;
}

void TDictionary::Add(const QString& s)
{
    FEntries.push_back(MakeEntry(s));
    FSettled = false;
}

void TDictionary::Settle() const
{
    if (FSettled)
        return;
    std::sort(FEntries.begin(), FEntries.end(), Less);
    FEntries.erase(std::unique(FEntries.begin(), FEntries.end(),
                               [](const TEntry& a, const TEntry& b) { return a.Text == b.Text; }),
                   FEntries.end());
    FSettled = true;
}

int TDictionary::Find(const QString& s) const
{
    Settle();
    const TEntry key = MakeEntry(s);
    const auto it = std::lower_bound(FEntries.begin(), FEntries.end(), key, Less);
    return it != FEntries.end() && it->Text == s ? static_cast<int>(it - FEntries.begin()) : -1;
}

int TDictionary::Count() const
{
    Settle();
    return static_cast<int>(FEntries.size());
}

const QString& TDictionary::Get(int index) const
{
    Settle();
    return FEntries.at(static_cast<size_t>(index)).Text;
}

}  // namespace ovd
