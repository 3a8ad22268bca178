#pragma once
// A user of the program: id, password and the access rights every guarded action asks for. A new
// user is the default user, the one in effect while nobody is logged on.

#include <QString>
#include <array>
#include <memory>

namespace ovd {

class TReader;
class TWriter;

// Stored by name in the security file, so the order of this enumeration is part of that file.
enum TUserAccessRights {
    ar_AcknowledgeAlarms,
    ar_ApplicationShutDown,
    ar_ControlProcesses,
    ar_ConfigChanges,
    ar_EditComms,
    ar_EditAlarmNotifications,
    ar_EditDataLog,
    ar_EditMapLayout,
    ar_EditUserSecurity,
    ar_RectifierShutdown,
    ar_LogManagement,
};
constexpr int kUserAccessRightCount = ar_LogManagement + 1;

struct TUserAccessRightInfo {
    const char* Name;     // as stored in the file
    const char* Caption;  // untranslated, as the user administration dialog shows it
    const char* Group;    // untranslated
};

const TUserAccessRightInfo& GetUserAccessRightInfo(TUserAccessRights right);
// The right of that exact name, or -1.
int FindUserAccessRight(const QString& name);

class TUser {
public:
    // The default user: translated "<Default User>", no password, no rights.
    TUser();
    // Reads a user record whose class-name string has been read already; unknown right names are skipped.
    static std::unique_ptr<TUser> CreateFromReader(TReader& reader);
    void SaveToWriter(TWriter& writer) const;
    std::unique_ptr<TUser> Clone() const { return std::make_unique<TUser>(*this); }

    const QString& UserId() const { return FUserId; }
    // A password equal to the old id (without regard to case) follows the id.
    void SetUserId(const QString& id);
    const QString& Password() const { return FPassword; }
    void SetPassword(const QString& password) { FPassword = password; }
    // Without regard to case.
    bool CheckPassword(const QString& text) const;
    // Such a password must be changed at log-on.
    bool PasswordIsUserId() const;
    void ResetPassword() { FPassword = FUserId; }

    bool IsDefault = true;
    bool HasRight(TUserAccessRights right) const { return FRights[right]; }
    void SetRight(TUserAccessRights right, bool value) { FRights[right] = value; }

private:
    QString FUserId;
    QString FPassword;
    std::array<bool, kUserAccessRightCount> FRights{};
};

// Ids and passwords are compared without regard to case.
bool SameUserText(const QString& a, const QString& b);

}  // namespace ovd
