// Writes the security file an installation starts with: the default user, who may only shut the
// program down, and "Administrator" with every right, whose password equals the id and so must be
// changed at the first log-on.
//   ovd_make_security_file <file>

#include "app/users/UserList.h"
#include "core/Exception.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

namespace {

const QString kAdministrator = QStringLiteral("Administrator");

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: %s <file>\n", argv[0]);
        return 2;
    }
    ovd::TUserList list;
    list.Add(std::make_unique<ovd::TUser>()).SetRight(ovd::ar_ApplicationShutDown, true);
    auto administrator = std::make_unique<ovd::TUser>();
    administrator->IsDefault = false;
    administrator->SetUserId(kAdministrator);
    administrator->SetPassword(kAdministrator);
    for (int right = 0; right < ovd::kUserAccessRightCount; ++right)
        administrator->SetRight(static_cast<ovd::TUserAccessRights>(right), true);
    list.Add(std::move(administrator));
    try {
        list.SaveToFile(args[1], {});
    } catch (const ovd::Exception& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Text()));
        return 1;
    }
    return 0;
}
