// Feeds arbitrary bytes to the security-file reader as the user file of a temporary data directory.
// Any input must end either in the fallback (one default user who may only shut down) or in a list
// that, saved and read again, gives the same users.

#include "FuzzDataDirectory.h"
#include "app/users/UserList.h"

#include <cstddef>
#include <cstdint>

namespace {

QByteArray Describe(const ovd::TUserList& list)
{
    QByteArray text;
    for (int i = 0; i < list.Count(); ++i) {
        const ovd::TUser& user = list.GetUser(i);
        text += user.UserId().toUtf8() + '\n' + user.Password().toUtf8() + '\n' + char('0' + user.IsDefault);
        for (int right = 0; right < ovd::kUserAccessRightCount; ++right)
            text += char('0' + user.HasRight(static_cast<ovd::TUserAccessRights>(right)));
        text += '\n';
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ovd::fuzz::UseFuzzDataDirectory();
    ovd::fuzz::WriteFuzzInput(ovd::GetAppConfig().GetUserListFileName(), data, size);
    ovd::TUserList& list = ovd::GetUserList();
    if (list.LoadFailed()) {
        if (list.Count() != 1 || !list.GetUser(0).IsDefault || !list.GetUser(0).HasRight(ovd::ar_ApplicationShutDown))
            qFatal("An unreadable security file does not leave the fallback user");
        list.Release();
        return 0;
    }
    const QByteArray before = Describe(list);
    list.Save();
    list.Release();
    ovd::TUserList& again = ovd::GetUserList();
    if (again.LoadFailed() || Describe(again) != before)
        qFatal("The security file written after a load does not load back into the same users");
    again.Release();
    return 0;
}
