#pragma once
// A bench program runs on an empty configuration in a scratch directory, its data path there too.

#include "core/AppConfig.h"
#include "core/CommandLine.h"

#include <QFile>
#include <QTemporaryDir>

namespace ovd::bench {

inline void UseScratchConfig(const QTemporaryDir& dir)
{
    SetCommandLineParameters({QStringLiteral("/Path=") + dir.path()});
    {
        QFile config(dir.path() + QLatin1Char('/') + GetConfigFileName());
        config.open(QIODevice::WriteOnly);
        config.write("[FileLocations]\nDataPath=" + dir.path().toUtf8() + "\n");
    }
    ResetAppConfig();
}

}  // namespace ovd::bench
