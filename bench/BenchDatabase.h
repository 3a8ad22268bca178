#pragma once
// A benchmark's database: the installation's template made by isql-fb, the program's configuration
// pointing at it, and the program's own upgrade to the current schema.

#include "core/AppConfig.h"
#include "core/CommandLine.h"
#include "core/GlobalConfig.h"
#include "db/DBAccess.h"
#include "db/DBThreadedAccess.h"
#include "db/DBUpgrade.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <memory>

namespace ovd::bench {

inline constexpr const char* kUser = "KavrinV2";
inline constexpr const char* kPassword = "58203174";

// A kept database of a benchmark: made once, in the user's cache, and used by the later runs.
inline QString KeptDatabasePath(const QString& fileName)
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
                        + QStringLiteral("/ovidane-bench");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + fileName;
}

// Until the user-interface reader has stopped the last read and its callbacks have run.
inline void WaitForReader()
{
    while (GetUIDBThreadedAccess().GetQueueCount() > 0 || GetUIDBThreadedAccess().GetActiveHandle() != 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::sendPostedEvents();
}

// Runs a script through isql-fb, on the database at path when given; what isql-fb printed.
inline QString RunIsql(const QString& script, const QString& path = {})
{
    QProcess isql;
    isql.setProcessChannelMode(QProcess::MergedChannels);
    QStringList args{QStringLiteral("-q"), QStringLiteral("-b")};
    if (!path.isEmpty())
        args << QStringLiteral("-user") << QString::fromLatin1(kUser) << QStringLiteral("-password")
             << QString::fromLatin1(kPassword) << path;
    isql.start(QStringLiteral("isql-fb"), args);
    isql.write(script.toUtf8());
    isql.closeWriteChannel();
    isql.waitForFinished(-1);
    return QString::fromLocal8Bit(isql.readAll());
}

// The program's configuration in dir, with the data log at path.
inline void UseDatabase(const QString& dir, const QString& path)
{
    SetCommandLineParameters({QStringLiteral("/Path=") + dir});
    QFile config(dir + QLatin1Char('/') + GetConfigFileName());
    config.open(QIODevice::WriteOnly);
    config.write("[FileLocations]\nDataPath=" + dir.toUtf8() + "\n[DataLog]\nDataLog File=" + path.toUtf8()
                 + "\nDataLog Enabled=1\n");
    config.close();
    ResetAppConfig();
}

// The installation's empty database at path, upgraded by the program; empty, or why it failed.
inline QString MakeUpgradedDatabase(const QString& dir, const QString& path)
{
    QFile::remove(path);
    QFile source(QStringLiteral(OVD_SOURCE_DIR "/data/db/template-v1.sql"));
    if (!source.open(QIODevice::ReadOnly))
        return QStringLiteral("No template script");
    QString script = QString::fromUtf8(source.readAll());
    script.replace(QStringLiteral("@DATABASE@"), path);
    const QString made = RunIsql(script);
    if (!QFile::exists(path))
        return made;
    UseDatabase(dir, path);
    QString error;
    auto upgrade = std::make_unique<TDBUpgraderQI>();
    TDBUpgraderQI* raw = upgrade.get();
    raw->OnError = [&error, raw] { error = raw->ErrorMessage; };
    GetDBAccess().AddItem(std::move(upgrade));
    FreeDBExecutors();
    return error.isEmpty() ? QString() : QStringLiteral("Upgrade failed: ") + error;
}

}  // namespace ovd::bench
