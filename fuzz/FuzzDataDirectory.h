#pragma once
// The temporary data directory that a fuzz target of a data-file reader works in: the switches and a
// configuration file point the program's configuration at it, and messages to the user go nowhere.

#include "core/AppConfig.h"
#include "core/CommandLine.h"
#include "core/UserMessages.h"

#include <QFile>
#include <QTemporaryDir>

namespace ovd::fuzz {

class TSilentSink : public IUserMessageSink {
public:
    void ShowNonModalMessage(const QString&, const QString&, TUserMessageKind) override {}
    void ShowModalMessage(const QString&, TUserMessageKind) override {}
};

// Set up on the first call; later calls do nothing.
inline void UseFuzzDataDirectory()
{
    static QTemporaryDir dir;
    static bool done = false;
    if (done)
        return;
    done = true;
    SetCommandLineParameters({QStringLiteral("/Path=") + dir.path()});
    QFile cfg(dir.path() + QLatin1Char('/') + GetConfigFileName());
    cfg.open(QIODevice::WriteOnly);
    cfg.write("[FileLocations]\nDataPath=" + dir.path().toUtf8() + "\n");
    cfg.close();
    static TSilentSink sink;
    SetUserMessageSink(&sink);
}

// Replaces the file with the fuzz input.
inline void WriteFuzzInput(const QString& fileName, const std::uint8_t* data, std::size_t size)
{
    QFile file(fileName);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
}

}  // namespace ovd::fuzz
