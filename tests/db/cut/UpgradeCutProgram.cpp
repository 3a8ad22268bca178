// The schema upgrade in a process of its own, for the cases that kill it half-way: it runs the
// program's upgrade on the configured data-log file and kills itself (SIGKILL: no unwinding, no
// rollback, no detach) right after the commit of the statement in <statement file> made by the
// step from version <step>; with no such arguments it runs the upgrade to its end.
//   ovd_upgrade_cut <configuration directory> [<step> <statement file>]
// Prints the number of commits it made and exits 0 when the upgrade ended, 2 when it failed.

#include "core/AppConfig.h"
#include "core/CommandLine.h"
#include "core/Exception.h"
#include "db/DBUpgrade.h"
#include "db/IBDatabase.h"
#include "db/IBSQL.h"
#include "db/IBTransaction.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <signal.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2 && args.size() != 4) {
        std::fprintf(stderr, "Usage: ovd_upgrade_cut <configuration directory> [<step> <statement file>]\n");
        return 1;
    }
    ovd::SetCommandLineParameters({QStringLiteral("/Path=") + args[1]});
    int cutStep = -1;
    QString cutStatement;
    if (args.size() == 4) {
        cutStep = args[2].toInt();
        QFile file(args[3]);
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        cutStatement = QString::fromUtf8(file.readAll());
    }
    int commits = 0;
    ovd::SetUpgradeCommitHook([&](int step, const QString& statement) {
        ++commits;
        if (step == cutStep && statement == cutStatement)
            ::kill(::getpid(), SIGKILL);
    });
    try {
        ovd::TIBDatabase database;
        database.DatabaseName = ovd::GetAppConfig().GetDataLogFile();
        database.Params = {QStringLiteral("user_name=KavrinV2"), QStringLiteral("password=58203174")};
        database.Open();
        ovd::TIBTransaction transaction;
        transaction.DefaultDatabase = &database;
        transaction.Params = {QStringLiteral("write"), QStringLiteral("read_committed"), QStringLiteral("wait")};
        ovd::TIBSQL sql;
        sql.Database = &database;
        sql.Transaction = &transaction;
        transaction.StartTransaction();
        ovd::TDatabaseUpgrader upgrader(sql);
        upgrader.UpgradeDatabase();
        transaction.Commit();
    } catch (const std::exception& e) {
        const auto* own = dynamic_cast<const ovd::Exception*>(&e);
        std::printf("%d\n%s\n", commits, (own ? own->Text() : QString::fromLocal8Bit(e.what())).toLocal8Bit().constData());
        ovd::WaitForServicesToSettle();
        return 2;
    }
    std::printf("%d\n", commits);
    ovd::WaitForServicesToSettle();
    return 0;
}
