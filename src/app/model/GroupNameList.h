#pragma once
// The application-wide names of the channel groups 1 to 255: only names that differ from the
// default are stored, and the node-tree file keeps them. Pontal group nodes and channel labels show
// them.

#include "core/Exception.h"

#include <QString>
#include <utility>
#include <vector>

namespace ovd {

class TReader;
class TWriter;

// A group name that is already used or reserved; the message says which group has it.
class EGroupNameException : public Exception {
public:
    using Exception::Exception;
};

// Sent to the observers of every Pontal when a group name changes.
constexpr unsigned WM_GROUP_NAME_CHANGED = 1433;

class TGroupNameList {
public:
    static constexpr int kFirstGroup = 1;
    static constexpr int kLastGroup = 255;

    // Stored name, else the default name untranslated / translated.
    QString GetGroupName(int number) const;
    QString GetDisplayGroupName(int number) const;
    static QString GetDefaultGroupName(int number);
    static QString GetTranslatedDefaultGroupName(int number);
    static bool IsUserGroup(int number) { return number >= 2 && number <= 127; }

    // Raises EGroupNameException when name belongs to another group.
    void CheckGroupName(int number, const QString& name) const;
    bool ValidateGroupName(int number, const QString& name, QString& errorText) const;
    // An empty name brings the default back. Raises EGroupNameException.
    void SetGroupName(int number, const QString& name);
    void Clear() { FPairs.clear(); }

    void WriteToStream(TWriter& writer) const;
    // Nothing before version 11; version 11 reads the record and keeps the names held.
    void ReadFromStream(TReader& reader, int fileVersion);

private:
    const QString* FindStored(int number) const;

    // number text, name; in the order they were stored or read.
    std::vector<std::pair<QString, QString>> FPairs;
};

TGroupNameList& GetGroupNameList();

}  // namespace ovd
