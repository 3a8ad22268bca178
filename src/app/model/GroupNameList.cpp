/*
 * Keeps the group names that were set by hand as pairs of number text and name, and makes up a
 * default name for a group without a pair. SetGroupName checks a name against the stored and the
 * default names before it changes the list, then tells the observers of the Pontal devices. The
 * whole list is streamed as one string of "number=name" lines. There is one list for the program,
 * reached through GetGroupNameList.
 */
#include "app/model/GroupNameList.h"

#include "core/Reader.h"
#include "core/Translations.h"
#include "core/Writer.h"
#include "devices/framework/RpsList.h"
#include "platform/Messages.h"

#include <QStringList>

namespace ovd {
namespace {

const QString kIdent = QStringLiteral("TGroupNameList");
const QString kLineBreak = QStringLiteral("\r\n");
constexpr int kFirstVersionWithNames = 11;
// Version 11 wrote the record before its names were meant to be used.
constexpr int kFirstVersionApplyingNames = 12;
// Group 1 is the general one, 2 to 127 are the user's and 128 to 255 are reserved.
constexpr int kLastUserGroup = 127;

}  // namespace

const QString* TGroupNameList::FindStored(int number) const
{
    // Keys are compared as text, so group 7 is found under "7" but not under "007". The pointer
    // returned is good only until the list changes.
    const QString key = QString::number(number);
    for (const auto& [k, name] : FPairs) {
        if (k == key)
            return &name;
    }
    return nullptr;
}

QString TGroupNameList::GetGroupName(int number) const
{
    const QString* stored = FindStored(number);
    return stored ? *stored : GetDefaultGroupName(number);
}

QString TGroupNameList::GetDisplayGroupName(int number) const
{
    const QString* stored = FindStored(number);
    return stored ? *stored : GetTranslatedDefaultGroupName(number);
}

QString TGroupNameList::GetDefaultGroupName(int number)
{
    if (number < kFirstGroup || number > kLastGroup)
        return QStringLiteral("xRangeError, group %1 out of range").arg(number);
    if (number == kFirstGroup)
        return QStringLiteral("General");
    if (number <= kLastUserGroup)
        return QStringLiteral("User Specified Group %1").arg(number);
    // Reserved groups count from 1 again: 128 gives "Reserved 1" and 255 gives "Reserved 128".
    return QStringLiteral("Reserved %1").arg(number - kLastUserGroup);
}

QString TGroupNameList::GetTranslatedDefaultGroupName(int number)
{
    if (number < kFirstGroup || number > kLastGroup)
        return QStringLiteral("RangeError, group %1 out of range").arg(number);
    if (number == kFirstGroup)
        return TranslateText(QStringLiteral("General"));
    if (number <= kLastUserGroup)
        return TranslateFormat(QStringLiteral("User Specified Group %d"), {number});
    return TranslateFormat(QStringLiteral("Reserved %d"), {number - kLastUserGroup});
}

void TGroupNameList::CheckGroupName(int number, const QString& name) const
{
    // A group may keep the name it has. This also means that the loop below can only meet the
    // names of other groups.
    if (name == GetGroupName(number))
        return;
    for (const auto& [key, stored] : FPairs) {
        if (stored == name) {
            throw EGroupNameException(TranslateFormat(QStringLiteral("The name '%s' is being used by group number %s (%s)."),
                                                      {name, key, GetDefaultGroupName(key.toInt())}));
        }
    }
    // Default names are taken even while nothing is stored for their group: group 5 cannot be
    // called "General". The group's own default is let through.
    for (int i = kFirstGroup; i <= kLastGroup; ++i) {
        if (i != number && GetDefaultGroupName(i) == name)
            throw EGroupNameException(TranslateFormat(QStringLiteral("The name '%s' is reserved for group number %d."), {name, i}));
    }
}

bool TGroupNameList::ValidateGroupName(int number, const QString& name, QString& errorText) const
{
    try {
        CheckGroupName(number, name);
        return true;
    } catch (const EGroupNameException& e) {
        errorText = e.Text();
        return false;
    }
}

void TGroupNameList::SetGroupName(int number, const QString& name)
{
    // An unchanged name sends no message.
    if (name == GetGroupName(number))
        return;
    // The check throws before the list is touched, so a refused name leaves everything as it was.
    CheckGroupName(number, name);
    const QString key = QString::number(number);
    auto it = FPairs.begin();
    while (it != FPairs.end() && it->first != key)
        ++it;
    if (name.isEmpty()) {
        if (it != FPairs.end())
            FPairs.erase(it);
    } else if (it != FPairs.end()) {
        it->second = name;
    } else {
        FPairs.emplace_back(key, name);
    }
    TRpsList& list = GetRpsList();
    for (int i = 0; i < list.GetCount(); ++i) {
        TRps* rps = list.GetRps(i);
        // The list can hold empty places and devices without an identity; both are passed over.
        if (rps && rps->Identity && rps->Identity->MonitorType == TMonitorType::Pontal) {
            TMessage message;
            message.Msg = WM_GROUP_NAME_CHANGED;
            rps->NotifyObservers(message);
        }
    }
}

void TGroupNameList::WriteToStream(TWriter& writer) const
{
    writer.WriteIdent(kIdent);
    QStringList lines;
    for (const auto& [key, name] : FPairs)
        lines << key + QLatin1Char('=') + name;
    writer.WriteString(lines.join(kLineBreak));
}

void TGroupNameList::ReadFromStream(TReader& reader, int fileVersion)
{
    if (fileVersion < kFirstVersionWithNames)
        return;
    // Version 11 has the record too, so it must be read past even though its names are dropped, or
    // the reader would stand in the wrong place for what follows.
    reader.ReadIdent();
    const QString text = reader.ReadString();
    if (fileVersion < kFirstVersionApplyingNames)
        return;
    FPairs.clear();
    // Skipping empty parts makes an empty string an empty list, not one pair without a key.
    for (const QString& line : text.split(kLineBreak, Qt::SkipEmptyParts)) {
        // The first equals sign separates, so a name may contain more of them: "5=A=B" is group 5
        // with the name "A=B".
        const qsizetype at = line.indexOf(QLatin1Char('='));
        if (at < 0)
            FPairs.emplace_back(line, QString());
        else
            FPairs.emplace_back(line.left(at), line.mid(at + 1));
    }
}

TGroupNameList& GetGroupNameList()
{
    static TGroupNameList list;
    return list;
}

}  // namespace ovd
