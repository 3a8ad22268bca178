#include "xml/XMLDictionary.h"

#include <algorithm>

namespace ovd {

void TDictionary::Add(const QString& s)
{
    FStrings.push_back(s);
    FSettled = false;
}

void TDictionary::Settle() const
{
    if (FSettled)
        return;
    std::sort(FStrings.begin(), FStrings.end());
    FStrings.erase(std::unique(FStrings.begin(), FStrings.end()), FStrings.end());
    FSettled = true;
}

int TDictionary::Find(const QString& s) const
{
    Settle();
    const auto it = std::lower_bound(FStrings.begin(), FStrings.end(), s);
    return it != FStrings.end() && *it == s ? static_cast<int>(it - FStrings.begin()) : -1;
}

int TDictionary::Count() const
{
    Settle();
    return static_cast<int>(FStrings.size());
}

const QString& TDictionary::Get(int index) const
{
    Settle();
    return FStrings.at(static_cast<size_t>(index));
}

}  // namespace ovd
