#pragma once
// A list of 32-bit integers (ids of RPSs, SNMP managers and the like), and a string list whose
// per-string slot holds an integer.

#include <QList>
#include <QString>
#include <cstdint>
#include <utility>

namespace ovd {


class TIntList {
public:
    virtual ~TIntList() = default;

    int Add(std::int32_t value);
    // Removes the first occurrence; returns its former index, -1 when absent.
    int Remove(std::int32_t value);
    int IndexOf(std::int32_t value) const;
    virtual std::int32_t GetItem(int index) const;
    virtual void SetItem(int index, std::int32_t value);
    void Assign(const TIntList& source);
    int Count() const { return static_cast<int>(FItems.size()); }
    void Reserve(int count) { FItems.reserve(count); }
    void Clear() { FItems.clear(); }
    void Delete(int index);

private:
    QList<std::int32_t> FItems;
};

enum class TDuplicates { dupIgnore, dupAccept, dupError };

class TIntStringList {
public:
    virtual ~TIntStringList() = default;

    int AddInteger(const QString& s, std::int32_t value);
    virtual std::int32_t GetInteger(int index) const;
    virtual void SetInteger(int index, std::int32_t value);
    int IndexOfInteger(std::int32_t value) const;

    int IndexOf(const QString& s) const;
    const QString& GetString(int index) const;
    int Count() const { return static_cast<int>(FItems.size()); }
    void Clear() { FItems.clear(); }
    void Delete(int index);

    bool Sorted = false;
    bool CaseSensitive = false;
    TDuplicates Duplicates = TDuplicates::dupIgnore;

private:
    int Compare(const QString& a, const QString& b) const;
    void CheckIndex(int index) const;
    QList<std::pair<QString, std::int32_t>> FItems;
};

}  // namespace ovd
