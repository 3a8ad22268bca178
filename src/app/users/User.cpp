/*
 * Reads and writes a user as id, password, default flag and a list of the names of the rights
 * held; both directions must keep this order. One table links a right's number in memory to its
 * name in the file. The id and password rules all rest on SameUserText, which ignores case.
 */
#include "app/users/User.h"

#include "core/Reader.h"
#include "core/Translations.h"
#include "core/Writer.h"

namespace ovd {
namespace {

constexpr const char* kOperation = "Ovidane Operation";
constexpr const char* kSetup = "Ovidane Setup";

// Indexed by the enumeration value, so the rows must stand in the order of TUserAccessRights: row
// 9, for example, is ar_RectifierShutdown. A new right needs its row at the same position. The
// groups need not be contiguous.
constexpr std::array<TUserAccessRightInfo, kUserAccessRightCount> kRights{{
    {.Name = "ar_AcknowledgeAlarms", .Caption = "Alarm Ac&knowedgement", .Group = kOperation},
    {.Name = "ar_ApplicationShutDown", .Caption = "Application &Shutdown", .Group = kOperation},
    {.Name = "ar_ControlProcesses", .Caption = "RPS Control &Processes", .Group = kOperation},
    {.Name = "ar_ConfigChanges", .Caption = "&RPS Configuration Changes", .Group = kOperation},
    {.Name = "ar_EditComms", .Caption = "&Communications", .Group = kSetup},
    {.Name = "ar_EditAlarmNotifications", .Caption = "Alarm N&otifications", .Group = kSetup},
    {.Name = "ar_EditDataLog", .Caption = "Data &Log Management", .Group = kSetup},
    {.Name = "ar_EditMapLayout", .Caption = "&Map Layout", .Group = kSetup},
    {.Name = "ar_EditUserSecurity", .Caption = "User Adminis&tration", .Group = kSetup},
    {.Name = "ar_RectifierShutdown", .Caption = "Rectifier Shut&down", .Group = kOperation},
    {.Name = "ar_LogManagement", .Caption = "Log Mana&gement", .Group = kOperation},
}};

}  // namespace

const TUserAccessRightInfo& GetUserAccessRightInfo(TUserAccessRights right)
{
    return kRights[right];
}

int FindUserAccessRight(const QString& name)
{
    // Matches the exact spelling, case included, unlike user ids.
    for (int i = 0; i < kUserAccessRightCount; ++i)
        if (name == QLatin1String(kRights[i].Name))
            return i;
    return -1;
}

bool SameUserText(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

TUser::TUser() : FUserId(TranslateText(QStringLiteral("<Default User>")))
{
}

std::unique_ptr<TUser> TUser::CreateFromReader(TReader& reader)
{
    auto user = std::make_unique<TUser>();
    user->FUserId = reader.ReadString();
    user->FPassword = reader.ReadString();
    user->IsDefault = reader.ReadBoolean();
    reader.ReadListBegin();
    while (!reader.EndOfList()) {
        // A right of another version of the program is not one of ours: the rest of the user still counts.
        const int right = FindUserAccessRight(reader.ReadString());
        if (right >= 0)
            user->FRights[right] = true;
    }
    reader.ReadListEnd();
    return user;
}

void TUser::SaveToWriter(TWriter& writer) const
{
    writer.WriteString(FUserId);
    writer.WriteString(FPassword);
    writer.WriteBoolean(IsDefault);
    writer.WriteListBegin();
    // Only rights held are written. A right missing from the file reads back as not held, since a
    // new user starts with none.
    for (int i = 0; i < kUserAccessRightCount; ++i)
        if (FRights[i])
            writer.WriteString(QLatin1String(kRights[i].Name));
    writer.WriteListEnd();
}

void TUser::SetUserId(const QString& id)
{
    // Must be tested before FUserId changes, as it compares with the old id. Renaming "Bob" with
    // password "bob" to "Eva" makes the password "Eva"; a password "x" would stay.
    if (PasswordIsUserId())
        FPassword = id;
    FUserId = id;
}

bool TUser::CheckPassword(const QString& text) const
{
    return SameUserText(text, FPassword);
}

bool TUser::PasswordIsUserId() const
{
    return SameUserText(FPassword, FUserId);
}

}  // namespace ovd
